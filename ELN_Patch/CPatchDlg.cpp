#include "CPatchDlg.h"

#include "ZRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr int BarWidth = 30;

std::string TargetPath(const std::string& folder, const ZPatchEntry& entry)
{
    return folder + entry.Target;
}

std::string TempPath(const std::string& folder, const ZPatchEntry& entry)
{
    return TargetPath(folder, entry) + CPatchDlg::TempSuffix;
}

// True when path lies at or below root (both made canonical).
bool IsInside(const fs::path& path, const fs::path& root)
{
    const auto mismatch = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return mismatch.first == root.end();
}

// Writes the bytes to a new file (never through an existing one or a link) with the mode and syncs it.
bool WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        error = "cannot finish " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = "cannot close " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

CPatchDlg::CPatchDlg(Options options)
    : m_Options(std::move(options))
{}

bool CPatchDlg::OnInitDialog()
{
    m_Done = false;
    m_Installed = false;
    m_Folder.clear();
    m_Progress = 0;
    const ZRegistry registry = m_Options.RegistryFile.empty() ? ZRegistry() : ZRegistry(m_Options.RegistryFile);
    std::string appPath;
    if (registry.GetText(RegistryKey, RegistryValue, appPath) && !appPath.empty()) {
        std::replace(appPath.begin(), appPath.end(), '\\', '/');
        m_Folder = appPath + "/Bin/ELN/";
        const std::string game = m_Folder + "Game";
        struct stat info
        {
        };
        if (::stat(game.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            const int fd = ::open(game.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_Installed = true;
            }
        }
    }
    if (!m_Installed)
        SetStatus("Ember Line not installed!");
    return m_Installed;
}

bool CPatchDlg::CheckTargets(std::string& error) const
{
    std::error_code ec;
    const fs::path root = fs::canonical(m_Folder, ec);
    if (ec) {
        error = "cannot open the installation folder " + m_Folder;
        return false;
    }
    for (const ZPatchEntry& entry : m_Options.Table) {
        const fs::path target = TargetPath(m_Folder, entry);
        const fs::path parent = fs::canonical(target.parent_path(), ec);
        if (ec || !fs::is_directory(parent)) {
            error = std::string("the installation has no folder for ") + entry.Name + " (" +
                    target.parent_path().string() + ")";
            return false;
        }
        if (!IsInside(parent, root)) {
            error = std::string("the folder for ") + entry.Name + " lies outside the installation";
            return false;
        }
        struct stat info
        {
        };
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno == ENOENT)
                continue; // written new
            error = "cannot read " + target.string() + ": " + std::strerror(errno);
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            error = target.string() + " is not a plain file";
            return false;
        }
        const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = "cannot read " + target.string() + ": " + std::strerror(errno);
            return false;
        }
        ::close(fd);
    }
    return true;
}

void CPatchDlg::RemoveTemporaries() const
{
    for (const ZPatchEntry& entry : m_Options.Table) {
        const std::string temp = TempPath(m_Folder, entry);
        struct stat info
        {
        };
        if (::lstat(temp.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            ::unlink(temp.c_str());
    }
}

bool CPatchDlg::OnOK()
{
    if (m_Done)
        return true;
    if (!m_Installed)
        return Fail("Ember Line not installed!");
    SetStatus("Installing patch...");
    SetProgress(0);

    std::vector<std::string> files;
    std::string error;
    if (!ZReadPatchPayload(m_Options.OwnFile, m_Options.Table, files, error))
        return Fail(error);
    if (!CheckTargets(error))
        return Fail(error);

    // Every new file beside its target first; the old files stay until all are written.
    RemoveTemporaries();
    const size_t count = m_Options.Table.size();
    for (size_t i = 0; i < count; ++i) {
        const ZPatchEntry& entry = m_Options.Table[i];
        SetStatus(std::string("Copying ") + entry.Name + "...");
        struct stat info
        {
        };
        const mode_t mode = ::stat(TargetPath(m_Folder, entry).c_str(), &info) == 0 ? (info.st_mode & 07777) : 0755;
        if (!WriteNewFile(TempPath(m_Folder, entry), files[i], mode, error)) {
            RemoveTemporaries();
            return Fail(error);
        }
        SetProgress(static_cast<int>((i + 1) * 100 / count));
        if (m_Options.AfterWrite)
            m_Options.AfterWrite(i + 1);
    }
    // Then each one replaces its target in one step.
    for (size_t i = 0; i < count; ++i) {
        const ZPatchEntry& entry = m_Options.Table[i];
        const std::string target = TargetPath(m_Folder, entry);
        if (::rename(TempPath(m_Folder, entry).c_str(), target.c_str()) != 0) {
            const std::string reason = "cannot replace " + target + ": " + std::strerror(errno) +
                                       (i == 0 ? std::string() : " (the files before it are patched)");
            RemoveTemporaries();
            return Fail(reason);
        }
        SyncFolder(fs::path(target).parent_path().string());
    }
    SetStatus("Done!");
    m_Done = true;
    return true;
}

bool CPatchDlg::Fail(const std::string& reason)
{
    SetStatus("Patch failed: " + reason);
    return false;
}

void CPatchDlg::SetStatus(const std::string& text)
{
    m_Status = text;
    Show();
}

void CPatchDlg::SetProgress(int percent)
{
    m_Progress = std::clamp(percent, 0, 100);
    Show();
}

void CPatchDlg::Show()
{
    if (!m_Options.Out)
        return;
    std::ostream& out = *m_Options.Out;
    const int filled = m_Progress * BarWidth / 100;
    const std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                            std::string(static_cast<size_t>(BarWidth - filled), '-') + "] ";
    std::string percent = std::to_string(m_Progress) + "%";
    percent.insert(0, 4 - std::min<size_t>(4, percent.size()), ' ');
    const std::string line = bar + percent + "  " + m_Status;
    if (m_Options.Terminal)
        out << "\r\033[K" << line << std::flush;
    else
        out << line << '\n' << std::flush;
}

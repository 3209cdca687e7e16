/*
 * Runs a patch from finding the installation to the last status line. OnInitDialog must come
 * first: it sets the folder, builds the journal object on it and settles an earlier run. OnOK then
 * reads the carried files, checks the targets, has the journal write each new file beside its
 * target and at last lets it swap them all. Failures in OnOK and in settling go through Fail, so
 * the reason ends up in m_Status and on the output.
 */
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

// True when path lies at or below root (both made canonical).
bool IsInside(const fs::path& path, const fs::path& root)
{
    // Compares whole path components, not characters: "/g/ELN2/x" is not inside "/g/ELN", because
    // "ELN2" differs from "ELN" before root is used up.
    const auto mismatch = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return mismatch.first == root.end();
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
    m_Journal.reset();
    m_Progress = 0;
    const ZRegistry registry = m_Options.RegistryFile.empty() ? ZRegistry() : ZRegistry(m_Options.RegistryFile);
    std::string appPath;
    if (registry.GetText(RegistryKey, RegistryValue, appPath) && !appPath.empty()) {
        // Accepts a value written with backslashes: "\opt\game" gives the folder
        // "/opt/game/Bin/ELN/". The closing slash matters, since target and journal names are
        // appended to it directly.
        std::replace(appPath.begin(), appPath.end(), '\\', '/');
        m_Folder = appPath + "/Bin/ELN/";
        m_Journal.emplace(m_Folder, m_Options.BeforeStep);
        // Comes before the look at "Game", so that the check sees the files as settled. A failure
        // here does not end the start: OnOK settles again and stops if it still cannot.
        SettleInterrupted();
        const std::string game = m_Folder + "Game";
        struct stat info
        {
        };
        // The type is checked before opening, because opening something like a pipe for reading
        // could block. stat follows links, so a link to a regular file counts as installed.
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
    // Both root and each parent are resolved through links, so a linked folder that leads out of
    // the installation is caught by IsInside below.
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
        // lstat looks at the name itself, so a link in the target's place is refused as not a
        // plain file. The later rename would replace the link and not the file it points to.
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
        // Proves the old file can be read while nothing has been written yet; the journal may have
        // to copy it where hard links do not work.
        const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = "cannot read " + target.string() + ": " + std::strerror(errno);
            return false;
        }
        ::close(fd);
    }
    return true;
}

bool CPatchDlg::OnOK()
{
    if (m_Done)
        return true;
    // m_Installed is set only after m_Journal was made, so past this check the journal can be used
    // without testing it.
    if (!m_Installed)
        return Fail("Ember Line not installed!");
    SetStatus("Installing patch...");
    SetProgress(0);

    // Needed again although OnInitDialog did it: that attempt may have failed, or an earlier OnOK
    // may have left a journal behind. New files written beside a live journal would mislead its
    // recovery, which judges progress by which of them exist.
    if (!SettleInterrupted())
        return false;

    std::vector<std::string> files;
    std::string error;
    if (!ZReadPatchPayload(m_Options.OwnFile, m_Options.Table, files, error))
        return FailUnchanged(error);
    if (!CheckTargets(error))
        return FailUnchanged(error);

    // Every new file beside its target first; the old files stay until all are written.
    const std::vector<std::string> targets = Targets();
    const size_t count = m_Options.Table.size();
    for (size_t i = 0; i < count; ++i) {
        const ZPatchEntry& entry = m_Options.Table[i];
        SetStatus(std::string("Copying ") + entry.Name + "...");
        if (!m_Journal->WriteNew(entry.Target, files[i], error)) {
            // Files 0 to i-1 are already written here. No journal exists yet, so their new copies
            // can simply be removed; the targets were not touched.
            m_Journal->RemoveLeftovers(targets);
            return FailUnchanged(error);
        }
        // With three files this shows 33, 66 and 100. The bar is full once all are written, which
        // is still before they replace their targets.
        SetProgress(static_cast<int>((i + 1) * 100 / count));
        if (m_Options.AfterWrite)
            m_Options.AfterWrite(i + 1);
    }
    // Then they replace their targets, all or none.
    switch (m_Journal->Replace(targets, error)) {
    case ZPatchJournal::Result::Done:
        break;
    case ZPatchJournal::Result::Unchanged:
        return FailUnchanged(error);
    // The message must not claim an unchanged installation here: some targets may hold new files
    // until the journal is settled.
    case ZPatchJournal::Result::NotRestored:
        return Fail(error + "; the old files go back when the patch is run again");
    }
    SetStatus("Done!");
    m_Done = true;
    return true;
}

std::vector<std::string> CPatchDlg::Targets() const
{
    std::vector<std::string> targets;
    for (const ZPatchEntry& entry : m_Options.Table)
        targets.push_back(entry.Target);
    return targets;
}

bool CPatchDlg::SettleInterrupted()
{
    std::string error;
    // Only the None case needs RemoveLeftovers. After Finished or Undone the journal has already
    // cleared up the files it names.
    switch (m_Journal->Recover(error)) {
    case ZPatchJournal::Recovery::None:
        m_Journal->RemoveLeftovers(Targets()); // of a run stopped before its journal was written
        return true;
    case ZPatchJournal::Recovery::Finished:
        Say("An interrupted patch was finished: its new files are in place.");
        return true;
    case ZPatchJournal::Recovery::Undone:
        Say("An interrupted patch was undone: the old files are back.");
        return true;
    case ZPatchJournal::Recovery::Failed:
        break;
    }
    return Fail("an interrupted patch can be neither finished nor undone: " + error + "; nothing was changed");
}

void CPatchDlg::Say(const std::string& text)
{
    m_Status = text;
    if (!m_Options.Out)
        return;
    // Wipes the bar from the current line first; the line break then leaves this text standing
    // while the next bar is drawn below it.
    if (m_Options.Terminal)
        *m_Options.Out << "\r\033[K";
    *m_Options.Out << text << '\n' << std::flush;
}

bool CPatchDlg::Fail(const std::string& reason)
{
    // Gives false in every case, so that callers can set the reason and return in one statement.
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
    // Show relies on this range: a value outside 0 to 100 would make one of its two bar lengths
    // negative, and the cast to size_t would turn that into a huge one.
    m_Progress = std::clamp(percent, 0, 100);
    Show();
}

void CPatchDlg::Show()
{
    if (!m_Options.Out)
        return;
    std::ostream& out = *m_Options.Out;
    // Rounds down: 50 fills 15 of 30 places and 99 fills 29, so the bar is full only at 100.
    const int filled = m_Progress * BarWidth / 100;
    const std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                            std::string(static_cast<size_t>(BarWidth - filled), '-') + "] ";
    std::string percent = std::to_string(m_Progress) + "%";
    // Pads to four characters so the status text stays in one column: "5%" gets two spaces and
    // "100%" none. The min keeps the unsigned subtraction from wrapping.
    percent.insert(0, 4 - std::min<size_t>(4, percent.size()), ' ');
    const std::string line = bar + percent + "  " + m_Status;
    // On a terminal the line is cleared before it is redrawn, so a shorter status leaves no tail
    // of a longer one. Elsewhere each update is a line of its own.
    if (m_Options.Terminal)
        out << "\r\033[K" << line << std::flush;
    else
        out << line << '\n' << std::flush;
}

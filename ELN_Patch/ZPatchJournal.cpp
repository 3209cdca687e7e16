/*
 * Replaces a set of files as one change, using renames and a small text journal. Replace keeps the
 * old files, puts the journal in place, renames the new files over their targets and removes the
 * journal last. The journal is not updated between renames: progress is read from the disk, where
 * a new file still beside its target means that target was not renamed yet. Undo and Recover both
 * rest on this, so new files must not be deleted while a journal exists. Folders are synced
 * between the stages to keep their order across a crash.
 */
#include "ZPatchJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// ReadJournal wants exactly this first line, so changing it makes journals left by earlier runs
// count as damaged.
constexpr const char* JournalHeader = "ELN_Patch journal 1";
constexpr size_t MaxJournalBytes = 64 * 1024;
constexpr size_t MaxJournalEntries = 256;
constexpr size_t MaxTargetLength = 1024;

bool IsThere(const std::string& path)
{
    // lstat also finds a link whose target is missing, so such a name counts as taken.
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// Removes a file or link; true when it is gone.
bool RemoveFile(const std::string& path)
{
    struct stat info
    {
    };
    // A name that is already gone counts as success, so cleaning up can be repeated after a stop
    // at any point.
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    // Folders, devices and the like are left alone; only files and links are removed.
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Writes the bytes to a new file (never through an existing one or a link) with the mode and syncs it.
bool WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode, std::string& error)
{
    // O_EXCL makes this fail when the name is taken, so a file left by an earlier run has to be
    // removed before this is called.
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
        // A write that takes no bytes is reported as a full disk, because errno says nothing in
        // that case. The message is built before close and unlink, which may change errno.
        if (n <= 0) {
            error = "cannot write " + path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The mode given to open is cut by the umask (0755 under 077 becomes 0700), so it is set again
    // here. The sync puts the contents on disk before any rename gives them their final name.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        error = "cannot finish " + path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    // Some file systems report a failed write only on close, so this result counts as well.
    if (::close(fd) != 0) {
        error = "cannot close " + path + ": " + std::strerror(errno);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A file of exactly limit bytes passes; one byte more is refused. The test for a negative
        // n must come first, as the cast would turn it into a huge size.
        if (n < 0 || bytes.size() + static_cast<size_t>(n) > limit) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

void SyncFolder(const std::string& folder)
{
    // A rename or a new name survives a crash only once its folder is synced. This is best effort:
    // a folder that cannot be opened or synced is not reported.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Keeps the old file under another name: a second link to it, or a copy where the file system has none.
bool KeepOld(const std::string& path, const std::string& kept, std::string& error)
{
    // link fails when the name exists, so a kept file from an earlier run goes first. Afterwards
    // both names share one file; renaming the new file over the target moves only that name, and
    // the kept one still holds the old contents.
    RemoveFile(kept);
    if (::link(path.c_str(), kept.c_str()) == 0)
        return true;
    // These errors mean that a link cannot be made here, or that the file has too many, and lead
    // to the copy below. Any other error is a real failure.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) {
        error = "cannot keep the old " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info
    {
    };
    std::string bytes;
    if (::stat(path.c_str(), &info) != 0 || !ReadWholeFile(path, size_t(1) << 40, bytes)) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    return WriteNewFile(kept, bytes, info.st_mode & 07777, error);
}

// A target as the journal names it: a relative path of plain names.
bool IsPlainRelativePath(const std::string& target)
{
    // A zero byte is refused because c_str() would end the path there, and another file than the
    // one checked would be used.
    if (target.empty() || target.size() > MaxTargetLength || target.front() == '/' ||
        target.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(target.find('/', start), target.size());
        const std::string part = target.substr(start, end - start);
        // An empty part comes from "a//b" or "a/", both refused. Refusing ".." keeps the name from
        // climbing out of the folder, as in "Data/../../x".
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == target.size())
            return true;
        start = end + 1;
    }
}

// True when path lies at or below root (both made canonical).
bool IsInside(const fs::path& path, const fs::path& root)
{
    // The match is by path component, so a folder whose name merely begins like root's last one
    // does not pass.
    const auto mismatch = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return mismatch.first == root.end();
}
} // namespace

ZPatchJournal::ZPatchJournal(std::string folder, std::function<bool(size_t)> beforeStep)
    : m_Folder(std::move(folder))
    , m_BeforeStep(std::move(beforeStep))
{}

bool ZPatchJournal::Exists() const
{
    return IsThere(m_Folder + FileName);
}

bool ZPatchJournal::Step()
{
    // Counts even without a callback. A refused step sets errno, because the callers build their
    // message from it just as after a failed rename or unlink.
    ++m_Steps;
    if (m_BeforeStep && !m_BeforeStep(m_Steps)) {
        errno = EIO;
        return false;
    }
    return true;
}

bool ZPatchJournal::WriteNew(const std::string& target, const std::string& bytes, std::string& error) const
{
    struct stat info
    {
    };
    // An existing target passes on its permission bits, including set-user-ID and the like; 07777
    // drops the file type bits. A new target gets 0755.
    const mode_t mode = ::stat(Path(target).c_str(), &info) == 0 ? (info.st_mode & 07777) : 0755;
    return WriteNewFile(Path(target) + NewSuffix, bytes, mode, error);
}

void ZPatchJournal::RemoveLeftovers(const std::vector<std::string>& targets) const
{
    // With a journal present this would be destructive: after a rename the kept file can be the
    // only copy of the old one.
    for (const std::string& target : targets) {
        RemoveFile(Path(target) + NewSuffix);
        RemoveFile(Path(target) + KeptSuffix);
    }
    RemoveFile(m_Folder + FileName + NewSuffix);
}

ZPatchJournal::Result ZPatchJournal::Replace(const std::vector<std::string>& targets, std::string& error)
{
    std::vector<Entry> entries;
    for (const std::string& target : targets) {
        const std::string path = Path(target);
        const bool hadOld = IsThere(path);
        if (hadOld && !KeepOld(path, path + KeptSuffix, error)) {
            RemoveFiles(entries, false, true);
            return Result::Unchanged;
        }
        entries.push_back({target, hadOld});
    }
    // The kept names must be on disk before a journal that relies on them is.
    SyncFolders(entries);
    // No target has been renamed at this point, so on failure both the new and the kept files can
    // go.
    if (!WriteJournal(entries, error)) {
        RemoveFiles(entries, true, true);
        return Result::Unchanged;
    }

    // From here until the journal is removed, a stopped run is settled by Recover.
    for (const Entry& entry : entries) {
        const std::string path = Path(entry.Target);
        if (!Step() || ::rename((path + NewSuffix).c_str(), path.c_str()) != 0) {
            // The reason is taken before Undo runs, since its own calls would overwrite errno.
            error = "cannot replace " + path + ": " + std::strerror(errno);
            std::string undoError;
            if (Undo(entries, undoError))
                return Result::Unchanged;
            error += "; " + undoError;
            return Result::NotRestored;
        }
        SyncFolder(fs::path(path).parent_path().string());
    }
    // Every new file is in place: the patch is made. A journal that cannot be removed is finished by the next run.
    std::string ignored;
    // The kept files go only after the journal that names them.
    if (RemoveJournal(ignored))
        RemoveFiles(entries, false, true);
    return Result::Done;
}

ZPatchJournal::Recovery ZPatchJournal::Recover(std::string& error)
{
    if (!Exists()) {
        // A journal still under its temporary name was never put in place, so no target was
        // renamed and it can be dropped.
        RemoveFile(m_Folder + FileName + NewSuffix);
        return Recovery::None;
    }
    std::vector<Entry> entries;
    if (!ReadJournal(entries, error))
        return Recovery::Failed;
    // A rename takes the new file's name away, so none left means every target was replaced. With
    // three targets of which one still has its new file, the patch is undone instead.
    const bool renamedAll = std::none_of(entries.begin(), entries.end(),
                                         [this](const Entry& e) { return IsThere(Path(e.Target) + NewSuffix); });
    if (renamedAll) {
        if (!RemoveJournal(error))
            return Recovery::Failed;
        RemoveFiles(entries, false, true);
        return Recovery::Finished;
    }
    return Undo(entries, error) ? Recovery::Undone : Recovery::Failed;
}

bool ZPatchJournal::Undo(const std::vector<Entry>& entries, std::string& error)
{
    // A target whose new file is gone was renamed: its kept file goes back (a target that had none is
    // removed). A kept file already gone means the target was put back before.
    for (const Entry& entry : entries) {
        const std::string path = Path(entry.Target);
        // The new file is still here, so this target was never renamed and holds its old contents.
        // Say A had an old file, B had none and renaming C failed: A gets its kept file back, B is
        // removed and C is skipped here.
        if (IsThere(path + NewSuffix))
            continue;
        const std::string kept = path + KeptSuffix;
        if (entry.HadOld && IsThere(kept)) {
            if (!Step() || ::rename(kept.c_str(), path.c_str()) != 0) {
                error = "cannot put back the old " + path + ": " + std::strerror(errno);
                return false;
            }
            RemoveFile(kept); // still there when it was the target's own second link
        } else if (!entry.HadOld && IsThere(path)) {
            if (!Step() || ::unlink(path.c_str()) != 0) {
                error = "cannot remove the new " + path + ": " + std::strerror(errno);
                return false;
            }
        }
    }
    // The names put back must be on disk before the journal goes; otherwise a crash could leave a
    // half-undone folder with nothing to say so.
    SyncFolders(entries);
    if (!RemoveJournal(error))
        return false;
    // The new files go only after the journal. Were they removed first and the run stopped there,
    // Recover would find none left and take the undone patch for a finished one.
    RemoveFiles(entries, true, true);
    return true;
}

bool ZPatchJournal::WriteJournal(const std::vector<Entry>& entries, std::string& error)
{
    // The text is the header, one line for each target such as "old a/b" or "new c", and a closing
    // "end" by which a cut-off journal is recognised.
    std::string text = std::string(JournalHeader) + "\n";
    for (const Entry& entry : entries)
        text += (entry.HadOld ? "old " : "new ") + entry.Target + "\n";
    text += "end\n";
    const std::string journal = m_Folder + FileName;
    const std::string temp = journal + NewSuffix;
    // WriteNewFile refuses an existing name, so one left by a stopped run would block the journal.
    RemoveFile(temp);
    if (!WriteNewFile(temp, text, 0644, error))
        return false;
    // Written under another name and renamed, so the journal appears either whole or not at all.
    if (!Step() || ::rename(temp.c_str(), journal.c_str()) != 0) {
        error = "cannot put the journal " + journal + " in place: " + std::strerror(errno);
        RemoveFile(temp);
        return false;
    }
    // Replace starts renaming targets right after this, so the journal's name has to reach the
    // disk first.
    SyncFolder(m_Folder);
    return true;
}

bool ZPatchJournal::ReadJournal(std::vector<Entry>& entries, std::string& error) const
{
    const std::string journal = m_Folder + FileName;
    std::string text;
    if (!ReadWholeFile(journal, MaxJournalBytes, text)) {
        error = "cannot read the journal " + journal + " of an interrupted patch (unreadable or too long)";
        return false;
    }
    std::error_code ec;
    const fs::path root = fs::canonical(m_Folder, ec);
    if (ec) {
        error = "cannot open the installation folder " + m_Folder;
        return false;
    }
    entries.clear();
    bool ended = false;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break; // a last line without its end is damage
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Sets the message with the current line number and gives false, so each check below can
        // return it directly.
        const auto damaged = [&] {
            error = journal + ":" + std::to_string(lineNumber) + ": the journal of an interrupted patch is damaged";
            return false;
        };
        // Nothing may follow "end", not even an empty line.
        if (ended)
            return damaged();
        if (lineNumber == 1) {
            if (line != JournalHeader)
                return damaged();
            continue;
        }
        if (line == "end") {
            ended = true;
            continue;
        }
        const bool hadOld = line.rfind("old ", 0) == 0;
        // Both prefixes are four characters long, so the substr(4) below turns "old a/b" into
        // "a/b".
        if ((!hadOld && line.rfind("new ", 0) != 0) || entries.size() == MaxJournalEntries)
            return damaged();
        const std::string target = line.substr(4);
        if (!IsPlainRelativePath(target))
            return damaged();
        // A folder that is gone holds nothing to put back; one that exists must be inside the installation.
        const fs::path parent = fs::canonical(fs::path(Path(target)).parent_path(), ec);
        // A plain name is not enough, since a folder on the way may be a link leading elsewhere;
        // hence the comparison of resolved paths.
        if (!ec && !IsInside(parent, root)) {
            error = journal + ":" + std::to_string(lineNumber) + ": the journal names " + target +
                    ", which lies outside the installation";
            return false;
        }
        entries.push_back({target, hadOld});
    }
    // start falls short of the size when the last line has no line break, so text cut off after
    // "end" is refused too.
    if (!ended || start != text.size()) {
        error = journal + ": the journal of an interrupted patch is damaged (it has no end)";
        return false;
    }
    return true;
}

bool ZPatchJournal::RemoveJournal(std::string& error)
{
    const std::string journal = m_Folder + FileName;
    // Removing the journal is what closes a patch or an undo; on failure it stays for the next run
    // to settle.
    if (!Step() || ::unlink(journal.c_str()) != 0) {
        error = "cannot remove the journal " + journal + ": " + std::strerror(errno);
        return false;
    }
    // Without this sync a crash could bring the journal back after the files it describes were
    // cleaned up.
    SyncFolder(m_Folder);
    return true;
}

void ZPatchJournal::RemoveFiles(const std::vector<Entry>& entries, bool newOnes, bool keptOnes) const
{
    for (const Entry& entry : entries) {
        if (newOnes)
            RemoveFile(Path(entry.Target) + NewSuffix);
        if (keptOnes)
            RemoveFile(Path(entry.Target) + KeptSuffix);
    }
    SyncFolders(entries);
}

void ZPatchJournal::SyncFolders(const std::vector<Entry>& entries) const
{
    // The set syncs each folder once. The added "/" makes the names agree: for "/g/" and target
    // "x" the parent "/g" becomes "/g/", equal to m_Folder.
    std::set<std::string> folders = {m_Folder};
    for (const Entry& entry : entries)
        folders.insert(fs::path(Path(entry.Target)).parent_path().string() + "/");
    for (const std::string& folder : folders)
        SyncFolder(folder);
}

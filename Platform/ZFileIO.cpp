/*
 * Turns engine path texts into POSIX paths and reads, writes and lists files through them. Resolve
 * splits a text with Split and walks it from the left, asking FindCaseBlind for the casing on disk
 * of each component. ZPlatformWriteFile chains temporary file, write, sync, close, rename and
 * folder sync in that order, so the target's name holds either the old or the new contents.
 * ZPlatformFindFirst reads and sorts a whole folder listing at once; its handle points to that
 * heap copy, which ZPlatformFindNext steps through and ZPlatformFindClose frees.
 */
#include "ZFileIO.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
struct PathParts
{
    bool absolute = false;
    std::vector<std::string> parts;
    bool trailingSeparator = false;
};

// Cuts the text at either separator and drops empty and "." components, so "Data\.\Tex//a.dds"
// gives Data, Tex, a.dds. ".." stays a component and is left to the file system, which knows about
// links.
PathParts Split(const char* enginePath)
{
    PathParts result;
    std::string text(enginePath);
    std::replace(text.begin(), text.end(), '\\', '/');
    result.absolute = !text.empty() && text[0] == '/';
    result.trailingSeparator = !text.empty() && text.back() == '/';
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        if (!part.empty() && part != ".")
            result.parts.push_back(part);
        start = end + 1;
    }
    return result;
}

std::string Join(const std::string& base, const std::string& name)
{
    if (base.empty())
        return name;
    if (base == "/")
        return "/" + name;
    return base + "/" + name;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// The entry of folder `base` whose name equals `name` without regard to ASCII case: the exact name when it
// exists, else the first match in byte order.
bool FindCaseBlind(const std::string& base, const std::string& name, std::string& found)
{
    std::string exact = Join(base, name);
    if (Exists(exact)) {
        found = name;
        return true;
    }
    if (name == "..")
        return false;
    DIR* dir = ::opendir(base.empty() ? "." : base.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) != 0)
            continue;
        // readdir gives no fixed order, so the smallest name is kept: for "data" with DATA and
        // Data on disk, DATA wins because 'A' sorts before 'a'. The any flag keeps a leftover
        // value in found out of the comparison.
        if (!any || std::strcmp(entry->d_name, found.c_str()) < 0)
            found = entry->d_name;
        any = true;
    }
    ::closedir(dir);
    return any;
}

// Builds the path one component at a time, since each folder must be known in its real casing
// before the next name can be looked up in it. out is set only on success.
bool Resolve(const char* enginePath, std::string& out, bool forWrite)
{
    if (!enginePath || !*enginePath)
        return false;
    PathParts path = Split(enginePath);
    if (path.parts.empty()) {
        if (forWrite)
            return false;
        out = path.absolute ? "/" : ".";
        return true;
    }
    if (forWrite && path.trailingSeparator)
        return false;
    std::string current = path.absolute ? "/" : "";
    for (size_t i = 0; i < path.parts.size(); ++i) {
        std::string found;
        bool last = i + 1 == path.parts.size();
        if (!FindCaseBlind(current, path.parts[i], found)) {
            // Only the last component may be missing, and only for a write: "save\Slot1.dat" with
            // a folder Save on disk and no such file gives "Save/Slot1.dat".
            if (!(forWrite && last))
                return false;
            found = path.parts[i];
        }
        current = Join(current, found);
    }
    out = current;
    return true;
}

// Loops because write may take fewer bytes than asked. A length of 0 succeeds without touching
// data, so data may then be null.
bool WriteAll(int fd, const unsigned char* data, uint64_t length)
{
    while (length > 0) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(length, 1u << 30));
        ssize_t written = ::write(fd, data, chunk);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        data += written;
        length -= static_cast<uint64_t>(written);
    }
    return true;
}

struct FindState
{
    std::vector<ZFindData> entries;
    size_t next = 0;
};

bool Take(FindState* state, ZFindData* data)
{
    if (state->next >= state->entries.size())
        return false;
    if (data)
        *data = state->entries[state->next];
    ++state->next;
    return true;
}
} // namespace

bool ZPlatformResolve(const char* enginePath, std::string& out)
{
    return Resolve(enginePath, out, false);
}

bool ZPlatformResolveForWrite(const char* enginePath, std::string& out)
{
    return Resolve(enginePath, out, true);
}

int64_t ZPlatformFileLength(const char* enginePath)
{
    std::string path;
    if (!ZPlatformResolve(enginePath, path))
        return -1;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    int64_t length = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        length = static_cast<int64_t>(st.st_size);
    ::close(fd);
    return length;
}

int64_t ZPlatformReadFile(const char* enginePath, void* buffer, uint64_t maxLength)
{
    std::string path;
    if (!ZPlatformResolve(enginePath, path))
        return -1;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    unsigned char* out = static_cast<unsigned char*>(buffer);
    uint64_t total = 0;
    // Stops at maxLength or at the end of the file, so a smaller result means the file was
    // shorter.
    while (total < maxLength) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(maxLength - total, 1u << 30));
        ssize_t got = ::read(fd, out + total, chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return -1;
        }
        if (got == 0)
            break;
        total += static_cast<uint64_t>(got);
    }
    ::close(fd);
    return static_cast<int64_t>(total);
}

namespace {
// folder keeps its trailing slash so that folder + name is a path: "a/b.dat" gives "a/" and
// "b.dat", while a bare "b.dat" gives an empty folder.
void SplitTarget(const std::string& target, std::string& folder, std::string& base)
{
    const size_t slash = target.rfind('/');
    folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    base = slash == std::string::npos ? target : target.substr(slash + 1);
}

// Temporary files of a target are named ".<name>.<process id>.<six characters>"; one whose process no
// longer runs was left behind by a save that never finished and is removed.
void RemoveStaleTemps(const std::string& folder, const std::string& base)
{
    const std::string prefix = "." + base + ".";
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // 7 is the dot and six characters at the end; a name must be longer than prefix plus 7 to
        // have room for a process id. For ".save.dat.4312.aB3xYz" the rest is "4312.aB3xYz", 11
        // characters, so dot is 4.
        if (name.size() <= prefix.size() + 7 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size()); // "<pid>.XXXXXX"
        const size_t dot = rest.size() - 7;
        if (rest[dot] != '.' || dot == 0 || dot > 10)
            continue;
        long pid = 0;
        bool digits = true;
        for (size_t i = 0; i < dot && digits; ++i) {
            digits = rest[i] >= '0' && rest[i] <= '9';
            pid = pid * 10 + (rest[i] - '0');
        }
        // An id of 0 would make kill address the caller's process group, and a value above
        // INT32_MAX would change when cast to pid_t. The own id is left alone because another
        // thread may be saving the same target.
        if (!digits || pid <= 0 || pid > INT32_MAX || pid == static_cast<long>(::getpid()))
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // its process still runs (or cannot be asked): possibly a save in progress
        stale.push_back(folder + name);
    }
    ::closedir(dir);
    for (const std::string& path : stale)
        ::unlink(path.c_str());
}

bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return ok;
}
} // namespace

// The file sits in the target's own folder so that the later rename stays on one file system.
bool ZPlatformMakeTempBeside(const std::string& target, std::string& tempOut)
{
    std::string folder;
    std::string base;
    SplitTarget(target, folder, base);
    RemoveStaleTemps(folder, base);
    // A leading dot keeps a temporary file out of the engine's file walk.
    std::string pattern = folder + "." + base + "." + std::to_string(::getpid()) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file with mode 0600, which the rename would carry to the target; the old
    // target's permission bits are copied instead, or 0644 is set for a new file.
    struct stat st;
    ::fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    ::close(fd);
    tempOut = name.data();
    return true;
}

bool ZPlatformSyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// False means either that the rename failed, with the old target still there, or that the rename
// is done and only the folder sync failed.
bool ZPlatformReplace(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    std::string folder;
    std::string base;
    SplitTarget(to, folder, base);
    return SyncFolder(folder);
}

bool ZPlatformRemove(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool ZPlatformWriteFile(const char* enginePath, const void* data, uint64_t length)
{
    std::string target;
    if (!ZPlatformResolveForWrite(enginePath, target))
        return false;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    std::string temp;
    if (!ZPlatformMakeTempBeside(target, temp))
        return false;
    int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        ZPlatformRemove(temp);
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), length);
    // ok comes last so that fsync and close run after a failed write too. The rename must follow
    // both, or a crash could leave the target's name on data that never reached the disk.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ZPlatformReplace(temp, target);
    if (!ok)
        ZPlatformRemove(temp);
    return ok;
}

bool ZPlatformProgramPath(char* out, size_t size)
{
    if (!out || size == 0)
        return false;
    ssize_t length = ::readlink("/proc/self/exe", out, size);
    // readlink adds no terminator and cuts a long path silently, so a length equal to size counts
    // as not fitting: with size 10 the longest path is 9 bytes.
    if (length <= 0 || static_cast<size_t>(length) >= size) {
        out[0] = '\0';
        return false;
    }
    out[length] = '\0';
    return true;
}

intptr_t ZPlatformFindFirst(const char* pattern, ZFindData* data)
{
    if (!pattern)
        return ZFIND_NONE;
    std::string text(pattern);
    std::replace(text.begin(), text.end(), '\\', '/');
    size_t slash = text.rfind('/');
    std::string folderText = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    std::string wildcard = slash == std::string::npos ? text : text.substr(slash + 1);
    if (wildcard.empty())
        return ZFIND_NONE;
    // fnmatch would want a dot in the name for "*.*"; "*" takes names without one too.
    if (wildcard == "*.*")
        wildcard = "*";
    std::string folder;
    if (folderText.empty())
        folder = ".";
    else if (!ZPlatformResolve(folderText.c_str(), folder))
        return ZFIND_NONE;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return ZFIND_NONE;
    auto* state = new FindState;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // strcpy below needs the name and its terminator to fit, so at most 255 bytes; a longer
        // name is left out.
        if (std::strlen(name) >= sizeof(ZFindData::name))
            continue;
        if (::fnmatch(wildcard.c_str(), name, FNM_CASEFOLD) != 0)
            continue;
        ZFindData found{};
        std::strcpy(found.name, name);
        struct stat st;
        found.folder = ::stat(Join(folder, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        state->entries.push_back(found);
    }
    ::closedir(dir);
    std::sort(state->entries.begin(), state->entries.end(),
              [](const ZFindData& a, const ZFindData& b) { return std::strcmp(a.name, b.name) < 0; });
    // No match means no handle: the state is freed here and the caller has nothing to close.
    if (!Take(state, data)) {
        delete state;
        return ZFIND_NONE;
    }
    return reinterpret_cast<intptr_t>(state);
}

bool ZPlatformFindNext(intptr_t handle, ZFindData* data)
{
    if (handle == ZFIND_NONE || handle == 0)
        return false;
    return Take(reinterpret_cast<FindState*>(handle), data);
}

void ZPlatformFindClose(intptr_t handle)
{
    if (handle == ZFIND_NONE || handle == 0)
        return;
    // The handle is dead after this; a second close would free the same state twice.
    delete reinterpret_cast<FindState*>(handle);
}

/*
 * Keeps the process-wide root folder text and an ordered list of search paths, and walks the files
 * under the paths of one kind. GetFirstFileName drops any earlier walk and starts a new one:
 * OpenNextPath picks a path, StartPath finds its first entry, and NextInPath returns names until
 * that path is exhausted. Archives are read through m_Walker, folders through a stack of find
 * handles in m_Levels. The walk's position lives in the object, so one ZFileSystem carries one
 * walk at a time.
 */
#include "core/ZFileSystem.h"

#include "core/ZFile.h"
#include "ZCaseCompare.h"
#include "ZFileIO.h"

#include <algorithm>
#include <cstring>
#include <new>

template <> ZAVEX_API ZFileSystem* ZSingleton<ZFileSystem>::Instance = nullptr;

namespace {
char s_root[ZTPath::MaxPath] = "";

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}
} // namespace

// Counts separators from the end, so "C:\a\b\c\game.exe" becomes "C:\a\". The third one is kept
// because file names are appended straight to the root.
void ZFileSystem::CutProgramPath(char* path)
{
    size_t length = std::strlen(path);
    if (length <= 4)
        return;
    int found = 0;
    for (size_t i = length; i-- > 0;) {
        if (IsSeparator(path[i]) && ++found == 3) {
            path[i + 1] = '\0';
            return;
        }
    }
}

const char* ZFileSystem::Root()
{
    // Empty text means no root yet, so a root set earlier through SetRoot keeps the program-path
    // rule from running.
    if (!s_root[0] && ZPlatformProgramPath(s_root, sizeof s_root))
        CutProgramPath(s_root);
    return s_root;
}

std::string ZFileSystem::ShownPath(const char* path)
{
    std::string shown = path ? path : "";
    for (char& c : shown)
        if (c == '\\')
            c = '/';
    return shown;
}

bool ZFileSystem::SetRoot(const char* folder)
{
    size_t length = folder ? std::strlen(folder) : 0;
    bool needsSeparator = length > 0 && !IsSeparator(folder[length - 1]);
    // The added separator counts towards the size, and >= keeps one byte for the terminator.
    if (length == 0 || length + (needsSeparator ? 1 : 0) >= sizeof s_root)
        return false;
    // memmove, since folder may point into s_root itself, as the text from Root() does.
    std::memmove(s_root, folder, length);
    // Terminated before strchr reads it below. Only text with '/' and no '\' gets '/'; a bare
    // "data" becomes "data\".
    s_root[length] = '\0';
    if (needsSeparator) // in the text's own style, so a POSIX root stays a plain POSIX path
        s_root[length++] = std::strchr(s_root, '/') && !std::strchr(s_root, '\\') ? '/' : '\\';
    s_root[length] = '\0';
    return true;
}

ZFileSystem::ZFileSystem()
    : m_WalkKind(ZFSP_ROOT)
    , m_Depth(0)
    , m_WalkPath(-1)
    , m_WalkArchive(false)
    , m_WalkFresh(false)
    , m_WalkPrefix(0)
{
    for (WalkLevel& level : m_Levels) {
        level.pattern[0] = '\0';
        level.handle = ZFIND_NONE;
    }
    m_Found[0] = '\0';
    Root();
    // Added first so that these two take indexes 0 and 1, ahead of every later path.
    AddPath("", ZFSP_ASGIVEN);
    AddPath(Root(), "", ZFSP_ROOT);
}

ZFileSystem::~ZFileSystem()
{
    CloseFileFind();
    RemovePaths();
}

void ZFileSystem::AddPath(const char* path, ZTFILESYSPATH kind)
{
    if (!path)
        return;
    // When the allocation fails, the list stays as it was.
    if (ZTPath* added = new (std::nothrow) ZTPath(path, kind))
        m_Paths.push_back(added);
}

void ZFileSystem::AddPath(const char* folder, const char* rest, ZTFILESYSPATH kind)
{
    if (!rest)
        return;
    if (ZTPath* added = new (std::nothrow) ZTPath(folder, rest, kind))
        m_Paths.push_back(added);
}

void ZFileSystem::RemovePath(const char* path)
{
    if (!path)
        return;
    // The predicate runs once per entry, so each match is deleted once; erase then drops the
    // leftover slots without reading through them.
    auto gone = std::remove_if(m_Paths.begin(), m_Paths.end(), [path](ZTPath* entry) {
        if (ZPlatformCaseCompare(entry->GetPath(), path) != 0)
            return false;
        delete entry;
        return true;
    });
    m_Paths.erase(gone, m_Paths.end());
}

void ZFileSystem::RemovePaths()
{
    for (ZTPath* path : m_Paths)
        delete path;
    m_Paths.clear();
}

ZTPath* ZFileSystem::GetPath(ZTFILESYSPATH kind) const
{
    for (ZTPath* path : m_Paths)
        if (path->GetKind() == kind)
            return path;
    return nullptr;
}

ZTPath* ZFileSystem::GetPathIndexed(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Paths.size())
        return nullptr;
    return m_Paths[static_cast<size_t>(index)];
}

ZFile* ZFileSystem::Create()
{
    return new (std::nothrow) ZFile(this);
}

void ZFileSystem::Destroy(ZFile* file)
{
    delete file;
}

void ZFileSystem::CloseLevels()
{
    for (WalkLevel& level : m_Levels) {
        if (level.handle != ZFIND_NONE)
            ZPlatformFindClose(level.handle);
        level.handle = ZFIND_NONE;
        level.pattern[0] = '\0';
    }
    m_Depth = 0;
}

void ZFileSystem::CloseFileFind()
{
    CloseLevels();
    m_Walker.Close();
    m_WalkKind = ZFSP_ROOT;
    // With -1 here GetNextFileName returns null until a new walk starts.
    m_WalkPath = -1;
    m_WalkArchive = false;
    m_WalkFresh = false;
}

bool ZFileSystem::StartPath()
{
    const ZTPath* path = m_Paths[static_cast<size_t>(m_WalkPath)];
    m_WalkFresh = false;
    m_WalkArchive = path->IsArchive();
    if (m_WalkArchive) {
        // GoToFirst already stands on an entry, so m_WalkFresh makes NextInPath return it before
        // stepping on.
        m_WalkFresh = m_Walker.SetName(path->GetPath()) && m_Walker.OpenWalk() && m_Walker.GoToFirst();
        if (!m_WalkFresh)
            m_Walker.Close();
        return m_WalkFresh;
    }
    WalkLevel& top = m_Levels[0];
    size_t length = std::strlen(path->GetPath());
    // The 4 bytes are "*.*" and its terminator.
    if (length + 4 > sizeof top.pattern)
        return false;
    std::memcpy(top.pattern, path->GetPath(), length);
    std::memcpy(top.pattern + length, "*.*", 4);
    m_WalkPrefix = length;
    top.handle = ZPlatformFindFirst(top.pattern, &m_FindData);
    m_Depth = 0;
    m_WalkFresh = top.handle != ZFIND_NONE;
    return m_WalkFresh;
}

bool ZFileSystem::EmitFolderEntry(int level, const char* name)
{
    // The name relative to the search path: the level's pattern between the path and its "*.*", then name.
    const char* pattern = m_Levels[level].pattern;
    // With the path "C:\g\" (prefix 5) and the pattern "C:\g\sub\*.*" (12 characters), 12 - 3 - 5
    // leaves the 4 characters "sub\".
    size_t folders = std::strlen(pattern) - 3 - m_WalkPrefix;
    size_t length = std::strlen(name);
    if (folders + length >= sizeof m_Found)
        return false;
    std::memcpy(m_Found, pattern + m_WalkPrefix, folders);
    std::memcpy(m_Found + folders, name, length + 1);
    return true;
}

// Folders are walked depth first: a subfolder is entered as soon as it is met, while its parent's
// handle stays open so the parent's listing resumes afterwards.
const char* ZFileSystem::NextInPath()
{
    if (m_WalkArchive) {
        if (!m_WalkFresh && !m_Walker.GoToNext()) {
            m_Walker.Close();
            return nullptr;
        }
        m_WalkFresh = false;
        std::strcpy(m_Found, m_Walker.GetCurrentName());
        return m_Found;
    }
    while (m_Depth >= 0) {
        WalkLevel& level = m_Levels[m_Depth];
        // A finished level is closed and the walk steps back to its parent; finishing level 0
        // makes m_Depth -1 and ends the loop.
        if (!m_WalkFresh && !ZPlatformFindNext(level.handle, &m_FindData)) {
            ZPlatformFindClose(level.handle);
            level.handle = ZFIND_NONE;
            level.pattern[0] = '\0';
            --m_Depth;
            continue;
        }
        m_WalkFresh = false;
        if (!m_FindData.folder) {
            if (EmitFolderEntry(m_Depth, m_FindData.name))
                return m_Found;
            continue;
        }
        // Folders named with a leading '.' stay closed; so do folders below the deepest level.
        if (m_FindData.name[0] == '.' || m_Depth + 1 >= MaxWalkDepth)
            continue;
        WalkLevel& below = m_Levels[m_Depth + 1];
        size_t base = std::strlen(level.pattern) - 3;
        size_t name = std::strlen(m_FindData.name);
        // The 5 bytes are "\*.*" and its terminator. A folder whose pattern would not fit is
        // skipped with everything in it.
        if (base + name + 5 > sizeof below.pattern)
            continue;
        std::memcpy(below.pattern, level.pattern, base);
        std::memcpy(below.pattern + base, m_FindData.name, name);
        std::memcpy(below.pattern + base + name, "\\*.*", 5);
        // This overwrites m_FindData, so the folder's name has to be copied into the pattern
        // first.
        below.handle = ZPlatformFindFirst(below.pattern, &m_FindData);
        if (below.handle == ZFIND_NONE) {
            below.pattern[0] = '\0';
            continue;
        }
        ++m_Depth;
        m_WalkFresh = true;
    }
    // Undoes the -1 left by the loop, so m_Depth is a valid index again.
    m_Depth = 0;
    return nullptr;
}

bool ZFileSystem::OpenNextPath()
{
    CloseLevels();
    m_Walker.Close();
    for (size_t next = static_cast<size_t>(m_WalkPath + 1); next < m_Paths.size(); ++next) {
        if (m_Paths[next]->GetKind() == m_WalkKind) {
            m_WalkPath = static_cast<int>(next);
            StartPath(); // a path that yields nothing ends at its first NextInPath
            return true;
        }
    }
    m_WalkPath = -1;
    return false;
}

const char* ZFileSystem::GetFirstFileName(ZTFILESYSPATH kind)
{
    CloseFileFind();
    // Set after CloseFileFind, which resets the kind.
    m_WalkKind = kind;
    if (!OpenNextPath())
        return nullptr;
    return GetNextFileName();
}

const char* ZFileSystem::GetNextFileName()
{
    // Loops so that a path without files is passed over instead of ending the walk.
    while (m_WalkPath >= 0 && static_cast<size_t>(m_WalkPath) < m_Paths.size()) {
        if (const char* name = NextInPath())
            return name;
        if (!OpenNextPath())
            break;
    }
    return nullptr;
}

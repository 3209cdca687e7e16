#include "core/ZFileSystem.h"

#include "core/ZFile.h"
#include "ZFileIO.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

template<> ZAVEX_API ZFileSystem* ZSingleton<ZFileSystem>::Instance = nullptr;

namespace
{
char s_root[ZTPath::MaxPath] = "";

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}
} // namespace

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
    if (!s_root[0] && ZPlatformProgramPath(s_root, sizeof s_root))
        CutProgramPath(s_root);
    return s_root;
}

bool ZFileSystem::SetRoot(const char* folder)
{
    size_t length = folder ? std::strlen(folder) : 0;
    bool needsSeparator = length > 0 && !IsSeparator(folder[length - 1]);
    if (length == 0 || length + (needsSeparator ? 1 : 0) >= sizeof s_root)
        return false;
    std::memmove(s_root, folder, length);
    s_root[length] = '\0';
    if (needsSeparator) // in the text's own style, so a POSIX root stays a plain POSIX path
        s_root[length++] = std::strchr(s_root, '/') && !std::strchr(s_root, '\\') ? '/' : '\\';
    s_root[length] = '\0';
    return true;
}

ZFileSystem::ZFileSystem()
    : m_walkKind(ZFSP_ROOT)
    , m_depth(0)
    , m_walkPath(-1)
    , m_walkArchive(false)
    , m_walkFresh(false)
    , m_walkPrefix(0)
{
    for (WalkLevel& level : m_levels) {
        level.pattern[0] = '\0';
        level.handle = ZFIND_NONE;
    }
    m_found[0] = '\0';
    Root();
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
    if (ZTPath* added = new (std::nothrow) ZTPath(path, kind))
        m_paths.push_back(added);
}

void ZFileSystem::AddPath(const char* folder, const char* rest, ZTFILESYSPATH kind)
{
    if (!rest)
        return;
    if (ZTPath* added = new (std::nothrow) ZTPath(folder, rest, kind))
        m_paths.push_back(added);
}

void ZFileSystem::RemovePath(const char* path)
{
    if (!path)
        return;
    auto gone = std::remove_if(m_paths.begin(), m_paths.end(), [path](ZTPath* entry) {
        if (strcasecmp(entry->GetPath(), path) != 0)
            return false;
        delete entry;
        return true;
    });
    m_paths.erase(gone, m_paths.end());
}

void ZFileSystem::RemovePaths()
{
    for (ZTPath* path : m_paths)
        delete path;
    m_paths.clear();
}

ZTPath* ZFileSystem::GetPath(ZTFILESYSPATH kind) const
{
    for (ZTPath* path : m_paths)
        if (path->GetKind() == kind)
            return path;
    return nullptr;
}

ZTPath* ZFileSystem::GetPathIndexed(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size())
        return nullptr;
    return m_paths[static_cast<size_t>(index)];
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
    for (WalkLevel& level : m_levels) {
        if (level.handle != ZFIND_NONE)
            ZPlatformFindClose(level.handle);
        level.handle = ZFIND_NONE;
        level.pattern[0] = '\0';
    }
    m_depth = 0;
}

void ZFileSystem::CloseFileFind()
{
    CloseLevels();
    m_walker.Close();
    m_walkKind = ZFSP_ROOT;
    m_walkPath = -1;
    m_walkArchive = false;
    m_walkFresh = false;
}

bool ZFileSystem::StartPath()
{
    const ZTPath* path = m_paths[static_cast<size_t>(m_walkPath)];
    m_walkFresh = false;
    m_walkArchive = path->IsArchive();
    if (m_walkArchive) {
        m_walkFresh = m_walker.SetName(path->GetPath()) && m_walker.OpenWalk() && m_walker.GoToFirst();
        if (!m_walkFresh)
            m_walker.Close();
        return m_walkFresh;
    }
    WalkLevel& top = m_levels[0];
    size_t length = std::strlen(path->GetPath());
    if (length + 4 > sizeof top.pattern)
        return false;
    std::memcpy(top.pattern, path->GetPath(), length);
    std::memcpy(top.pattern + length, "*.*", 4);
    m_walkPrefix = length;
    top.handle = ZPlatformFindFirst(top.pattern, &m_findData);
    m_depth = 0;
    m_walkFresh = top.handle != ZFIND_NONE;
    return m_walkFresh;
}

bool ZFileSystem::EmitFolderEntry(int level, const char* name)
{
    // The name relative to the search path: the level's pattern between the path and its "*.*", then name.
    const char* pattern = m_levels[level].pattern;
    size_t folders = std::strlen(pattern) - 3 - m_walkPrefix;
    size_t length = std::strlen(name);
    if (folders + length >= sizeof m_found)
        return false;
    std::memcpy(m_found, pattern + m_walkPrefix, folders);
    std::memcpy(m_found + folders, name, length + 1);
    return true;
}

const char* ZFileSystem::NextInPath()
{
    if (m_walkArchive) {
        if (!m_walkFresh && !m_walker.GoToNext()) {
            m_walker.Close();
            return nullptr;
        }
        m_walkFresh = false;
        std::strcpy(m_found, m_walker.GetCurrentName());
        return m_found;
    }
    while (m_depth >= 0) {
        WalkLevel& level = m_levels[m_depth];
        if (!m_walkFresh && !ZPlatformFindNext(level.handle, &m_findData)) {
            ZPlatformFindClose(level.handle);
            level.handle = ZFIND_NONE;
            level.pattern[0] = '\0';
            --m_depth;
            continue;
        }
        m_walkFresh = false;
        if (!m_findData.folder) {
            if (EmitFolderEntry(m_depth, m_findData.name))
                return m_found;
            continue;
        }
        // Folders named with a leading '.' stay closed; so do folders below the deepest level.
        if (m_findData.name[0] == '.' || m_depth + 1 >= MaxWalkDepth)
            continue;
        WalkLevel& below = m_levels[m_depth + 1];
        size_t base = std::strlen(level.pattern) - 3;
        size_t name = std::strlen(m_findData.name);
        if (base + name + 5 > sizeof below.pattern)
            continue;
        std::memcpy(below.pattern, level.pattern, base);
        std::memcpy(below.pattern + base, m_findData.name, name);
        std::memcpy(below.pattern + base + name, "\\*.*", 5);
        below.handle = ZPlatformFindFirst(below.pattern, &m_findData);
        if (below.handle == ZFIND_NONE) {
            below.pattern[0] = '\0';
            continue;
        }
        ++m_depth;
        m_walkFresh = true;
    }
    m_depth = 0;
    return nullptr;
}

bool ZFileSystem::OpenNextPath()
{
    CloseLevels();
    m_walker.Close();
    for (size_t next = static_cast<size_t>(m_walkPath + 1); next < m_paths.size(); ++next) {
        if (m_paths[next]->GetKind() == m_walkKind) {
            m_walkPath = static_cast<int>(next);
            StartPath(); // a path that yields nothing ends at its first NextInPath
            return true;
        }
    }
    m_walkPath = -1;
    return false;
}

const char* ZFileSystem::GetFirstFileName(ZTFILESYSPATH kind)
{
    CloseFileFind();
    m_walkKind = kind;
    if (!OpenNextPath())
        return nullptr;
    return GetNextFileName();
}

const char* ZFileSystem::GetNextFileName()
{
    while (m_walkPath >= 0 && static_cast<size_t>(m_walkPath) < m_paths.size()) {
        if (const char* name = NextInPath())
            return name;
        if (!OpenNextPath())
            break;
    }
    return nullptr;
}

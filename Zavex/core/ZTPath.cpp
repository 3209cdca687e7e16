/*
 * Stores a search path in one fixed form, so that a file name can be appended to a folder
 * directly. Both SetPath forms first reset the flag, the kind and the text, then copy the input
 * within the buffer's limit and leave the rest to Finish. Constructors and assignments go through
 * SetPath too, so they follow the same rules, but a refusal shows there only as an empty text.
 */
#include "core/ZTPath.h"

#include "core/ZFile.h"

#include <cstring>

ZTPath::ZTPath()
    : m_Archive(false)
    , m_Kind(ZFSP_ASGIVEN)
{
    m_Path[0] = '\0';
}

ZTPath::ZTPath(const char* path, ZTFILESYSPATH kind)
    : ZTPath()
{
    SetPath(path, kind);
}

ZTPath::ZTPath(const char* folder, const char* rest, ZTFILESYSPATH kind)
    : ZTPath()
{
    SetPath(folder, rest, kind);
}

bool ZTPath::Finish()
{
    size_t length = std::strlen(m_Path);
    if (length == 0)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (m_Path[i] == '/')
            m_Path[i] = '\\';
    if (m_Path[length - 1] == '\\')
        return true;
    if (std::strstr(m_Path, ".zfa")) {
        m_Archive = true;
        return true;
    }
    // The added separator needs room before the terminator: 254 characters still fit, 255 are
    // refused.
    if (length + 1 >= MaxPath) {
        m_Path[0] = '\0';
        return false;
    }
    m_Path[length] = '\\';
    m_Path[length + 1] = '\0';
    return true;
}

// The path must not point into this object's own text, which is emptied before the path is read.
bool ZTPath::SetPath(const char* path, ZTFILESYSPATH kind)
{
    m_Archive = false;
    m_Kind = kind;
    m_Path[0] = '\0';
    if (!path || std::strlen(path) >= MaxPath)
        return false;
    std::strcpy(m_Path, path);
    return Finish();
}

// Folder "a/b" and rest "c" give "a\b\c\"; with an empty folder the rest stands alone, without a
// leading separator.
bool ZTPath::SetPath(const char* folder, const char* rest, ZTFILESYSPATH kind)
{
    m_Archive = false;
    m_Kind = kind;
    m_Path[0] = '\0';
    char work[MaxPath] = {};
    size_t length = folder ? std::strlen(folder) : 0;
    if (length >= MaxPath)
        return false;
    if (length > 0) {
        std::memcpy(work, folder, length);
        for (size_t i = 0; i < length; ++i)
            if (work[i] == '/')
                work[i] = '\\';
        if (work[length - 1] != '\\') {
            if (length + 1 >= MaxPath)
                return false;
            work[length++] = '\\';
        }
    }
    size_t restLength = rest ? std::strlen(rest) : 0;
    if (length + restLength >= MaxPath)
        return false;
    std::memcpy(m_Path, work, length);
    if (restLength)
        std::memcpy(m_Path + length, rest, restLength);
    m_Path[length + restLength] = '\0';
    return Finish();
}

ZTPath& ZTPath::operator=(const ZTPath& other)
{
    if (this != &other) {
        char copy[MaxPath];
        std::memcpy(copy, other.m_Path, MaxPath);
        SetPath(copy, ZFSP_ASGIVEN);
    }
    return *this;
}

ZTPath& ZTPath::operator=(const ZFile& file)
{
    return *this = static_cast<const ZTPath&>(file);
}

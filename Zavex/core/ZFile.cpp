#include "core/ZFile.h"

#include "core/ZArchive.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "ZFileIO.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
enum class NameKind
{
    Relative,
    Absolute, // starts with a separator or a drive
    Escapes,  // holds a ".." component
};

NameKind Classify(const char* name)
{
    bool absolute = name[0] == '\\' || name[0] == '/'
                    || (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':');
    const char* part = name;
    for (const char* c = name;; ++c) {
        if (*c == '\\' || *c == '/' || *c == '\0') {
            if (c - part == 2 && part[0] == '.' && part[1] == '.')
                return NameKind::Escapes;
            if (*c == '\0')
                break;
            part = c + 1;
        }
    }
    return absolute ? NameKind::Absolute : NameKind::Relative;
}

// An absolute name is honoured only by the empty ("as given") folder path.
bool Accepts(const ZTPath& path, NameKind kind)
{
    if (kind == NameKind::Relative)
        return true;
    return kind == NameKind::Absolute && !path.IsArchive() && path.GetPath()[0] == '\0';
}

std::string DiskName(const ZTPath& path, const char* name)
{
    return std::string(path.GetPath()) + name;
}

void PutLE32(unsigned char* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t GetLE32(const unsigned char* in)
{
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16
           | static_cast<uint32_t>(in[3]) << 24;
}

void IdFromText(const char* id, unsigned char out[4])
{
    std::memset(out, 0, 4);
    if (id)
        for (int i = 0; i < 4 && id[i]; ++i)
            out[i] = static_cast<unsigned char>(id[i]);
}
} // namespace

ZFile::ZFile(ZFileSystem* fs)
    : m_data(nullptr)
    , m_filter(ZFSP_ASGIVEN)
    , m_useFileSystem(fs != nullptr)
    , m_fs(fs)
    , m_lastSave(true)
{
    m_name[0] = '\0';
    Reset();
}

ZFile::~ZFile()
{
    delete[] m_data;
}

ZFile::ZFile(const ZFile& other)
    : ZTPath(other)
    , m_data(nullptr)
{
    *this = other;
}

ZFile& ZFile::operator=(const ZFile& other)
{
    if (this == &other)
        return *this;
    unsigned char* copy = nullptr;
    if (other.m_data) {
        size_t size = static_cast<size_t>(other.m_length) + static_cast<size_t>(other.m_spare) + 4;
        copy = new (std::nothrow) unsigned char[size]();
        if (copy)
            std::memcpy(copy, other.m_data, static_cast<size_t>(other.m_length));
    }
    ZTPath::SetPath(other.GetPath(), other.GetKind());
    std::memcpy(m_name, other.m_name, MaxPath);
    delete[] m_data;
    m_data = copy;
    bool lost = other.m_data && !copy;
    m_length = lost ? 0 : other.m_length;
    m_spare = lost ? 0 : other.m_spare;
    m_mode = lost ? ModeClosed : other.m_mode;
    m_position = lost ? 0 : other.m_position;
    m_open = lost ? false : other.m_open;
    m_filter = other.m_filter;
    std::memcpy(m_chunkHeader, other.m_chunkHeader, sizeof m_chunkHeader);
    m_chunkStart = lost ? 0 : other.m_chunkStart;
    m_useFileSystem = other.m_useFileSystem;
    m_fs = other.m_fs;
    m_lastSave = other.m_lastSave;
    return *this;
}

void ZFile::Reset()
{
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
    m_spare = 0;
    m_mode = ModeClosed;
    m_position = 0;
    m_open = false;
    std::memset(m_chunkHeader, 0, sizeof m_chunkHeader);
    m_chunkStart = 0;
}

const ZTPath* ZFile::Locate(const char* name, unsigned long& length)
{
    length = 0;
    NameKind kind = Classify(name);
    if (kind == NameKind::Escapes) {
        ZLog::ReportError("Refused file name outside the search folders: %s", name);
        return nullptr;
    }
    std::vector<const ZTPath*> candidates;
    if (m_useFileSystem && m_fs) {
        for (unsigned long i = 0; i < m_fs->GetNumberOfPaths(); ++i) {
            const ZTPath* path = m_fs->GetPathIndexed(static_cast<int>(i));
            if (m_filter == ZFSP_ASGIVEN || m_filter == path->GetKind())
                candidates.push_back(path);
        }
    } else {
        candidates.push_back(this);
    }

    std::string lastDisk;
    bool refused = kind == NameKind::Absolute;
    for (const ZTPath* path : candidates) {
        if (!Accepts(*path, kind))
            continue;
        refused = false;
        unsigned long found = 0;
        if (path->IsArchive()) {
            ZArchive archive;
            if (archive.SetName(path->GetPath()))
                found = archive.Length(name);
        } else {
            lastDisk = DiskName(*path, name);
            int64_t size = ZPlatformFileLength(lastDisk.c_str());
            found = size > 0 ? static_cast<unsigned long>(size) : 0;
        }
        if (found == 0)
            continue;
        if (found > static_cast<unsigned long>(MaxLength)) {
            ZLog::ReportError("File too large: %s", path->IsArchive() ? name : lastDisk.c_str());
            return nullptr;
        }
        length = found;
        return path;
    }
    if (refused)
        ZLog::ReportError("Refused file name outside the search folders: %s", name);
    else
        ZLog::ReportError("Can't find file %s", lastDisk.empty() ? name : lastDisk.c_str());
    return nullptr;
}

unsigned long ZFile::Length(const char* name)
{
    if (m_open)
        return 0;
    if (!name)
        name = m_name;
    if (!*name)
        return 0;
    unsigned long length = 0;
    Locate(name, length);
    return length;
}

unsigned long ZFile::Load(const char* name, void* buffer, unsigned long maxLength)
{
    if (!name)
        name = m_name;
    if (!*name || !buffer)
        return 0;
    unsigned long length = 0;
    const ZTPath* path = Locate(name, length);
    if (!path)
        return 0;
    unsigned long wanted = std::min(length, maxLength);
    if (path->IsArchive()) {
        ZArchive archive;
        archive.SetName(path->GetPath());
        return archive.Load(name, buffer, wanted);
    }
    int64_t got = ZPlatformReadFile(DiskName(*path, name).c_str(), buffer, wanted);
    return got > 0 ? static_cast<unsigned long>(got) : 0;
}

bool ZFile::Open(const char* name, ZTFILEMODE mode)
{
    Reset();
    if (name) {
        if (std::strlen(name) >= MaxPath)
            return false;
        std::memmove(m_name, name, std::strlen(name) + 1);
    }
    if (mode == ZFM_WRITE) {
        if (m_name[0] && !Accepts(*this, Classify(m_name))) {
            ZLog::ReportError("Refused file name outside the search folders: %s", m_name);
            return false;
        }
        m_mode = ZFM_WRITE;
        m_open = true;
        return true;
    }
    if (mode != ZFM_READ || !m_name[0])
        return false;

    unsigned long length = 0;
    const ZTPath* path = Locate(m_name, length);
    if (!path || length == 0)
        return false;
    unsigned char* data = new (std::nothrow) unsigned char[length + 4];
    if (!data)
        return false;
    // Read from the path whose size was measured, and accept nothing less than the whole file.
    unsigned long got = 0;
    if (path->IsArchive()) {
        ZArchive archive;
        archive.SetName(path->GetPath());
        got = archive.Load(m_name, data, length);
    } else {
        int64_t read = ZPlatformReadFile(DiskName(*path, m_name).c_str(), data, length);
        got = read > 0 ? static_cast<unsigned long>(read) : 0;
    }
    if (got != length) {
        delete[] data;
        ZLog::ReportError("Can't read file %s", m_name);
        return false;
    }
    std::memset(data + length, 0, 4);
    m_data = data;
    m_length = static_cast<int32_t>(length);
    m_mode = ZFM_READ;
    m_open = true;
    return true;
}

bool ZFile::Open(ZTFILEMODE mode)
{
    return Open(nullptr, mode);
}

void ZFile::Close()
{
    m_lastSave = true;
    if (m_mode == ZFM_WRITE)
        m_lastSave = Save(nullptr);
    Reset();
}

bool ZFile::SaveTo(const ZTPath& path, const char* name, const void* data, unsigned long length)
{
    if (!name || !*name || (!data && length > 0))
        return false;
    if (!Accepts(path, Classify(name))) {
        ZLog::ReportError("Refused file name outside the search folders: %s", name);
        return false;
    }
    bool saved = false;
    if (path.IsArchive()) {
        ZArchive archive;
        saved = archive.SetName(path.GetPath()) && archive.Save(name, data, length);
    } else {
        saved = ZPlatformWriteFile(DiskName(path, name).c_str(), data, length);
    }
    if (!saved)
        ZLog::ReportError("Can't save file %s%s", path.GetPath(), name);
    return saved;
}

bool ZFile::Save(const char* name)
{
    if (name) {
        if (std::strlen(name) >= MaxPath)
            return false;
        std::memmove(m_name, name, std::strlen(name) + 1);
    }
    return SaveTo(*this, m_name, m_data, static_cast<unsigned long>(m_length));
}

bool ZFile::Save(const char* name, const void* data, long length)
{
    if (length < 0)
        return false;
    return SaveTo(*this, name, data, static_cast<unsigned long>(length));
}

unsigned long ZFile::Read(void* buffer, long count)
{
    if (m_mode == ModeClosed || count <= 0 || !buffer)
        return 0;
    long available = static_cast<long>(m_length) - m_position;
    long n = std::min(count, available);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_data + m_position, static_cast<size_t>(n));
    m_position += static_cast<int32_t>(n);
    return static_cast<unsigned long>(n);
}

unsigned long ZFile::Write(const void* data, long count)
{
    if (m_mode != ZFM_WRITE || count <= 0 || !data)
        return 0;
    if (count > static_cast<long>(MaxLength) - m_position)
        return 0;
    long length = m_length;
    long room = (length - m_position) + m_spare;
    if (room <= count) {
        long capacity = length <= count ? length + 2 * count : 2 * length;
        capacity = std::min(capacity, static_cast<long>(MaxLength));
        unsigned char* grown = new (std::nothrow) unsigned char[static_cast<size_t>(capacity)];
        if (!grown)
            return 0;
        if (length > 0)
            std::memcpy(grown, m_data, static_cast<size_t>(length));
        // Copy before the old block goes: data may point into it.
        std::memcpy(grown + m_position, data, static_cast<size_t>(count));
        delete[] m_data;
        m_data = grown;
        m_spare = static_cast<int32_t>(capacity - length);
    } else {
        std::memmove(m_data + m_position, data, static_cast<size_t>(count));
    }
    long grow = std::max(count - (length - m_position), 0L);
    m_length += static_cast<int32_t>(grow);
    m_spare -= static_cast<int32_t>(grow);
    m_position += static_cast<int32_t>(count);
    return static_cast<unsigned long>(count);
}

unsigned long ZFile::WriteS(const char* text)
{
    if (!text)
        return 0;
    return Write(text, static_cast<long>(std::strlen(text)));
}

unsigned long ZFile::WriteF(const char* format, ...)
{
    if (m_mode != ZFM_WRITE || !format)
        return 0;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    if (length <= 0)
        return 0;
    return Write(text.data(), static_cast<long>(text.size()));
}

bool ZFile::Seek(long offset, ZTFILESEEK origin)
{
    if (origin != ZFS_SET && origin != ZFS_CURRENT)
        return true;
    // Offsets beyond any buffer clamp the same way as smaller ones, without overflowing the sum.
    constexpr long Far = 0x100000000L;
    long position = (origin == ZFS_SET ? 0L : static_cast<long>(m_position)) + std::clamp(offset, -Far, Far);
    m_position = static_cast<int32_t>(std::clamp(position, 0L, static_cast<long>(m_length)));
    return true;
}

bool ZFile::Eof() const
{
    return m_mode == ZFM_READ && m_position >= m_length;
}

void* ZFile::GetDataPtr() const
{
    return m_mode == ModeClosed ? nullptr : m_data;
}

void ZFile::SetPath(ZTFILESYSPATH kind)
{
    if (m_useFileSystem && m_fs) {
        if (const ZTPath* path = m_fs->GetPath(kind)) {
            char text[MaxPath];
            std::memcpy(text, path->GetPath(), MaxPath);
            ZTPath::SetPath(text, kind);
        }
        return;
    }
    ZTPath::SetPath("", kind);
}

void ZFile::SetName(const char* name)
{
    if (!name) {
        m_name[0] = '\0';
        return;
    }
    size_t length = std::min(std::strlen(name), static_cast<size_t>(MaxPath - 1));
    std::memmove(m_name, name, length);
    m_name[length] = '\0';
}

bool ZFile::StartChunk(const char* id)
{
    if (m_mode != ZFM_WRITE)
        return false;
    unsigned char header[8] = {};
    IdFromText(id, header);
    std::memcpy(m_chunkHeader, header, sizeof header);
    if (Write(m_chunkHeader, 8) != 8)
        return false;
    m_chunkStart = m_position;
    return true;
}

bool ZFile::StartChunk(uint32_t id)
{
    if (m_mode != ZFM_WRITE)
        return false;
    PutLE32(m_chunkHeader, id);
    PutLE32(m_chunkHeader + 4, 0);
    if (Write(m_chunkHeader, 8) != 8)
        return false;
    m_chunkStart = m_position;
    return true;
}

bool ZFile::EndChunk()
{
    if (m_mode != ZFM_WRITE || m_chunkStart == 0 || m_position < m_chunkStart)
        return false;
    int32_t length = m_position - m_chunkStart;
    PutLE32(m_chunkHeader + 4, static_cast<uint32_t>(length));
    Seek(m_chunkStart - 8, ZFS_SET);
    Write(m_chunkHeader, 8);
    Seek(length, ZFS_CURRENT);
    m_chunkStart = 0;
    return true;
}

bool ZFile::ScanChunks(const unsigned char id[4])
{
    // Lengths are unsigned and must fit the bytes that follow: a hostile length ends the scan instead of
    // seeking backwards (an endless loop) or past the buffer.
    while (m_length - m_position >= 8) {
        Read(m_chunkHeader, 8);
        uint32_t length = GetLE32(m_chunkHeader + 4);
        uint32_t remaining = static_cast<uint32_t>(m_length - m_position);
        if (length > remaining) {
            ZLog::ReportError("Bad chunk length %u in %s", length, m_name);
            return false;
        }
        if (std::memcmp(m_chunkHeader, id, 4) == 0) {
            m_chunkStart = m_position;
            return true;
        }
        m_position += static_cast<int32_t>(length);
    }
    return false;
}

bool ZFile::FindChunkId(const unsigned char id[4], long start)
{
    if (m_mode == ModeClosed)
        return false;
    if (m_position >= start && ScanChunks(id))
        return true;
    Seek(start, ZFS_SET);
    if (ScanChunks(id))
        return true;
    m_chunkStart = 0;
    std::memset(m_chunkHeader, 0, sizeof m_chunkHeader);
    return false;
}

bool ZFile::FindChunk(const char* id, long start)
{
    unsigned char bytes[4];
    IdFromText(id, bytes);
    return FindChunkId(bytes, start);
}

bool ZFile::FindChunk(uint32_t id, long start)
{
    unsigned char bytes[4];
    PutLE32(bytes, id);
    return FindChunkId(bytes, start);
}

long ZFile::ChunkLength() const
{
    if (m_mode == ModeClosed)
        return 0;
    long length = static_cast<long>(GetLE32(m_chunkHeader + 4));
    return std::min(length, std::max(0L, static_cast<long>(m_length) - m_chunkStart));
}

unsigned long ZFile::LoadChunk(void* buffer, long count)
{
    if (m_mode == ModeClosed)
        return 0;
    return Read(buffer, count);
}

void* ZFile::GetChunkPtr() const
{
    if (m_mode == ModeClosed || !m_data)
        return nullptr;
    return m_data + m_chunkStart;
}

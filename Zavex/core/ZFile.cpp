/*
 * Reads and writes whole files through one memory buffer, with m_Position as the cursor shared by
 * Read, Write, Seek and the chunk calls. Open for reading picks a disk folder or archive through
 * Locate and loads everything at once; writing grows the buffer until Close or Save passes it to
 * SaveTo. Open and Close drop the buffer and chunk state but keep the path and filter. A chunk is
 * written as StartChunk, then the data, then EndChunk; there is one m_ChunkStart, so chunks cannot
 * nest.
 */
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

namespace {
enum class NameKind
{
    Relative,
    Absolute, // starts with a separator or a drive
    Escapes,  // holds a ".." component
};

// Splits the name at either kind of slash and looks at each component, so "a/../b" escapes while
// "a..b" does not. An escape outranks an absolute start: "C:\..\x" is Escapes. An empty name is
// Relative.
NameKind Classify(const char* name)
{
    bool absolute =
        name[0] == '\\' || name[0] == '/' || (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':');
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
    // No separator is inserted, so a folder path has to end with its own.
    return std::string(path.GetPath()) + name;
}

void PutLE32(unsigned char* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t GetLE32(const unsigned char* in)
{
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
           static_cast<uint32_t>(in[3]) << 24;
}

// Short ids are padded with zeros and long ones cut: "AB" gives 'A', 'B', 0, 0. A null id gives
// four zeros.
void IdFromText(const char* id, unsigned char out[4])
{
    std::memset(out, 0, 4);
    if (id)
        for (int i = 0; i < 4 && id[i]; ++i)
            out[i] = static_cast<unsigned char>(id[i]);
}
} // namespace

ZFile::ZFile(ZFileSystem* fs)
    : m_Data(nullptr)
    , m_Filter(ZFSP_ASGIVEN)
    , m_UseFileSystem(fs != nullptr)
    , m_Fs(fs)
    , m_LastSave(true)
{
    m_Name[0] = '\0';
    // Reset deletes m_Data, so the pointer must already be null here.
    Reset();
}

ZFile::~ZFile()
{
    delete[] m_Data;
}

// m_Data has to be null before the assignment runs, because the assignment deletes the old buffer.
ZFile::ZFile(const ZFile& other)
    : ZTPath(other)
    , m_Data(nullptr)
{
    *this = other;
}

ZFile& ZFile::operator=(const ZFile& other)
{
    if (this == &other)
        return *this;
    // The new buffer is made before the old one is freed. If the allocation fails, this object
    // ends up closed and empty but still takes over the path, name and filter.
    unsigned char* copy = nullptr;
    if (other.m_Data) {
        // Room for the spare bytes is allocated too, so the copied m_Spare stays true; the four
        // extra bytes remain zero behind the data.
        size_t size = static_cast<size_t>(other.m_Length) + static_cast<size_t>(other.m_Spare) + 4;
        copy = new (std::nothrow) unsigned char[size]();
        if (copy)
            std::memcpy(copy, other.m_Data, static_cast<size_t>(other.m_Length));
    }
    ZTPath::SetPath(other.GetPath(), other.GetKind());
    std::memcpy(m_Name, other.m_Name, MaxPath);
    delete[] m_Data;
    m_Data = copy;
    bool lost = other.m_Data && !copy;
    m_Length = lost ? 0 : other.m_Length;
    m_Spare = lost ? 0 : other.m_Spare;
    m_Mode = lost ? ModeClosed : other.m_Mode;
    m_Position = lost ? 0 : other.m_Position;
    m_Open = lost ? false : other.m_Open;
    m_Filter = other.m_Filter;
    std::memcpy(m_ChunkHeader, other.m_ChunkHeader, sizeof m_ChunkHeader);
    m_ChunkStart = lost ? 0 : other.m_ChunkStart;
    m_UseFileSystem = other.m_UseFileSystem;
    m_Fs = other.m_Fs;
    m_LastSave = other.m_LastSave;
    return *this;
}

// Leaves the name, path, filter and last save result alone; Close and a reopening without a name
// depend on that.
void ZFile::Reset()
{
    delete[] m_Data;
    m_Data = nullptr;
    m_Length = 0;
    m_Spare = 0;
    m_Mode = ModeClosed;
    m_Position = 0;
    m_Open = false;
    std::memset(m_ChunkHeader, 0, sizeof m_ChunkHeader);
    m_ChunkStart = 0;
}

// The returned path is borrowed from the file system, or is this object itself.
const ZTPath* ZFile::Locate(const char* name, unsigned long& length, bool quiet)
{
    length = 0;
    NameKind kind = Classify(name);
    if (kind == NameKind::Escapes) {
        ZLog::ReportError("Refused file name outside the search folders: %s", name);
        return nullptr;
    }
    std::vector<const ZTPath*> candidates;
    if (m_UseFileSystem && m_Fs) {
        for (unsigned long i = 0; i < m_Fs->GetNumberOfPaths(); ++i) {
            const ZTPath* path = m_Fs->GetPathIndexed(static_cast<int>(i));
            if (m_Filter == ZFSP_ASGIVEN || m_Filter == path->GetKind())
                candidates.push_back(path);
        }
    } else {
        // Without a file system the own path is the single candidate and the filter plays no part.
        candidates.push_back(this);
    }

    std::string lastDisk;
    // Starts true for an absolute name and turns false once a path accepts it, which decides
    // between the "refused" and "can't find" messages below.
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
        // Missing and empty files both count as 0, so an empty file does not hide a non-empty one
        // in a later path.
        if (found == 0)
            continue;
        // An oversized file ends the search; later paths are not tried.
        if (found > static_cast<unsigned long>(MaxLength)) {
            ZLog::ReportError("File too large: %s",
                              ZFileSystem::ShownPath(path->IsArchive() ? name : lastDisk.c_str()).c_str());
            return nullptr;
        }
        length = found;
        return path;
    }
    if (quiet)
        return nullptr;
    if (refused)
        ZLog::ReportError("Refused file name outside the search folders: %s", name);
    else
        ZLog::ReportError("Can't find file %s",
                          ZFileSystem::ShownPath(lastDisk.empty() ? name : lastDisk.c_str()).c_str());
    return nullptr;
}

bool ZFile::Exists(const char* name)
{
    if (!name)
        name = m_Name;
    // Escaping names are sorted out here because Locate would log them even when quiet.
    if (!*name || Classify(name) == NameKind::Escapes)
        return false;
    unsigned long length = 0;
    return Locate(name, length, true) != nullptr;
}

unsigned long ZFile::Length(const char* name)
{
    if (m_Open)
        return 0;
    if (!name)
        name = m_Name;
    if (!*name)
        return 0;
    unsigned long length = 0;
    Locate(name, length);
    return length;
}

// Independent of the open buffer: neither the position nor the stored name changes.
unsigned long ZFile::Load(const char* name, void* buffer, unsigned long maxLength)
{
    if (!name)
        name = m_Name;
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
    // Whatever was open is dropped without saving, so a write buffer must be closed first to reach
    // the disk.
    Reset();
    if (name) {
        if (std::strlen(name) >= MaxPath)
            return false;
        // memmove, because name may point into m_Name itself, for instance when it came from
        // GetName.
        std::memmove(m_Name, name, std::strlen(name) + 1);
    }
    if (mode == ZFM_WRITE) {
        // Checked now so that a name SaveTo would refuse fails before data is collected. An empty
        // name passes, since SetName can still supply one before Close.
        if (m_Name[0] && !Accepts(*this, Classify(m_Name))) {
            ZLog::ReportError("Refused file name outside the search folders: %s", m_Name);
            return false;
        }
        m_Mode = ZFM_WRITE;
        m_Open = true;
        return true;
    }
    if (mode != ZFM_READ || !m_Name[0])
        return false;

    unsigned long length = 0;
    const ZTPath* path = Locate(m_Name, length);
    if (!path || length == 0)
        return false;
    // Locate caps length at MaxLength, so length + 4 is at most 0x7FFFFFFF.
    unsigned char* data = new (std::nothrow) unsigned char[length + 4];
    if (!data)
        return false;
    // Read from the path whose size was measured, and accept nothing less than the whole file.
    unsigned long got = 0;
    if (path->IsArchive()) {
        ZArchive archive;
        archive.SetName(path->GetPath());
        got = archive.Load(m_Name, data, length);
    } else {
        int64_t read = ZPlatformReadFile(DiskName(*path, m_Name).c_str(), data, length);
        got = read > 0 ? static_cast<unsigned long>(read) : 0;
    }
    if (got != length) {
        delete[] data;
        ZLog::ReportError("Can't read file %s", m_Name);
        return false;
    }
    // These zero bytes end text data for callers of GetDataPtr; m_Length does not count them.
    std::memset(data + length, 0, 4);
    m_Data = data;
    m_Length = static_cast<int32_t>(length);
    m_Mode = ZFM_READ;
    m_Open = true;
    return true;
}

bool ZFile::Open(ZTFILEMODE mode)
{
    return Open(nullptr, mode);
}

void ZFile::Close()
{
    // Each Close overwrites the result, so a second one turns a failed save back to true; ask
    // LastSaveSucceeded before that.
    m_LastSave = true;
    // The save has to precede Reset, which frees the buffer.
    if (m_Mode == ZFM_WRITE)
        m_LastSave = Save(nullptr);
    Reset();
}

bool ZFile::SaveTo(const ZTPath& path, const char* name, const void* data, unsigned long length)
{
    // Null data is accepted with length 0, which is how a write buffer that never received a byte
    // is saved.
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
        std::memmove(m_Name, name, std::strlen(name) + 1);
    }
    // Writes all m_Length bytes wherever the position stands, and leaves the buffer open.
    return SaveTo(*this, m_Name, m_Data, static_cast<unsigned long>(m_Length));
}

bool ZFile::Save(const char* name, const void* data, long length)
{
    if (length < 0)
        return false;
    return SaveTo(*this, name, data, static_cast<unsigned long>(length));
}

unsigned long ZFile::Read(void* buffer, long count)
{
    if (m_Mode == ModeClosed || count <= 0 || !buffer)
        return 0;
    // Seek and Write keep the position within 0..m_Length, so this is not negative. With length 10
    // and position 8, a request for 100 bytes copies 2.
    long available = static_cast<long>(m_Length) - m_Position;
    long n = std::min(count, available);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_Data + m_Position, static_cast<size_t>(n));
    m_Position += static_cast<int32_t>(n);
    return static_cast<unsigned long>(n);
}

unsigned long ZFile::Write(const void* data, long count)
{
    if (m_Mode != ZFM_WRITE || count <= 0 || !data)
        return 0;
    // A write that would pass MaxLength is refused whole, not shortened.
    if (count > static_cast<long>(MaxLength) - m_Position)
        return 0;
    long length = m_Length;
    // Bytes from the position to the end of the allocation; m_Length + m_Spare is its full size.
    long room = (length - m_Position) + m_Spare;
    if (room <= count) {
        // Example: 8 bytes into an empty file allocate 16 and leave 8 spare. With length 12, spare
        // 4 and the position at the end, 10 more bytes give 2 * 12 = 24, leaving length 22 and
        // spare 2. The cap below still fits the data because of the check against MaxLength above.
        long capacity = length <= count ? length + 2 * count : 2 * length;
        capacity = std::min(capacity, static_cast<long>(MaxLength));
        unsigned char* grown = new (std::nothrow) unsigned char[static_cast<size_t>(capacity)];
        if (!grown)
            return 0;
        if (length > 0)
            std::memcpy(grown, m_Data, static_cast<size_t>(length));
        // Copy before the old block goes: data may point into it.
        std::memcpy(grown + m_Position, data, static_cast<size_t>(count));
        delete[] m_Data;
        m_Data = grown;
        m_Spare = static_cast<int32_t>(capacity - length);
    } else {
        std::memmove(m_Data + m_Position, data, static_cast<size_t>(count));
    }
    // Overwritten bytes do not lengthen the file: length 20, position 16 and count 10 grow it by
    // 6.
    long grow = std::max(count - (length - m_Position), 0L);
    m_Length += static_cast<int32_t>(grow);
    m_Spare -= static_cast<int32_t>(grow);
    m_Position += static_cast<int32_t>(count);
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
    if (m_Mode != ZFM_WRITE || !format)
        return 0;
    va_list args;
    va_start(args, format);
    va_list measure;
    // Measuring uses up its argument list, so the formatting pass needs the untouched original.
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        // The extra byte is for the terminator, which lands on the string's own.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    if (length <= 0)
        return 0;
    return Write(text.data(), static_cast<long>(text.size()));
}

bool ZFile::Seek(long offset, ZTFILESEEK origin)
{
    // An unknown origin is ignored, yet still reported as success.
    if (origin != ZFS_SET && origin != ZFS_CURRENT)
        return true;
    // Offsets beyond any buffer clamp the same way as smaller ones, without overflowing the sum.
    constexpr long Far = 0x100000000L;
    // With length 100 and position 90, an offset of +50 from the position ends at 100 and one of
    // -200 at 0.
    long position = (origin == ZFS_SET ? 0L : static_cast<long>(m_Position)) + std::clamp(offset, -Far, Far);
    m_Position = static_cast<int32_t>(std::clamp(position, 0L, static_cast<long>(m_Length)));
    return true;
}

bool ZFile::Eof() const
{
    // True as soon as the last byte has been read, without a failed Read first; false in write
    // mode.
    return m_Mode == ZFM_READ && m_Position >= m_Length;
}

void* ZFile::GetDataPtr() const
{
    // The pointer goes stale when Write enlarges the buffer and on Open or Close. In write mode it
    // is null until the first Write.
    return m_Mode == ModeClosed ? nullptr : m_Data;
}

void ZFile::SetPath(ZTFILESYSPATH kind)
{
    if (m_UseFileSystem && m_Fs) {
        if (const ZTPath* path = m_Fs->GetPath(kind)) {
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
        m_Name[0] = '\0';
        return;
    }
    // A long name is cut here, whereas Open and Save reject it.
    size_t length = std::min(std::strlen(name), static_cast<size_t>(MaxPath - 1));
    std::memmove(m_Name, name, length);
    m_Name[length] = '\0';
}

bool ZFile::StartChunk(const char* id)
{
    if (m_Mode != ZFM_WRITE)
        return false;
    unsigned char header[8] = {};
    IdFromText(id, header);
    std::memcpy(m_ChunkHeader, header, sizeof header);
    // The length field goes out as zero and is filled in by EndChunk, which reuses the id kept in
    // m_ChunkHeader.
    if (Write(m_ChunkHeader, 8) != 8)
        return false;
    // Points just past the header, so it is at least 8 and 0 can stand for "no chunk started".
    m_ChunkStart = m_Position;
    return true;
}

bool ZFile::StartChunk(uint32_t id)
{
    if (m_Mode != ZFM_WRITE)
        return false;
    // The low byte goes first, so 0x44434241 writes the same id as the text "ABCD".
    PutLE32(m_ChunkHeader, id);
    PutLE32(m_ChunkHeader + 4, 0);
    if (Write(m_ChunkHeader, 8) != 8)
        return false;
    m_ChunkStart = m_Position;
    return true;
}

// The chunk ends at the current position, not at the end of the buffer, so stand behind the last
// data byte when calling. FindChunk shares m_ChunkHeader and m_ChunkStart and must not be called
// between StartChunk and EndChunk.
bool ZFile::EndChunk()
{
    if (m_Mode != ZFM_WRITE || m_ChunkStart == 0 || m_Position < m_ChunkStart)
        return false;
    int32_t length = m_Position - m_ChunkStart;
    PutLE32(m_ChunkHeader + 4, static_cast<uint32_t>(length));
    // Example: with the data starting at 8 and the position at 28, the length is 20; the header is
    // rewritten at 0, which leaves the position at 8, and the second Seek returns to 28.
    Seek(m_ChunkStart - 8, ZFS_SET);
    Write(m_ChunkHeader, 8);
    Seek(length, ZFS_CURRENT);
    m_ChunkStart = 0;
    return true;
}

// The position must be on a chunk header when this starts. On a match it is left on the first data
// byte.
bool ZFile::ScanChunks(const unsigned char id[4])
{
    // Lengths are unsigned and must fit the bytes that follow: a hostile length ends the scan instead of
    // seeking backwards (an endless loop) or past the buffer.
    while (m_Length - m_Position >= 8) {
        Read(m_ChunkHeader, 8);
        uint32_t length = GetLE32(m_ChunkHeader + 4);
        uint32_t remaining = static_cast<uint32_t>(m_Length - m_Position);
        if (length > remaining) {
            ZLog::ReportError("Bad chunk length %u in %s", length, m_Name);
            return false;
        }
        if (std::memcmp(m_ChunkHeader, id, 4) == 0) {
            m_ChunkStart = m_Position;
            return true;
        }
        // Skips the data to the next header; the check above keeps the position within the buffer.
        m_Position += static_cast<int32_t>(length);
    }
    return false;
}

bool ZFile::FindChunkId(const unsigned char id[4], long start)
{
    if (m_Mode == ModeClosed)
        return false;
    // This scan fails if the position is inside chunk data that does not read as headers; the
    // second one, from start, makes up for it. Because of that wrap, asking again after the last
    // chunk of an id finds the first one again, so a loop over equal ids needs its own end
    // condition.
    if (m_Position >= start && ScanChunks(id))
        return true;
    Seek(start, ZFS_SET);
    if (ScanChunks(id))
        return true;
    // Clearing both makes ChunkLength return 0 after a failed search.
    m_ChunkStart = 0;
    std::memset(m_ChunkHeader, 0, sizeof m_ChunkHeader);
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
    if (m_Mode == ModeClosed)
        return 0;
    long length = static_cast<long>(GetLE32(m_ChunkHeader + 4));
    // Example: a header claiming 50 bytes with data starting at 80 in a 100-byte buffer gives 20.
    // A chunk still being written gives 0, as its length is not filled in yet.
    return std::min(length, std::max(0L, static_cast<long>(m_Length) - m_ChunkStart));
}

unsigned long ZFile::LoadChunk(void* buffer, long count)
{
    if (m_Mode == ModeClosed)
        return 0;
    // Reads from the current position and does not stop at the chunk's end, so take count from
    // ChunkLength.
    return Read(buffer, count);
}

void* ZFile::GetChunkPtr() const
{
    if (m_Mode == ModeClosed || !m_Data)
        return nullptr;
    // With no current chunk m_ChunkStart is 0 and this is the start of the buffer.
    return m_Data + m_ChunkStart;
}

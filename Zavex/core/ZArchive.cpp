#include "core/ZArchive.h"

#include "ZCaseCompare.h"
#include "ZFileIO.h"
#include "ZLocalTime.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int CaseInsensitive = 2; // unzLocateFile: compare names without regard to case
constexpr uLong EncryptedFlag = 1;
constexpr uint64_t MaxDeflateRatio = 1040; // deflate cannot expand more than about 1032 to 1
constexpr unsigned CopyBlock = 1u << 16;

// The zip file behind an engine path text, or empty when there is none.
std::string DiskPath(const char* name)
{
    std::string path;
    if (!ZPlatformResolve(name, path) || ZPlatformFileLength(name) < 0)
        return std::string();
    return path;
}

// Whether the sizes recorded for an entry can describe its data: its compressed bytes fit the archive, a
// stored entry holds exactly its bytes, a deflated one cannot expand beyond deflate's limit. Anything else
// cannot be read and is treated as absent.
bool SizesFit(const unz_file_info64& info, uint64_t archiveSize)
{
    if (info.compressed_size > archiveSize)
        return false;
    uint64_t payload = info.compressed_size;
    if (info.flag & EncryptedFlag) {
        if (payload < 12)
            return false;
        payload -= 12;
    }
    switch (info.compression_method) {
    case 0:
        return payload == info.uncompressed_size;
    case Z_DEFLATED:
        return info.uncompressed_size <= (payload + 1) * MaxDeflateRatio;
    default:
        return false;
    }
}

// The entry the reader stands on. Where the directory record says "in the zip64 field" (0xFFFFFFFF) and
// minizip left the value so (it misses the mark on 64-bit systems), the sizes are taken from the record's
// zip64 block, whose blocks are checked to lie inside the extra field; false when they cannot be.
bool CurrentInfo(unzFile uf, unz_file_info64& info)
{
    if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    const bool bigUncompressed = info.uncompressed_size == 0xFFFFFFFFu;
    const bool bigCompressed = info.compressed_size == 0xFFFFFFFFu;
    if (!bigUncompressed && !bigCompressed)
        return true;
    std::vector<unsigned char> extra(info.size_file_extra);
    if (extra.empty() || unzGetCurrentFileInfo64(uf, &info, nullptr, 0, extra.data(), static_cast<uLong>(extra.size()),
                                                 nullptr, 0) != UNZ_OK)
        return false;
    const auto get = [&](size_t at, size_t bytes) {
        uint64_t value = 0;
        for (size_t i = bytes; i-- > 0;)
            value = (value << 8) | extra[at + i];
        return value;
    };
    for (size_t pos = 0; pos + 4 <= extra.size();) {
        const uint64_t tag = get(pos, 2);
        const size_t size = static_cast<size_t>(get(pos + 2, 2));
        if (size > extra.size() - pos - 4)
            return false;
        if (tag == 1) {
            size_t field = pos + 4;
            const size_t end = field + size;
            if (bigUncompressed) {
                if (end - field < 8)
                    return false;
                info.uncompressed_size = get(field, 8);
                field += 8;
            }
            if (bigCompressed) {
                if (end - field < 8)
                    return false;
                info.compressed_size = get(field, 8);
            }
            return true;
        }
        pos += 4 + size;
    }
    return false;
}

// Opens the archive and moves onto the entry; null when either is missing or the entry cannot be read.
unzFile OpenEntry(const char* archive, const char* entry, unz_file_info64& info)
{
    if (!entry || !*entry)
        return nullptr;
    std::string path = DiskPath(archive);
    if (path.empty())
        return nullptr;
    unzFile uf = unzOpen64(path.c_str());
    if (!uf)
        return nullptr;
    if (unzLocateFile(uf, entry, CaseInsensitive) != UNZ_OK || !CurrentInfo(uf, info) ||
        !SizesFit(info, static_cast<uint64_t>(ZPlatformFileLength(archive)))) {
        unzClose(uf);
        return nullptr;
    }
    return uf;
}

// --- rebuilding an archive ------------------------------------------------------------------------------
// Save writes the new archive itself: the kept entries are copied byte for byte (local header, extra
// fields, data and any data descriptor, flags untouched), their central records are copied with the new
// offsets, and zip64 fields and end records are written wherever a value needs them.

constexpr uint32_t LocalSignature = 0x04034b50;
constexpr uint32_t CentralSignature = 0x02014b50;
constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint32_t Zip64EndSignature = 0x06064b50;
constexpr uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr uint16_t Zip64Tag = 0x0001;
constexpr uint16_t Utf8NameFlag = 0x0800;
constexpr uint64_t Max32 = 0xFFFFFFFFu;
constexpr uint16_t Max16 = 0xFFFF;

uint16_t Get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Get64(const unsigned char* p)
{
    return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}

void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

void Put64(std::string& out, uint64_t v)
{
    Put32(out, static_cast<uint32_t>(v & Max32));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

// One block of an extra field.
struct ExtraBlock
{
    uint16_t Tag;
    std::string Data;
};

// Splits an extra field into its blocks; false when a block's size runs past the field's end (such a field
// is never taken apart, only copied whole).
bool SplitExtra(const std::string& extra, std::vector<ExtraBlock>& blocks)
{
    blocks.clear();
    size_t pos = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(extra.data());
    while (pos < extra.size()) {
        if (extra.size() - pos < 4)
            return false;
        const uint16_t tag = Get16(bytes + pos);
        const size_t size = Get16(bytes + pos + 2);
        if (size > extra.size() - pos - 4)
            return false;
        blocks.push_back({tag, extra.substr(pos + 4, size)});
        pos += 4 + size;
    }
    return true;
}

// What the central directory says of one entry, zip64 fields applied.
struct CentralEntry
{
    std::string Fixed; // the 46-byte record
    std::string Name;
    std::string Extra;
    std::string Comment;
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint32_t Crc = 0;
    uint64_t Compressed = 0;
    uint64_t Uncompressed = 0;
    uint64_t Offset = 0;
    bool Zip64Compressed = false; // the 32-bit field says "in the zip64 block"
    bool Zip64Uncompressed = false;
    bool Zip64Offset = false;
};

// The archive file read whole into memory would not scale; it is read by position instead.
class ArchiveReader
{
public:
    explicit ArchiveReader(const std::string& path)
        : m_File(std::fopen(path.c_str(), "rb"))
    {
        if (m_File && std::fseek(m_File, 0, SEEK_END) == 0) {
            const long size = std::ftell(m_File);
            m_Size = size < 0 ? 0 : static_cast<uint64_t>(size);
        }
    }
    ~ArchiveReader()
    {
        if (m_File)
            std::fclose(m_File);
    }
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    bool IsOpen() const { return m_File != nullptr; }
    uint64_t Size() const { return m_Size; }

    bool Read(uint64_t at, size_t length, std::string& out)
    {
        out.assign(length, '\0');
        if (at > m_Size || length > m_Size - at)
            return false;
        if (std::fseek(m_File, static_cast<long>(at), SEEK_SET) != 0)
            return false;
        return length == 0 || std::fread(out.data(), 1, length, m_File) == length;
    }

    // Copies length bytes from at into out.
    bool CopyTo(uint64_t at, uint64_t length, std::FILE* out)
    {
        if (at > m_Size || length > m_Size - at || std::fseek(m_File, static_cast<long>(at), SEEK_SET) != 0)
            return false;
        std::vector<char> block(CopyBlock);
        while (length > 0) {
            const size_t part = static_cast<size_t>(std::min<uint64_t>(length, CopyBlock));
            if (std::fread(block.data(), 1, part, m_File) != part || std::fwrite(block.data(), 1, part, out) != part)
                return false;
            length -= part;
        }
        return true;
    }

    // Reads the central directory; false when the archive's structure cannot be trusted.
    bool ReadDirectory(std::vector<CentralEntry>& entries, uint64_t& directoryStart, std::string& comment)
    {
        // The end record: its signature within the last 64 KiB and 22 bytes, its comment reaching the end.
        const uint64_t tail = std::min<uint64_t>(m_Size, 22 + 0xFFFF);
        std::string end;
        if (tail < 22 || !Read(m_Size - tail, static_cast<size_t>(tail), end))
            return false;
        const auto* e = reinterpret_cast<const unsigned char*>(end.data());
        size_t at = std::string::npos;
        for (size_t i = end.size() - 22 + 1; i-- > 0;) {
            if (Get32(e + i) == EndSignature && i + 22 + Get16(e + i + 20) == end.size()) {
                at = i;
                break;
            }
        }
        if (at == std::string::npos)
            return false;
        const uint64_t endOffset = m_Size - tail + at;
        comment = end.substr(at + 22, Get16(e + at + 20));
        uint64_t count = Get16(e + at + 10);
        uint64_t size = Get32(e + at + 12);
        directoryStart = Get32(e + at + 16);
        if (Get16(e + at + 4) != 0 || Get16(e + at + 6) != 0)
            return false; // split archives are not written
        std::string locator;
        if (endOffset >= 20 && Read(endOffset - 20, 20, locator) &&
            Get32(reinterpret_cast<const unsigned char*>(locator.data())) == Zip64LocatorSignature) {
            const uint64_t zip64End = Get64(reinterpret_cast<const unsigned char*>(locator.data()) + 8);
            std::string record;
            if (!Read(zip64End, 56, record))
                return false;
            const auto* r = reinterpret_cast<const unsigned char*>(record.data());
            if (Get32(r) != Zip64EndSignature)
                return false;
            count = Get64(r + 32);
            size = Get64(r + 40);
            directoryStart = Get64(r + 48);
        }
        if (directoryStart > m_Size || size > m_Size - directoryStart || count > size / 46)
            return false;
        std::string directory;
        if (!Read(directoryStart, static_cast<size_t>(size), directory))
            return false;
        const auto* d = reinterpret_cast<const unsigned char*>(directory.data());
        size_t pos = 0;
        entries.clear();
        entries.reserve(static_cast<size_t>(count));
        for (uint64_t i = 0; i < count; ++i) {
            if (directory.size() - pos < 46 || Get32(d + pos) != CentralSignature)
                return false;
            const size_t nameLength = Get16(d + pos + 28);
            const size_t extraLength = Get16(d + pos + 30);
            const size_t commentLength = Get16(d + pos + 32);
            if (directory.size() - pos - 46 < nameLength + extraLength + commentLength)
                return false;
            CentralEntry entry;
            entry.Fixed = directory.substr(pos, 46);
            entry.Name = directory.substr(pos + 46, nameLength);
            entry.Extra = directory.substr(pos + 46 + nameLength, extraLength);
            entry.Comment = directory.substr(pos + 46 + nameLength + extraLength, commentLength);
            const unsigned char* f = d + pos;
            entry.Flags = Get16(f + 8);
            entry.Method = Get16(f + 10);
            entry.Crc = Get32(f + 16);
            entry.Compressed = Get32(f + 20);
            entry.Uncompressed = Get32(f + 24);
            entry.Offset = Get32(f + 42);
            entry.Zip64Uncompressed = entry.Uncompressed == Max32;
            entry.Zip64Compressed = entry.Compressed == Max32;
            entry.Zip64Offset = entry.Offset == Max32;
            if (entry.Zip64Uncompressed || entry.Zip64Compressed || entry.Zip64Offset) {
                std::vector<ExtraBlock> blocks;
                if (!SplitExtra(entry.Extra, blocks))
                    return false;
                const ExtraBlock* zip64 = nullptr;
                for (const ExtraBlock& block : blocks)
                    if (block.Tag == Zip64Tag && !zip64)
                        zip64 = &block;
                if (!zip64)
                    return false;
                // The block holds, in this order, only the values whose 32-bit fields say so.
                size_t field = 0;
                const auto take = [&](bool present, uint64_t& value) {
                    if (!present)
                        return true;
                    if (zip64->Data.size() < field + 8)
                        return false;
                    value = Get64(reinterpret_cast<const unsigned char*>(zip64->Data.data()) + field);
                    field += 8;
                    return true;
                };
                if (!take(entry.Zip64Uncompressed, entry.Uncompressed) ||
                    !take(entry.Zip64Compressed, entry.Compressed) || !take(entry.Zip64Offset, entry.Offset))
                    return false;
            }
            entries.push_back(std::move(entry));
            pos += 46 + nameLength + extraLength + commentLength;
        }
        return true;
    }

private:
    std::FILE* m_File;
    uint64_t m_Size = 0;
};

// The central extra field of an entry written at offset: the zip64 block rebuilt with the values that need
// it (those that did before, and any that no longer fit 32 bits), every other block as it was. A field
// that cannot be taken apart is copied whole when no zip64 value is needed; otherwise false.
bool CentralExtra(const CentralEntry& entry, uint64_t offset, std::string& extra, bool& z64Uncompressed,
                  bool& z64Compressed, bool& z64Offset)
{
    z64Uncompressed = entry.Zip64Uncompressed || entry.Uncompressed >= Max32;
    z64Compressed = entry.Zip64Compressed || entry.Compressed >= Max32;
    z64Offset = offset >= Max32;
    std::vector<ExtraBlock> blocks;
    const bool splits = SplitExtra(entry.Extra, blocks);
    bool hadZip64 = false;
    for (const ExtraBlock& block : blocks)
        hadZip64 = hadZip64 || block.Tag == Zip64Tag;
    if (!z64Uncompressed && !z64Compressed && !z64Offset && !(splits && hadZip64)) {
        extra = entry.Extra;
        return true;
    }
    if (!splits)
        return false;
    std::string zip64;
    if (z64Uncompressed)
        Put64(zip64, entry.Uncompressed);
    if (z64Compressed)
        Put64(zip64, entry.Compressed);
    if (z64Offset)
        Put64(zip64, offset);
    extra.clear();
    if (!zip64.empty()) {
        Put16(extra, Zip64Tag);
        Put16(extra, static_cast<uint16_t>(zip64.size()));
        extra += zip64;
    }
    for (const ExtraBlock& block : blocks) {
        if (block.Tag == Zip64Tag)
            continue;
        Put16(extra, block.Tag);
        Put16(extra, static_cast<uint16_t>(block.Data.size()));
        extra += block.Data;
    }
    return extra.size() <= Max16;
}

// The central record of an entry, as it goes into the new directory.
bool CentralRecord(const CentralEntry& entry, uint64_t offset, std::string& out)
{
    std::string extra;
    bool z64Uncompressed = false;
    bool z64Compressed = false;
    bool z64Offset = false;
    if (!CentralExtra(entry, offset, extra, z64Uncompressed, z64Compressed, z64Offset))
        return false;
    std::string record = entry.Fixed;
    std::string fields;
    Put32(fields, z64Compressed ? static_cast<uint32_t>(Max32) : static_cast<uint32_t>(entry.Compressed));
    Put32(fields, z64Uncompressed ? static_cast<uint32_t>(Max32) : static_cast<uint32_t>(entry.Uncompressed));
    record.replace(20, 8, fields);
    std::string lengths;
    Put16(lengths, static_cast<uint16_t>(extra.size()));
    record.replace(30, 2, lengths);
    std::string disk;
    Put16(disk, 0);
    record.replace(34, 2, disk);
    std::string where;
    Put32(where, z64Offset ? static_cast<uint32_t>(Max32) : static_cast<uint32_t>(offset));
    record.replace(42, 4, where);
    if ((z64Uncompressed || z64Compressed || z64Offset) &&
        Get16(reinterpret_cast<const unsigned char*>(record.data()) + 6) < 45) {
        std::string needed;
        Put16(needed, 45);
        record.replace(6, 2, needed);
    }
    out += record;
    out += entry.Name;
    out += extra;
    out += entry.Comment;
    return true;
}

uint16_t DosTime(const std::tm& t)
{
    return static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

uint16_t DosDate(const std::tm& t)
{
    const int year = t.tm_year + 1900 < 1980 ? 0 : t.tm_year + 1900 - 1980;
    return static_cast<uint16_t>((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

// The saved entry: stored, stamped with the local date and time, zip64 fields when its size needs them.
struct NewEntry
{
    std::string Name;
    uint16_t Flags = 0;
    uint32_t Crc = 0;
    uint64_t Size = 0;
    uint16_t Time = 0;
    uint16_t Date = 0;
};

std::string LocalHeader(const NewEntry& entry)
{
    const bool zip64 = entry.Size >= Max32;
    std::string out;
    Put32(out, LocalSignature);
    Put16(out, zip64 ? 45 : 10);
    Put16(out, entry.Flags);
    Put16(out, 0); // stored
    Put16(out, entry.Time);
    Put16(out, entry.Date);
    Put32(out, entry.Crc);
    Put32(out, zip64 ? static_cast<uint32_t>(Max32) : static_cast<uint32_t>(entry.Size));
    Put32(out, zip64 ? static_cast<uint32_t>(Max32) : static_cast<uint32_t>(entry.Size));
    Put16(out, static_cast<uint16_t>(entry.Name.size()));
    Put16(out, zip64 ? 20 : 0);
    out += entry.Name;
    if (zip64) {
        Put16(out, Zip64Tag);
        Put16(out, 16);
        Put64(out, entry.Size);
        Put64(out, entry.Size);
    }
    return out;
}

CentralEntry CentralOf(const NewEntry& entry)
{
    CentralEntry central;
    std::string& f = central.Fixed;
    Put32(f, CentralSignature);
    Put16(f, 0x0300 | 20); // made on a POSIX system, zip 2.0
    Put16(f, entry.Size >= Max32 ? 45 : 10);
    Put16(f, entry.Flags);
    Put16(f, 0);
    Put16(f, entry.Time);
    Put16(f, entry.Date);
    Put32(f, entry.Crc);
    Put32(f, 0);
    Put32(f, 0);
    Put16(f, static_cast<uint16_t>(entry.Name.size()));
    Put16(f, 0);
    Put16(f, 0);
    Put16(f, 0);
    Put16(f, 0);
    Put32(f, 0100644u << 16); // a regular file, rw-r--r--
    Put32(f, 0);
    central.Name = entry.Name;
    central.Flags = entry.Flags;
    central.Crc = entry.Crc;
    central.Compressed = entry.Size;
    central.Uncompressed = entry.Size;
    return central;
}

std::string EndRecords(uint64_t count, uint64_t directoryStart, uint64_t directorySize, const std::string& comment)
{
    std::string out;
    const bool zip64 = count >= Max16 || directoryStart >= Max32 || directorySize >= Max32;
    if (zip64) {
        const uint64_t zip64End = directoryStart + directorySize;
        Put32(out, Zip64EndSignature);
        Put64(out, 44);
        Put16(out, 0x0300 | 45);
        Put16(out, 45);
        Put32(out, 0);
        Put32(out, 0);
        Put64(out, count);
        Put64(out, count);
        Put64(out, directorySize);
        Put64(out, directoryStart);
        Put32(out, Zip64LocatorSignature);
        Put32(out, 0);
        Put64(out, zip64End);
        Put32(out, 1);
    }
    Put32(out, EndSignature);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, zip64 ? Max16 : static_cast<uint16_t>(count));
    Put16(out, zip64 ? Max16 : static_cast<uint16_t>(count));
    Put32(out, zip64 ? static_cast<uint32_t>(Max32) : static_cast<uint32_t>(directorySize));
    Put32(out, zip64 ? static_cast<uint32_t>(Max32) : static_cast<uint32_t>(directoryStart));
    Put16(out, static_cast<uint16_t>(comment.size()));
    out += comment;
    return out;
}

// Reads the rebuilt archive back through the reader the engine uses: every entry must be there, in order,
// with the name, sizes and CRC it was written with, and its data must be whole (checked against its CRC
// where the reader can decode it, otherwise read raw to its last byte).
bool Verify(const std::string& path, const std::vector<CentralEntry>& expected)
{
    unzFile uf = unzOpen64(path.c_str());
    if (!uf)
        return false;
    bool ok = true;
    int step = unzGoToFirstFile(uf);
    std::vector<char> block(CopyBlock);
    for (const CentralEntry& entry : expected) {
        if (step != UNZ_OK) {
            ok = false;
            break;
        }
        unz_file_info64 info;
        std::vector<char> name(entry.Name.size() + 1, '\0');
        if (unzGetCurrentFileInfo64(uf, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            !CurrentInfo(uf, info) || info.size_filename != entry.Name.size() ||
            std::memcmp(name.data(), entry.Name.data(), entry.Name.size()) != 0 || info.crc != entry.Crc ||
            info.compressed_size != entry.Compressed || info.uncompressed_size != entry.Uncompressed) {
            ok = false;
            break;
        }
        const bool decode =
            !(info.flag & EncryptedFlag) && (info.compression_method == 0 || info.compression_method == Z_DEFLATED);
        int method = 0;
        int level = 0;
        if (unzOpenCurrentFile2(uf, &method, &level, decode ? 0 : 1) != UNZ_OK) {
            ok = false;
            break;
        }
        const uint64_t wanted = decode ? entry.Uncompressed : entry.Compressed;
        uint64_t total = 0;
        uLong crc = crc32(0, nullptr, 0);
        while (total < wanted) {
            const unsigned part = static_cast<unsigned>(std::min<uint64_t>(wanted - total, CopyBlock));
            const int got = unzReadCurrentFile(uf, block.data(), part);
            if (got <= 0)
                break;
            if (decode)
                crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(got));
            total += static_cast<uint64_t>(got);
        }
        ok = unzCloseCurrentFile(uf) == UNZ_OK && total == wanted && (!decode || crc == entry.Crc);
        if (!ok)
            break;
        step = unzGoToNextFile(uf);
    }
    ok = ok && step == UNZ_END_OF_LIST_OF_FILE;
    unzClose(uf);
    return ok;
}

// Writes the rebuilt archive into out: the kept entries of the old archive (null: none), then the saved one.
// expected receives the central entries as written, for Verify.
bool WriteArchive(ArchiveReader* old, std::FILE* out, const char* entryName, const unsigned char* data,
                  unsigned long length, std::vector<CentralEntry>& expected)
{
    std::vector<CentralEntry> entries;
    uint64_t directoryStart = 0;
    std::string comment;
    if (old && !old->ReadDirectory(entries, directoryStart, comment))
        return false;

    // Where each entry's bytes end: at the next local header or the directory.
    std::vector<uint64_t> starts;
    starts.reserve(entries.size() + 1);
    for (const CentralEntry& entry : entries)
        starts.push_back(entry.Offset);
    starts.push_back(directoryStart);
    std::sort(starts.begin(), starts.end());

    NewEntry saved;
    saved.Name = entryName;
    uint64_t position = 0;
    std::string directory;
    expected.clear();
    for (const CentralEntry& entry : entries) {
        if (ZPlatformCaseCompare(entry.Name.c_str(), entryName) == 0 && entry.Name.size() == saved.Name.size()) {
            saved.Flags = static_cast<uint16_t>(saved.Flags | (entry.Flags & Utf8NameFlag));
            continue; // replaced by the entry being saved
        }
        std::string header;
        if (!old->Read(entry.Offset, 30, header))
            return false;
        const auto* h = reinterpret_cast<const unsigned char*>(header.data());
        if (Get32(h) != LocalSignature)
            return false;
        const uint64_t minimum = 30 + static_cast<uint64_t>(Get16(h + 26)) + Get16(h + 28) + entry.Compressed;
        const uint64_t end = *std::upper_bound(starts.begin(), starts.end(), entry.Offset);
        if (end - entry.Offset < minimum)
            return false; // overlapping or cut entries
        if (!CentralRecord(entry, position, directory) || !old->CopyTo(entry.Offset, end - entry.Offset, out))
            return false;
        expected.push_back(entry);
        position += end - entry.Offset;
    }

    const std::tm local = ZPlatformLocalTimeNow();
    saved.Time = DosTime(local);
    saved.Date = DosDate(local);
    saved.Size = length;
    saved.Crc = 0;
    for (unsigned long done = 0; done < length;) {
        const uInt part = static_cast<uInt>(std::min<unsigned long>(length - done, 1ul << 30));
        saved.Crc = static_cast<uint32_t>(crc32(saved.Crc, data + done, part));
        done += part;
    }
    const std::string header = LocalHeader(saved);
    if (std::fwrite(header.data(), 1, header.size(), out) != header.size() ||
        (length > 0 && std::fwrite(data, 1, length, out) != length))
        return false;
    const CentralEntry central = CentralOf(saved);
    if (!CentralRecord(central, position, directory))
        return false;
    expected.push_back(central);
    position += header.size() + length;

    const std::string end = EndRecords(expected.size(), position, directory.size(), comment);
    return std::fwrite(directory.data(), 1, directory.size(), out) == directory.size() &&
           std::fwrite(end.data(), 1, end.size(), out) == end.size();
}
} // namespace

ZArchive::ZArchive()
    : m_Walk(nullptr)
    , m_Compressed(0)
    , m_Uncompressed(0)
{
    std::strcpy(m_Name, "archive.far");
    m_Entry[0] = '\0';
}

ZArchive::~ZArchive()
{
    Close();
}

bool ZArchive::SetName(const char* path)
{
    if (!path || std::strlen(path) >= MaxName)
        return false;
    std::strcpy(m_Name, path);
    return true;
}

unsigned long ZArchive::Length(const char* entry)
{
    unz_file_info64 info;
    unzFile uf = OpenEntry(m_Name, entry, info);
    if (!uf)
        return 0;
    unzClose(uf);
    return info.uncompressed_size;
}

unsigned long ZArchive::Load(const char* entry, void* buffer, unsigned long maxLength)
{
    if (!buffer)
        return 0;
    unz_file_info64 info;
    unzFile uf = OpenEntry(m_Name, entry, info);
    if (!uf)
        return 0;
    const unsigned long wanted = static_cast<unsigned long>(std::min<uint64_t>(info.uncompressed_size, maxLength));
    unsigned long total = 0;
    uLong crc = crc32(0, nullptr, 0);
    bool ok = unzOpenCurrentFile(uf) == UNZ_OK;
    if (ok) {
        unsigned char* out = static_cast<unsigned char*>(buffer);
        while (total < wanted) {
            unsigned part = static_cast<unsigned>(std::min<unsigned long>(wanted - total, 1ul << 30));
            int got = unzReadCurrentFile(uf, out + total, part);
            if (got <= 0)
                break;
            crc = crc32(crc, out + total, static_cast<uInt>(got));
            total += static_cast<unsigned long>(got);
        }
        // Closing after the whole entry was read checks its CRC; so does this reader, as minizip skips the
        // check when it misread a zip64 size.
        ok = unzCloseCurrentFile(uf) == UNZ_OK && total == wanted;
        if (ok && total == info.uncompressed_size && !(info.flag & EncryptedFlag))
            ok = crc == info.crc;
    }
    unzClose(uf);
    return ok ? total : 0;
}

bool ZArchive::Save(const char* entry, const void* data, unsigned long length)
{
    if (!entry || !*entry || (!data && length > 0) || std::strlen(entry) > Max16)
        return false;
    std::string target;
    if (!ZPlatformResolveForWrite(m_Name, target))
        return false;
    // An empty file holds nothing to keep: it is written as a new archive.
    const std::string existing = ZPlatformFileLength(m_Name) > 0 ? DiskPath(m_Name) : std::string();
    std::string temp;
    if (!ZPlatformMakeTempBeside(target, temp))
        return false;

    bool ok = true;
    std::vector<CentralEntry> expected;
    {
        // An existing file that is not a readable zip is left alone rather than replaced.
        std::unique_ptr<ArchiveReader> old;
        if (!existing.empty()) {
            old = std::make_unique<ArchiveReader>(existing);
            ok = old->IsOpen();
        }
        std::FILE* out = ok ? std::fopen(temp.c_str(), "wb") : nullptr;
        ok = ok && out;
        ok = ok && WriteArchive(old.get(), out, entry, static_cast<const unsigned char*>(data), length, expected);
        if (out)
            ok = std::fclose(out) == 0 && ok;
    }
    // The new archive replaces the old one only when it reads back whole and is on the disk.
    ok = ok && Verify(temp, expected) && ZPlatformSyncFile(temp) && ZPlatformReplace(temp, target);
    if (!ok)
        ZPlatformRemove(temp);
    return ok;
}

bool ZArchive::OpenWalk()
{
    Close();
    std::string path = DiskPath(m_Name);
    if (path.empty())
        return false;
    m_Walk = unzOpen64(path.c_str());
    return m_Walk != nullptr;
}

bool ZArchive::GoToFirst()
{
    return m_Walk && unzGoToFirstFile(m_Walk) == UNZ_OK;
}

bool ZArchive::GoToNext()
{
    return m_Walk && unzGoToNextFile(m_Walk) == UNZ_OK;
}

const char* ZArchive::GetCurrentName()
{
    if (!m_Walk)
        return m_Entry;
    unz_file_info64 info;
    char name[MaxEntryName];
    if (unzGetCurrentFileInfo64(m_Walk, &info, name, MaxEntryName - 1, nullptr, 0, nullptr, 0) != UNZ_OK ||
        !CurrentInfo(m_Walk, info))
        return m_Entry;
    name[std::min<uLong>(info.size_filename, MaxEntryName - 1)] = '\0';
    std::memcpy(m_Entry, name, MaxEntryName);
    m_Compressed = info.compressed_size;
    m_Uncompressed = info.uncompressed_size;
    return m_Entry;
}

void ZArchive::Close()
{
    if (m_Walk) {
        unzClose(m_Walk);
        m_Walk = nullptr;
    }
}

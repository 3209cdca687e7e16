#include "core/ZArchive.h"

#include "ZFileIO.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
constexpr int CaseInsensitive = 2;     // unzLocateFile: compare names like strcasecmp
constexpr uLong DataDescriptorFlag = 8; // sizes follow the data; never true of what the writer produces
constexpr uLong EncryptedFlag = 1;
constexpr short Zip64ExtraTag = 0x0001;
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
bool SizesFit(const unz_file_info& info, uint64_t archiveSize)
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

// Opens the archive and moves onto the entry; null when either is missing or the entry cannot be read.
unzFile OpenEntry(const char* archive, const char* entry, unz_file_info& info)
{
    if (!entry || !*entry)
        return nullptr;
    std::string path = DiskPath(archive);
    if (path.empty())
        return nullptr;
    unzFile uf = unzOpen64(path.c_str());
    if (!uf)
        return nullptr;
    if (unzLocateFile(uf, entry, CaseInsensitive) != UNZ_OK
        || unzGetCurrentFileInfo(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || !SizesFit(info, static_cast<uint64_t>(ZPlatformFileLength(archive)))) {
        unzClose(uf);
        return nullptr;
    }
    return uf;
}

void StripZip64(std::vector<char>& extra)
{
    if (extra.empty())
        return;
    int length = static_cast<int>(extra.size());
    if (zipRemoveExtraInfoBlock(extra.data(), &length, Zip64ExtraTag) == ZIP_OK)
        extra.resize(static_cast<size_t>(length));
}

// Copies the entry the reader stands on into the writer as it is (compressed bytes, CRC, times, attributes,
// extra fields, comment).
bool CopyRaw(unzFile uf, zipFile zf, const char* skipName)
{
    unz_file_info info;
    if (unzGetCurrentFileInfo(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    std::vector<char> name(info.size_filename + 1, '\0');
    std::vector<char> extra(info.size_file_extra);
    std::vector<char> comment(info.size_file_comment + 1, '\0');
    if (unzGetCurrentFileInfo(uf, &info, name.data(), static_cast<uLong>(name.size()),
                              extra.empty() ? nullptr : extra.data(), static_cast<uLong>(extra.size()),
                              comment.data(), static_cast<uLong>(comment.size()))
        != UNZ_OK)
        return false;
    if (skipName && strcasecmp(name.data(), skipName) == 0)
        return true; // replaced by the entry being saved

    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(uf, &method, &level, 1) != UNZ_OK)
        return false;
    int localSize = unzGetLocalExtrafield(uf, nullptr, 0);
    std::vector<char> localExtra(localSize > 0 ? static_cast<size_t>(localSize) : 0);
    if (localSize > 0 && unzGetLocalExtrafield(uf, localExtra.data(), static_cast<unsigned>(localSize)) != localSize) {
        unzCloseCurrentFile(uf);
        return false;
    }
    StripZip64(localExtra);
    StripZip64(extra);

    zip_fileinfo zi{};
    zi.tmz_date.tm_sec = info.tmu_date.tm_sec;
    zi.tmz_date.tm_min = info.tmu_date.tm_min;
    zi.tmz_date.tm_hour = info.tmu_date.tm_hour;
    zi.tmz_date.tm_mday = info.tmu_date.tm_mday;
    zi.tmz_date.tm_mon = info.tmu_date.tm_mon;
    zi.tmz_date.tm_year = info.tmu_date.tm_year;
    zi.dosDate = info.dosDate;
    zi.internal_fa = info.internal_fa;
    zi.external_fa = info.external_fa;
    bool ok = zipOpenNewFileInZip4(zf, name.data(), &zi, localExtra.empty() ? nullptr : localExtra.data(),
                                   static_cast<uInt>(localExtra.size()), extra.empty() ? nullptr : extra.data(),
                                   static_cast<uInt>(extra.size()), comment[0] ? comment.data() : nullptr, method,
                                   level, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                   info.version, info.flag & ~DataDescriptorFlag)
              == ZIP_OK;
    if (!ok) {
        unzCloseCurrentFile(uf);
        return false;
    }
    std::vector<char> block(CopyBlock);
    uint64_t copied = 0;
    for (;;) {
        int got = unzReadCurrentFile(uf, block.data(), CopyBlock);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (zipWriteInFileInZip(zf, block.data(), static_cast<unsigned>(got)) != ZIP_OK) {
            ok = false;
            break;
        }
        copied += static_cast<uint64_t>(got);
    }
    ok = unzCloseCurrentFile(uf) == UNZ_OK && ok && copied == info.compressed_size;
    ok = zipCloseFileInZipRaw(zf, info.uncompressed_size, info.crc) == ZIP_OK && ok;
    return ok;
}

bool WriteEntry(zipFile zf, const char* entry, const unsigned char* data, unsigned long length)
{
    // The entry carries the local date and time of the save.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    zip_fileinfo zi{};
    zi.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    zi.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    zi.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    zi.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    zi.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    zi.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    if (zipOpenNewFileInZip(zf, entry, &zi, nullptr, 0, nullptr, 0, nullptr, 0, 9) != ZIP_OK)
        return false;
    bool ok = true;
    while (ok && length > 0) {
        unsigned part = static_cast<unsigned>(std::min<unsigned long>(length, 1ul << 30));
        ok = zipWriteInFileInZip(zf, data, part) == ZIP_OK;
        data += part;
        length -= part;
    }
    return zipCloseFileInZip(zf) == ZIP_OK && ok;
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
    unz_file_info info;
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
    unz_file_info info;
    unzFile uf = OpenEntry(m_Name, entry, info);
    if (!uf)
        return 0;
    unsigned long wanted = std::min<unsigned long>(info.uncompressed_size, maxLength);
    unsigned long total = 0;
    bool ok = unzOpenCurrentFile(uf) == UNZ_OK;
    if (ok) {
        unsigned char* out = static_cast<unsigned char*>(buffer);
        while (total < wanted) {
            unsigned part = static_cast<unsigned>(std::min<unsigned long>(wanted - total, 1ul << 30));
            int got = unzReadCurrentFile(uf, out + total, part);
            if (got <= 0)
                break;
            total += static_cast<unsigned long>(got);
        }
        // Closing after the whole entry was read checks its CRC.
        ok = unzCloseCurrentFile(uf) == UNZ_OK && total == wanted;
    }
    unzClose(uf);
    return ok ? total : 0;
}

bool ZArchive::Save(const char* entry, const void* data, unsigned long length)
{
    if (!entry || !*entry || (!data && length > 0))
        return false;
    std::string target;
    if (!ZPlatformResolveForWrite(m_Name, target))
        return false;
    // An empty file holds nothing to keep: it is written as a new archive.
    std::string existing = ZPlatformFileLength(m_Name) > 0 ? DiskPath(m_Name) : std::string();
    std::string temp;
    if (!ZPlatformMakeTempBeside(target, temp))
        return false;

    bool ok = true;
    unzFile uf = nullptr;
    std::vector<char> globalComment(1, '\0');
    if (!existing.empty()) {
        // An existing file that is not a readable zip is left alone rather than replaced.
        uf = unzOpen64(existing.c_str());
        ok = uf != nullptr;
        unz_global_info global{};
        if (ok && unzGetGlobalInfo(uf, &global) == UNZ_OK && global.size_comment > 0) {
            globalComment.assign(global.size_comment + 1, '\0');
            if (unzGetGlobalComment(uf, globalComment.data(), static_cast<uLong>(globalComment.size())) < 0)
                globalComment.assign(1, '\0');
        }
    }
    zipFile zf = ok ? zipOpen64(temp.c_str(), APPEND_STATUS_CREATE) : nullptr;
    ok = ok && zf != nullptr;
    if (ok && uf) {
        int step = unzGoToFirstFile(uf);
        while (ok && step == UNZ_OK) {
            ok = CopyRaw(uf, zf, entry);
            step = unzGoToNextFile(uf);
        }
        ok = ok && step == UNZ_END_OF_LIST_OF_FILE;
    }
    if (ok)
        ok = WriteEntry(zf, entry, static_cast<const unsigned char*>(data), length);
    if (zf)
        ok = zipClose(zf, globalComment[0] ? globalComment.data() : nullptr) == ZIP_OK && ok;
    if (uf)
        unzClose(uf);
    if (ok)
        ok = ZPlatformReplace(temp, target);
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
    unz_file_info info;
    char name[MaxEntryName];
    if (unzGetCurrentFileInfo(m_Walk, &info, name, MaxEntryName - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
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

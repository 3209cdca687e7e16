#pragma once
// ZFile: a whole file held in one heap buffer. Opened for reading, the file is found through the search
// paths of the file system (or through its own path when it has no file system) and loaded in one go; opened
// for writing, the bytes collect in the buffer and are written out in one go by Close. A chunk layer of
// 8-byte headers (4-byte id, little-endian 32-bit data length) sits on top of the buffer.
//
// Names from data stay inside the search folders: a name with a ".." component is refused everywhere, and an
// absolute name is honoured only by an empty search path (the "as given" path of kind 0); both refusals go to
// the error log. Sizes come from files and are never trusted: a file larger than MaxLength does not open, a
// corrupt archive entry does not open, and chunk lengths are clamped to the bytes that are really there.
#include "ZExport.h"
#include "core/ZTPath.h"

#include <cstdint>

class ZFileSystem;

enum ZTFILEMODE : int32_t
{
    ZFM_READ = 0,
    ZFM_WRITE = 1,
};

enum ZTFILESEEK : int32_t
{
    ZFS_CURRENT = 0, // relative to the position
    ZFS_SET = 1,     // absolute
};

class ZAVEX_API ZFile : public ZTPath
{
public:
    static constexpr int32_t MaxLength = 0x7FFFFFFB; // largest file that fits the buffer (length + 4 bytes)

    explicit ZFile(ZFileSystem* fs = nullptr);
    ~ZFile(); // frees the buffer without saving
    // Copies every field; the copy gets a buffer of its own.
    ZFile(const ZFile& other);
    ZFile& operator=(const ZFile& other);

    // Read mode loads the whole file (false when it is missing, empty, too large or corrupt); write mode
    // starts an empty buffer that Close saves. A null name keeps the stored one; a name that does not fit
    // the name field fails.
    bool Open(const char* name, ZTFILEMODE mode);
    bool Open(ZTFILEMODE mode);
    bool IsOpen() const { return m_Open; }
    // In write mode saves the buffer under the own path and stored name; then frees it. The result of that
    // save stays readable through LastSaveSucceeded.
    void Close();
    bool LastSaveSucceeded() const { return m_LastSave; }

    // Size of the named file as the search finds it (0: not found, or this file is open). Null: stored name.
    unsigned long Length(const char* name = nullptr);
    // Searches like Length and copies at most maxLength bytes; returns the count copied (0: not found).
    unsigned long Load(const char* name, void* buffer, unsigned long maxLength);
    // Stores name when not null, then writes the whole buffer under the own path and stored name.
    bool Save(const char* name);
    // Writes data as name under the own path (no search; the stored name is unchanged).
    bool Save(const char* name, const void* data, long length);

    unsigned long Read(void* buffer, long count);
    unsigned long Write(const void* data, long count);
    unsigned long WriteS(const char* text);                                              // without the terminator
    unsigned long WriteF(const char* format, ...) __attribute__((format(printf, 2, 3))); // any length
    bool Seek(long offset, ZTFILESEEK origin);                                           // clamped to 0..length
    long Tell() const { return m_Position; }
    bool Eof() const;
    void* GetDataPtr() const; // null when closed; a read buffer is followed by a zero byte
    long Capacity() const { return static_cast<long>(m_Length) + m_Spare; } // bytes the buffer holds

    using ZTPath::SetPath;
    // The own path becomes the first search path of that kind (unchanged when there is none); without a
    // file system the own path becomes empty with that kind.
    void SetPath(ZTFILESYSPATH kind);
    // 0 searches every path; another kind restricts the search to paths of that kind.
    void SetPathFilter(ZTFILESYSPATH kind) { m_Filter = kind; }
    ZTFILESYSPATH GetPathFilter() const { return m_Filter; }
    void SetName(const char* name); // copies at most 255 characters
    const char* GetName() const { return m_Name; }

    // Chunks (write mode): the id is the first four characters or a 32-bit number.
    bool StartChunk(const char* id);
    bool StartChunk(uint32_t id);
    bool EndChunk();
    // True when a searched path holds a non-empty file of that name (default: the file's name). A probe:
    // a missing file is not an error and is not logged.
    bool Exists(const char* name = nullptr);

    // Chunks (read or write mode): scans from the position, then wraps around to start.
    bool FindChunk(const char* id, long start);
    bool FindChunk(uint32_t id, long start);
    long ChunkLength() const; // data bytes of the current chunk that lie in the buffer
    unsigned long LoadChunk(void* buffer, long count);
    void* GetChunkPtr() const; // first data byte of the current chunk; null when closed

private:
    static constexpr int32_t ModeClosed = 2;

    void Reset();
    // The first searched path that holds name, with the length found there; null when none does (told to
    // the error log unless quiet).
    const ZTPath* Locate(const char* name, unsigned long& length, bool quiet = false);
    bool SaveTo(const ZTPath& path, const char* name, const void* data, unsigned long length);
    bool FindChunkId(const unsigned char id[4], long start);
    bool ScanChunks(const unsigned char id[4]);

    char m_Name[MaxPath];
    unsigned char* m_Data;
    int32_t m_Length;
    int32_t m_Spare;
    int32_t m_Mode;
    int32_t m_Position;
    bool m_Open;
    ZTFILESYSPATH m_Filter;
    unsigned char m_ChunkHeader[8];
    int32_t m_ChunkStart;
    bool m_UseFileSystem;
    ZFileSystem* m_Fs;
    bool m_LastSave;
};

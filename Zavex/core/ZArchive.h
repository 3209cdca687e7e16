#pragma once
// ZArchive: reads, writes and lists the entries of one zip archive (a search path whose text contains
// ".zfa"), over the minizip library. The archive name is an engine path text ('\' separators); the platform
// boundary maps it to the disk without regard to case. Entry names match without regard to letter case but
// with their separators as stored.
//
// Reading accepts stored and deflated entries, sizes in zip64 fields included, and fails (0) on anything
// inconsistent: a CRC error, a short read, or sizes in the directory that the entry's data cannot hold.
// Saving writes a stored entry and never loses older entries: the archive is created when missing,
// otherwise rebuilt beside the old one and renamed over it, so the saved entry is the one found afterwards.
// The rebuild copies every other entry byte for byte (local header, flags, extra fields, data, data
// descriptor), keeps its central record with the new offset, writes zip64 fields and end records wherever
// a value or the entry count needs them, and gives a replaced entry's UTF-8 name flag to the saved one.
// Extra fields are taken apart only after checking that every block lies inside them. The rebuilt archive
// replaces the old one only after it has been read back (every entry's name, sizes and CRC as written,
// its data whole) and synced; a failure leaves the old archive as it was. An existing file that is not a
// readable zip is never replaced. Nothing is logged here; ZFile reports missing files.
#include "ZExport.h"

class ZAVEX_API ZArchive
{
public:
    static constexpr int MaxName = 256;      // archive path, terminator included
    static constexpr int MaxEntryName = 128; // walk entry name, terminator included

    ZArchive();  // named "archive.far"
    ~ZArchive(); // closes an open walk
    ZArchive(const ZArchive&) = delete;
    ZArchive& operator=(const ZArchive&) = delete;

    bool SetName(const char* path); // false (name unchanged) when it does not fit
    const char* GetName() const { return m_Name; }

    // Bytes read into buffer (at most maxLength); 0 when the archive or entry is missing or corrupt. A read
    // of the whole entry is checked against its CRC.
    unsigned long Load(const char* entry, void* buffer, unsigned long maxLength);
    // Uncompressed size of the entry; 0 when missing, or when its recorded sizes are impossible.
    unsigned long Length(const char* entry);
    bool Save(const char* entry, const void* data, unsigned long length);

    // The walk over the central directory.
    bool OpenWalk();
    bool GoToFirst();
    bool GoToNext();
    const char* GetCurrentName(); // stored name of the current entry; also fills the two sizes
    unsigned long GetCompressedSize() const { return m_Compressed; }
    unsigned long GetUncompressedSize() const { return m_Uncompressed; }
    void Close();

private:
    char m_Name[MaxName];
    void* m_Walk; // minizip reader handle of the walk
    char m_Entry[MaxEntryName];
    unsigned long m_Compressed;
    unsigned long m_Uncompressed;
};

#pragma once
// ZFileReadScope: opens a caller's file for reading and closes it again on every path out of the scope, so
// a reader hands the file back as it got it (unopened) whatever the outcome. Used by the geometry plug-ins'
// Load.
#include "core/ZFile.h"

#include <cstddef>

class ZFileReadScope
{
public:
    explicit ZFileReadScope(ZFile* file)
        : m_File(file)
        , m_Open(file->Open(ZFM_READ))
    {}
    ~ZFileReadScope()
    {
        if (m_File->IsOpen())
            m_File->Close();
    }
    ZFileReadScope(const ZFileReadScope&) = delete;
    ZFileReadScope& operator=(const ZFileReadScope&) = delete;

    // Whether the file opened.
    bool IsOpen() const { return m_Open; }
    // The file's whole length in bytes (0 when it is empty or not open); the read position is left at the
    // start.
    size_t Length()
    {
        if (!m_Open)
            return 0;
        m_File->Seek(ZFile::MaxLength, ZFS_SET);
        const long length = m_File->Tell();
        m_File->Seek(0, ZFS_SET);
        return length > 0 ? static_cast<size_t>(length) : 0;
    }

private:
    ZFile* m_File; // borrowed
    bool m_Open;
};

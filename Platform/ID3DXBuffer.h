#pragma once
// ID3DXBuffer: a block of bytes handed out by the D3DX stand-in (for example an effect's error text,
// zero-terminated).
#include "ZD3DResource.h"
#include "ZExport.h"
#include "ZWinTypes.h"

#include <cstddef>
#include <memory>

class ZAVEX_API ID3DXBuffer : public ZD3DResource
{
public:
    // A buffer holding a copy of size bytes; the caller owns the reference. Null when memory is short.
    static ID3DXBuffer* Create(const void* data, size_t size);
    // A buffer holding the text and its terminating zero.
    static ID3DXBuffer* CreateText(const char* text);

    void* GetBufferPointer() { return m_Data.get(); }
    DWORD GetBufferSize() const { return static_cast<DWORD>(m_Size); }

private:
    ID3DXBuffer(std::unique_ptr<unsigned char[]> data, size_t size);
    ~ID3DXBuffer() override;

    std::unique_ptr<unsigned char[]> m_Data;
    size_t m_Size;
};

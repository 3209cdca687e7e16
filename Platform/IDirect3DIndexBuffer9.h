#pragma once
// IDirect3DIndexBuffer9: an index buffer (16- or 32-bit indices) of the stand-in device, held in ordinary
// memory. Lock hands out the memory of the requested range until Unlock; one lock at a time.
#include "D3D9Types.h"
#include "ZD3DResource.h"
#include "ZExport.h"
#include "ZLockableMemory.h"

#include <cstdint>

class ZAVEX_API IDirect3DIndexBuffer9 : public ZD3DResource
{
public:
    // Makes a zero-filled buffer of length bytes; format is D3DFMT_INDEX16 or D3DFMT_INDEX32. The caller
    // owns the new reference. D3DERR_INVALIDCALL for a zero length, another format or a null out;
    // E_OUTOFMEMORY when the memory cannot be had.
    static long Create(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer);

    // Size 0 locks from offset to the end. Fails for a range outside the buffer or a buffer already locked.
    long Lock(UINT offset, UINT size, void** data, DWORD flags);
    long Unlock();
    long GetDesc(D3DINDEXBUFFER_DESC* desc) const;

    const uint8_t* GetData() const { return m_Memory.Data(); }
    UINT GetSize() const { return m_Desc.Size; }
    // 2 or 4.
    UINT GetIndexSize() const { return m_Desc.Format == D3DFMT_INDEX32 ? 4 : 2; }
    bool IsLocked() const;
    unsigned long GetLockCount() const;

private:
    explicit IDirect3DIndexBuffer9(const D3DINDEXBUFFER_DESC& desc);
    ~IDirect3DIndexBuffer9() override;

    D3DINDEXBUFFER_DESC m_Desc;
    ZLockableMemory m_Memory;
};

#pragma once
// IDirect3DVertexBuffer9: a vertex buffer of the stand-in device, held in ordinary memory. Lock hands out
// the memory of the requested range until Unlock; a buffer may be locked once at a time.
#include "D3D9Types.h"
#include "ZD3DResource.h"
#include "ZExport.h"
#include "ZLockableMemory.h"

#include <cstdint>

class ZAVEX_API IDirect3DVertexBuffer9 : public ZD3DResource
{
public:
    // Makes a zero-filled buffer of length bytes (> 0); the caller owns the new reference.
    // D3DERR_INVALIDCALL for a zero length or null out, E_OUTOFMEMORY when the memory cannot be had.
    static long Create(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer);

    // Size 0 locks from offset to the end. Fails for a range outside the buffer or a buffer already locked.
    long Lock(UINT offset, UINT size, void** data, DWORD flags);
    long Unlock();
    long GetDesc(D3DVERTEXBUFFER_DESC* desc) const;

    // Stand-in views: the whole memory, its size, the lock state and how many locks were taken so far.
    const uint8_t* GetData() const { return m_Memory.Data(); }
    UINT GetSize() const { return m_Desc.Size; }
    bool IsLocked() const;
    unsigned long GetLockCount() const;

private:
    explicit IDirect3DVertexBuffer9(const D3DVERTEXBUFFER_DESC& desc);
    ~IDirect3DVertexBuffer9() override;

    D3DVERTEXBUFFER_DESC m_Desc;
    ZLockableMemory m_Memory;
};

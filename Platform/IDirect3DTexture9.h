#pragma once
// IDirect3DTexture9: a 2D texture of the stand-in device with its mip levels in ordinary memory, rows
// packed (pitch = row bytes; for block-compressed formats a row is one row of 4x4 blocks). LockRect hands
// out a whole level until UnlockRect; one lock per level at a time. Lock state is guarded, so a texture
// may be filled on another thread while the main thread draws with it; the memory itself belongs to the
// locker between LockRect and UnlockRect.
#include "D3D9Types.h"
#include "IDirect3DBaseTexture9.h"
#include "ZExport.h"
#include "ZZeroedBytes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ZAVEX_API IDirect3DTexture9 : public IDirect3DBaseTexture9
{
public:
    // Makes a zero-filled texture; levels 0 means the whole chain down to 1 by 1. Sizes are 1 to 16384.
    // Formats: the 32- and 16-bit colour formats and DXT1 to DXT5. The caller owns the new reference.
    // D3DERR_INVALIDCALL for a bad size, format or null out; E_OUTOFMEMORY when memory cannot be had.
    static long Create(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                       IDirect3DTexture9** texture);

    UINT GetLevelCount() const override;
    long GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    // area must be null (the whole level). Fails for a bad level or a level already locked.
    long LockRect(UINT level, D3DLOCKED_RECT* locked, const void* area, DWORD flags);
    long UnlockRect(UINT level);

    // Stand-in views of a level's memory (null for a bad level), its pitch and byte size.
    const uint8_t* GetLevelData(UINT level) const;
    UINT GetLevelPitch(UINT level) const;
    size_t GetLevelSize(UINT level) const;
    D3DFORMAT GetFormat() const { return m_Format; }
    UINT GetWidth() const { return m_Width; }
    UINT GetHeight() const { return m_Height; }
    bool IsLocked(UINT level) const;
    // Runs read while no level is locked and keeps every level from being locked until it returns, so a
    // device can copy the texels while another thread may fill them. False, without running read, while a
    // level is locked.
    bool ReadUnlocked(const std::function<void()>& read) const;
    // Goes up by one at each UnlockRect: a device that keeps a copy of the texels uploads again when it
    // changed.
    uint64_t GetContentVersion() const { return m_ContentVersion.load(std::memory_order_acquire); }

    // Bytes of one row of a level of this format and width (block rows for DXT); 0 for an unknown format.
    static UINT RowBytes(D3DFORMAT format, UINT width);
    // Rows of a level (block rows for DXT).
    static UINT RowCount(D3DFORMAT format, UINT height);

private:
    struct Level
    {
        UINT Width;
        UINT Height;
        UINT Pitch;
        size_t Size;
        ZZeroedBytes Data;
        bool Locked;
    };

    IDirect3DTexture9(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IDirect3DTexture9() override;

    UINT m_Width;
    UINT m_Height;
    DWORD m_Usage;
    D3DFORMAT m_Format;
    D3DPOOL m_Pool;
    std::vector<Level> m_Levels;
    mutable std::mutex m_LockGuard;
    std::atomic<uint64_t> m_ContentVersion{0};
};

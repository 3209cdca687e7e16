#pragma once
// ZLockableMemory: the zero-filled memory of a stand-in vertex or index buffer and its lock state. Lock hands
// out a range until Unlock; the memory may be locked once at a time.
#include "D3D9Types.h"
#include "ZZeroedBytes.h"

#include <cstdint>
#include <memory>
#include <mutex>

class ZLockableMemory
{
public:
    // Size bytes, zero-filled; Data() is null when the memory could not be had.
    explicit ZLockableMemory(UINT size);

    // Size 0 locks from offset to the end. D3DERR_INVALIDCALL for a null out, a range outside the memory or
    // memory already locked.
    long Lock(UINT offset, UINT size, void** data);
    long Unlock();

    const uint8_t* Data() const { return m_Data.get(); }
    bool IsLocked() const;
    // How many locks were taken so far.
    unsigned long GetLockCount() const;

private:
    UINT m_Size;
    ZZeroedBytes m_Data;
    mutable std::mutex m_Guard;
    bool m_Locked = false;
    unsigned long m_LockCount = 0;
};

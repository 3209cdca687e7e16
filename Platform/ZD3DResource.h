#pragma once
// ZD3DResource: the reference count shared by the stand-in device's objects (buffers, textures,
// declarations, effects). A new object holds one reference; Release frees it when the last one goes.
// Counting is atomic, so a texture filled on another thread may be referenced from both.
#include "ZExport.h"

#include <atomic>

class ZAVEX_API ZD3DResource
{
public:
    ZD3DResource(const ZD3DResource&) = delete;
    ZD3DResource& operator=(const ZD3DResource&) = delete;

    // Both return the new count; Release deletes the object when it reaches 0.
    unsigned long AddRef();
    unsigned long Release();
    // The current count, for tests and diagnostics.
    unsigned long GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // A function told of every object that goes (with its address, no longer usable as an object), so a
    // device that keeps copies of objects can drop them; one at a time, null for none.
    using ReleaseObserver = void (*)(const ZD3DResource* gone);
    static void SetReleaseObserver(ReleaseObserver observer);

protected:
    ZD3DResource() = default;
    /* 0 */ virtual ~ZD3DResource();

private:
    std::atomic<unsigned long> m_RefCount{1};
};

/*
 * Keeps Direct3D 9 style buffers, textures and vertex declarations in ordinary memory, with
 * reference counts and lock rules but no device behind them. The static Create functions check
 * their arguments, clear the caller's pointer and hand out an object that Release later deletes.
 * Vertex and index buffers pass their locking on to ZLockableMemory, while a texture keeps a flag
 * for each mip level under one mutex. Those mutexes protect the lock state, not the bytes: between
 * Lock and Unlock the caller writes with no mutex held, and the flag turns other lockers away.
 */
#include "IDirect3DBaseTexture9.h"
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DTexture9.h"
#include "IDirect3DVertexBuffer9.h"
#include "IDirect3DVertexDeclaration9.h"
#include "ZD3DResource.h"
#include "ZLockableMemory.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>
#include <functional>
#include <new>
#include <utility>

namespace {
// At this limit the widest row is 16384 * 4 = 65536 bytes, so the pitch arithmetic stays far
// inside a UINT.
constexpr UINT MaxTextureSize = 16384;
constexpr size_t MaxDeclarationElements = 64;

// Checks a lock range against a buffer of size bytes; size 0 means "to the end".
bool LockRange(UINT bufferSize, UINT offset, UINT& size)
{
    // Must come before the subtraction below, which would wrap for an offset past the end. An
    // offset equal to the size passes and gives an empty range.
    if (offset > bufferSize)
        return false;
    if (size == 0)
        size = bufferSize - offset;
    // Added in 64 bits: offset 16 with size 4294967288 would wrap to 8 in 32 bits and pass as a
    // small range.
    return static_cast<uint64_t>(offset) + size <= bufferSize;
}

bool IsBlockFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}
} // namespace

// ---- ZD3DResource -----------------------------------------------------------------------------------------

namespace {
// One observer for all resources of the process; null means that nobody is told.
std::atomic<ZD3DResource::ReleaseObserver> ResourceObserver{nullptr};
} // namespace

// Runs after the derived destructors, so the buffer, texture or declaration members are already
// gone. The observer can use the pointer to identify the object, not to read its contents.
ZD3DResource::~ZD3DResource()
{
    if (ReleaseObserver observer = ResourceObserver.load(std::memory_order_acquire))
        observer(this);
}

// Replaces the former observer. The release store pairs with the acquire load in the destructor,
// so what was written before this call is visible to the observer when it runs.
void ZD3DResource::SetReleaseObserver(ReleaseObserver observer)
{
    ResourceObserver.store(observer, std::memory_order_release);
}

// Relaxed order is enough, since the caller already holds a reference and nothing is decided from
// the count here.
unsigned long ZD3DResource::AddRef()
{
    return m_RefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

unsigned long ZD3DResource::Release()
{
    // The last Release must see what other threads wrote to the object before they dropped their
    // references, hence acquire and release order.
    const unsigned long before = m_RefCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "Release of an object without references");
    if (before == 1) {
        delete this;
        return 0;
    }
    // Worked out from the saved value: once this reference is given up, another thread may delete
    // the object, so no member may be read here.
    return before - 1;
}

IDirect3DBaseTexture9::~IDirect3DBaseTexture9() = default;

// ---- ZLockableMemory --------------------------------------------------------------------------------------

ZLockableMemory::ZLockableMemory(UINT size)
    : m_Size(size)
    , m_Data(ZAllocateZeroed(size))
{}

// Gives out one lock at a time for the whole block, even when two ranges would not overlap. On
// failure the caller's pointer is null, and neither the flag nor the count has changed.
long ZLockableMemory::Lock(UINT offset, UINT size, void** data)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    std::lock_guard<std::mutex> guard(m_Guard);
    if (m_Locked || !LockRange(m_Size, offset, size))
        return D3DERR_INVALIDCALL;
    m_Locked = true;
    // Counts successful locks over the object's life; Unlock does not lower it, so a changed count
    // tells that the memory was handed out since.
    ++m_LockCount;
    *data = m_Data.get() + offset;
    return D3D_OK;
}

long ZLockableMemory::Unlock()
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    return D3D_OK;
}

bool ZLockableMemory::IsLocked() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return m_Locked;
}

unsigned long ZLockableMemory::GetLockCount() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    return m_LockCount;
}

// ---- IDirect3DVertexBuffer9 -------------------------------------------------------------------------------

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(const D3DVERTEXBUFFER_DESC& desc)
    : m_Desc(desc)
    , m_Memory(desc.Size)
{}

IDirect3DVertexBuffer9::~IDirect3DVertexBuffer9() = default;

// The length is in bytes and may not be zero. The output pointer is cleared before the length is
// checked, so a failed call leaves null there and not an old value.
long IDirect3DVertexBuffer9::Create(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0)
        return D3DERR_INVALIDCALL;
    auto* created = new (std::nothrow) IDirect3DVertexBuffer9(D3DVERTEXBUFFER_DESC{usage, fvf, pool, length});
    // The constructor cannot return an error, so a failed allocation of the bytes shows up only as
    // a null data pointer.
    if (created && !created->GetData()) {
        created->Release();
        created = nullptr;
    }
    *buffer = created;
    return created ? D3D_OK : E_OUTOFMEMORY;
}

// The flags are ignored: whatever the caller passes, a second Lock before Unlock fails and the old
// contents stay in place.
long IDirect3DVertexBuffer9::Lock(UINT offset, UINT size, void** data, DWORD /*flags*/)
{
    return m_Memory.Lock(offset, size, data);
}

long IDirect3DVertexBuffer9::Unlock()
{
    return m_Memory.Unlock();
}

long IDirect3DVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = m_Desc;
    return D3D_OK;
}

bool IDirect3DVertexBuffer9::IsLocked() const
{
    return m_Memory.IsLocked();
}

unsigned long IDirect3DVertexBuffer9::GetLockCount() const
{
    return m_Memory.GetLockCount();
}

// ---- IDirect3DIndexBuffer9 --------------------------------------------------------------------------------

IDirect3DIndexBuffer9::IDirect3DIndexBuffer9(const D3DINDEXBUFFER_DESC& desc)
    : m_Desc(desc)
    , m_Memory(desc.Size)
{}

IDirect3DIndexBuffer9::~IDirect3DIndexBuffer9() = default;

long IDirect3DIndexBuffer9::Create(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DIndexBuffer9** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // Only the two index formats are accepted. The length is in bytes and is not checked to be a
    // multiple of the index size.
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    // The descriptor is filled by position, and its order differs from the vertex one: format
    // comes before usage here.
    auto* created = new (std::nothrow) IDirect3DIndexBuffer9(D3DINDEXBUFFER_DESC{format, usage, pool, length});
    if (created && !created->GetData()) {
        created->Release();
        created = nullptr;
    }
    *buffer = created;
    return created ? D3D_OK : E_OUTOFMEMORY;
}

long IDirect3DIndexBuffer9::Lock(UINT offset, UINT size, void** data, DWORD /*flags*/)
{
    return m_Memory.Lock(offset, size, data);
}

long IDirect3DIndexBuffer9::Unlock()
{
    return m_Memory.Unlock();
}

long IDirect3DIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = m_Desc;
    return D3D_OK;
}

bool IDirect3DIndexBuffer9::IsLocked() const
{
    return m_Memory.IsLocked();
}

unsigned long IDirect3DIndexBuffer9::GetLockCount() const
{
    return m_Memory.GetLockCount();
}

// ---- IDirect3DTexture9 ------------------------------------------------------------------------------------

UINT IDirect3DTexture9::RowBytes(D3DFORMAT format, UINT width)
{
    // Gives the bytes of one row of pixels or, for DXT formats, of one row of 4 by 4 blocks. The 0
    // for other formats is what Create uses to refuse them, so a format added here becomes
    // creatable.
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return width * 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return width * 2;
    case D3DFMT_DXT1:
        // Rounds up to whole blocks of 8 bytes: width 10 gives 3 blocks and 24 bytes, and widths 1
        // to 4 give 8.
        return std::max(1u, (width + 3) / 4) * 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return std::max(1u, (width + 3) / 4) * 16;
    default:
        return 0;
    }
}

UINT IDirect3DTexture9::RowCount(D3DFORMAT format, UINT height)
{
    // For DXT formats these are rows of blocks, so height 10 gives 3. Code that walks a locked
    // level by its pitch must step this many rows, not the pixel height.
    return IsBlockFormat(format) ? std::max(1u, (height + 3) / 4) : height;
}

IDirect3DTexture9::IDirect3DTexture9(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : m_Width(width)
    , m_Height(height)
    , m_Usage(usage)
    , m_Format(format)
    , m_Pool(pool)
{}

IDirect3DTexture9::~IDirect3DTexture9() = default;

long IDirect3DTexture9::Create(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (width == 0 || height == 0 || width > MaxTextureSize || height > MaxTextureSize || RowBytes(format, 1) == 0)
        return D3DERR_INVALIDCALL;

    // Counts the levels down to 1 by 1, with the shorter side held at 1. A 256 by 64 texture has
    // 9: 256x64, 128x32, 64x16, 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1.
    UINT fullChain = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++fullChain;
    // Asking for 0 levels gives the full chain, and asking for too many is cut to it without an
    // error, so callers should read the real number from GetLevelCount.
    if (levels == 0 || levels > fullChain)
        levels = fullChain;

    IDirect3DTexture9* made = new (std::nothrow) IDirect3DTexture9(width, height, usage, format, pool);
    if (!made)
        return E_OUTOFMEMORY;
    UINT w = width;
    UINT h = height;
    for (UINT i = 0; i < levels; ++i) {
        Level level{w, h, RowBytes(format, w), 0, nullptr, false};
        // A 10 by 6 DXT1 level has a pitch of 24 and 2 block rows, so 48 bytes.
        level.Size = static_cast<size_t>(level.Pitch) * RowCount(format, h);
        level.Data = ZAllocateZeroed(level.Size);
        if (!level.Data) {
            // Releasing the texture also frees the levels made so far, and the caller's pointer is
            // still null.
            made->Release();
            return E_OUTOFMEMORY;
        }
        made->m_Levels.push_back(std::move(level));
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    *texture = made;
    return D3D_OK;
}

UINT IDirect3DTexture9::GetLevelCount() const
{
    return static_cast<UINT>(m_Levels.size());
}

long IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const
{
    if (!desc || level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{m_Format, m_Usage, m_Pool, m_Levels[level].Width, m_Levels[level].Height};
    return D3D_OK;
}

// Locks one whole level; a request for part of it (area not null) is refused. Levels lock
// independently of each other. The pitch given back is the distance in bytes between rows, or
// between block rows for DXT formats.
long IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const void* area, DWORD /*flags*/)
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked->Pitch = 0;
    locked->pBits = nullptr;
    // The level list is read before the mutex is taken; this works because it does not change once
    // Create has returned the texture.
    if (area || level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_LockGuard);
    Level& target = m_Levels[level];
    if (target.Locked)
        return D3DERR_INVALIDCALL;
    target.Locked = true;
    locked->Pitch = static_cast<int32_t>(target.Pitch);
    locked->pBits = target.Data.get();
    return D3D_OK;
}

long IDirect3DTexture9::UnlockRect(UINT level)
{
    if (level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_LockGuard);
    if (!m_Levels[level].Locked)
        return D3DERR_INVALIDCALL;
    m_Levels[level].Locked = false;
    // Each successful unlock counts as a change of content, even if nothing was written. It is
    // raised with the mutex held, so it cannot move during a ReadUnlocked callback.
    m_ContentVersion.fetch_add(1, std::memory_order_acq_rel);
    return D3D_OK;
}

// Runs read only if no level is locked, and holds the mutex throughout so that none can become
// locked meanwhile. The callback must not call LockRect, UnlockRect, IsLocked or ReadUnlocked on
// this texture, as the mutex is not recursive; GetLevelData, GetLevelPitch and GetLevelSize do not
// take it.
bool IDirect3DTexture9::ReadUnlocked(const std::function<void()>& read) const
{
    std::lock_guard<std::mutex> guard(m_LockGuard);
    for (const Level& level : m_Levels) {
        if (level.Locked)
            return false;
    }
    read();
    return true;
}

// Takes no lock, so the pointer alone does not keep a writer out; calling it inside ReadUnlocked
// does.
const uint8_t* IDirect3DTexture9::GetLevelData(UINT level) const
{
    return level < m_Levels.size() ? m_Levels[level].Data.get() : nullptr;
}

UINT IDirect3DTexture9::GetLevelPitch(UINT level) const
{
    return level < m_Levels.size() ? m_Levels[level].Pitch : 0;
}

size_t IDirect3DTexture9::GetLevelSize(UINT level) const
{
    return level < m_Levels.size() ? m_Levels[level].Size : 0;
}

bool IDirect3DTexture9::IsLocked(UINT level) const
{
    std::lock_guard<std::mutex> guard(m_LockGuard);
    return level < m_Levels.size() && m_Levels[level].Locked;
}

// ---- IDirect3DVertexDeclaration9 --------------------------------------------------------------------------

IDirect3DVertexDeclaration9::IDirect3DVertexDeclaration9(std::vector<D3DVERTEXELEMENT9> elements)
    : m_Elements(std::move(elements))
{}

IDirect3DVertexDeclaration9::~IDirect3DVertexDeclaration9() = default;

// Copies the caller's elements up to the end marker, a Stream of 0xFF, which is not stored. The
// caller's array is not needed afterwards.
long IDirect3DVertexDeclaration9::Create(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
    if (!declaration)
        return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    if (!elements)
        return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> copy;
    for (size_t i = 0;; ++i) {
        if (elements[i].Stream == 0xFF)
            break;
        // Tested after the end marker, so 64 elements followed by the marker are accepted and a
        // 65th element is refused. Nothing past index 64 is read from a list that lacks its
        // marker.
        if (i == MaxDeclarationElements)
            return D3DERR_INVALIDCALL;
        copy.push_back(elements[i]);
    }
    *declaration = new (std::nothrow) IDirect3DVertexDeclaration9(std::move(copy));
    return *declaration ? D3D_OK : E_OUTOFMEMORY;
}

// The count includes the end marker, so 3 stored elements give 4. It is only written, never read
// as a capacity: call once with null elements to learn the size, then again with an array at least
// that long.
long IDirect3DVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) const
{
    if (!count)
        return D3DERR_INVALIDCALL;
    *count = static_cast<UINT>(m_Elements.size() + 1);
    if (elements) {
        std::copy(m_Elements.begin(), m_Elements.end(), elements);
        elements[m_Elements.size()] = D3DDECL_END();
    }
    return D3D_OK;
}

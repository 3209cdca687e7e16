/*
 * Keeps a list of heap-allocated records, each owning one decal, with end times measured on the
 * manager's own clock. Every public way of adding a listed decal ends in the private AddDecal,
 * which may evict one record before it appends. Update moves the clock, then fades or deletes
 * records, and RenderAllDecals draws what meets the view between one pair of state changes. The
 * constructor makes the shared device buffers once; the getters lend them out and the destructor
 * returns them.
 */
#include "render/ZDecalManager.h"

#include "IDirect3DDevice9.h"
#include "core/ZRect.h"
#include "core/ZVector2.h"
#include "render/ZDecal.h"
#include "render/ZDecalBatch.h"
#include "render/ZDecalStates.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"

#include <cstdint>
#include <new>

template <> ZAVEX_API ZDecalManager* ZSingleton<ZDecalManager>::Instance = nullptr;

namespace {
constexpr unsigned long EngineVertexFormat = 0x45; // 32-byte vertices
constexpr long IndexFormat16 = 1;

// All four comparisons are strict, so a decal that just touches a limit is refused: with radius 5,
// x = 6 gives 6 - 5 = 1, which is not above EdgeMin, while x = 6.5 passes on that side.
bool InsideEdges(float x, float z, float radius)
{
    return x - radius > ZDecalManager::EdgeMin && x + radius < ZDecalManager::EdgeMax &&
           z - radius > ZDecalManager::EdgeMin && z + radius < ZDecalManager::EdgeMax;
}

// An index buffer of a grid with `columns` cells per row and `rows` rows (vertices per row = stride): six
// indices per cell, i, j, i + 1, i + 1, j, j + 1 with i = stride * r + c and j = i + stride. Null when the
// device cannot make or lock it.
void* MakeGridIndexBuffer(ZRenderDevice* device, unsigned long columns, unsigned long rows, unsigned long stride)
{
    void* buffer = nullptr;
    // The largest grid made here is the square n = 22, with 44 x 44 cells: 11616 indices over 45 x
    // 45 = 2025 vertices. That stays within VertexCapacity and 16-bit indices; raising MaxGridSize
    // to 23 would need 47 x 47 = 2209 vertices and pass VertexCapacity.
    const long count = static_cast<long>(6 * columns * rows);
    if (device->CreateIndexBuffer(count, IndexFormat16, 0, &buffer) != 0 || !buffer)
        return nullptr;
    auto* out = static_cast<uint16_t*>(device->LockIndexBuffer(buffer, 0));
    if (!out)
        return buffer; // stays empty; drawing it draws whatever the device zeroed
    ZDecalBatch::GridIndices(static_cast<uint32_t>(columns), static_cast<uint32_t>(rows), static_cast<uint32_t>(stride),
                             0, out);
    device->UnlockIndexBuffer(buffer);
    return buffer;
}
} // namespace

ZDecalManager::ZDecalManager()
    : m_VertexBuffer(nullptr)
    , m_SquareIndexBuffers{}
    , m_RectangleIndexBuffers{}
    , m_Clock(0.0)
    , m_Device(ZRenderDriver::RenderDevice)
{
    // Without a device every buffer stays null from the initialiser list; the list and the clock
    // still work.
    if (!m_Device)
        return;
    if (m_Device->CreateVertexBuffer(EngineVertexFormat, VertexCapacity, 1, &m_VertexBuffer) != 0)
        m_VertexBuffer = nullptr;
    // A square of size n has 2n cells a side, so its rows are 2n + 1 vertices apart, whereas a
    // rectangle w x h below has exactly w by h cells. Both loops start at 1, which leaves the
    // entries with 0 null.
    for (unsigned long n = 1; n <= MaxGridSize; ++n)
        m_SquareIndexBuffers[n] = MakeGridIndexBuffer(m_Device, 2 * n, 2 * n, 2 * n + 1);
    for (unsigned long w = 1; w <= MaxGridSize; ++w) {
        for (unsigned long h = 1; h <= MaxGridSize; ++h)
            m_RectangleIndexBuffers[w][h] = MakeGridIndexBuffer(m_Device, w, h, w + 1);
    }
}

ZDecalManager::~ZDecalManager()
{
    // The buffers go back to the device that made them, and only while it is still the engine's device.
    if (m_Device && m_Device == ZRenderDriver::RenderDevice) {
        if (m_VertexBuffer)
            m_Device->ReleaseVertexBuffer(m_VertexBuffer);
        for (void* buffer : m_SquareIndexBuffers) {
            if (buffer)
                m_Device->ReleaseIndexBuffer(buffer);
        }
        for (auto& row : m_RectangleIndexBuffers) {
            for (void* buffer : row) {
                if (buffer)
                    m_Device->ReleaseIndexBuffer(buffer);
            }
        }
    }
    // The swap empties m_List before the first delete, so nothing that runs during the deletions
    // can reach a deleted record through the list.
    std::vector<DecalList*> records;
    records.swap(m_List);
    for (DecalList* record : records) {
        delete record->Decal;
        delete record;
    }
}

bool ZDecalManager::AddDecal(float x, float z, float radius, ZTexture* texture, float keep, float scale,
                             bool techniqueFlag, float opacity, unsigned long lifeMs, bool expanding)
{
    if (!InsideEdges(x, z, radius))
        return false;
    // If the allocation fails, the null pointer goes on to the private AddDecal, which answers
    // false.
    return AddDecal(new (std::nothrow) ZDecal(x, z, radius, texture, keep, scale, techniqueFlag, opacity), lifeMs,
                    expanding);
}

// Strips and quadrilaterals are not tested against the edges; only the centred form is.
bool ZDecalManager::AddDecal(float x1, float z1, float x2, float z2, float width, ZTexture* texture,
                             unsigned long lifeMs, bool expanding)
{
    return AddDecal(new (std::nothrow) ZDecal(x1, z1, x2, z2, width, texture), lifeMs, expanding);
}

bool ZDecalManager::AddDecal(const ZVector2& c0, const ZVector2& c1, const ZVector2& c2, const ZVector2& c3,
                             ZTexture* texture, unsigned long lifeMs, bool expanding)
{
    return AddDecal(new (std::nothrow) ZDecal(c0, c1, c2, c3, texture), lifeMs, expanding);
}

ZDecal* ZDecalManager::CreateDecal(float x, float z, float radius, ZTexture* texture, float keep, float scale,
                                   bool techniqueFlag, float opacity)
{
    // A null result has two causes, a position too near the edge or a failed allocation, and the
    // caller cannot tell them apart.
    if (!InsideEdges(x, z, radius))
        return nullptr;
    return new (std::nothrow) ZDecal(x, z, radius, texture, keep, scale, techniqueFlag, opacity);
}

ZDecal* ZDecalManager::CreateDecal(float x1, float z1, float x2, float z2, float width, ZTexture* texture)
{
    return new (std::nothrow) ZDecal(x1, z1, x2, z2, width, texture);
}

ZDecal* ZDecalManager::CreateDecal(const ZVector2& c0, const ZVector2& c1, const ZVector2& c2, const ZVector2& c3,
                                   ZTexture* texture)
{
    return new (std::nothrow) ZDecal(c0, c1, c2, c3, texture);
}

// Takes ownership of the decal on every path: it ends up in a record or is deleted here.
bool ZDecalManager::AddDecal(ZDecal* decal, unsigned long lifeMs, bool expanding)
{
    if (!decal)
        return false;
    const double life = static_cast<double>(lifeMs) / 1000.0;
    // At most one record goes for each one added, so a list at the threshold with a timed record
    // in it stays at 2300.
    if (m_List.size() >= EvictionThreshold) {
        const long victim = ChooseEviction();
        if (victim >= 0)
            RemoveRecord(static_cast<size_t>(victim));
    }
    // The end time is absolute: 2500 ms added when the clock reads 10 gives Life 2.5 and EndTime
    // 12.5. For a Life of 0 the end time is stored but not consulted.
    auto* record = new (std::nothrow) DecalList{decal, expanding, decal->GetRadius(), life + m_Clock, life};
    if (!record) {
        delete decal;
        return false;
    }
    return InsertInList(record);
}

// A linear scan over the timed records. The comparison is strict, so of two records with the same
// end time the one added earlier is chosen.
long ZDecalManager::ChooseEviction() const
{
    long chosen = -1;
    for (size_t i = 0; i < m_List.size(); ++i) {
        const DecalList* record = m_List[i];
        // The exact comparison is sound because 0 ms divided by 1000.0 is exactly 0, and the
        // shortest timed life is 0.001.
        if (record->Life == 0.0)
            continue;
        if (chosen < 0 || record->EndTime < m_List[static_cast<size_t>(chosen)]->EndTime)
            chosen = static_cast<long>(i);
    }
    return chosen;
}

void ZDecalManager::RemoveRecord(size_t index)
{
    DecalList* record = m_List[index];
    // Erasing keeps the order of the rest but moves each later record down by one, so indices
    // above this one are stale afterwards.
    m_List.erase(m_List.begin() + static_cast<std::ptrdiff_t>(index));
    delete record->Decal;
    delete record;
}

bool ZDecalManager::InsertInList(DecalList* record)
{
    m_List.push_back(record);
    return true;
}

void ZDecalManager::Update(float elapsedSeconds)
{
    m_Clock += static_cast<double>(elapsedSeconds);
    // Walking from the back lets RemoveRecord(k) shift only records already handled; a forward
    // walk would skip the one after each removal.
    for (size_t k = m_List.size(); k-- > 0;) {
        DecalList* record = m_List[k];
        if (record->Life == 0.0)
            continue;
        if (record->EndTime <= m_Clock) {
            RemoveRecord(k);
            continue;
        }
        const double remaining = record->EndTime - m_Clock;
        if (record->Expanding) {
            // t runs from 1 down to 0 over the life. With Life 4 and 1 second left, t = 0.25, so
            // the radius factor is 6 - 1.25 = 4.75 and the opacity 0.25. A remaining time above
            // Life, which rounding of the end time can produce, counts as a full life.
            const double t = remaining < 0.0 || remaining > record->Life ? 1.0 : remaining / record->Life;
            record->Decal->UpdateRadiusAndOpacity(static_cast<float>(6.0 - 5.0 * t), static_cast<float>(t));
        } else if (remaining <= record->Life * 0.5) {
            // With Life 4 the fade starts at 2 seconds left with opacity 1, and 1 second left
            // gives 0.5.
            record->Decal->UpdateOpacity(static_cast<float>(remaining / (record->Life * 0.5)));
        }
    }
}

long ZDecalManager::GetCount(const ZRect* rect) const
{
    if (!rect)
        return static_cast<long>(m_List.size());
    long count = 0;
    for (const DecalList* record : m_List) {
        if (rect->Intersect(record->Decal->GetTileRect()))
            ++count;
    }
    return count;
}

ZDecal* ZDecalManager::operator[](unsigned long i) const
{
    return m_List[i]->Decal;
}

void ZDecalManager::RenderAllDecals(const ZRect& view)
{
    if (ZRenderDevice::ShadowMappingInProgress == 1)
        return;
    auto* device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device);
    if (!device)
        return;
    // The early returns stand before Begin, so End is always reached once the states are changed.
    // The decals are drawn in list order, so where they overlap a later one blends over an earlier
    // one.
    ZDecalStates::Begin(device);
    for (size_t i = 0; i < m_List.size(); ++i) {
        ZDecal* decal = m_List[i]->Decal;
        if (view.Intersect(decal->GetTileRect()))
            decal->Render(false);
    }
    ZDecalStates::End(device);
}

void* ZDecalManager::GetSquareIndexBuffer(unsigned long n) const
{
    return n >= 1 && n <= MaxGridSize ? m_SquareIndexBuffers[n] : nullptr;
}

void* ZDecalManager::GetRectangleIndexBuffer(unsigned long w, unsigned long h) const
{
    if (w < 1 || w > MaxGridSize || h < 1 || h > MaxGridSize)
        return nullptr;
    return m_RectangleIndexBuffers[w][h];
}

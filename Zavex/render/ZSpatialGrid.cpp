/*
 * Files objects by their ground position in a square grid and gathers those under a view frustum.
 * Insert lists an object in each cell its footprint covers, while Remove works the cells out
 * afresh, because no record is kept of where an object was filed. Cull traces the frustum's
 * outline into one span of columns per row and collects the objects inside. The cells hold plain
 * pointers, so an object must be removed before it is destroyed. The spans and the object flag are
 * shared scratch state, so two culls must not overlap.
 */
#include "render/ZSpatialGrid.h"

#include "core/ZBoundAABB.h"
#include "core/ZClassIds.h"
#include "core/ZFloatToInt.h"
#include "core/ZNode.h"
#include "core/ZVector3.h"
#include "render/IRenderUnits.h"
#include "render/ZViewFrustum.h"

#include <algorithm>
#include <cmath>

// Both axes take their cell size and centre from the X extent, so the grid presumes the same range
// on Z.
ZSpatialGrid::ZSpatialGrid(int n, float minX, float, float maxX, float)
    : m_N(std::max(n, 1))
    , m_CellSize((maxX - minX) / static_cast<float>(m_N))
    , m_Centre((minX + maxX) / 2.0f)
    , m_Cells(static_cast<size_t>(m_N) * static_cast<size_t>(m_N))
    , m_SpanMin(static_cast<size_t>(m_N), -1)
    , m_SpanMax(static_cast<size_t>(m_N), -1)
{
    if (!(m_CellSize > 0.0f))
        m_CellSize = 1.0f; // an empty extent still gives a usable grid
}

ZSpatialGrid::~ZSpatialGrid() = default;

int ZSpatialGrid::Clamp(int index) const
{
    return std::clamp(index, 0, m_N - 1);
}

// With 4 cells over 0 to 100, the cell size is 25 and the centre 50: 60 gives 2.4 and so cell 2,
// while 75 gives exactly 3 and lies on a boundary. 100 gives 4, one past the end, which callers
// clamp to 3.
int ZSpatialGrid::CellIndex(float v, bool* onBoundary) const
{
    const int half = m_N / 2;
    const float offset = (v - m_Centre) / m_CellSize;
    float cell = static_cast<float>(half) + offset;
    // Keep the conversion defined for coordinates far outside the grid (and NaN); the result is clamped
    // by every caller anyway.
    if (std::isnan(cell))
        cell = 0.0f;
    cell = std::clamp(cell, -1.0f, static_cast<float>(m_N));
    const int index = static_cast<int>(cell); // truncation toward zero
    // The comparison uses the unclamped offset, so a coordinate that the clamp pulled in does not
    // count as a boundary.
    if (onBoundary)
        *onBoundary = static_cast<float>(index - half) == offset;
    return index;
}

void ZSpatialGrid::PointToCell(const ZVector3& point, int& x, int& z) const
{
    x = Clamp(CellIndex(point.x, nullptr));
    z = Clamp(CellIndex(point.z, nullptr));
}

void ZSpatialGrid::BoxToCells(const ZVector3& min, const ZVector3& max, int& x1, int& z1, int& x2, int& z2) const
{
    x1 = Clamp(CellIndex(min.x, nullptr));
    z1 = Clamp(CellIndex(min.z, nullptr));
    bool onBoundary = false;
    x2 = CellIndex(max.x, &onBoundary);
    // A box that ends exactly on a cell edge does not claim the next cell: in that 4-cell grid, 25
    // to 50 covers cell 1 alone. The second test keeps a box of no width in its own cell.
    if (onBoundary && x2 != x1)
        --x2;
    x2 = Clamp(x2);
    z2 = CellIndex(max.z, &onBoundary);
    if (onBoundary && z2 != z1)
        --z2;
    z2 = Clamp(z2);
}

bool ZSpatialGrid::Footprint(ZObject* object, ZVector3& min, ZVector3& max)
{
    auto* node = dynamic_cast<ZNode*>(object);
    if (!node)
        return false;
    if (auto* box = dynamic_cast<ZBoundAABB*>(node->GetBoundingVolume())) {
        // The transform must come first, so that the corners reflect the node's present matrix.
        box->Transform(node->GetTransformationM());
        min = box->CornerMin(true);
        max = box->CornerMax(true);
    } else {
        // Without an axis-aligned box the object shrinks to a point and takes a single cell.
        min = max = node->GetPosition();
    }
    min.y = max.y = 0.0f;
    return true;
}

void ZSpatialGrid::Insert(ZObject* object, ZDynamicMap* groundMap)
{
    ZVector3 min;
    ZVector3 max;
    if (!object || !Footprint(object, min, max))
        return;
    if (groundMap && object->IsFlagSet(1))
        ZGetRenderUnits().PushObstacle(*groundMap, object);
    int x1, z1, x2, z2;
    BoxToCells(min, max, x1, z1, x2, z2);
    for (int x = x1; x <= x2; ++x)
        for (int z = z1; z <= z2; ++z)
            m_Cells[Index(x, z)].push_back(object);
}

void ZSpatialGrid::Remove(ZObject* object, ZDynamicMap* groundMap)
{
    if (!object)
        return;
    if (groundMap && object->GetClassID() == ZCLSID_ENTITY)
        ZGetRenderUnits().PopObstacle(*groundMap, object);
    ZVector3 min;
    ZVector3 max;
    if (!Footprint(object, min, max))
        return;
    int x1, z1, x2, z2;
    BoxToCells(min, max, x1, z1, x2, z2);
    // The object may have moved a little since it was filed.
    x1 = std::max(x1 - 1, 0);
    z1 = std::max(z1 - 1, 0);
    x2 = std::min(x2 + 1, m_N - 1);
    z2 = std::min(z2 + 1, m_N - 1);
    // The widened range covers a shift of one cell. An object that is to move farther must be
    // removed before the move, or its old cells keep the pointer.
    for (int x = x1; x <= x2; ++x) {
        for (int z = z1; z <= z2; ++z) {
            std::vector<ZObject*>& cell = m_Cells[Index(x, z)];
            // Takes out one entry per cell, so an object inserted twice needs two removals.
            auto found = std::find(cell.begin(), cell.end(), object);
            if (found != cell.end())
                cell.erase(found);
        }
    }
}

void ZSpatialGrid::ScanEdge(int x0, int z0, int x1, int z1)
{
    if (z0 > z1) {
        std::swap(x0, x1);
        std::swap(z0, z1);
    }
    // Columns gained per row: from (0,0) to (4,2) the slope is 2 and the rows get 0, 2 and 4. An
    // edge within one row records only its first end; the next edge of the closed outline records
    // the other.
    const float slope = z0 == z1 ? 0.0f : static_cast<float>(x0 - x1) / static_cast<float>(z0 - z1);
    float x = static_cast<float>(x0);
    for (int z = z0; z <= z1; ++z) {
        const int c = RoundToInt(x);
        // Real columns are never negative here, because the corners were clamped, so -1 can mark
        // an untouched row.
        if (m_SpanMin[z] == -1) {
            m_SpanMin[z] = m_SpanMax[z] = c;
        } else {
            m_SpanMin[z] = std::min(m_SpanMin[z], c);
            m_SpanMax[z] = std::max(m_SpanMax[z], c);
        }
        x += slope;
    }
}

int ZSpatialGrid::Cull(const ZViewFrustum& frustum, ZObject** out, int capacity)
{
    int xs[ZViewFrustum::CornerCount];
    int zs[ZViewFrustum::CornerCount];
    int zmin = 0;
    int zmax = 0;
    for (int i = 0; i < ZViewFrustum::CornerCount; ++i) {
        PointToCell(frustum.GetCorner(i), xs[i], zs[i]);
        if (i == 0 || zs[i] < zmin)
            zmin = zs[i];
        if (i == 0 || zs[i] > zmax)
            zmax = zs[i];
    }
    for (int z = zmin; z <= zmax; ++z)
        m_SpanMin[z] = m_SpanMax[z] = -1;
    for (int i = 0; i < ZViewFrustum::CornerCount; ++i) {
        // The modulo joins the last corner to the first and closes the outline.
        const int next = (i + 1) % ZViewFrustum::CornerCount;
        ScanEdge(xs[i], zs[i], xs[next], zs[next]);
    }

    int count = 0;
    for (int z = zmin; z <= zmax; ++z) {
        if (m_SpanMin[z] < 0)
            continue;
        const int xEnd = std::min(m_SpanMax[z], m_N - 1);
        for (int x = m_SpanMin[z]; x <= xEnd; ++x) {
            for (ZObject* object : m_Cells[Index(x, z)]) {
                // Once the output is full, further objects are left out without notice, and the
                // remaining cells are only stepped over.
                if (count >= capacity)
                    break;
                if (object->IsFlagSet(CulledFlag))
                    continue;
                // An object filed in several cells is met again, and the flag makes it count once.
                // Only objects written to the output get it, so clearing those at the end is
                // enough.
                object->FlagEnable(CulledFlag);
                out[count++] = object;
            }
        }
    }
    // The mark only dedupes within this cull.
    for (int i = 0; i < count; ++i)
        out[i]->FlagDisable(CulledFlag);
    return count;
}

void ZSpatialGrid::ClearCells()
{
    // Only the lists are emptied; the objects and any obstacles in a ground map are left alone.
    for (std::vector<ZObject*>& cell : m_Cells)
        cell.clear();
}

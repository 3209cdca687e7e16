#pragma once
// ZSpatialGrid: the culling grid of the scenery. A square of n x n cells over the ground; each cell lists the
// objects whose ground footprint (the x and z extent of their placed bounding box) touches it. A cull walks
// only the cells inside the view outline (ZViewFrustum) and collects each object once.
//
// Cell index of a coordinate v: n/2 + (v - centre) / cell size, truncated toward zero, clamped to 0..n-1;
// the centre and the cell size of the x axis serve the z axis too. A footprint whose maximum lies exactly
// on a cell's lower boundary does not reach into that cell.
//
// Pointers in the cells are borrowed: the scene manager holds the references. Object flag 4 marks an object
// during a cull only; every object a cull collected has the flag cleared again before Cull returns, so a
// cull that is not followed by a draw hides nothing from later culls. No memory is allocated during a cull.
#include "ZExport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZDynamicMap;
class ZObject;
class ZVector3;
class ZViewFrustum;

class ZAVEX_API ZSpatialGrid
{
public:
    // Object flag that marks an object already collected by the running cull.
    static constexpr uint32_t CulledFlag = 4;

    // n cells per side (at least 1) over minX..maxX; the z bounds are not used (the grid is square).
    ZSpatialGrid(int n, float minX, float minZ, float maxX, float maxZ);
    ZSpatialGrid(const ZSpatialGrid&) = delete;
    ZSpatialGrid& operator=(const ZSpatialGrid&) = delete;
    virtual ~ZSpatialGrid();

    // Adds object to every cell its footprint covers. A null object, or one that is no scene node, is
    // ignored; a node without a box is filed at its position. An object with object flag 1 is also pushed
    // into groundMap when one is given.
    void Insert(ZObject* object, ZDynamicMap* groundMap = nullptr);
    // Erases object (once per cell) from the cells of its present footprint widened by one cell. An entity
    // (class id 22) is also taken out of groundMap when one is given.
    void Remove(ZObject* object, ZDynamicMap* groundMap = nullptr);
    // Appends the objects of the cells inside the outline to out, each once, in cell order (z rows, then x),
    // at most capacity of them; returns the count.
    int Cull(const ZViewFrustum& frustum, ZObject** out, int capacity);
    // Empties every cell.
    void ClearCells();

    // Cell of a point, each index clamped to 0..n-1.
    void PointToCell(const ZVector3& point, int& x, int& z) const;
    // Cell range of a footprint (see the banner).
    void BoxToCells(const ZVector3& min, const ZVector3& max, int& x1, int& z1, int& x2, int& z2) const;

    int GetCellsPerSide() const { return m_N; }
    float GetCellSize() const { return m_CellSize; }
    // The objects filed in cell [x][z] (borrowed); x and z must lie in 0..n-1.
    const std::vector<ZObject*>& GetCell(int x, int z) const { return m_Cells[Index(x, z)]; }

protected:
    // Widens the span of each row between the end points of the edge (cell coordinates).
    void ScanEdge(int x0, int z0, int x1, int z1);

private:
    size_t Index(int x, int z) const { return static_cast<size_t>(x) * static_cast<size_t>(m_N) + z; }
    int Clamp(int index) const;
    // Unclamped cell index of v, and whether v lies exactly on that cell's lower boundary.
    int CellIndex(float v, bool* onBoundary) const;
    // The footprint of a node placed by its present transformation; false for an object that is no node.
    static bool Footprint(ZObject* object, ZVector3& min, ZVector3& max);

    int m_N;
    float m_CellSize;
    float m_Centre;
    std::vector<std::vector<ZObject*>> m_Cells; // n rows (x) of n cells (z)
    std::vector<int> m_SpanMin;                 // per z row: smallest x of the outline, -1 when unset
    std::vector<int> m_SpanMax;                 // per z row: largest x of the outline
};

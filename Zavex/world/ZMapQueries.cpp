// Terrain queries of ZMap: heights, tiles, the map's extent and the ray search. They read the tile and vertex
// arrays, which hold the companion file's tiles when there is one.
#include "world/ZMap.h"

#include "D3DX9Math.h"
#include "core/ZFloatToInt.h"

#include <algorithm>

namespace {
// The ray search starts from one square of the largest map side; on a smaller map the squares that lie
// beyond the map are skipped and the corners of the others are clamped to it.
constexpr long RootSquare = static_cast<long>(ZMap::MaxSide);
// Start value of m_RayBudget, which shrinks to the side of the smallest square the ray has hit.
constexpr int32_t RayBudgetStart = 1024;
constexpr int32_t FallbackLimit = 65;
constexpr unsigned char OutsideHeight = 255;

D3DXVECTOR3 ToD3DXVector3(const ZVector3& v)
{
    return D3DXVECTOR3(v.x, v.y, v.z);
}

ZVector3 ToZVector3(const D3DXVECTOR3& v)
{
    return ZVector3(v.x, v.y, v.z);
}

float SquaredDistance(const ZVector3& a, const ZVector3& b)
{
    return (a - b).LengthSquared();
}

struct Quarter
{
    long x;
    long y;
    float key;
};
} // namespace

// The unsigned casts turn a negative index into a huge one, so a single comparison rejects both
// sides of the map.
unsigned char ZMap::GetTileHeight(long x, long y) const
{
    if (!m_Tiles || static_cast<unsigned long>(x) >= m_Width || static_cast<unsigned long>(y) >= m_Height)
        return OutsideHeight;
    return m_Tiles[static_cast<size_t>(y) * m_Width + static_cast<size_t>(x)].height;
}

bool ZMap::GetTile(long x, long y, bool& blocked) const
{
    if (!m_Tiles || static_cast<unsigned long>(x) >= m_Width || static_cast<unsigned long>(y) >= m_Height)
        return false;
    blocked = m_Tiles[static_cast<size_t>(y) * m_Width + static_cast<size_t>(x)].IsBlocked();
    return true;
}

ZVERTEXMAP* ZMap::GetTileVertex(long x, long y)
{
    if (!m_Vertices || static_cast<unsigned long>(x) >= m_Width || static_cast<unsigned long>(y) >= m_Height)
        return nullptr;
    return &m_Vertices[static_cast<size_t>(y) * m_Width + static_cast<size_t>(x)];
}

const ZVERTEXMAP* ZMap::GetTileVertex(long x, long y) const
{
    return const_cast<ZMap*>(this)->GetTileVertex(x, y);
}

// Off the map this gives m_AverageHeight, where GetHeight works with OutsideHeight instead.
float ZMap::GetMapHeightScaled(float x, float z) const
{
    const long ix = FloatToInt(x);
    const long iz = FloatToInt(z);
    if (static_cast<unsigned long>(ix) >= m_Width || static_cast<unsigned long>(iz) >= m_Height)
        return m_AverageHeight;
    return GetTileHeight(ix, iz) * HeightScale;
}

float ZMap::GetHeight(float x, float z) const
{
    const long ix = FloatToInt(x);
    const long iz = FloatToInt(z);
    const float fx = x - static_cast<float>(ix);
    const float fz = z - static_cast<float>(iz);
    const float h00 = GetTileHeight(ix, iz);
    const float h11 = GetTileHeight(ix + 1, iz + 1);
    // The tile is split along the diagonal from h00 to h11, and the third corner comes from the
    // half that holds the point. With h00 = 10, a height of 20 at (ix, iz + 1), h11 = 30, fx =
    // 0.25 and fz = 0.5, a is 15 and the result 18.75 before scaling.
    if (fx <= fz) {
        const float a = h00 + (GetTileHeight(ix, iz + 1) - h00) * fz;
        return (a + (h11 - a) * fx) * HeightScale;
    }
    const float a = h00 + (GetTileHeight(ix + 1, iz) - h00) * fx;
    return (a + (h11 - a) * fz) * HeightScale;
}

// dx and dz receive the shift that brings the point back to the nearest edge, or 0 on an axis that
// is within range. On a map 512 wide, x = 520 gives -8 and x = -3 gives 3. The far edge itself, x
// = 512, still counts as on the map.
bool ZMap::IsOnTheMap(float x, float z, float& dx, float& dz) const
{
    const float width = static_cast<float>(m_Width);
    const float height = static_cast<float>(m_Height);
    dx = 0.0f;
    dz = 0.0f;
    if (x > width || x < 0.0f) {
        dx = width - x;
        if (dx > 0.0f)
            dx = -x;
    }
    if (z > height || z < 0.0f) {
        dz = height - z;
        if (dz > 0.0f)
            dz = -z;
    }
    return dx == 0.0f && dz == 0.0f;
}

// Needs at least one tile, since std::clamp is undefined when its upper bound is below the lower;
// the ray search rejects an empty map before it calls this.
long ZMap::ClampedTileIndex(long x, long y) const
{
    const long cx = std::clamp(x, 0L, static_cast<long>(m_Width) - 1);
    const long cy = std::clamp(y, 0L, static_cast<long>(m_Height) - 1);
    return cy * static_cast<long>(m_Width) + cx;
}

bool ZMap::IntersectRayTile(const ZVector3& origin, const ZVector3& direction, long& tileX, long& tileY,
                            ZVector3& point, int order)
{
    // The budget lives in the map with the fallback, so it is reset for each search, and two
    // searches on one map must not overlap.
    m_RayBudget = RayBudgetStart;
    if (m_Vertices) {
        if (IntersectRayTileRecursive(0, 0, RootSquare, origin, direction, tileX, tileY, point, order))
            return true;
        // Near miss: the ray hit a square of side 64 or less but no single tile below it, so the
        // middle of the smallest square hit is returned as a success.
        if (m_RayBudget < FallbackLimit) {
            tileX = m_RayFallbackX;
            tileY = m_RayFallbackY;
            point = m_RayFallbackPoint;
            return true;
        }
    }
    tileX = 0;
    tileY = 0;
    point = ZVector3();
    return false;
}

// Tests the square against the ray, then searches its four quarters until one yields a tile of
// side 1. size must be a power of two, or halving would leave columns uncovered, and m_Vertices
// must not be null.
bool ZMap::IntersectRayTileRecursive(long x, long y, long size, const ZVector3& origin, const ZVector3& direction,
                                     long& tileX, long& tileY, ZVector3& point, int order)
{
    if (x >= static_cast<long>(m_Width) || y >= static_cast<long>(m_Height))
        return false;

    ZVector3 c00 = m_Vertices[ClampedTileIndex(x, y)].position;
    ZVector3 c10 = m_Vertices[ClampedTileIndex(x + size, y)].position;
    ZVector3 c01 = m_Vertices[ClampedTileIndex(x, y + size)].position;
    ZVector3 c11 = m_Vertices[ClampedTileIndex(x + size, y + size)].position;
    // Enlarged squares keep a ray that grazes an edge from slipping between neighbouring squares.
    const float pad = (c00 - c11).Length() * 0.1f + 0.1f;
    c00 += ZVector3(-pad, 0.0f, -pad);
    c10 += ZVector3(pad, 0.0f, -pad);
    c01 += ZVector3(-pad, 0.0f, pad);
    c11 += ZVector3(pad, 0.0f, pad);

    const D3DXVECTOR3 rayPos = ToD3DXVector3(origin);
    const D3DXVECTOR3 rayDir = ToD3DXVector3(direction);
    const D3DXVECTOR3 p00 = ToD3DXVector3(c00);
    const D3DXVECTOR3 p10 = ToD3DXVector3(c10);
    const D3DXVECTOR3 p01 = ToD3DXVector3(c01);
    const D3DXVECTOR3 p11 = ToD3DXVector3(c11);
    float u = 0.0f;
    float v = 0.0f;
    float distance = 0.0f;
    ZVector3 hit;
    // The square is tested as two triangles sharing the c10 to c01 diagonal; u and v weigh the two
    // edges from the first corner, which gives the hit point.
    if (D3DXIntersectTri(&p00, &p10, &p01, &rayPos, &rayDir, &u, &v, &distance))
        hit = ToZVector3(p00 + (p10 - p00) * u + (p01 - p00) * v);
    else if (D3DXIntersectTri(&p10, &p01, &p11, &rayPos, &rayDir, &u, &v, &distance))
        hit = ToZVector3(p10 + (p01 - p10) * u + (p11 - p10) * v);
    else
        return false;

    // Only a strictly smaller square replaces the fallback, so the first one hit at each size
    // stays. The pads of c00 and c11 cancel in the middle point.
    if (size < m_RayBudget) {
        m_RayBudget = static_cast<int32_t>(size);
        m_RayFallbackX = static_cast<int32_t>(std::min(x + size / 2, static_cast<long>(m_Width) - 1));
        m_RayFallbackY = static_cast<int32_t>(std::min(y + size / 2, static_cast<long>(m_Height) - 1));
        m_RayFallbackPoint = (c00 + c11) * 0.5f;
    }
    if (size == 1) {
        tileX = x;
        tileY = y;
        point = hit;
        return true;
    }

    const long half = size / 2;
    Quarter quarters[4];
    int n = 0;
    for (long i = 0; i < 2; ++i) {
        for (long j = 0; j < 2; ++j) {
            const long qx = x + half * i;
            const long qy = y + half * j;
            const ZVector3 middle = (m_Vertices[ClampedTileIndex(qx, qy)].position +
                                     m_Vertices[ClampedTileIndex(qx + half, qy + half)].position) *
                                    0.5f;
            quarters[n++] = Quarter{qx, qy, SquaredDistance(origin, middle)};
        }
    }
    // Order 1 tries the nearest quarter first, any other value the farthest.
    if (order == 1)
        std::stable_sort(quarters, quarters + 4, [](const Quarter& a, const Quarter& b) { return a.key < b.key; });
    else
        std::stable_sort(quarters, quarters + 4, [](const Quarter& a, const Quarter& b) { return a.key > b.key; });
    for (const Quarter& quarter : quarters) {
        // The 1 means that the caller's order governs only the split of the root square; below it
        // the nearest quarter goes first.
        if (IntersectRayTileRecursive(quarter.x, quarter.y, half, origin, direction, tileX, tileY, point, 1))
            return true;
    }
    return false;
}

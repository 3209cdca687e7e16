/*
 * Casts eight screen-edge points onto the ground and keeps the hits and their x and z extent. The
 * Build without arguments gathers the screen size, margins, ray source and ground from the running
 * game, then hands them to the second Build, which does the work through ScreenPoints and the two
 * callbacks.
 */
#include "render/ZViewFrustum.h"
#include "render/IGameHost.h"
#include "render/IMapGround.h"

#include "render/ZGameState.h"
#include "core/ZFloatToInt.h"
#include "render/ZRenderDevice.h"
#include "render/ZViewport.h"

#include <algorithm>

ZVector3 ZViewFrustum::LastMin;
ZVector3 ZViewFrustum::LastMax;

ZViewFrustum::ZViewFrustum()
    : m_MinX(0.0f)
    , m_MaxX(0.0f)
    , m_MinZ(0.0f)
    , m_MaxZ(0.0f)
{}

ZViewFrustum::~ZViewFrustum() = default;

void ZViewFrustum::ScreenPoints(long width, long height, long marginX, long marginZ, long points[CornerCount][2])
{
    const long w = width;
    const long h = height;
    const long mx = marginX;
    const long mz = marginZ;
    // For 800 x 600 with margins 100 and 75 the top row is x = -100, 266, 532, 900 at y = -75, the
    // right side goes on through (900, 300) to (900, 675), and the left side returns through
    // (-100, 675) and (-100, 300).
    const long table[CornerCount][2] = {
        {-mx, -mz},      {w / 3, -mz},     {2 * (w / 3), -mz}, {w + mx, -mz},
        {w + mx, h / 2}, {w + mx, h + mz}, {-mx, h + mz},      {-mx, h / 2},
    };
    for (int i = 0; i < CornerCount; ++i) {
        points[i][0] = table[i][0];
        points[i][1] = table[i][1];
    }
}

bool ZViewFrustum::Build()
{
    const long marginX = RoundToInt(100.0f * GUIScaleX);
    const long marginZ = RoundToInt(75.0f * GUIScaleY);

    ZViewport* viewport = ZGetGameHost().GetActiveViewport();
    long width = 0;
    long height = 0;
    if (ZRenderDevice::ShadowMappingInProgress == 1) {
        // Only the size changes here; the rays still come from the active viewport.
        width = height = static_cast<long>(ZGetGameHost().GetShadowMapSize());
    } else if (viewport) {
        width = viewport->GetWidth();
        height = viewport->GetHeight();
    }
    const ScreenRay screenRay = [viewport](float x, float y, ZVector3& origin, ZVector3& direction) {
        origin = ZVector3();
        direction = ZVector3();
        if (viewport)
            viewport->Unproject(x, y, origin, direction);
    };

    GroundHit ground;
    // Without a map, ground stays an empty function, which the second Build tests for.
    if (ZMap* map = ZGetSceneMap()) {
        ground = [map](const ZVector3& origin, const ZVector3& direction, ZVector3& point) {
            long tileX = 0;
            long tileY = 0;
            return ZGetMapGround().IntersectRayTile(*map, origin, direction, tileX, tileY, point, 2);
        };
    }
    return Build(width, height, marginX, marginZ, screenRay, ground);
}

bool ZViewFrustum::Build(long width, long height, long marginX, long marginZ, const ScreenRay& screenRay,
                         const GroundHit& ground)
{
    long points[CornerCount][2];
    ScreenPoints(width, height, marginX, marginZ, points);
    ZVector3 origins[CornerCount];
    ZVector3 directions[CornerCount];
    // The rays are made before ground is tested, so screenRay must be callable even when there is
    // no map.
    for (int i = 0; i < CornerCount; ++i)
        screenRay(static_cast<float>(points[i][0]), static_cast<float>(points[i][1]), origins[i], directions[i]);

    if (!ground) {
        m_MinX = m_MinZ = -NoMapExtent;
        m_MaxX = m_MaxZ = NoMapExtent;
        return true;
    }

    // The bounds start inside out so that the first hit sets all four. If every ray misses they
    // stay that way, minimum 3.4e38 and maximum -3.4e38, and the result is false.
    m_MinX = m_MinZ = BoundsStart;
    m_MaxX = m_MaxZ = -BoundsStart;
    bool allHit = true;
    for (int i = 0; i < CornerCount; ++i) {
        ZVector3 point;
        if (!ground(origins[i], directions[i], point)) {
            m_Corners[i] = ZVector3();
            allHit = false;
            continue;
        }
        m_Corners[i] = point;
        m_MinX = std::min(m_MinX, point.x);
        m_MaxX = std::max(m_MaxX, point.x);
        m_MinZ = std::min(m_MinZ, point.z);
        m_MaxZ = std::max(m_MaxZ, point.z);
    }
    return allHit;
}

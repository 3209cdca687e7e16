#pragma once
// ZViewFrustum: the outline of what the camera sees on the ground. Eight rays through the edges of the
// screen (widened by a margin) are cast onto the terrain; the eight hit points are the outline's corners,
// walked clockwise from the top left, and their x and z extent are the ground bounds of the view. Made on
// the stack for each cull.
//
// Build casts through the facade's active viewport onto the scene's terrain map. The second form takes the
// screen size, the margins, the ray source and the ground as arguments, so the outline can be built without
// a window or a terrain (tests, tools).
#include "ZExport.h"
#include "core/ZVector3.h"

#include <functional>

class ZAVEX_API ZViewFrustum
{
public:
    static constexpr int CornerCount = 8;
    // Ground bounds when there is no terrain to cast onto.
    static constexpr float NoMapExtent = 51200.0f;
    // Start values of the bounds before the first hit (not the exact float limits).
    static constexpr float BoundsStart = 3.4e38f;

    // The world ray through the screen pixel (x, y).
    using ScreenRay = std::function<void(float x, float y, ZVector3& origin, ZVector3& direction)>;
    // Where a ray meets the ground: true and the point, or false for a miss.
    using GroundHit = std::function<bool(const ZVector3& origin, const ZVector3& direction, ZVector3& point)>;

    // Every corner (0, 0, 0), bounds 0.
    ZViewFrustum();
    virtual ~ZViewFrustum();

    // Margins of 100 and 75 pixels times the GUI scale factors; the screen is the shadow map while the
    // shadow pass draws, else the active viewport (no viewport: zero rays). True when every ray hit the
    // terrain or when there is no map.
    bool Build();
    // The same over a screen of width x height pixels with the given margins. An empty ground stands for
    // "no map": the bounds become -51200..51200 and the corners stay as they are. A missed ray makes the
    // result false and leaves its corner at (0, 0, 0); only hits widen the bounds.
    bool Build(long width, long height, long marginX, long marginZ, const ScreenRay& screenRay,
               const GroundHit& ground);

    // The eight screen points of a screen with margins, in corner order (integer divisions).
    static void ScreenPoints(long width, long height, long marginX, long marginZ, long points[CornerCount][2]);

    // Ground bounds as (x, 0, z).
    ZVector3 GetMin() const { return ZVector3(m_MinX, 0.0f, m_MinZ); }
    ZVector3 GetMax() const { return ZVector3(m_MaxX, 0.0f, m_MaxZ); }
    // Corner i, 0..7.
    const ZVector3& GetCorner(int i) const { return m_Corners[i]; }
    // Places corner i directly (an outline made by hand).
    void SetCorner(int i, const ZVector3& corner) { m_Corners[i] = corner; }

    // The ground bounds of the last view cull, (x, 0, z), kept by the scene's cull for the terrain and the
    // effects drawn over it; ZMap::FrustumMin and ZMap::FrustumMax name these same vectors.
    static ZVector3 LastMin;
    static ZVector3 LastMax;

private:
    ZVector3 m_Corners[CornerCount];
    float m_MinX;
    float m_MaxX;
    float m_MinZ;
    float m_MaxZ;
};

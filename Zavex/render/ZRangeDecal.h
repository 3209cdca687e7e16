#pragma once
// ZRangeDecal: the red ring on the ground around the one selected unit at the reach of its weapons. A closed
// band of 200 camera-facing strips (ZEffectStrip, ring style: solid fill, no culling; texture
// "rangedecal.DDS", half-width 2 * texture height / width) through 200 points on the circle, each 0.2 above
// the terrain (a point off the map above the nearest point on it), opaque red throughout. The points are
// computed anew every frame the ring is drawn, so it follows the unit and the ground; between points the band
// is straight.
//
// The ring points live in one table of 500 entries shared by every ring for the program's life (the drawing
// uses the first 200); it is main-thread scratch.
//
// Set with a radius below 1 hides the ring and keeps the centre and radius it had; a larger radius stores all
// three and shows it. A visible ring is drawn only over a terrain map: the heights come from it.
//
// The scene manager owns the one ring for the program's life and sets and draws it in every scene pass but
// the shadow pass. Main thread only.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "render/ZEffectStrip.h"

#include <cstdint>

class ZMap;

class ZAVEX_API ZRangeDecal
{
public:
    static constexpr int32_t Segments = 200;
    static constexpr int32_t RingPointCount = 500;
    static constexpr uint32_t VertexBytes = 500 * ZEffectStrip::QuadVertexBytes; // 48000
    static constexpr uint32_t IndexBytes = 501 * ZEffectStrip::QuadIndexBytes;   // 6012
    static constexpr float WidthFactor = 2.0f;
    static constexpr float MinRadius = 1.0f;
    static constexpr float HeightAboveGround = 0.2f;
    static constexpr uint32_t Colour = 0xFFFF0000u;
    static constexpr const char* TextureName = "rangedecal.DDS";

    // The buffers on the raw device and the texture; hidden.
    ZRangeDecal();
    // Releases the buffers and the texture.
    ~ZRangeDecal();
    ZRangeDecal(const ZRangeDecal&) = delete;
    ZRangeDecal& operator=(const ZRangeDecal&) = delete;

    // A radius below 1 (or not a number) hides the ring and keeps the stored values; otherwise stores the
    // centre (x, z) and the radius and shows the ring.
    void Set(float x, float z, float radius);
    // Draws the visible ring over map's terrain, seen from the camera of the active viewport; nothing
    // without a map or a viewport.
    void Render(const ZMap* map);
    // Draws the visible ring over map's terrain as seen from eye; nothing when hidden, without a map or when
    // the strip cannot draw.
    void Render(const ZVector3& eye, const ZMap* map);

    bool IsVisible() const { return m_Visible; }
    float GetX() const { return m_X; }
    float GetZ() const { return m_Z; }
    float GetRadius() const { return m_Radius; }
    // Ring point i (0..499) as the last drawing left it. Borrowed.
    static const ZVector3& GetRingPoint(int32_t i) { return RingPoints[i]; }
    const ZEffectStrip& GetStrip() const { return m_Strip; }

private:
    static ZVector3 RingPoints[RingPointCount];

    ZEffectStrip m_Strip;
    float m_X;
    float m_Z;
    float m_Radius;
    bool m_Visible;
};

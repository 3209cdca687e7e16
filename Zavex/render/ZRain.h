#pragma once
// ZRain: 2500 falling streaks in a 100 x 60 x 100 box that follows the part of the terrain in view, drawn as
// camera-facing strips (ZEffectStrip, texture "tracerbullet.DDS", half-width 0.85 * texture height / width)
// from a grey-blue tail (alpha 0x3C) at the drop to an opaque head one streak length along the fall.
//
// Each update casts eight rays through the edges of the view onto the terrain and centres the box on the
// hits: x and z halfway between the extreme hits, y halfway between the camera and the lowest hit. When no
// ray hits (the camera looks past the terrain, or the view is not set up yet on a level's first update) the
// box stays where the last update put it, or, before any, is centred on the camera: the drops stay where
// the terrain will be seen. Drops fall along (1, -3, 1) at 40 units per second; a drop below the box is
// placed again near its top, and every drop's x and z are wrapped into the box, so the rain follows the
// camera.
//
// Without a terrain map the update reports "mapa == NULL" (once, until a map is there again) and skips the
// frame; without an active viewport it skips the frame too.
//
// The constructor seeds the engine's random generator with the calendar time, which also reseeds every later
// random number of the main thread. The scene manager owns the one rain for the program's life; it updates
// and draws it while the weather has rain. Main thread only.
#include "ZExport.h"
#include "core/ZLine3.h"
#include "core/ZVector3.h"
#include "render/ZEffectStrip.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZMap;
class ZViewport;

class ZAVEX_API ZRain
{
public:
    static constexpr int32_t DropCount = 2500;
    static constexpr uint32_t VertexBytes = DropCount * ZEffectStrip::QuadVertexBytes; // 240000
    static constexpr uint32_t IndexBytes = DropCount * ZEffectStrip::QuadIndexBytes;   // 30000
    static constexpr float WidthFactor = 0.85f;
    static constexpr float BoxHalfX = 50.0f;
    static constexpr float BoxHalfY = 30.0f;
    static constexpr float BoxHalfZ = 50.0f;
    static constexpr float BoxSide = 100.0f;
    static constexpr uint32_t TailColour = 0x3C96A0B4u;
    static constexpr uint32_t HeadColour = 0xFF96A0B4u;
    static constexpr const char* TextureName = "tracerbullet.DDS";
    static constexpr const char* NoMapMessage = "mapa == NULL";

    // Where a ray meets the terrain: true and the point, or false for a miss.
    using GroundHit = std::function<bool(const ZVector3& origin, const ZVector3& direction, ZVector3& point)>;

    // Fall direction (1, -3, 1) normalised, streak length 1.8, speed 40, an empty box at the origin; seeds the
    // random generator with the time and scatters the drops over 4000 x 100 x 4000; the buffers on the raw
    // device and the texture.
    ZRain();
    // Frees the drops and releases the buffers and the texture.
    ~ZRain();
    ZRain(const ZRain&) = delete;
    ZRain& operator=(const ZRain&) = delete;

    // The frame's update through the facade's active viewport, the scene's terrain map and the viewport's
    // camera.
    void Update(float dt);
    // The same through viewport (its size, rays and camera height) onto map's terrain. A null map reports
    // "mapa == NULL" and skips the frame; a null viewport skips it. False when the frame was skipped.
    bool Update(float dt, const ZViewport* viewport, ZMap* map);
    // The box from the viewport's eight rays (its width and height in pixels) and ground, then the drops.
    // An empty ground is "no map": reported, and the frame is skipped (false).
    bool Update(float dt, const ZViewport* viewport, const GroundHit& ground);

    // The box around the hits: centre ((max x + min x) / 2, (camera.y + min y) / 2, (max z + min z) / 2)
    // plus and minus (50, 30, 50), whatever the spread of the hits. With no hit the box placed last stays;
    // before any was placed the box is centred on the camera.
    void PlaceBox(const ZVector3* hits, int count, const ZVector3& camera);
    // Moves every drop by the fall of dt seconds, places again each one that fell below the box and wraps
    // every drop's x and z into the box.
    void MoveDrops(float dt);

    // Draws the drops as seen from the camera of the active viewport (nothing without one).
    void Render();
    // Draws the drops as seen from eye; nothing when the strip cannot draw.
    void Render(const ZVector3& eye);

    const ZVector3& GetFallDirection() const { return m_FallDirection; }
    float GetStreakLength() const { return m_StreakLength; }
    float GetFallSpeed() const { return m_FallSpeed; }
    // First point the minimum corner, second the maximum.
    const ZLine3& GetBox() const { return m_Box; }
    int32_t GetDropCount() const { return m_DropCount; }
    // The drops, DropCount of them; writable so tests and tools can place drops. Borrowed.
    ZVector3* GetDrops() { return m_Drops.get(); }
    const ZVector3* GetDrops() const { return m_Drops.get(); }
    const ZEffectStrip& GetStrip() const { return m_Strip; }

private:
    ZVector3 m_FallDirection;
    float m_StreakLength;
    float m_FallSpeed;
    ZLine3 m_Box;
    int32_t m_DropCount;
    std::unique_ptr<ZVector3[]> m_Drops;
    ZEffectStrip m_Strip;
    bool m_NoMapReported;
    bool m_BoxPlaced; // PlaceBox has run: a view without hits keeps the box
};

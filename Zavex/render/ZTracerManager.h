#pragma once
// ZTracerManager: the glowing streaks that shots leave between muzzle and target. A fixed table of 512 slots
// holds the live tracers; each flies at the speed that brings it to its target in the shot's flight time, is
// moved once per frame and is drawn as a camera-facing strip (ZEffectStrip, texture "tracerbullet.DDS",
// half-width 1.6 * texture height / width) with a faint tail (alpha 0x40) and a bright head.
//
// Slots: every live tracer sits below the count. A new tracer takes the first free slot below the count, or
// the slot at the count (which grows); with all 512 in use it is dropped. Update walks the slots from the top
// down, frees the tracers whose remaining distance fell below 0 and trims free slots at the top as it passes
// them, so a slot freed in one pass is trimmed in a later one. Render draws the live tracers from the top
// slot down as consecutive quads.
//
// A shot that has nowhere to fly (muzzle on the target, or a distance or speed that is not a positive finite
// number) leaves no tracer: it could never arrive and would hold its slot for good.
//
// The scene manager owns the one manager for the program's life; the guns add tracers, the scene's update
// moves them and its scene pass draws them. Clearing a level does not touch them. Main thread only.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "render/ZEffectStrip.h"

#include <array>
#include <cstdint>
#include <memory>

// One live tracer.
struct ZTracer
{
    ZVector3 Position;  // start of the flight
    ZVector3 Direction; // unit vector from the start towards the target
    float Speed;        // distance per second
    float Travelled;    // distance flown so far
    float Remaining;    // distance still to fly
    float LastStep;     // distance flown in the latest update
    uint32_t Colour;    // 0x00BBGGRR, red in the lowest byte
    float Length;       // length of the drawn streak
};

class ZAVEX_API ZTracerManager
{
public:
    static constexpr int32_t MaxTracers = 512;
    static constexpr uint32_t VertexBytes = 0xC000; // 512 quads of four 24-byte vertices
    static constexpr uint32_t IndexBytes = 0x1800;  // 512 quads of six 16-bit indices
    static constexpr float WidthFactor = 1.6f;
    static constexpr float MinFlightTime = 0.001f;
    static constexpr const char* TextureName = "tracerbullet.DDS";

    // No tracers; the buffers on the raw device and the texture.
    ZTracerManager();
    // Frees every tracer, releases the buffers and the texture.
    ~ZTracerManager();
    ZTracerManager(const ZTracerManager&) = delete;
    ZTracerManager& operator=(const ZTracerManager&) = delete;

    // One shot: the streak starts a tenth of its length beyond the muzzle and reaches the target after
    // flightTime seconds (at least 0.001). colour is 0x00BBGGRR.
    void AddTracer(const ZVector3& muzzle, const ZVector3& target, float flightTime, unsigned long colour,
                   float length);
    // Moves every tracer by dt seconds and frees those that arrived.
    void Update(float dt);
    // Draws the live tracers as seen from the camera of the active viewport (nothing without one).
    void Render();
    // Draws the live tracers as seen from eye; nothing when there are none or the strip cannot draw.
    void Render(const ZVector3& eye);

    // Slots in use (every live tracer is below it).
    int32_t GetCount() const { return m_Count; }
    // The tracer in slot i, null for a free slot or an index outside the table. Borrowed.
    const ZTracer* GetTracer(int32_t slot) const;
    const ZEffectStrip& GetStrip() const { return m_Strip; }

private:
    int32_t m_Count;
    std::array<std::unique_ptr<ZTracer>, MaxTracers> m_Slots;
    ZEffectStrip m_Strip;
};

/*
 * Simulates rain as a fixed set of drops recycled inside a box that moves with the view. The
 * Update overloads narrow down to one that takes a ground test: it casts rays through the
 * viewport, has PlaceBox set the box from the hits, then has MoveDrops advance the drops and keep
 * them in it. The box must be placed before the drops move, because they are wrapped against its
 * corners. Render only reads the drops and turns each one into a streak.
 */
#include "render/ZRain.h"

#include "ZRand.h"
#include "core/ZLog.h"
#include "render/IMapGround.h"
#include "render/ZCamera.h"
#include "render/ZRainSeed.h"
#include "render/ZSceneEffectView.h"
#include "render/ZViewport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {
constexpr int RayCount = 8;
// In pixels: the rays pass slightly outside the screen's edges.
constexpr float ScreenMargin = 10.0f;

uint32_t CalendarSeconds()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

// Never null, since the setter swaps null for the calendar source; ZRainSeed can therefore call it
// unchecked.
ZRainSeedSource SeedSource = CalendarSeconds;

// A random number from 0 to 1.
float Unit()
{
    return static_cast<float>(ZRand()) / static_cast<float>(ZRAND_MAX);
}

// The platform's message box: the error log and standard error.
void ShowMessage(const char* text)
{
    ZLog::ReportError("%s", text);
    std::fprintf(stderr, "%s\n", text);
}

// x moved by whole box sides into [minimum, minimum + side).
float Wrap(float x, float minimum, float side)
{
    // With minimum -50 and side 100, x = 130 gives floor(1.8) = 1 and becomes 30; x = -60 gives
    // floor(-0.1) = -1 and becomes 40. Truncation instead of floor would leave -60 outside.
    return x - std::floor((x - minimum) / side) * side;
}
} // namespace

void ZRainSetSeedSource(ZRainSeedSource source)
{
    SeedSource = source ? source : CalendarSeconds;
}

uint32_t ZRainSeed()
{
    return SeedSource();
}

ZRain::ZRain()
    : m_FallDirection(ZVector3(1.0f, -3.0f, 1.0f).Normalized())
    , m_StreakLength(1.8f)
    , m_FallSpeed(40.0f)
    , m_Box()
    , m_DropCount(DropCount)
    , m_Drops(new ZVector3[DropCount])
    , m_Strip(VertexBytes, IndexBytes, TextureName)
    , m_NoMapReported(false)
    , m_BoxPlaced(false)
{
    // Seeding must come before the scatter below, so that the same seed gives the same starting
    // drops.
    ZSRand(static_cast<unsigned int>(ZRainSeed()));
    for (int32_t i = 0; i < m_DropCount; ++i) {
        ZVector3& drop = m_Drops[static_cast<size_t>(i)];
        // Far wider than the box, but the first MoveDrops folds x and z into it.
        drop.x = Unit() * 4000.0f;
        drop.y = Unit() * 100.0f;
        drop.z = Unit() * 4000.0f;
    }
}

ZRain::~ZRain() = default;

void ZRain::Update(float dt)
{
    Update(dt, ZSceneEffectView::ActiveViewport(), ZGetSceneMap());
}

bool ZRain::Update(float dt, const ZViewport* viewport, ZMap* map)
{
    // Stays empty for a null map, which the next overload takes as "no map".
    GroundHit ground;
    if (map) {
        ground = [map](const ZVector3& origin, const ZVector3& direction, ZVector3& point) {
            long tileX = 0;
            long tileY = 0;
            return ZGetMapGround().IntersectRayTile(*map, origin, direction, tileX, tileY, point, 1);
        };
    }
    return Update(dt, viewport, ground);
}

bool ZRain::Update(float dt, const ZViewport* viewport, const GroundHit& ground)
{
    if (!ground) {
        // Reported once per spell without a map: the message would otherwise repeat every frame.
        if (!m_NoMapReported)
            ShowMessage(NoMapMessage);
        m_NoMapReported = true;
        return false;
    }
    m_NoMapReported = false;
    if (!viewport)
        return false;

    const float w = static_cast<float>(viewport->GetWidth());
    const float h = static_cast<float>(viewport->GetHeight());
    const float m = ScreenMargin;
    // The four corners first, then the middles of the top, right, bottom and left edges.
    const float screen[RayCount][2] = {
        {-m, -m},       {w + m, -m},       {-m, h + m},       {w + m, h + m},
        {w / 2.0f, -m}, {w + m, h / 2.0f}, {w / 2.0f, h + m}, {-m, h / 2.0f},
    };
    ZVector3 hits[RayCount];
    int count = 0;
    for (const auto& pixel : screen) {
        ZVector3 origin;
        ZVector3 direction;
        viewport->Unproject(pixel[0], pixel[1], origin, direction);
        ZVector3 point;
        // Hits are packed without gaps, so the first count entries are valid whichever rays
        // missed.
        if (ground(origin, direction, point))
            hits[count++] = point;
    }
    ZCamera* camera = viewport->GetCamera();
    PlaceBox(hits, count, camera ? camera->GetPosition() : ZVector3());
    MoveDrops(dt);
    return true;
}

void ZRain::PlaceBox(const ZVector3* hits, int count, const ZVector3& camera)
{
    const ZVector3 half(BoxHalfX, BoxHalfY, BoxHalfZ);
    if (count <= 0) {
        // Nothing to centre on: a box from no hits would lie far above the world, where the drops placed
        // again at its top never fall back into view.
        if (!m_BoxPlaced)
            m_Box = ZLine3(camera - half, camera + half);
        m_BoxPlaced = true;
        return;
    }
    // Reading hits[0] relies on the early return above for an empty set.
    float maxX = hits[0].x;
    float minX = hits[0].x;
    float maxZ = hits[0].z;
    float minZ = hits[0].z;
    float minY = hits[0].y;
    for (int i = 1; i < count; ++i) {
        maxX = std::max(maxX, hits[i].x);
        minX = std::min(minX, hits[i].x);
        maxZ = std::max(maxZ, hits[i].z);
        minZ = std::min(minZ, hits[i].z);
        minY = std::min(minY, hits[i].y);
    }
    // Hits from x = 10 to 50 give centre 30 and a box from -20 to 80; a camera at height 40 over a
    // lowest hit of 0 gives centre 20 and a box from -10 to 50.
    const ZVector3 centre((maxX + minX) / 2.0f, (camera.y + minY) / 2.0f, (maxZ + minZ) / 2.0f);
    m_Box = ZLine3(centre - half, centre + half);
    m_BoxPlaced = true;
}

void ZRain::MoveDrops(float dt)
{
    // The direction has unit length, so its y is about -0.905: at speed 40 a drop sinks about 3.6
    // units in 0.1 seconds.
    const ZVector3 step = m_FallDirection * m_FallSpeed * dt;
    const ZVector3& low = m_Box.p1;
    const ZVector3& high = m_Box.p2;
    for (int32_t i = 0; i < m_DropCount; ++i) {
        ZVector3& drop = m_Drops[static_cast<size_t>(i)];
        drop += step;
        if (drop.y < low.y) {
            drop.x = Unit() * BoxSide + low.x;
            // Within 15 units of the top, so with the top at 50 a drop restarts between 35 and 65.
            // The spread keeps drops recycled in one frame from falling as a flat sheet.
            drop.y = (Unit() - 0.5f) * 30.0f + high.y;
            drop.z = Unit() * BoxSide + low.z;
        }
        // Applies to recycled drops too: a random value of exactly 1 lands on the far side and
        // wraps to the near one. When the box moves, drops left behind reappear inside it.
        drop.x = Wrap(drop.x, low.x, BoxSide);
        drop.z = Wrap(drop.z, low.z, BoxSide);
    }
}

void ZRain::Render()
{
    ZVector3 eye;
    if (ZSceneEffectView::ActiveEye(eye))
        Render(eye);
}

void ZRain::Render(const ZVector3& eye)
{
    if (!m_Strip.Begin(VertexBytes, IndexBytes))
        return;
    const float halfWidth = m_Strip.HalfWidth(WidthFactor);
    const ZVector3 streak = m_FallDirection * m_StreakLength;
    for (int32_t i = 0; i < m_DropCount; ++i) {
        const ZVector3& drop = m_Drops[static_cast<size_t>(i)];
        // The streak runs from the drop along the fall, so the faint tail is at the drop and the
        // opaque head leads.
        m_Strip.AddQuad(eye, drop, drop + streak, halfWidth, TailColour, HeadColour);
    }
    m_Strip.End(ZSS_STREAK);
}

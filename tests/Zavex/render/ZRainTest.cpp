/*
 * Checks the rain from its scattered start to the streaks it draws. An update casts rays through
 * the viewport, centres a box of 100 by 60 by 100 units between the camera and the ground they
 * hit, then lets the drops fall and wraps them into that box. TopDownWindow and the ground
 * functions make the hits predictable, so the expected boxes can be worked out by hand. Making a
 * ZRain reseeds the shared random generator, so a test that needs known numbers sets the seed
 * source beforehand or calls ZSRand afterwards.
 */
#include "support/FileFixtures.h"
#include "support/RecordingRenderWindow.h"
#include "support/ResourceTestRig.h"
#include "support/TerrainFixtures.h"

#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DVertexBuffer9.h"
#include "ZD3DRecordingDevice.h"
#include "ZRand.h"
#include "render/ZCamera.h"
#include "render/ZRain.h"
#include "render/ZRainSeed.h"
#include "render/ZVERTEXSTRIP.h"
#include "render/ZViewport.h"
#include "world/ZMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {
constexpr float Ground = 10.0f;

// Looks straight down: pixel (x, y) is the ray from (x + offsetX, 100, y + offsetZ) along -y.
class TopDownWindow : public RecordingRenderWindow
{
public:
    TopDownWindow(long width, long height, float offsetX, float offsetZ)
        : RecordingRenderWindow(1, width, height, nullptr)
        , OffsetX(offsetX)
        , OffsetZ(offsetZ)
    {}
    long Unproject(float x, float y, ZVector3& origin, ZVector3& direction) override
    {
        // One pixel is one world unit, so moving an offset shifts the hits by the same amount. The
        // height of 100 is that of the ray's start and is separate from the camera height that
        // places the box.
        origin = ZVector3(x + OffsetX, 100.0f, y + OffsetZ);
        direction = ZVector3(0.0f, -1.0f, 0.0f);
        return 0;
    }

    float OffsetX;
    float OffsetZ;
};

// A viewport over a top-down window with a camera of its own.
struct View
{
    View(long width, long height, float offsetX, float offsetZ)
        : window(new TopDownWindow(width, height, offsetX, offsetZ))
        , viewport(window, ZVIEWPORTTYPE_GAME, nullptr)
    {}
    float CameraHeight() const { return viewport.GetCamera()->GetPosition().y; }

    // Must stay declared before the viewport: members are initialised in the order of declaration,
    // and the viewport is built from this pointer.
    TopDownWindow* window; // owned by the viewport
    ZViewport viewport;
};

// Ignores the direction, which is right for the vertical rays of TopDownWindow: the hit lies
// straight below the origin.
bool FlatGround(const ZVector3& origin, const ZVector3&, ZVector3& point)
{
    point = ZVector3(origin.x, Ground, origin.z);
    return true;
}

// Stands for a ray that meets no ground; the point is left as it was.
bool Sky(const ZVector3&, const ZVector3&, ZVector3&)
{
    return false;
}

// The far sides are exclusive, as in the wrapping: with a box from 100 to 200, a drop at 200
// belongs at 100. Height is left out because a respawned drop may start above the box.
bool InsideBox(const ZRain& rain, const ZVector3& drop)
{
    const ZLine3& box = rain.GetBox();
    return drop.x >= box.p1.x && drop.x < box.p1.x + 100.0f && drop.z >= box.p1.z && drop.z < box.p1.z + 100.0f;
}

int CountMessages(const ResourceTestRig& rig, const std::string& text)
{
    return static_cast<int>(std::count(rig.Errors().begin(), rig.Errors().end(), text));
}

void ExpectNear(const ZVector3& expected, const ZVector3& actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(ZRainTest, ConstructionScattersTheDropsOverTheWorld)
{
    ZRain rain;
    // The length of (1, -3, 1) is the root of 1 + 9 + 1, so dividing by it gives a unit vector and
    // the fall speed is in units per second along the slope.
    const float n = std::sqrt(11.0f);
    ExpectNear(ZVector3(1 / n, -3 / n, 1 / n), rain.GetFallDirection(), 1e-6f);
    EXPECT_EQ(1.8f, rain.GetStreakLength());
    EXPECT_EQ(40.0f, rain.GetFallSpeed());
    // Both corners at zero mark a box that has not been placed yet.
    EXPECT_EQ(ZVector3(), rain.GetBox().p1);
    EXPECT_EQ(ZVector3(), rain.GetBox().p2);
    ASSERT_EQ(2500, rain.GetDropCount());
    float maxX = 0.0f;
    for (int i = 0; i < rain.GetDropCount(); ++i) {
        const ZVector3& drop = rain.GetDrops()[i];
        // The upper limits are inclusive, since a random number of 32767 divided by 32767 gives
        // exactly 1.
        ASSERT_TRUE(drop.x >= 0 && drop.x <= 4000 && drop.y >= 0 && drop.y <= 100 && drop.z >= 0 && drop.z <= 4000)
            << i;
        maxX = std::max(maxX, drop.x);
    }
    EXPECT_GT(maxX, 3000.0f); // spread over the world, not squeezed into a corner
}

// The rain reseeds the generator from its seed source: the calendar time unless a seeded run sets its own,
// and then the drops and every later random number are the seed's, whenever the rain is made.
TEST(ZRainTest, TheRainsSeedComesFromItsSource)
{
    // The clock is read on both sides of the call, so the check holds even if the second changes
    // in between.
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    const uint32_t calendar = ZRainSeed();
    EXPECT_GE(calendar, before);
    EXPECT_LE(calendar, static_cast<uint32_t>(std::time(nullptr)));

    ZRainSetSeedSource([]() -> uint32_t { return 7; });
    ZSRand(7);
    const float x = static_cast<float>(ZRand()) / 32767.0f * 4000.0f;
    // A different seed just before construction shows that the rain replaces whatever state the
    // generator was in.
    ZSRand(12345);
    ZRain rain;
    const int next = ZRand();
    // The source outlives this rain, so it is put back at once to keep later tests on the calendar
    // time. The last check of the test confirms it, as a seed of 7 would be far below the time
    // read at the start.
    ZRainSetSeedSource(nullptr);
    EXPECT_FLOAT_EQ(x, rain.GetDrops()[0].x);
    ZSRand(7);
    // Construction takes three numbers a drop, 7500 for 2500 drops. Skipping as many from the same
    // seed must lead to the number that followed the construction.
    for (int i = 0; i < 3 * rain.GetDropCount(); ++i)
        ZRand();
    EXPECT_EQ(ZRand(), next);
    EXPECT_GE(ZRainSeed(), before);
}

TEST(ZRainTest, TheBoxIsCentredOnTheHitsBetweenCameraAndGround)
{
    const struct
    {
        std::vector<ZVector3> hits;
        float cameraHeight;
        ZVector3 centre;
    } cases[] = {
        {{ZVector3(100, 10, 200), ZVector3(300, 20, 260), ZVector3(180, 12, 230)}, 70.0f, ZVector3(200, 40, 230)},
        {{ZVector3(5, 0, 7)}, 0.0f, ZVector3(5, 0, 7)},
        {{ZVector3(0, 0, 0), ZVector3(1000, 0, 1000)}, 60.0f, ZVector3(500, 30, 500)}, // spread does not matter
    };
    for (const auto& c : cases) {
        ZRain rain;
        // The camera's x and z are far from the hits, so a box that used them would fail the
        // checks.
        rain.PlaceBox(c.hits.data(), static_cast<int>(c.hits.size()), ZVector3(-900, c.cameraHeight, 900));
        ExpectNear(c.centre - ZVector3(50, 30, 50), rain.GetBox().p1);
        ExpectNear(c.centre + ZVector3(50, 30, 50), rain.GetBox().p2);
    }
}

TEST(ZRainTest, WithoutHitsTheBoxStaysOrIsCentredOnTheCamera)
{
    // Before any box: around the camera.
    ZRain rain;
    const ZVector3 camera(120, 80, 340);
    rain.PlaceBox(nullptr, 0, camera);
    // The camera itself is the centre here, so the box reaches 30 units above and below it, from y
    // 50 to 110.
    ExpectNear(camera - ZVector3(50, 30, 50), rain.GetBox().p1);
    ExpectNear(camera + ZVector3(50, 30, 50), rain.GetBox().p2);

    // After one: the box stays, wherever the camera went.
    const ZVector3 hit(500, 10, 600);
    rain.PlaceBox(&hit, 1, ZVector3(0, 70, 0));
    // The camera is moved far away so that centring on it again could not pass for a box that
    // stayed.
    rain.PlaceBox(nullptr, 0, ZVector3(-3000, 400, 2000));
    ExpectNear(ZVector3(450, 10, 550), rain.GetBox().p1);
    ExpectNear(ZVector3(550, 70, 650), rain.GetBox().p2);
}

TEST(ZRainTest, DropsFallRespawnAboveAndWrapIntoTheBox)
{
    const ZVector3 hit(150, 10, 250); // with camera height 70: box (100, 10, 200) to (200, 70, 300)
    // The step is 4 units along the slope, or about 1.2 in x and z and 3.6 downwards.
    const ZVector3 fall = ZVector3(1, -3, 1) * (4.0f / std::sqrt(11.0f)); // 0.1 s at 40 units per second
    const struct
    {
        const char* what;
        ZVector3 drop;
        float dt;
        ZVector3 after;
    } cases[] = {
        {"no time, inside", ZVector3(150, 50, 250), 0.0f, ZVector3(150, 50, 250)},
        {"no time, wrapped", ZVector3(250, 50, 120), 0.0f, ZVector3(150, 50, 220)},
        {"at the floor", ZVector3(150, 10, 250), 0.0f, ZVector3(150, 10, 250)},
        {"one side past the minimum", ZVector3(200, 50, 300), 0.0f, ZVector3(100, 50, 200)},
        {"one below the minimum", ZVector3(99, 50, 199), 0.0f, ZVector3(199, 50, 299)},
        {"falling", ZVector3(150, 50, 250), 0.1f, ZVector3(150, 50, 250) + fall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZRain rain;
        rain.PlaceBox(&hit, 1, ZVector3(0, 70, 0));
        rain.GetDrops()[0] = c.drop;
        rain.MoveDrops(c.dt);
        ExpectNear(c.after, rain.GetDrops()[0]);
    }

    // Below the floor: placed again from three random numbers near the top of the box, then wrapped.
    ZRain rain;
    rain.PlaceBox(&hit, 1, ZVector3(0, 70, 0));
    // The other drops are kept inside the box, so drop 0 alone respawns and the first three
    // numbers after the seed are its own.
    for (int i = 0; i < rain.GetDropCount(); ++i)
        rain.GetDrops()[i] = ZVector3(150, 50, 250);
    rain.GetDrops()[0] = ZVector3(150, 9.99f, 250);
    ZSRand(5);
    const float rx = static_cast<float>(ZRand()) / 32767.0f;
    const float ry = static_cast<float>(ZRand()) / 32767.0f;
    const float rz = static_cast<float>(ZRand()) / 32767.0f;
    // Seeded again because working out the expected values has used up the three numbers.
    ZSRand(5);
    rain.MoveDrops(0.0f);
    // The height is spread over 30 units about the top of the box at 70, so from 55 to 85.
    ExpectNear(ZVector3(rx * 100 + 100, (ry - 0.5f) * 30 + 70, rz * 100 + 200), rain.GetDrops()[0]);
    EXPECT_EQ(ZVector3(150, 50, 250), rain.GetDrops()[1]);
}

TEST(ZRainTest, RainFollowsTheView)
{
    View view(200, 100, 300.0f, 400.0f);
    ZRain rain;
    // With no time passing, the drops get into the box by wrapping alone, though they start
    // scattered over 4000 units.
    ASSERT_TRUE(rain.Update(0.0f, &view.viewport, ZRain::GroundHit(FlatGround)));
    // Hits from x 290 to 510 and z 390 to 510.
    const ZVector3 centre(400.0f, (view.CameraHeight() + Ground) / 2.0f, 450.0f);
    ExpectNear(centre - ZVector3(50, 30, 50), rain.GetBox().p1);
    ExpectNear(centre + ZVector3(50, 30, 50), rain.GetBox().p2);
    for (int i = 0; i < rain.GetDropCount(); ++i)
        ASSERT_TRUE(InsideBox(rain, rain.GetDrops()[i])) << i;

    // The camera moves 250 units along x: one update brings every drop into the new box.
    view.window->OffsetX += 250.0f;
    ASSERT_TRUE(rain.Update(1.0f / 30.0f, &view.viewport, ZRain::GroundHit(FlatGround)));
    EXPECT_NEAR(600.0f, rain.GetBox().p1.x, 1e-3f);
    for (int i = 0; i < rain.GetDropCount(); ++i)
        ASSERT_TRUE(InsideBox(rain, rain.GetDrops()[i])) << i;
}

TEST(ZRainTest, RaysAreCastOntoTheTerrainMap)
{
    fixtures::TempFolder folder;
    const terrain::Image image = fixtures::MakeImage(64, 64, [](uint32_t, uint32_t) { return uint8_t(50); });
    fixtures::WriteFileBytes(folder / "flat.map", terrain::TerrainFileBytes(image));
    ZMap map;
    ASSERT_EQ(0, fixtures::LoadMap(map, folder / "flat.map"));

    // The rays reach 10 pixels beyond the window on all sides: x from 10 - 10 to 40 + 10 + 10, z
    // from 15 - 10 to 30 + 15 + 10.
    View view(40, 30, 10.0f, 15.0f); // hits from x 0 to 60 and z 5 to 55
    ZRain rain;
    ASSERT_TRUE(rain.Update(0.0f, &view.viewport, &map));
    const ZVector3 centre(30.0f, (view.CameraHeight() + 50 * ZMap::HeightScale) / 2.0f, 30.0f);
    // The wider tolerance leaves room for hits on the terrain that are not exact.
    ExpectNear(centre - ZVector3(50, 30, 50), rain.GetBox().p1, 0.6f);
    ExpectNear(centre + ZVector3(50, 30, 50), rain.GetBox().p2, 0.6f);
}

TEST(ZRainTest, WithoutAMapTheFrameIsSkippedAndReportedOnce)
{
    ResourceTestRig rig;
    View view(200, 100, 300.0f, 400.0f);
    ZRain rain;
    const std::vector<ZVector3> before(rain.GetDrops(), rain.GetDrops() + rain.GetDropCount());
    // The cast selects the overload that takes a map. An empty GroundHit on the next line counts
    // as the same lack of ground, so the two calls together give one message.
    EXPECT_FALSE(rain.Update(0.5f, &view.viewport, static_cast<ZMap*>(nullptr)));
    EXPECT_FALSE(rain.Update(0.5f, &view.viewport, ZRain::GroundHit()));
    EXPECT_EQ(1, CountMessages(rig, "mapa == NULL"));
    // Half a second would have moved the drops 20 units, so unchanged drops show that the whole
    // frame was skipped.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), rain.GetDrops()));
    EXPECT_EQ(ZVector3(), rain.GetBox().p2);

    // A map again, then none: the next spell without one is reported again.
    EXPECT_TRUE(rain.Update(0.0f, &view.viewport, ZRain::GroundHit(FlatGround)));
    EXPECT_FALSE(rain.Update(0.0f, &view.viewport, ZRain::GroundHit()));
    EXPECT_EQ(2, CountMessages(rig, "mapa == NULL"));

    // Without a viewport the frame is skipped silently.
    EXPECT_FALSE(rain.Update(0.0f, nullptr, ZRain::GroundHit(FlatGround)));
    EXPECT_EQ(2, CountMessages(rig, "mapa == NULL"));
}

TEST(ZRainTest, RainFirstUpdatedWithoutHitsFallsIntoViewOnceTheGroundIsSeen)
{
    // A level's first update: the view is not set up yet and no ray meets the ground. The next updates see
    // it; within two seconds every drop is in the box over the ground, none left above it.
    View view(200, 100, 300.0f, 400.0f);
    ZRain rain;
    ASSERT_TRUE(rain.Update(1.0f / 30.0f, &view.viewport, ZRain::GroundHit(Sky)));
    const ZVector3 camera = view.viewport.GetCamera()->GetPosition();
    ExpectNear(camera + ZVector3(50, 30, 50), rain.GetBox().p2);
    // Two seconds at 40 units per second are 80 units along the slope, about 72 of them downwards,
    // which gives drops left high by the first box time to come down.
    for (int frame = 0; frame < 60; ++frame)
        ASSERT_TRUE(rain.Update(1.0f / 30.0f, &view.viewport, ZRain::GroundHit(FlatGround)));
    // A copy, so that the checks after the next update compare with the box as it was here.
    const ZLine3 box = rain.GetBox();
    ASSERT_NEAR((view.CameraHeight() + Ground) / 2.0f + 30.0f, box.p2.y, 1e-3f);
    for (int i = 0; i < rain.GetDropCount(); ++i) {
        const ZVector3& drop = rain.GetDrops()[i];
        ASSERT_TRUE(InsideBox(rain, drop)) << i;
        // Respawned drops start up to 15 units above the top, half of the 30 unit spread.
        ASSERT_TRUE(drop.y >= box.p1.y && drop.y <= box.p2.y + 15.0f) << i << ": " << drop.y;
    }

    // Looking away from the ground later keeps the box where it was.
    ASSERT_TRUE(rain.Update(1.0f / 30.0f, &view.viewport, ZRain::GroundHit(Sky)));
    EXPECT_EQ(box.p1, rain.GetBox().p1);
    EXPECT_EQ(box.p2, rain.GetBox().p2);
}

TEST(ZRainTest, EveryDropIsDrawnAsAStreakAlongTheFall)
{
    ResourceTestRig rig;
    // Written before the rain is made, because the strip has to be ready to draw straight after
    // construction.
    rig.WriteTexture("tracerbullet.DDS", 32, 8, true);
    ZRain rain;
    ASSERT_TRUE(rain.GetStrip().CanDraw());
    // Four vertices of 24 bytes for each of 2500 drops make 240000 bytes; six indices of 2 bytes
    // each make 30000.
    EXPECT_EQ(240000u, rain.GetStrip().GetVertexBuffer()->GetSize());
    EXPECT_EQ(30000u, rain.GetStrip().GetIndexBuffer()->GetSize());

    const ZVector3 eye(0.0f, 300.0f, -500.0f);
    rig.Raw().ClearRecords();
    rain.Render(eye);
    ASSERT_EQ(1u, rig.Raw().GetDrawCount());
    const ZD3DDrawCall draw = rig.Raw().GetDraws()[0];
    EXPECT_EQ(10000u, draw.VertexCount);
    EXPECT_EQ(5000u, draw.PrimitiveCount);
    // The culling is changed for the draw, and the device must be back at clockwise culling
    // afterwards.
    EXPECT_EQ(D3DCULL_CCW, draw.State.RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(D3DCULL_CW, rig.Raw().GetState().RenderState(D3DRS_CULLMODE));

    const ZVector3 streak = rain.GetFallDirection() * 1.8f;
    // The first drop, one in between and the last, whose vertices 9996 to 9999 end the buffer.
    for (unsigned k : {0u, 1234u, 2499u}) {
        const auto v = [&draw, k](unsigned i) { return draw.Vertex<ZVERTEXSTRIP>(4 * k + i); };
        // Vertices 0 and 2 are the two sides of one end and 1 and 3 those of the other, so their
        // midpoints give the streak's centre line without depending on how it is turned to the
        // eye.
        const ZVector3 tail((v(0).x + v(2).x) / 2, (v(0).y + v(2).y) / 2, (v(0).z + v(2).z) / 2);
        const ZVector3 head((v(1).x + v(3).x) / 2, (v(1).y + v(3).y) / 2, (v(1).z + v(3).z) / 2);
        ExpectNear(rain.GetDrops()[k], tail);
        ExpectNear(rain.GetDrops()[k] + streak, head);
        // The two ends differ in alpha alone: 0x3C at the drop's position, rising to opaque 0xFF
        // at the end ahead of it.
        EXPECT_EQ(0x3C96A0B4u, v(0).colour) << k;
        EXPECT_EQ(0xFF96A0B4u, v(1).colour) << k;
        // Half-width 0.85 * 8 / 32 on each side.
        EXPECT_NEAR(0.425f, std::hypot(v(0).x - v(2).x, v(0).y - v(2).y, v(0).z - v(2).z), 1e-3f) << k;
    }
}
} // namespace

/*
 * Checks how the mini map keeps two square pictures, a 512 x 512 fog image and a smaller one, each
 * with a base that remembers explored ground and an image that shows the present state. Some tests
 * draw circles straight into a map; others put players, units or goals into the scene, run
 * UpdateMiniMap and read pixels back. The clip bounds and the scene are static state shared by all
 * maps, so the fixture sets them up before a test and puts them back afterwards. The small image
 * is turned half a turn against world coordinates, while the fog image is indexed in world
 * direction.
 */
#include "world/ZMiniMap.h"

#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "render/ZCamera.h"
#include "render/ZMISSIONGOAL.h"
#include "scene/ZSceneManager.h"
#include "support/UnitFakes.h"
#include "units/ZLandMineManager.h"
#include "units/ZPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
// ChangedSpans and SmallAt use this as the row stride, so they fit only maps whose small image has
// this size.
constexpr int Small = 128;

// The columns that differ from the small base image in each row, as "row:first-last" texts.
std::vector<std::string> ChangedSpans(const ZMiniMap& map)
{
    std::vector<std::string> spans;
    for (int row = 0; row < Small; ++row) {
        int first = -1;
        int last = -1;
        for (int column = 0; column < Small; ++column) {
            // Only the first and last differing columns of a row are kept, so a hole between them
            // does not show in the text. A pixel drawn in the never-seen colour counts as
            // unchanged.
            if (map.GetSmallImage()[row * Small + column] != ZMiniMap::SmallNeverSeen) {
                if (first < 0)
                    first = column;
                last = column;
            }
        }
        if (first >= 0)
            spans.push_back(std::to_string(row) + ":" + std::to_string(first) + "-" + std::to_string(last));
    }
    return spans;
}

uint16_t SmallAt(const ZMiniMap& map, int column, int row)
{
    return map.GetSmallImage()[row * Small + column];
}

class MiniMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZCamera::RangeXMin = ZCamera::RangeZMin = 0.0f;
        ZCamera::RangeXMax = ZCamera::RangeZMax = 511.0f;
        // The clip bounds are derived from the camera range at this call, so it has to follow the
        // assignments above; otherwise a map would be cut at the bounds of an earlier range.
        ZMiniMap::UpdateClipBounds();
        ZavexGameMenuActivate(false);
        ZavexGameUpdate(-1.0f); // no special option runs
        scene = ZSceneManager::GetInstancePtr();
    }
    void TearDown() override
    {
        // The next test has to start with a new scene, so the scene pointer and the players and
        // units reached through it must not be used after this.
        ZSceneManager::DeleteInstance();
        ZLandMineManager::DeleteInstance();
        Zavex::DeleteInstance();
        ZavexGameMenuActivate(false);
        ZCamera::RangeXMin = ZCamera::RangeZMin = 0.0f;
        ZCamera::RangeXMax = ZCamera::RangeZMax = 511.0f;
        ZMiniMap::UpdateClipBounds();
    }

    // A player of the scene with that unique id (the scene holds it).
    ZPlayer* AddPlayer(uint32_t uniqueId)
    {
        auto* player = new ZPlayer();
        player->SetUniqueID(uniqueId);
        // The unique id sits above the low 12 bits: id 3 gives (3 << 12) | 31 = 12319.
        player->SetObjID((uniqueId << 12) | 31u);
        scene->AddObject(player);
        // This drops the reference from new; the scene's own reference keeps the player alive, so
        // the returned pointer is borrowed.
        player->Release();
        return player;
    }
    // A unit of the player at (x, z) (the player holds it).
    unittest::FakeEntity* AddUnit(ZPlayer* player, float x, float z, float range)
    {
        // The counter is raised before use, so the units of one test are numbered from 1 and get
        // distinct ids even under the same player.
        auto* unit = new unittest::FakeEntity(ENTID_HUMAN, unittest::EntityObjID(player->GetUniqueID(), ++m_Counter));
        unit->PlaceAt(x, z);
        unit->SetViewingRange(range);
        unit->FlagEnable(1);
        player->AddObject(unit);
        return unit;
    }

    ZSceneManager* scene = nullptr;
    uint32_t m_Counter = 0;
};

TEST_F(MiniMapTest, FilledCirclesOfSmallRadiiSkipOnePixelSpans)
{
    // With radius 1 the rows 49 and 51 would be touched in column 50 alone, and such one-pixel
    // spans are left out, so only the centre row remains. With radius 0 nothing is left to draw.
    const struct
    {
        int radius;
        std::vector<std::string> spans;
    } cases[] = {
        {0, {}},
        {1, {"50:49-51"}},
        {2, {"48:49-51", "49:48-52", "50:48-52", "51:48-52", "52:49-51"}},
    };
    for (const auto& c : cases) {
        ZMiniMap map(Small, nullptr);
        map.DrawCircle32(50, 50, c.radius, 0x0000, 0x7000, true);
        EXPECT_EQ(ChangedSpans(map), c.spans) << "radius " << c.radius;
        // The image takes the first colour and the base the second, so the base is checked on its
        // own.
        EXPECT_EQ(map.GetSmallBase()[50 * Small + 50], c.radius > 0 ? 0x7000 : ZMiniMap::SmallNeverSeen);
    }
}

TEST_F(MiniMapTest, CirclesAreCutAtTheBoundsAndARangeBeyondTheMapStaysInsideTheImages)
{
    ZMiniMap map(Small, nullptr);
    map.DrawCircle32(0, 0, 2, 0x0000, 0x7000, false);
    // This is the radius 2 shape of the test above, moved to the corner and cut: its centre row,
    // columns -2 to 2, becomes 0-2, and its last row, -1 to 1, becomes 0-1.
    EXPECT_EQ(ChangedSpans(map), (std::vector<std::string>{"0:0-2", "1:0-2", "2:0-1"}));

    // A camera range past the map's edges (script input) is held to the images.
    ZCamera::RangeXMin = ZCamera::RangeZMin = -50.0f;
    ZCamera::RangeXMax = ZCamera::RangeZMax = 600.0f;
    ZMiniMap::UpdateClipBounds();
    EXPECT_EQ(ZMiniMap::FogMinX, 0);
    EXPECT_EQ(ZMiniMap::FogMaxZ, 511);
    EXPECT_EQ(ZMiniMap::SmallMaxX, 127);
    // The colours are passed as signed shorts, which cannot hold 0xFFFF as a positive value, hence
    // the casts; the image reads the same bits back as unsigned.
    map.DrawCircle16(510, 510, 40, static_cast<short>(0xFFFF), static_cast<short>(0xFBBB), true);
    map.DrawCircle32(126, 126, 40, 0x0000, 0x7000, true);
    EXPECT_EQ(map.GetFogImage()[511 * 512 + 511], 0xFFFF);
    // Column 480 lies 30 left of the centre and one row below it, well inside radius 40.
    EXPECT_EQ(map.GetFogBase()[511 * 512 + 480], 0xFBBB);
    EXPECT_EQ(SmallAt(map, 127, 127), 0x0000);
}

TEST_F(MiniMapTest, TheSmallImagesBoundsAreTheCameraRangeTurnedHalfATurnLikeTheImage)
{
    // A 64 x 64 level: its camera range lies in the small image's bottom right corner.
    ZCamera::RangeXMin = ZCamera::RangeZMin = 2.0f;
    ZCamera::RangeXMax = ZCamera::RangeZMax = 62.0f;
    ZMiniMap::UpdateClipBounds();
    // The turned axis swaps the ends: the minimum comes from the range's maximum. Four world units
    // share a pixel, so 62 / 4 = 15 and 127 - 15 = 112, while 2 / 4 = 0 leaves 127 as the maximum.
    EXPECT_EQ(ZMiniMap::SmallMinX, 112);
    EXPECT_EQ(ZMiniMap::SmallMaxX, 127);
    EXPECT_EQ(ZMiniMap::SmallMinZ, 112);
    EXPECT_EQ(ZMiniMap::SmallMaxZ, 127);
    // A soldier at (10, 32) sees around its circle's centre (column 128 - 10 / 4, row 128 - 32 / 4).
    ZMiniMap map(Small, nullptr);
    map.DrawCircle32(126, 120, 3, 0x0000, 0x7000, false);
    EXPECT_EQ(SmallAt(map, 126, 120), 0x0000);
    // Two columns and two rows off the centre is a squared distance of 8, still within 3 x 3 = 9.
    EXPECT_EQ(SmallAt(map, 124, 118), 0x0000);
}

TEST_F(MiniMapTest, StartsUnexploredAndRefusesUnusableSizes)
{
    // 0 and 600 are replaced by 128, while 128 itself is taken as given; the 64 further down shows
    // that a smaller size is kept.
    for (unsigned long size : {0ul, 600ul, 128ul}) {
        ZMiniMap map(size, nullptr);
        EXPECT_EQ(map.GetSize(), 128ul);
        EXPECT_EQ(map.GetFogTexture(), nullptr);
        // The last element is read to show that the fill reaches the end of the buffer.
        EXPECT_EQ(map.GetFogBase()[512 * 512 - 1], ZMiniMap::FogNeverSeen);
        EXPECT_EQ(map.GetSmallBase()[128 * 128 - 1], ZMiniMap::SmallNeverSeen);
    }
    ZMiniMap small(64, nullptr);
    EXPECT_EQ(small.GetSize(), 64ul);
    small.DrawCircle32(60, 60, 30, 0x0000, 0x7000, true); // bounds 0..127 held to the 64-pixel image
    EXPECT_EQ(small.GetSmallImage()[63 * 64 + 63], 0x0000);
}

TEST_F(MiniMapTest, BlendMovesEachChannelByTheTruncatedShare)
{
    // Worked per channel: B to F is 4 x 0.15 = 0.6, cut to 0; 0 to A is 1.5, cut to 1; 0 to F is
    // 2.25, cut to 2. That gives B, 0, 1, 2.
    EXPECT_EQ(ZMiniMap::BlendARGB4444(0xB000, 0xF0AF, 0.15f), 0xB012);
    EXPECT_EQ(ZMiniMap::BlendARGB4444(0xF0AF, 0xF0AF, 0.15f), 0xF0AF);
    // The cut goes towards zero, so 15 - 2 = 13 = D; rounding down would give 15 - 3 = C.
    EXPECT_EQ(ZMiniMap::BlendARGB4444(0xFFFF, 0x0000, 0.15f), 0xDDDD); // 15 + trunc(-2.25)
}

TEST_F(MiniMapTest, AUnitAtTheOriginIsCentredOnTheLowerRightCorner)
{
    ZPlayer* human = AddPlayer(scene->GetActivePlayerID());
    unittest::FakeEntity* unit = AddUnit(human, 0.0f, 0.0f, 40.0f); // small radius 40 * 128 >> 9 = 10
    ZMiniMap map(Small, nullptr);
    map.UpdateMiniMap();

    EXPECT_EQ(SmallAt(map, 127, 127), ZMiniMap::HumanDot);     // the dot's other three pixels lie outside
    EXPECT_EQ(SmallAt(map, 118, 127), ZMiniMap::SmallSeenNow); // circle centre 128, radius 10
    EXPECT_EQ(SmallAt(map, 117, 127), ZMiniMap::SmallNeverSeen);
    EXPECT_EQ(map.GetSmallBase()[127 * Small + 118], ZMiniMap::SmallSeenBefore);
    EXPECT_EQ(map.GetFogImage()[0], ZMiniMap::Clear);
    // The fog image has one pixel per world unit, so a sight of 40 from x = 0 ends at index 40
    // with no scaling.
    EXPECT_EQ(map.GetFogBase()[40], ZMiniMap::FogSeenBefore);
    EXPECT_EQ(map.GetFogBase()[41], ZMiniMap::FogNeverSeen);
    EXPECT_TRUE(unit->IsFlagSet(0x300));
}

TEST_F(MiniMapTest, SightFarBeyondTheMapSeesTheWholeMapAndNegativeSightNothing)
{
    const auto seen = [&](float range) {
        // Clearing the scene removes the unit of the previous call, whose sight would otherwise
        // add to this one; the map is new as well because its base accumulates.
        scene->Clear();
        AddUnit(AddPlayer(scene->GetActivePlayerID()), 256.0f, 256.0f, range);
        ZMiniMap map(Small, nullptr);
        map.UpdateMiniMap();
        return std::vector<uint16_t>(map.GetFogBase(), map.GetFogBase() + 512 * 512);
    };
    const std::vector<uint16_t> whole(512 * 512, ZMiniMap::FogSeenBefore);
    const std::vector<uint16_t> none(512 * 512, ZMiniMap::FogNeverSeen);
    EXPECT_EQ(seen(1000.0f), whole);
    EXPECT_EQ(seen(1.0e8f), whole);
    // This is finite as a float but far outside the range of int, so the sight has to be limited
    // before it becomes an integer radius.
    EXPECT_EQ(seen(3.0e38f), whole);
    // Negative sight leaves even the unit's own cell unexplored.
    EXPECT_EQ(seen(-1.0e8f), none);
}

TEST_F(MiniMapTest, UnderAttackPingGrowsWithTheAttackTimeAndIsForgottenAfterThreeSeconds)
{
    ZPlayer* human = AddPlayer(scene->GetActivePlayerID());
    // At (256, 256) the circle centre is column and row 64.
    const struct
    {
        float time;
        int radius; // trunc(time * 21.25); -1: no ping
        // The ping and the alert end at different times: at 2.0 the ping is gone while the alert
        // still stands, and at 3.5 UpdateMiniMap has cleared the alert on the unit too.
        bool alertAfter;
    } cases[] = {{0.0f, 0, true}, {0.5f, 10, true}, {0.79f, 16, true}, {2.0f, -1, true}, {3.5f, -1, false}};
    for (const auto& c : cases) {
        unittest::FakeEntity* unit = AddUnit(human, 256.0f, 256.0f, 0.0f);
        unit->SetAlert(true);
        unit->SetAlertTime(c.time);
        ZMiniMap map(Small, nullptr);
        map.UpdateMiniMap();
        // The unit's own dot covers the centre; the ping reaches right along the centre row.
        int reach = -1;
        // Counting stops at the first pixel of another colour. For time 0.5, 0.5 x 21.25 = 10.625
        // is cut to 10, so columns 65 to 74 carry the ping.
        for (int column = 65; column < Small && SmallAt(map, column, 64) == ZMiniMap::PingColour; ++column)
            reach = column - 64;
        if (c.radius <= 0)
            EXPECT_NE(SmallAt(map, 66, 64), ZMiniMap::PingColour) << c.time;
        else
            EXPECT_EQ(reach, c.radius) << c.time;
        EXPECT_EQ(unit->IsAlert(), c.alertAfter) << c.time;
        // The unit leaves the player before its reference is released, so the next case sees only
        // its own unit.
        human->RemoveObject(unit);
        unit->Release();
    }
}

TEST_F(MiniMapTest, OtherSidesAreInSightOnlyWhereTheHumanSideSeesNow)
{
    ZPlayer* human = AddPlayer(scene->GetActivePlayerID());
    ZPlayer* enemy = AddPlayer(3);
    AddUnit(human, 100.0f, 100.0f, 40.0f);
    // This unit is 10 away from the human one and inside its sight of 40. Its own sight is 0, and
    // the one at (400, 400) is out of reach.
    unittest::FakeEntity* near = AddUnit(enemy, 110.0f, 100.0f, 0.0f);
    unittest::FakeEntity* far = AddUnit(enemy, 400.0f, 400.0f, 0.0f);
    ZMiniMap map(Small, nullptr);
    map.UpdateMiniMap();
    EXPECT_TRUE(near->IsFlagSet(0x300));
    EXPECT_FALSE(far->IsFlagSet(0x200));
    // 110 * 128 >> 9 is 27 and 100 * 128 >> 9 is 25, so this reads column 100, row 102. The extra
    // -1 picks the dot pixel up and left of the circle centre, the same one that stays visible for
    // a unit at the origin.
    EXPECT_EQ(SmallAt(map, 128 - (110 * 128 >> 9) - 1, 128 - (100 * 128 >> 9) - 1), ZMiniMap::EnemyDot);

    // The human unit walks away: the place stays remembered but is no longer seen.
    human->GetObjectAt(0)->SetPosition(ZVector3(300.0f, 0.0f, 300.0f));
    map.UpdateMiniMap();
    EXPECT_FALSE(near->IsFlagSet(0x200));
    // Dots go into the image and not into the base, so the enemy's dot is gone once the place is
    // only remembered.
    EXPECT_EQ(SmallAt(map, 128 - (110 * 128 >> 9) - 1, 128 - (100 * 128 >> 9) - 1), ZMiniMap::SmallSeenBefore);
}

TEST_F(MiniMapTest, SuccessGoalAreasAreTintedOncePerGroundUnit)
{
    const ZRect region(10, 10, 20, 20);
    scene->AddMissionGoal(true, ZMGT_REACHREGION, 0, &region, 0.0f);
    ZMiniMap map(Small, nullptr);
    map.UpdateMiniMap();
    // Column and row 125 gather x and z 11 and 12: four blends.
    uint16_t expected = ZMiniMap::SmallNeverSeen;
    // Each ground unit blends over the result of the one before, and every pass truncates, so the
    // four passes cannot be replaced by one stronger blend.
    for (int i = 0; i < 4; ++i)
        expected = ZMiniMap::BlendARGB4444(expected, ZMiniMap::GoalTint, ZMiniMap::GoalBlend);
    EXPECT_EQ(SmallAt(map, 125, 125), expected);
    EXPECT_EQ(SmallAt(map, 126, 126), ZMiniMap::SmallNeverSeen); // outside the tinted area
}

TEST_F(MiniMapTest, GoalAreasFarBeyondTheMapTintOnlyTheMap)
{
    const auto tinted = [&](const ZRect& region) {
        // Goals stay in the scene between calls, so the previous region has to go before the next
        // is tested.
        scene->ClearMissionGoals();
        scene->AddMissionGoal(true, ZMGT_REACHREGION, 0, &region, 0.0f);
        ZMiniMap map(Small, nullptr);
        map.UpdateMiniMap();
        return std::vector<uint16_t>(map.GetSmallImage(), map.GetSmallImage() + Small * Small);
    };
    // A region just larger than the map gives the reference picture for every region that covers
    // it.
    const std::vector<uint16_t> wholeMap = tinted(ZRect(-1, -1, 514, 514));
    const std::vector<uint16_t> untouched(Small * Small, ZMiniMap::SmallNeverSeen);
    // Without this check the covering cases could pass with a picture that was never tinted.
    ASSERT_NE(wholeMap, untouched);
    // At the int limits a width or a step past the edge would overflow, so the region has to be
    // cut to the map before any arithmetic. The small regions far outside must vanish and not be
    // pulled onto the map's edge.
    const struct
    {
        ZRect region;
        const std::vector<uint16_t>& expected;
    } cases[] = {
        {ZRect(-1000000, -1000000, 1000000, 1000000), wholeMap},
        {ZRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), wholeMap},
        {ZRect(1000000000, 1000000000, 1000000004, 1000000004), untouched},
        {ZRect(-1000000004, -1000000004, -1000000000, -1000000000), untouched},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tinted(c.region), c.expected) << c.region.MinX << " to " << c.region.MaxX;
}

TEST_F(MiniMapTest, InTheMenuTheFogIsClearAndTheSmallImageKeepsItsState)
{
    ZPlayer* human = AddPlayer(scene->GetActivePlayerID());
    AddUnit(human, 200.0f, 200.0f, 20.0f);
    ZMiniMap map(Small, nullptr);
    map.UpdateMiniMap();
    // The getter points into the live image, so a copy is needed to compare with after the next
    // update.
    const std::vector<uint16_t> before(map.GetSmallImage(), map.GetSmallImage() + Small * Small);
    // The unit moves so that an update of the small image would show as a difference.
    human->GetObjectAt(0)->SetPosition(ZVector3(20.0f, 0.0f, 20.0f));
    ZavexGameMenuActivate(true);
    map.UpdateMiniMap();
    EXPECT_EQ(std::vector<uint16_t>(map.GetSmallImage(), map.GetSmallImage() + Small * Small), before);
    // First, early and last pixel: places the unit never saw are clear as well, so the menu
    // ignores what was explored.
    for (int i : {0, 1000, 512 * 512 - 1})
        EXPECT_EQ(map.GetFogImage()[i], ZMiniMap::Clear);
}
} // namespace

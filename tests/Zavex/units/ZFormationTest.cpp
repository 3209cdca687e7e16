// Formation layouts and start placement geometry, facing +z so that local points are world offsets.
#include "units/ZFormation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {
using Points = std::vector<std::pair<float, float>>;

// The defaults of 2 wide and 4 long are the sizes behind the expected points below, so changing
// either one invalidates the layout table and the second start slot.
std::vector<ZFormation::Unit> Squad(int n, float width = 2.0f, float length = 4.0f)
{
    std::vector<ZFormation::Unit> units(static_cast<size_t>(n));
    for (ZFormation::Unit& unit : units) {
        unit.width = width;
        unit.length = length;
    }
    return units;
}

// Returns the same number at each call, so nothing that Layout draws from it can vary between runs
// and the slots can be compared with fixed points.
int NoShuffle()
{
    return 0;
}

// Returns the points in slot order, with the origin at (0, 0) and the flag that limits the layout
// to selected units off.
Points LayOut(const std::vector<ZFormation::Unit>& units, E_FORMATION_TYPE type, float spacing = 3.0f)
{
    std::vector<ZFormation::Slot> slots;
    ZFormation::Layout(units, type, spacing, 0.0f, 0.0f, ZVector3(0.0f, 0.0f, 1.0f), false, slots, NoShuffle);
    Points out;
    for (const ZFormation::Slot& slot : slots)
        out.emplace_back(slot.x, slot.z);
    return out;
}

void ExpectPoints(const Points& expected, const Points& actual)
{
    // The slots are indexed with the expected size, so differing sizes must stop here. ASSERT_EQ
    // returns from this helper only; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i].first, actual[i].first, 0.01f) << "slot " << i;
        EXPECT_NEAR(expected[i].second, actual[i].second, 0.01f) << "slot " << i;
    }
}
} // namespace

TEST(ZFormation, LayoutsOfUnitsTwoWideFourLongSpacingThree)
{
    struct Case
    {
        E_FORMATION_TYPE type;
        int units;
        Points expected;
    };
    // Line and vee step sideways by 2 x 2 + 3 = 7, left before right, and the vee falls back as
    // far as it goes sideways. The circle gives each unit 2 + 2 x 4 + 3 = 13 of circumference:
    // three units make 39 / 6.28 = 6.21 of radius, with 120 degrees between them.
    const Case cases[] = {
        {E_FORMATION_TRIANGLE, 5, {{0, 0}, {0, -16}, {11, -16}, {-11, -16}, {0, -32}}},
        {E_FORMATION_LINE, 4, {{0, 0}, {-7, 0}, {7, 0}, {-14, 0}}},
        {E_FORMATION_COLUMN, 3, {{0, 9}, {0, 0}, {0, -9}}},
        {E_FORMATION_VEE, 4, {{0, 0}, {-7, -7}, {7, -7}, {-14, -14}}},
        {E_FORMATION_CIRCLE, 3, {{0, 6.210f}, {-5.38f, -3.10f}, {5.38f, -3.10f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ExpectPoints(c.expected, LayOut(Squad(c.units), c.type));
    }
}

TEST(ZFormation, OneUnitStandsWhereEachRuleSays)
{
    const float l = 4.0f;
    // One unit's share of the circumference: 13 / 6.28 = 2.07. Circle and column therefore do not
    // put a lone unit on the origin, while the other three do.
    const float radius = (2.0f + 2.0f * l + 3.0f) / 6.28f;
    ExpectPoints({{0, 0}}, LayOut(Squad(1), E_FORMATION_TRIANGLE));
    ExpectPoints({{0, 0}}, LayOut(Squad(1), E_FORMATION_LINE));
    ExpectPoints({{0, 0}}, LayOut(Squad(1), E_FORMATION_VEE));
    ExpectPoints({{0, l / 4.0f}}, LayOut(Squad(1), E_FORMATION_COLUMN));
    ExpectPoints({{0, radius}}, LayOut(Squad(1), E_FORMATION_CIRCLE));
}

// Slots stay parallel to the input units: sorting decides which place a unit gets, not which index
// its slot has. That is why the leader is read from slots[2].
TEST(ZFormation, WidestFirstAircraftLastInAFileTwentyApart)
{
    auto units = Squad(3);
    units[0].aircraft = true;
    units[2].width = 3.0f;
    std::vector<ZFormation::Slot> slots;
    const int count =
        ZFormation::Layout(units, E_FORMATION_LINE, 3.0f, 100.0f, 50.0f, ZVector3(0, 0, 1), false, slots, NoShuffle);
    EXPECT_EQ(3, count);
    EXPECT_FLOAT_EQ(100.0f, slots[2].x); // the widest ground unit is first, on the origin
    EXPECT_FLOAT_EQ(50.0f, slots[2].z);
    EXPECT_FLOAT_EQ(100.0f, slots[0].x); // the aircraft 20 behind the origin
    EXPECT_FLOAT_EQ(30.0f, slots[0].z);
}

// With the selected-only flag on, the return value counts just the units given a new place. The
// others still get a slot, filled with their current position and direction, and the one selected
// unit takes the first place at (40, 40).
TEST(ZFormation, UnselectedUnitsKeepTheirPlaces)
{
    auto units = Squad(3);
    units[1].selected = true;
    units[0].x = 7.0f;
    units[0].z = 8.0f;
    units[0].direction = ZVector3(1, 0, 0);
    std::vector<ZFormation::Slot> slots;
    const int count =
        ZFormation::Layout(units, E_FORMATION_TRIANGLE, 3.0f, 40.0f, 40.0f, ZVector3(0, 0, 1), true, slots, NoShuffle);
    EXPECT_EQ(1, count);
    EXPECT_FLOAT_EQ(7.0f, slots[0].x);
    EXPECT_FLOAT_EQ(8.0f, slots[0].z);
    EXPECT_FLOAT_EQ(1.0f, slots[0].direction.x);
    EXPECT_FLOAT_EQ(40.0f, slots[1].x);
    EXPECT_FLOAT_EQ(40.0f, slots[1].z);
}

TEST(ZFormation, FacingTurnsTheLocalFrame)
{
    // Facing +x: local z (forward) is world +x, local x (right) is world -z.
    std::vector<ZFormation::Slot> slots;
    // The second place in a line is local x = -7, to the left; with right being world -z, this
    // comes out as z = +7.
    ZFormation::Layout(Squad(2), E_FORMATION_LINE, 3.0f, 0.0f, 0.0f, ZVector3(1, 0, 0), false, slots, NoShuffle);
    EXPECT_NEAR(0.0f, slots[1].x, 1e-4f);
    EXPECT_NEAR(7.0f, slots[1].z, 1e-4f);
}

// The region loses 6 on each side (100 to 106, 140 to 134). Facing is the diagonal towards the
// middle of the map, and the front point is where that direction leaves the reduced area.
TEST(ZFormation, StartAreaFrontPointAndSecondSlot)
{
    ZFormation::Area area;
    ASSERT_TRUE(ZFormation::StartArea(ZVector3(100, 0, 100), ZVector3(140, 0, 140), area));
    EXPECT_FLOAT_EQ(106.0f, area.xLow);
    EXPECT_FLOAT_EQ(134.0f, area.xHigh);
    EXPECT_NEAR(0.7071f, area.facing.x, 1e-4f);
    EXPECT_NEAR(0.7071f, area.facing.z, 1e-4f);
    EXPECT_FLOAT_EQ(134.0f, area.frontX);
    EXPECT_FLOAT_EQ(134.0f, area.frontZ);

    std::vector<ZFormation::Slot> slots;
    ZFormation::Layout(Squad(2), E_FORMATION_TRIANGLE, ZFormation::StartSpacing, area.frontX, area.frontZ, area.facing,
                       false, slots, NoShuffle);
    // The second unit stands 12 behind the front point along the diagonal: 134 - 12 x 0.7071 =
    // 125.51 on both axes.
    EXPECT_NEAR(125.51f, slots[1].x, 0.01f);
    EXPECT_NEAR(125.51f, slots[1].z, 0.01f);
}

// Equal corners are refused. A region 8 wide is accepted although taking 6 from both sides leaves
// its low edge (106) above its high edge (102).
TEST(ZFormation, DegenerateStartRegions)
{
    ZFormation::Area area;
    EXPECT_FALSE(ZFormation::StartArea(ZVector3(50, 0, 50), ZVector3(50, 0, 50), area));
    // Too narrow for any crossing to count: the front point is the centre.
    ASSERT_TRUE(ZFormation::StartArea(ZVector3(100, 0, 100), ZVector3(108, 0, 108), area));
    EXPECT_FLOAT_EQ(104.0f, area.frontX);
    EXPECT_FLOAT_EQ(104.0f, area.frontZ);
    // A region centred on the middle of the map still faces somewhere.
    ASSERT_TRUE(ZFormation::StartArea(ZVector3(236, 0, 236), ZVector3(276, 0, 276), area));
    // The vector from the region's centre to the middle has no length here, and normalising it by
    // plain division would give NaN. Which way it faces is left open.
    EXPECT_TRUE(std::isfinite(area.facing.x) && std::isfinite(area.facing.z));
}

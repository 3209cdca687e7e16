#include "world/ZLocalPathFinder.h"

#include "Zavex/world/NavFakes.h"
#include "Zavex/world/NavGrid.h"
#include "world/ZDynamicMap.h"
#include "world/ZPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using navtest::EntityId;
using navtest::FakeEntity;
using navtest::Grid;

namespace {
std::vector<std::pair<int, int>> Points(const ZPath& path)
{
    std::vector<std::pair<int, int>> out;
    for (uint32_t i = 0; i < path.GetCount(); ++i)
        out.emplace_back(path[i].x, path[i].y);
    return out;
}

// A dynamic map whose '#' tiles (row y, column x) are static obstacles.
std::unique_ptr<ZDynamicMap> MapOf(const Grid& grid, int width, int height)
{
    auto map = std::make_unique<ZDynamicMap>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (navtest::BlockedAt(grid, x, y, false))
                map->PutStaticObstacle(x, y);
    return map;
}

// The window bits as a picture: rows j, columns i; '#' set.
std::vector<std::string> Bits(const ZLocalPathFinder& finder, int W, int H)
{
    std::vector<std::string> out;
    for (int j = 0; j < H; ++j) {
        std::string row;
        for (int i = 0; i < W; ++i)
            row += finder.GetWindowBits().IsEnabled(i * H + j) ? '#' : '.';
        out.push_back(row);
    }
    return out;
}

class LocalFinderTest : public ::testing::Test
{
protected:
    ePathFindRV Find(ZDynamicMap& map, unsigned char footprint, ZTerrainPoint lo, ZTerrainPoint hi, ZTerrainPoint start,
                     ZTerrainPoint goal, int strength = 10)
    {
        m_Path.Clear();
        return m_Finder->FindSmallPath(nullptr, strength, footprint, lo, hi, start, goal, 2, true, 4, nullptr, &map,
                                       &m_Path);
    }

    std::unique_ptr<ZLocalPathFinder> m_Finder = std::make_unique<ZLocalPathFinder>();
    ZPath m_Path{100};
};
} // namespace

TEST_F(LocalFinderTest, WindowLimits)
{
    ZDynamicMap map(512, 512);
    // 96 x 96 = 9216 tiles is the largest window; 13 x 709 = 9217 is refused.
    EXPECT_EQ(PF_DONE, Find(map, 1, {0, 0}, {95, 95}, {5, 5}, {90, 90}));
    EXPECT_EQ(PF_NO_MEMORY, Find(map, 1, {0, 0}, {12, 708}, {5, 5}, {6, 6}));
    EXPECT_EQ(PF_NOT_INITIALISED, Find(map, 1, {10, 10}, {40, 40}, {9, 20}, {30, 30}));
    EXPECT_EQ(PF_NOT_INITIALISED, Find(map, 1, {10, 10}, {40, 40}, {20, 20}, {30, 41}));
    EXPECT_EQ(PF_NOT_INITIALISED, Find(map, 1, {10, 10}, {9, 40}, {10, 20}, {9, 30}));
}

TEST_F(LocalFinderTest, ResultsAreInMapCoordinates)
{
    ZDynamicMap map(512, 512);
    ASSERT_EQ(PF_DONE, Find(map, 1, {100, 200}, {160, 240}, {105, 205}, {150, 205}));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{105, 205}, {150, 205}}), Points(m_Path));
    ASSERT_EQ(PF_DONE, Find(map, 1, {100, 200}, {160, 240}, {105, 205}, {135, 235}));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{105, 205}, {135, 235}}), Points(m_Path));
    // Start equal to goal: no points.
    ASSERT_EQ(PF_DONE, Find(map, 1, {100, 200}, {160, 240}, {105, 205}, {105, 205}));
    EXPECT_EQ(0u, m_Path.GetCount());
}

TEST_F(LocalFinderTest, BorderAndDilationByFootprint)
{
    // One static tile at window cell (6, 5) of a 14 x 11 window starting at (20, 30).
    Grid grid;
    navtest::Block(grid, 26, 35, 26, 35);
    auto map = MapOf(grid, 64, 64);
    const struct
    {
        unsigned char footprint;
        std::vector<std::string> bits;
    } cases[] = {
        {0,
         {"..............", "..............", "..............", "..............", ".....###......", ".....###......",
          ".....###......", "..............", "..............", "..............", ".............."}},
        {1,
         {"##############", "#............#", "#............#", "#............#", "#....###.....#", "#....###.....#",
          "#....###.....#", "#............#", "#............#", "#............#", "##############"}},
        {2,
         {"##############", "##############", "##..........##", "##..#####...##", "##..#####...##", "##..#####...##",
          "##..#####...##", "##..#####...##", "##..........##", "##############", "##############"}},
    };
    for (const auto& c : cases) {
        // The start (window cell (2, 2)) is always freed, so look at a search that starts elsewhere too.
        Find(*map, c.footprint, {20, 30}, {33, 40}, {31, 32}, {31, 38});
        std::vector<std::string> expected = c.bits;
        expected[2][11] = '.';
        EXPECT_EQ(expected, Bits(*m_Finder, 14, 11)) << int(c.footprint);
    }
    EXPECT_EQ(0, ZLocalPathFinder::BorderRadius(0));
    EXPECT_EQ(1, ZLocalPathFinder::BorderRadius(1));
    EXPECT_EQ(2, ZLocalPathFinder::BorderRadius(2));
    EXPECT_EQ(3, ZLocalPathFinder::BorderRadius(3));
    EXPECT_EQ(10, ZLocalPathFinder::BorderRadius(18));
}

TEST_F(LocalFinderTest, TheUnitsOwnTilesAreFreed)
{
    // A 3 x 3 tank beside a wall: the wall's dilation would cover the tank, but its own tiles stay free.
    ZDynamicMap map(64, 64);
    for (int y = 0; y < 64; ++y)
        map.PutStaticObstacle(14, y);
    FakeEntity tank(ENTID_TANK, EntityId(1, 40), 2.0f, 2.0f, 12.5f, 20.5f, ZVector3(0, 0, 1), 10);
    map.Push(&tank);
    m_Path.Clear();
    m_Path.SetUnit(&tank);
    m_Path.SetMover(tank.GetObjID(), false);
    ZTerrainPoint lo(0, 10), hi(30, 30), start(12, 20), goal(5, 25);
    ASSERT_EQ(PF_DONE,
              m_Finder->FindSmallPath(nullptr, 10, 2, lo, hi, start, goal, 2, true, 4, nullptr, &map, &m_Path));
    const ZBitArray& bits = m_Finder->GetWindowBits();
    const int H = 21;
    for (int x = 11; x <= 13; ++x)
        for (int y = 19; y <= 21; ++y)
            EXPECT_FALSE(bits.IsEnabled(x * H + (y - 10))) << x << "," << y;
    EXPECT_TRUE(bits.IsEnabled(10 * H + (20 - 10)) == 0);
    EXPECT_TRUE(bits.IsEnabled(13 * H + (18 - 10)) != 0); // dilated wall beside the tank
    ASSERT_GE(m_Path.GetCount(), 2u);
    EXPECT_EQ(12, m_Path[0].x);
    EXPECT_EQ(5, m_Path[m_Path.GetCount() - 1].x);
    EXPECT_EQ(25, m_Path[m_Path.GetCount() - 1].y);
}

TEST_F(LocalFinderTest, ClosingInOnATargetIgnoresTheTargetsTiles)
{
    ZDynamicMap map(64, 64);
    FakeEntity enemy(ENTID_TANK, EntityId(2, 41), 2.0f, 2.0f, 20.5f, 20.5f, ZVector3(0, 0, 1), 50);
    FakeEntity bystander(ENTID_TANK, EntityId(2, 42), 1.0f, 1.0f, 10.5f, 25.5f, ZVector3(0, 0, 1), 50);
    map.Push(&enemy);
    map.Push(&bystander);
    ASSERT_EQ(PF_DONE, Find(map, 0, {0, 0}, {40, 40}, {5, 20}, {20, 20}));
    const ZBitArray& bits = m_Finder->GetWindowBits();
    const int H = 41;
    EXPECT_TRUE(bits.IsEnabled(20 * H + 20) != 0);  // the target's tiles themselves stay blocked...
    EXPECT_FALSE(bits.IsEnabled(18 * H + 20) != 0); // ...but are not dilated
    EXPECT_TRUE(bits.IsEnabled(9 * H + 24) != 0);   // another unit is dilated by 1
    // The goal on the target is moved to a free cell in front of it; the path ends beside the target.
    ASSERT_GE(m_Path.GetCount(), 2u);
    EXPECT_EQ(18, m_Path[m_Path.GetCount() - 1].x);
    EXPECT_EQ(20, m_Path[m_Path.GetCount() - 1].y);
}

TEST_F(LocalFinderTest, PathsAroundWalls)
{
    // Footprint 1: a one-tile border and every blocked tile dilated by 1, so a gap of three rows leaves one
    // row to pass.
    struct Case
    {
        const char* name;
        Grid grid;
        ZTerrainPoint start, goal;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {"open field", {}, {2, 2}, {17, 9}, {{2, 2}, {17, 9}}},
        {"wall with one gap",
         {"..........#.........", "..........#.........", "..........#.........", "..........#.........",
          "....................", "....................", "....................", "..........#.........",
          "..........#.........", "..........#.........", "..........#.........", "..........#........."},
         {3, 2},
         {17, 2},
         {{3, 2}, {8, 5}, {12, 5}, {17, 2}}},
        // The goal is walled in: the path ends at the reachable cell nearest it (below the dilated ring).
        {"walled-in goal",
         {"....................", "....................", "..............#######", "..............#.....#",
          "..............#.....#", "..............#.....#", "..............#######"},
         {2, 4},
         {17, 4},
         {{2, 4}, {12, 8}, {17, 8}}},
    };
    for (const Case& c : cases) {
        auto map = MapOf(c.grid, 30, 20);
        EXPECT_EQ(PF_DONE, Find(*map, 1, {0, 0}, {29, 19}, c.start, c.goal)) << c.name;
        EXPECT_EQ(c.expected, Points(m_Path)) << c.name;
    }
}

// The window bits built tile by tile the plain way, for comparison with the finder's word-wise building.
std::vector<std::string> PlainWindow(ZDynamicMap& map, unsigned char footprint, ZTerrainPoint lo, int W, int H,
                                     ZTerrainPoint goal, ZEntity* mover, int strength)
{
    std::vector<std::string> bits(H, std::string(W, '.'));
    const int r = ZLocalPathFinder::BorderRadius(footprint);
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j)
            if (i < r || i >= W - r || j < r || j >= H - r)
                bits[j][i] = '#';
    const unsigned long moverId = mover ? mover->GetObjID() : 0;
    ZEntity* goalOccupant = nullptr;
    if (!map.GetObstacle(goal.x, goal.y, &goalOccupant))
        goalOccupant = nullptr;
    for (int j = r; j < H - r; ++j)
        for (int i = r; i < W - r; ++i) {
            if (!map.CantGoThere(lo.x + i, lo.y + j, moverId, strength))
                continue;
            int d = r;
            if (footprint == 0) {
                d = 1;
                ZEntity* occupant = nullptr;
                if (goalOccupant && map.GetObstacle(lo.x + i, lo.y + j, &occupant) && occupant == goalOccupant)
                    d = 0;
            }
            for (int u = std::max(i - d, 0); u <= std::min(i + d, W - 1); ++u)
                for (int v = std::max(j - d, 0); v <= std::min(j + d, H - 1); ++v)
                    bits[v][u] = '#';
        }
    if (mover)
        for (int i = 0; i < W; ++i)
            for (int j = 0; j < H; ++j) {
                ZEntity* occupant = nullptr;
                if (map.GetObstacle(lo.x + i, lo.y + j, &occupant) && occupant &&
                    occupant->GetObjID() == mover->GetObjID())
                    bits[j][i] = '.';
            }
    return bits;
}

TEST_F(LocalFinderTest, WindowBitsMatchTheTileByTileRules)
{
    // Alone, and in a round where a second search of each window reads what the first one learnt.
    for (const bool inRound : {false, true}) {
        std::mt19937 random(99);
        for (int round = 0; round < 60; ++round) {
            const int side = 24 + static_cast<int>(random() % 40);
            ZDynamicMap map(side, side);
            for (int n = 0; n < side * side / 8; ++n)
                map.PutStaticObstacle(static_cast<long>(random() % side), static_cast<long>(random() % side));
            // The mover, a target and a bystander standing about.
            auto place = [&](uint32_t player, uint32_t serial, float width) {
                return std::make_unique<FakeEntity>(ENTID_TANK, EntityId(player, serial), width, width,
                                                    4.5f + static_cast<float>(random() % (side - 8)),
                                                    4.5f + static_cast<float>(random() % (side - 8)), ZVector3(0, 0, 1),
                                                    10 + static_cast<uint32_t>(random() % 60));
            };
            auto mover = place(1, 60, 2.0f);
            auto target = place(2, 61, 2.0f);
            auto bystander = place(2, 62, 1.0f);
            map.Push(mover.get());
            map.Push(target.get());
            map.Push(bystander.get());
            const unsigned char footprints[] = {0, 1, 2, 3, 18};
            const unsigned char footprint = footprints[random() % 5];
            // Windows that may reach past the map's edges (a round reads only windows on the map).
            int w = 1 + static_cast<int>(random() % (side + 6));
            int h = 1 + static_cast<int>(random() % (side + 6));
            ZTerrainPoint lo(static_cast<int>(random() % side) - 3, static_cast<int>(random() % side) - 3);
            if (inRound) {
                lo.x = std::max(lo.x, 0);
                lo.y = std::max(lo.y, 0);
                w = std::min(w, side - lo.x);
                h = std::min(h, side - lo.y);
            }
            ZTerrainPoint hi(lo.x + w - 1, lo.y + h - 1);
            ZTerrainPoint start = lo, goal = hi;
            if (random() % 2)
                goal =
                    ZTerrainPoint(static_cast<int>(target->GetPosition().x), static_cast<int>(target->GetPosition().z));
            goal.x = std::min(goal.x, hi.x);
            goal.y = std::min(goal.y, hi.y);
            const int strength = static_cast<int>(random() % 50);
            std::vector<std::string> expected = PlainWindow(map, footprint, lo, w, h, goal, mover.get(), strength);
            expected[0][0] = '.'; // the start is freed
            if (inRound)
                m_Finder->BeginRound();
            for (int search = 0; search < (inRound ? 2 : 1); ++search) {
                m_Path.Clear();
                m_Path.SetUnit(mover.get());
                m_Path.SetMover(mover->GetObjID(), false);
                m_Finder->FindSmallPath(nullptr, strength, footprint, lo, hi, start, goal, 2, true, 4, nullptr, &map,
                                        &m_Path);
                EXPECT_EQ(expected, Bits(*m_Finder, w, h)) << "round " << round << ", search " << search;
            }
            m_Finder->EndRound();
        }
    }
}

TEST_F(LocalFinderTest, ARoundSeesTheTilesAsItFirstReadThem)
{
    ZDynamicMap map(40, 40);
    ZTerrainPoint lo(0, 0), hi(39, 39), start(2, 20), goal(37, 20);
    auto wallAt = [&](int x) {
        for (int y = 0; y < 40; ++y)
            if (y != 20)
                map.PutStaticObstacle(x, y);
    };
    auto blocked = [&](int x, int y) { return m_Finder->GetWindowBits().IsEnabled(x * 40 + y); };
    m_Finder->BeginRound();
    ASSERT_EQ(Find(map, 1, lo, hi, start, goal), PF_DONE);
    EXPECT_FALSE(blocked(20, 10));
    // A wall put up during the round: this round's searches still see the tiles as they read them.
    wallAt(20);
    ASSERT_EQ(Find(map, 1, lo, hi, start, goal), PF_DONE);
    EXPECT_FALSE(blocked(20, 10));
    m_Finder->EndRound();
    // The next round, and a search outside any round, read the tiles anew.
    m_Finder->BeginRound();
    ASSERT_EQ(Find(map, 1, lo, hi, start, goal), PF_DONE);
    EXPECT_TRUE(blocked(20, 10));
    m_Finder->EndRound();
    wallAt(30);
    ASSERT_EQ(Find(map, 1, lo, hi, start, goal), PF_DONE);
    EXPECT_TRUE(blocked(30, 10));
}

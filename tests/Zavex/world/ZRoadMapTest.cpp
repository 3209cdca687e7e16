#include "world/ZRoadMap.h"

#include "Zavex/world/NavGrid.h"
#include "core/ZBitArray.h"
#include "world/ZRoadBridge.h"
#include "world/ZTerrainPoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using navtest::Block;
using navtest::Grid;
using navtest::MakeBits;
using navtest::Open;

namespace {
struct Rec
{
    int fromX, fromY, toX, toY, kind;
    bool operator==(const Rec& o) const
    {
        return fromX == o.fromX && fromY == o.fromY && toX == o.toX && toY == o.toY && kind == o.kind;
    }
};

std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    return os << "{(" << r.fromX << "," << r.fromY << ")->(" << r.toX << "," << r.toY << ") k" << r.kind << "}";
}

constexpr int W = ZRoadWaypoint::Walk;
constexpr int G = ZRoadWaypoint::Gate;

class RoadMapTest : public ::testing::Test
{
protected:
    void Build(const Grid& grid, int width, int height, ZRoadBridge* bridges = nullptr)
    {
        m_Bits = std::make_unique<ZBitArray>(MakeBits(grid, width, height));
        ASSERT_EQ(0, m_Map->Build(width, height, nullptr, m_Bits.get(), bridges));
    }

    int Route(int sx, int sy, int gx, int gy, std::vector<Rec>* out, int capacity = 256)
    {
        ZTerrainPoint start(sx, sy);
        m_Goal = ZTerrainPoint(gx, gy);
        std::vector<ZRoadWaypoint> records(capacity > 0 ? capacity : 1);
        int count = -1;
        const int result = m_Map->FindRoute(&start, &m_Goal, records.data(), capacity, &count);
        Collect(records, count, out);
        return result;
    }

    static void Collect(const std::vector<ZRoadWaypoint>& records, int count, std::vector<Rec>* out)
    {
        if (!out)
            return;
        out->clear();
        for (int i = 0; i < count; ++i)
            out->push_back({records[i].fromX, records[i].fromY, records[i].toX, records[i].toY, records[i].kind});
    }

    std::unique_ptr<ZRoadMap> m_Map = std::make_unique<ZRoadMap>();
    std::unique_ptr<ZBitArray> m_Bits;
    ZTerrainPoint m_Goal;
};

// Every record of odd index is a gate whose tiles are 8-neighbours; walks start where the previous record
// ended.
void ExpectAlternating(const std::vector<Rec>& route)
{
    ASSERT_EQ(1u, route.size() % 2);
    for (size_t i = 0; i < route.size(); ++i) {
        EXPECT_EQ(i % 2 ? G : W, route[i].kind) << i;
        if (i > 0) {
            EXPECT_EQ(route[i - 1].toX, route[i].fromX) << i;
            EXPECT_EQ(route[i - 1].toY, route[i].fromY) << i;
        }
        if (i % 2) {
            EXPECT_LE(std::abs(route[i].toX - route[i].fromX), 1);
            EXPECT_LE(std::abs(route[i].toY - route[i].fromY), 1);
        }
    }
}
} // namespace

TEST_F(RoadMapTest, AreasAreLabelledInScanOrder)
{
    // One sector: a wall at x = 10, and right of it a wall at y = 5. A diagonal pair whose corner is blocked
    // on both sides stays apart; with one side free it joins.
    Grid grid = Open(32, 32);
    Block(grid, 10, 0, 10, 31);
    Block(grid, 11, 5, 31, 5);
    Block(grid, 20, 20, 31, 31); // a block holding two diagonal pockets
    grid[21][21] = '.';
    grid[22][22] = '.'; // touches (21, 21) only across a corner blocked on both sides
    grid[25][25] = '.';
    grid[26][26] = '.';
    grid[25][26] = '.'; // (26, 25) free: joins (25, 25) and (26, 26)
    Build(grid, 32, 32);

    const ZRoadSector& sector = m_Map->GetSector(0);
    ASSERT_EQ(6, sector.areaCount);
    const struct
    {
        int x, y, label;
    } cases[] = {{0, 0, 0},   {9, 31, 0},  {11, 0, 1},  {31, 4, 1},  {11, 6, 2},  {19, 31, 2},
                 {21, 21, 3}, {22, 22, 4}, {25, 25, 5}, {26, 26, 5}, {26, 25, 5}, {10, 3, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(c.label, m_Map->GetLabel(c.x, c.y)) << c.x << "," << c.y;
    const int seeds[][2] = {{0, 0}, {11, 0}, {11, 6}, {21, 21}, {22, 22}, {25, 25}};
    for (int a = 0; a < 6; ++a) {
        EXPECT_EQ(seeds[a][0], sector.areas[a].seedX) << a;
        EXPECT_EQ(seeds[a][1], sector.areas[a].seedY) << a;
    }
}

TEST_F(RoadMapTest, LinksFollowCornersThenXEdgesThenYEdges)
{
    Build(Open(64, 64), 64, 64);
    // Sector 0 (origin 0, 0): the corner towards 17, the x edge towards 16, the y edge towards 1; each the
    // first crossing of its scan.
    const ZRoadSector& s0 = m_Map->GetSector(0);
    ASSERT_EQ(1, s0.areaCount);
    ASSERT_EQ(3, s0.linkCount);
    const struct
    {
        int toSector, x1, y1, x2, y2;
    } expected[] = {{17, 31, 31, 32, 32}, {16, 31, 0, 32, 0}, {1, 0, 31, 0, 32}};
    for (int i = 0; i < 3; ++i) {
        const ZRoadLink& l = s0.links[i];
        EXPECT_EQ(expected[i].toSector, l.toSector) << i;
        EXPECT_EQ(0, l.fromArea);
        EXPECT_EQ(0, l.toArea);
        EXPECT_EQ(expected[i].x1, l.x1) << i;
        EXPECT_EQ(expected[i].y1, l.y1) << i;
        EXPECT_EQ(expected[i].x2, l.x2) << i;
        EXPECT_EQ(expected[i].y2, l.y2) << i;
        EXPECT_EQ(ZRoadLink::Neighbour, l.kind);
    }
    // Sector 17 sees the same crossings from the other side: corner towards 0, x edge towards 1, y edge
    // towards 16.
    const ZRoadSector& s17 = m_Map->GetSector(17);
    ASSERT_EQ(3, s17.linkCount);
    EXPECT_EQ(0, s17.links[0].toSector);
    EXPECT_EQ(1, s17.links[1].toSector);
    EXPECT_EQ(32, s17.links[1].x1);
    EXPECT_EQ(32, s17.links[1].y1);
    EXPECT_EQ(16, s17.links[2].toSector);
    // Off the map there is nothing to link to.
    EXPECT_TRUE(m_Map->IsWideObstacle(64, 0));
    EXPECT_EQ(0, m_Map->GetSector(32).areaCount);
}

TEST_F(RoadMapTest, RouteAlternatesWalkAndGate)
{
    Build(Open(96, 32), 96, 32);
    std::vector<Rec> route;
    ASSERT_EQ(ZRoadMap::RouteFound, Route(5, 5, 90, 5, &route));
    const std::vector<Rec> expected = {
        {5, 5, 31, 0, W}, {31, 0, 32, 0, G}, {32, 0, 63, 0, W}, {63, 0, 64, 0, G}, {64, 0, 90, 5, W}};
    EXPECT_EQ(expected, route);
    ExpectAlternating(route);
}

TEST_F(RoadMapTest, RouteEndsAtTheFirstTouchOfTheGoalArea)
{
    // Open: the corner link is the first link of the start sector, and it touches the goal at once.
    Build(Open(64, 64), 64, 64);
    std::vector<Rec> route;
    ASSERT_EQ(ZRoadMap::RouteFound, Route(5, 5, 50, 50, &route));
    EXPECT_EQ((std::vector<Rec>{{5, 5, 31, 31, W}, {31, 31, 32, 32, G}, {32, 32, 50, 50, W}}), route);

    // Corner blocked: sectors 1 and 16 tie; sector 1 comes first in scan order, and its link towards the
    // goal sector ends the search although 16 is open too.
    Grid grid = Open(64, 64);
    Block(grid, 31, 31, 31, 31);
    Build(grid, 64, 64);
    ASSERT_EQ(ZRoadMap::RouteFound, Route(5, 5, 50, 50, &route));
    EXPECT_EQ((std::vector<Rec>{
                  {5, 5, 0, 31, W}, {0, 31, 0, 32, G}, {0, 32, 31, 32, W}, {31, 32, 32, 32, G}, {32, 32, 50, 50, W}}),
              route);
}

TEST_F(RoadMapTest, EndPointCases)
{
    Grid grid = Open(64, 64);
    Block(grid, 40, 0, 40, 63); // splits sectors 16 and 17 into two areas each
    std::vector<Rec> route;

    ZTerrainPoint start(1, 1), goal(2, 2);
    int count = -1;
    ZRoadWaypoint records[8];
    EXPECT_EQ(ZRoadMap::RouteNotBuilt, m_Map->FindRoute(&start, &goal, records, 8, &count));

    Build(grid, 64, 64);
    // Same area: no records.
    EXPECT_EQ(ZRoadMap::RouteFound, Route(1, 1, 20, 20, &route));
    EXPECT_TRUE(route.empty());
    // Off the map, start on an obstacle.
    EXPECT_EQ(ZRoadMap::RouteBadEnds, Route(1, 1, 64, 5, &route));
    EXPECT_EQ(ZRoadMap::RouteBadEnds, Route(-1, 1, 5, 5, &route));
    EXPECT_EQ(ZRoadMap::RouteBadEnds, Route(40, 5, 5, 5, &route));
    // A goal on the wall is walked towards the start and written back.
    EXPECT_EQ(ZRoadMap::RouteFound, Route(45, 10, 40, 12, &route));
    EXPECT_EQ(41, m_Goal.x);
    EXPECT_EQ(11, m_Goal.y);
    // A route that does not fit keeps its start-side part, ending with a walk.
    ASSERT_EQ(ZRoadMap::RouteFound, Route(5, 5, 35, 5, &route));
    ASSERT_EQ(3u, route.size());
    std::vector<Rec> cut;
    EXPECT_EQ(ZRoadMap::RouteTooLong, Route(5, 5, 35, 5, &cut, 2));
    EXPECT_EQ((std::vector<Rec>{route[0]}), cut);
}

TEST_F(RoadMapTest, RouteToClosestReachesTheNearestSearchedArea)
{
    // The goal sits on an island inside sector 17; the rest of that sector is reachable.
    Grid grid = Open(64, 64);
    Block(grid, 46, 46, 50, 46);
    Block(grid, 46, 50, 50, 50);
    Block(grid, 46, 46, 46, 50);
    Block(grid, 50, 46, 50, 50);
    Build(grid, 64, 64);
    EXPECT_EQ(1, m_Map->GetLabel(48, 48));

    std::vector<Rec> route;
    ASSERT_EQ(ZRoadMap::RouteNone, Route(5, 5, 48, 48, &route));
    EXPECT_TRUE(route.empty());
    int count = -1;
    ZRoadWaypoint records[16];
    // RouteToClosest writes into the array FindRoute was given; ask again with a kept array.
    ZTerrainPoint start(5, 5), goal(48, 48);
    ASSERT_EQ(ZRoadMap::RouteNone, m_Map->FindRoute(&start, &goal, records, 16, &count));
    ASSERT_EQ(ZRoadMap::RouteFound, m_Map->RouteToClosest(&count));
    Collect(std::vector<ZRoadWaypoint>(records, records + 16), count, &route);
    // Sector 17's outer area (seed 32, 32) is at sector distance 0 from the goal.
    EXPECT_EQ((std::vector<Rec>{{5, 5, 31, 31, W}, {31, 31, 32, 32, G}, {32, 32, 32, 32, W}}), route);

    // With nothing searched but the start area, the route stays inside it and ends at its seed.
    Grid closed = Open(64, 64);
    Block(closed, 0, 10, 63, 10);
    Build(closed, 64, 64);
    start = ZTerrainPoint(5, 5);
    goal = ZTerrainPoint(5, 40);
    ASSERT_EQ(ZRoadMap::RouteNone, m_Map->FindRoute(&start, &goal, records, 16, &count));
    ASSERT_EQ(ZRoadMap::RouteFound, m_Map->RouteToClosest(&count));
    ASSERT_EQ(1, count);
    EXPECT_EQ((Rec{5, 5, 0, 0, W}),
              (Rec{records[0].fromX, records[0].fromY, records[0].toX, records[0].toY, records[0].kind}));
}

TEST_F(RoadMapTest, WallAlongASectorBorder)
{
    // The last column of sector 0 is a wall with one gap at y = 20: the gap is the only gate.
    Grid grid = Open(64, 32);
    Block(grid, 31, 0, 31, 19);
    Block(grid, 31, 21, 31, 31);
    Build(grid, 64, 32);
    ASSERT_EQ(1, m_Map->GetSector(0).linkCount);
    std::vector<Rec> route;
    ASSERT_EQ(ZRoadMap::RouteFound, Route(5, 5, 40, 5, &route));
    EXPECT_EQ((std::vector<Rec>{{5, 5, 31, 20, W}, {31, 20, 32, 20, G}, {32, 20, 40, 5, W}}), route);

    // The first column of the next sector walled off completely: no link, no route.
    Grid wall = Open(64, 32);
    Block(wall, 32, 0, 32, 31);
    Build(wall, 64, 32);
    EXPECT_EQ(0, m_Map->GetSector(0).linkCount);
    EXPECT_EQ(ZRoadMap::RouteNone, Route(5, 5, 40, 5, &route));
}

TEST_F(RoadMapTest, IsolatedCellsAreCappedWithoutDeepRecursion)
{
    // Free only at even x and even y: 256 single-tile areas, of which a sector keeps the first 32 in scan
    // order; the others become obstacles of the road map.
    Grid grid(32, std::string(32, '#'));
    for (int x = 0; x < 32; x += 2)
        for (int y = 0; y < 32; y += 2)
            grid[y][x] = '.';
    Build(grid, 32, 32);
    const ZRoadSector& sector = m_Map->GetSector(0);
    EXPECT_EQ(32, sector.areaCount);
    EXPECT_EQ(224, m_Map->GetDroppedAreas());
    EXPECT_EQ(0, m_Map->GetLabel(0, 0));
    EXPECT_EQ(15, m_Map->GetLabel(0, 30));
    EXPECT_EQ(31, m_Map->GetLabel(2, 30));
    EXPECT_TRUE(m_Map->IsWideObstacle(4, 0));
    EXPECT_FALSE(m_Map->IsWideObstacle(2, 2));

    // A whole open 512 x 512 map floods every sector as one area.
    Build(Open(512, 512), 512, 512);
    for (int s = 0; s < ZRoadMap::SectorCount; ++s)
        ASSERT_EQ(1, m_Map->GetSector(s).areaCount) << s;
}

TEST_F(RoadMapTest, LinksBeyondTheCapAreDroppedButRoutesStillReadBack)
{
    // Sector 0 is open; sector 16 holds 16 row stripes and sector 1 16 column stripes, each its own area, so
    // sector 0 would need 1 + 16 + 16 links.
    Grid grid = Open(64, 64);
    Block(grid, 32, 0, 63, 31);
    for (int y = 0; y < 32; y += 2)
        for (int x = 32; x < 64; ++x)
            grid[y][x] = '.';
    Block(grid, 0, 32, 31, 63);
    for (int x = 0; x < 32; x += 2)
        for (int y = 32; y < 64; ++y)
            grid[y][x] = '.';
    Build(grid, 64, 64);
    EXPECT_EQ(32, m_Map->GetSector(0).linkCount);
    EXPECT_EQ(1, m_Map->GetDroppedLinks());

    // The dropped link is the last crossing (x = 30 into sector 1); the stripe still routes into sector 0.
    std::vector<Rec> route;
    ASSERT_EQ(ZRoadMap::RouteFound, Route(30, 50, 5, 5, &route));
    EXPECT_EQ((std::vector<Rec>{{30, 50, 30, 32, W}, {30, 32, 30, 31, G}, {30, 31, 5, 5, W}}), route);
}

TEST_F(RoadMapTest, BridgesLinkTheirBanks)
{
    // A river along x = 31..33 with a bridge from (29, 10) over (30, 10) and (34, 10) to (35, 10).
    Grid grid = Open(64, 32);
    Block(grid, 30, 0, 34, 31);
    ZRoadBridge bridge;
    bridge.p1 = ZTerrainPoint(29, 10);
    bridge.p2 = ZTerrainPoint(30, 10);
    bridge.p3 = ZTerrainPoint(34, 10);
    bridge.p4 = ZTerrainPoint(35, 10);
    Build(grid, 64, 32, &bridge);
    std::vector<Rec> route;
    ASSERT_EQ(ZRoadMap::RouteFound, Route(5, 5, 50, 5, &route));
    EXPECT_EQ((std::vector<Rec>{{5, 5, 29, 10, W},
                                {29, 10, 30, 10, ZRoadWaypoint::Bridge},
                                {30, 10, 34, 10, W},
                                {34, 10, 35, 10, ZRoadWaypoint::Bridge},
                                {35, 10, 50, 5, W}}),
              route);
    ASSERT_EQ(ZRoadMap::RouteFound, Route(50, 5, 5, 5, &route));
    EXPECT_EQ((std::vector<Rec>{{50, 5, 35, 10, W},
                                {35, 10, 34, 10, ZRoadWaypoint::Bridge},
                                {34, 10, 30, 10, W},
                                {30, 10, 29, 10, ZRoadWaypoint::Bridge},
                                {29, 10, 5, 5, W}}),
              route);
}

TEST(RoadMapBuild, RejectsSizesOutsideTheMap)
{
    auto map = std::make_unique<ZRoadMap>();
    ZBitArray bits(16);
    EXPECT_EQ(1, map->Build(0, 4, nullptr, &bits, nullptr));
    EXPECT_EQ(1, map->Build(513, 4, nullptr, &bits, nullptr));
    EXPECT_EQ(1, map->Build(4, 4, nullptr, nullptr, nullptr));
    EXPECT_FALSE(map->IsBuilt());
    int count = 0;
    EXPECT_EQ(ZRoadMap::RouteNotBuilt, map->RouteToClosest(&count));
}

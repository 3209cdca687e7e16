/*
 * Tests ZPathManager from loading a map to handing finished paths to units. FindPath only queues a
 * request, Update works on the queue and on the running routes within a budget, and DeliverPaths
 * hands over what is finished, as a path or as not found. The tests drive these steps themselves
 * on one thread and read the outcome from the manager's handed list and the unit's attached paths.
 * A map must be loaded before a request can succeed, and Clear drops queued requests and
 * undelivered results.
 */
#include "world/ZPathManager.h"

#include "Zavex/world/PathManagerFakes.h"
#include "core/ZBitArray.h"
#include "world/ZDynamicMap.h"
#include "world/ZPath.h"
#include "world/ZTerrainPoint.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using navtest::Block;
using navtest::EntityId;
using navtest::FakeEntity;
using navtest::Grid;
using navtest::GridMapSource;
using navtest::Open;
using navtest::PathUnit;
using navtest::Points;
using navtest::RecordingPathManager;

namespace {
// Columns are 512 tiles apart whatever the height of the map, so (1, 2) is 514. This differs from
// a grid packed by its own height, and y must stay below 512 or it lands in the next column.
int Index(int x, int y)
{
    return (x << 9) + y;
}

// Runs Update and DeliverPaths until something was handed over or the limit is reached; returns the number
// of updates it took (limit + 1 when nothing came).
int Serve(RecordingPathManager& pm, int limit = 400)
{
    // Compared with the count on entry, so earlier deliveries do not end the loop. A result of 1
    // means a single update was enough. Not-found results are handed over too and also count.
    const size_t before = pm.handed.size();
    for (int n = 1; n <= limit; ++n) {
        pm.Update(ZPathManager::ThreadBudget);
        pm.DeliverPaths();
        if (pm.handed.size() > before)
            return n;
    }
    return limit + 1;
}

// Runs until no request is queued and no route is in progress.
void Drain(RecordingPathManager& pm)
{
    // Both counts matter: a request leaves the queue when its route starts, but the route may need
    // more updates. Unlike Serve, this delivers once at the end, so finished results pile up until
    // then.
    for (int n = 0; n < 400 && (pm.GetQueuedCount() > 0 || pm.GetActiveFinders() > 0); ++n)
        pm.Update(ZPathManager::ThreadBudget);
    pm.DeliverPaths();
}

// Looks at the listed points only, not at the tiles between them.
bool OnWall(const Grid& grid, const Points& points)
{
    for (const auto& p : points)
        if (navtest::BlockedAt(grid, p.first, p.second, false))
            return true;
    return false;
}

// A loaded manager over a grid.
struct Level
{
    // Keeps the map source next to the manager that was loaded from it. pm is declared last, so it
    // is destroyed before the map it was given.
    Level(const Grid& g, int width, int height)
        : grid(g)
        , map(g, width, height)
    {
        EXPECT_EQ(PM_OK, pm.LoadFromPMap(&map));
    }
    Grid grid;
    GridMapSource map;
    RecordingPathManager pm;
};
} // namespace

// Queueing needs no loaded map, and equal requests from one unit are not merged at this stage, so
// the same call can fill the queue. A refused request leaves the count unchanged, and a null unit
// is refused even when there is room.
TEST(PathManagerRequests, QueueHoldsFiveHundredTwelveAndClearFreesThem)
{
    RecordingPathManager pm;
    PathUnit unit(ENTID_HUMAN, EntityId(1, 1), 1.0f);
    ZTerrainPoint start(1, 1), goal(2, 2);
    for (int i = 0; i < ZPathManager::MaxRequests; ++i)
        ASSERT_EQ(PM_OK, pm.FindPath(start, goal, &unit));
    EXPECT_EQ(PM_FAIL, pm.FindPath(start, goal, &unit));
    EXPECT_EQ(ZPathManager::MaxRequests, pm.GetQueuedCount());

    pm.Clear();
    EXPECT_EQ(0, pm.GetQueuedCount());
    pm.Update(ZPathManager::ThreadBudget);
    EXPECT_EQ(0, pm.DeliverPaths());
    EXPECT_EQ(PM_FAIL, pm.FindPath(start, goal, nullptr));
    EXPECT_EQ(0, pm.GetQueuedCount());
}

// The fraction is cut off and the result capped at 3, so 2.9 gives 2 and 7.0 gives 3. Aircraft get
// class 0 whatever their width. Negative and NaN widths also give 0; NaN needs care because
// converting it to an integer is undefined.
TEST(PathManagerRequests, WidthClassOfAUnit)
{
    struct Case
    {
        float width;
        bool aircraft;
        int expected;
    };
    const Case cases[] = {
        {0.5f, false, 0}, {1.0f, false, 1}, {2.9f, false, 2},  {3.5f, false, 3},
        {7.0f, false, 3}, {3.0f, true, 0},  {-1.0f, false, 0}, {std::numeric_limits<float>::quiet_NaN(), false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ZPathManager::WidthClassOf(c.width, c.aircraft)) << c.width;
}

TEST(PathManagerLoad, CostMapStaticBitsAndRoadMaps)
{
    Grid grid = Open(64, 64);
    Block(grid, 20, 30, 20, 30);
    Level level(grid, 64, 64);
    level.map.SetHeight(1, 2, 255);
    level.map.SetHeight(3, 4, 100);
    // Level has already loaded the map, so the heights set since then are picked up only by
    // loading again.
    ASSERT_EQ(PM_OK, level.pm.LoadFromPMap(&level.map));
    ZPathManager& pm = level.pm;

    EXPECT_TRUE(pm.IsLoaded());
    EXPECT_EQ(64, pm.GetMapWidth());
    // Costs are capped at 250: the height 255 becomes 250, while 100 passes unchanged.
    EXPECT_EQ(250, pm.GetCostMap()[Index(1, 2)]);
    EXPECT_EQ(100, pm.GetCostMap()[Index(3, 4)]);
    EXPECT_NE(0, pm.GetStaticObstacles().IsEnabled(Index(20, 30)));
    // Still one tile, so the widening and the border band go into the road maps and not into these
    // static bits.
    EXPECT_EQ(1, pm.GetStaticObstacles().Count());

    // Aircraft fly over blocked terrain; ground classes do not, and wider ones keep farther off it.
    EXPECT_FALSE(pm.InWideObstacles(0, 20, 30));
    // Class 1 blocks just the tile itself. Class 2 reaches two tiles further, so 22 is blocked and
    // 23 free. Class 3 reaches three, and (23, 33) shows that the widened area is a square with
    // its corners included.
    EXPECT_TRUE(pm.InWideObstacles(1, 20, 30));
    EXPECT_FALSE(pm.InWideObstacles(1, 21, 30));
    EXPECT_TRUE(pm.InWideObstacles(2, 22, 30));
    EXPECT_FALSE(pm.InWideObstacles(2, 23, 30));
    EXPECT_TRUE(pm.InWideObstacles(3, 23, 33));
    // Tiles beyond a small map are obstacles of every road map; the border band only of classes 2 and 3.
    for (int w = 0; w < ZPathManager::WidthClasses; ++w) {
        EXPECT_TRUE(pm.InWideObstacles(w, 64, 10)) << w;
        EXPECT_TRUE(pm.InWideObstacles(w, 10, 64)) << w;
    }
    EXPECT_FALSE(pm.InWideObstacles(1, 0, 10));
    // The band is as wide as the class: tiles 0 and 1 for class 2, and 61 to 63 on the far side
    // for class 3.
    EXPECT_TRUE(pm.InWideObstacles(2, 1, 10));
    EXPECT_FALSE(pm.InWideObstacles(2, 2, 10));
    EXPECT_TRUE(pm.InWideObstacles(3, 10, 61));
    EXPECT_FALSE(pm.InWideObstacles(3, 10, 60));
    // A class outside 0 to 3 is answered as blocked.
    EXPECT_TRUE(pm.InWideObstacles(7, 10, 10));
}

TEST(PathManagerLoad, BreakableSceneryBlocksTheClassesItIsTooStrongFor)
{
    struct Case
    {
        uint32_t strength;
        bool air;
        bool blocks[4];
    };
    // Ground thresholds 0, 5, 10 for classes 1..3; the aircraft road map only takes the heaviest scenery.
    const Case cases[] = {{3, false, {false, true, false, false}},
                          {7, false, {false, true, true, false}},
                          {12, false, {false, true, true, true}},
                          {100, true, {false, false, false, false}},
                          {3000, true, {true, false, false, false}}};
    for (const Case& c : cases) {
        GridMapSource map(Open(64, 64), 64, 64);
        // The position 40.5 lies in tile 40. The scenery is pushed before the manager loads,
        // because the road maps are built from the dynamic maps at that point.
        FakeEntity scenery(ENTID_GENERAL, EntityId(0, 5), 1.0f, 1.0f, 40.5f, 40.5f, ZVector3(0.0f, 0.0f, 1.0f),
                           c.strength);
        ZDynamicMap& dynamicMap = c.air ? map.air : map.ground;
        dynamicMap.Push(&scenery);
        // Checks the setup first, so that a wrong road map below cannot be caused by scenery that
        // never reached the map.
        ASSERT_TRUE(dynamicMap.BreakableObstacle(40, 40));
        RecordingPathManager pm;
        ASSERT_EQ(PM_OK, pm.LoadFromPMap(&map));
        for (int w = 0; w < ZPathManager::WidthClasses; ++w)
            EXPECT_EQ(c.blocks[w], pm.InWideObstacles(w, 40, 40)) << "strength " << c.strength << " class " << w;
    }
}

TEST(PathManagerLoad, RefusesMissingOrOversizedMaps)
{
    RecordingPathManager pm;
    EXPECT_EQ(PM_FAIL, pm.LoadFromPMap(static_cast<ZPathMapSource*>(nullptr)));
    // Each side is tried at 0 and at 513, just outside the accepted range; 512 loads in another
    // test.
    const int sizes[][2] = {{0, 10}, {10, 0}, {513, 10}, {10, 513}};
    for (const auto& size : sizes) {
        GridMapSource map(Grid(), size[0], size[1]);
        EXPECT_EQ(PM_FAIL, pm.LoadFromPMap(&map)) << size[0] << "x" << size[1];
        EXPECT_FALSE(pm.IsLoaded());
        // The size is checked before any tile is read.
        EXPECT_EQ(0, map.tileReads.load());
    }
}

TEST(PathManagerLoad, PreprocessWidthDilatesAndBordersPerClass)
{
    RecordingPathManager idle;
    ZBitArray bits(ZPathManager::MapSide * ZPathManager::MapSide);
    EXPECT_EQ(PM_NOT_LOADED, idle.PreprocessWidth(2, 255, bits));

    Level level(Open(64, 64), 64, 64);
    // Starts from a fresh array with the single tile (30, 30) set, so whatever else is set
    // afterwards was added by PreprocessWidth.
    auto dilated = [&](unsigned char w) {
        ZBitArray b(ZPathManager::MapSide * ZPathManager::MapSide);
        b.Enable(Index(30, 30));
        EXPECT_EQ(PM_OK, level.pm.PreprocessWidth(w, 255, b));
        return b;
    };
    // These widths add neither neighbours nor a border, so the one tile remains.
    for (unsigned char w : {0, 1, 4, 10})
        EXPECT_EQ(1, dilated(w).Count()) << int(w);

    const ZBitArray two = dilated(2);
    // Width 2 turns the tile into the square from 28 to 32 on both axes. 27 and 33 are the first
    // free tiles beyond it.
    EXPECT_NE(0, two.IsEnabled(Index(28, 32)));
    EXPECT_NE(0, two.IsEnabled(Index(32, 28)));
    EXPECT_EQ(0, two.IsEnabled(Index(33, 30)));
    EXPECT_EQ(0, two.IsEnabled(Index(30, 27)));
    EXPECT_NE(0, two.IsEnabled(Index(1, 40)));
    EXPECT_EQ(0, two.IsEnabled(Index(2, 40)));
    EXPECT_NE(0, two.IsEnabled(Index(40, 62)));
    EXPECT_EQ(0, two.IsEnabled(Index(40, 61)));
    EXPECT_EQ(0, two.IsEnabled(Index(64, 40))); // nothing is written beyond the map
}

TEST(PathManagerLocal, WindowMarginsAndTheRoadMapRule)
{
    Level level(Open(512, 512), 512, 512);
    PathUnit unit(ENTID_HUMAN, EntityId(1, 1), 1.0f);
    struct Case
    {
        ZTerrainPoint start, goal, lo, hi;
    };
    // The window is the box around both ends plus a margin, and its area must stay below 9216. In
    // the first case the box is 11 wide: margin 42 gives 95 x 95 = 9025, while 43 would give 97 x
    // 97 = 9409. In the second the box is 64 wide: margin 16 gives exactly 96 x 96 = 9216, so 15
    // is taken. Clipping comes after the margin is chosen, so a window at the map edge is not
    // extended on its other side.
    const Case cases[] = {
        {{100, 100}, {110, 110}, {58, 58}, {152, 152}},   // margin 42: 95 x 95
        {{100, 100}, {163, 163}, {85, 85}, {178, 178}},   // the 16-margin window has exactly 9216: margin 15
        {{200, 200}, {200, 200}, {153, 153}, {247, 247}}, // margin 47
        {{5, 15}, {15, 5}, {0, 0}, {57, 57}},             // clipped at the low edges
        {{500, 500}, {510, 510}, {458, 458}, {511, 511}}, // clipped at the high edges
    };
    for (const Case& c : cases) {
        ZTerrainPoint start = c.start, goal = c.goal, lo, hi;
        ZPath* out = nullptr;
        EXPECT_EQ(PM_OK, level.pm.FindLocalPath(start, goal, &unit, &out, false));
        level.pm.GetLastWindow(lo, hi);
        EXPECT_EQ(c.lo, lo) << c.start.x << "," << c.start.y;
        EXPECT_EQ(c.hi, hi) << c.start.x << "," << c.start.y;
        // Equal ends count as success, but there is no path to return.
        if (c.start == c.goal)
            EXPECT_EQ(nullptr, out);
        else {
            ASSERT_NE(nullptr, out);
            EXPECT_EQ(c.goal, (*out)[out->GetCount() - 1]);
        }
    }

    // 100 apart in x and y: the 16-margin window has 133 x 133 tiles, so no local search; the request goes to
    // the road map and takes more than one update.
    ZTerrainPoint start(100, 100), goal(200, 200);
    // out starts as a valid pointer so that the reset to null on failure can be seen.
    ZPath dummy;
    ZPath* out = &dummy;
    EXPECT_EQ(PM_FAIL, level.pm.FindLocalPath(start, goal, &unit, &out, false));
    EXPECT_EQ(nullptr, out);
    ASSERT_EQ(PM_OK, level.pm.FindPath(start, goal, &unit));
    level.pm.Update(ZPathManager::ThreadBudget);
    // Nothing is ready after one update, and the finder stays active to carry on in the next one.
    EXPECT_EQ(0, level.pm.DeliverPaths());
    EXPECT_EQ(1u, level.pm.GetActiveFinders());
    EXPECT_LE(Serve(level.pm), 400);
    ASSERT_EQ(1u, unit.attached.size());
    EXPECT_EQ(std::make_pair(100, 100), unit.attached[0].front());
    EXPECT_EQ(std::make_pair(200, 200), unit.attached[0].back());
}

TEST(PathManagerRequests, LocalRequestComesBackAroundAWall)
{
    Grid grid = Open(64, 64);
    // The wall covers rows 0 to 30, so a path that gets past it must have a point below row 30.
    // The loop near the end looks for that.
    Block(grid, 25, 0, 25, 30);
    Level level(grid, 64, 64);
    PathUnit unit(ENTID_TANK, EntityId(1, 2), 1.5f, 10.5f, 10.5f);
    for (int round = 0; round < 3; ++round) {
        ZTerrainPoint start(10, 10), goal(40, 12);
        ASSERT_EQ(PM_OK, level.pm.FindPath(start, goal, &unit));
        EXPECT_EQ(1, Serve(level.pm));
    }
    ASSERT_EQ(3u, unit.attached.size());
    const Points& path = unit.attached.back();
    EXPECT_EQ(std::make_pair(10, 10), path.front());
    EXPECT_EQ(std::make_pair(40, 12), path.back());
    EXPECT_FALSE(OnWall(grid, path));
    bool around = false;
    for (const auto& p : path)
        around = around || p.second > 30;
    EXPECT_TRUE(around);
    EXPECT_EQ(unit.attached[0], path); // pool reuse does not change the result
    // Three requests one after another shared one finder: it went back to the pool after each and
    // was used again.
    EXPECT_EQ(1u, level.pm.GetFinderPoolSize());
    EXPECT_EQ(0u, level.pm.GetActiveFinders());
}

TEST(PathManagerRequests, RoadMapRouteGoesRoundALongWall)
{
    Grid grid = Open(200, 200);
    Block(grid, 100, 0, 100, 150);
    Level level(grid, 200, 200);
    PathUnit unit(ENTID_HUMAN, EntityId(1, 3), 1.0f, 20.5f, 20.5f);
    ZTerrainPoint start(20, 20), goal(180, 20);
    ASSERT_EQ(PM_OK, level.pm.FindPath(start, goal, &unit));
    // The route has to be spread over several updates, in contrast to the local request above,
    // which comes back after one.
    EXPECT_GT(Serve(level.pm), 1);
    ASSERT_EQ(1u, unit.attached.size());
    const Points& path = unit.attached[0];
    EXPECT_EQ(std::make_pair(20, 20), path.front());
    EXPECT_EQ(std::make_pair(180, 20), path.back());
    EXPECT_FALSE(OnWall(grid, path));
    bool around = false;
    for (const auto& p : path)
        around = around || p.second > 150;
    EXPECT_TRUE(around);
    EXPECT_EQ(0u, level.pm.GetActiveFinders());
}

TEST(PathManagerRequests, SecondRequestTakesOverTheFirst)
{
    Level level(Open(200, 200), 200, 200);
    PathUnit unit(ENTID_HUMAN, EntityId(1, 4), 1.0f, 20.5f, 20.5f);
    PathUnit other(ENTID_HUMAN, EntityId(1, 5), 1.0f, 30.5f, 30.5f);

    // Both requests in one update: the second takes the finder of the first.
    ZTerrainPoint start(20, 20), first(30, 25), second(25, 40);
    ASSERT_EQ(PM_OK, level.pm.FindPath(start, first, &unit));
    ASSERT_EQ(PM_OK, level.pm.FindPath(start, second, &unit));
    Drain(level.pm);
    // One path for two requests, and it leads to the second goal: the newer request of a unit
    // replaces the older one.
    ASSERT_EQ(1u, unit.attached.size());
    EXPECT_EQ(std::make_pair(25, 40), unit.attached[0].back());

    // A request while a road-map route of the unit is under way; another unit's route is not touched.
    unit.attached.clear();
    // far and otherGoal are too distant for a local window: with margin 16 the second needs 173 x
    // 63 = 10899 tiles, above the limit of 9216. Both routes are therefore still running when the
    // near request arrives.
    ZTerrainPoint far(180, 180), near(28, 20), otherStart(30, 30), otherGoal(170, 60);
    ASSERT_EQ(PM_OK, level.pm.FindPath(start, far, &unit));
    ASSERT_EQ(PM_OK, level.pm.FindPath(otherStart, otherGoal, &other));
    level.pm.Update(ZPathManager::ThreadBudget);
    ASSERT_EQ(2u, level.pm.GetActiveFinders());
    ASSERT_EQ(PM_OK, level.pm.FindPath(start, near, &unit));
    Drain(level.pm);
    ASSERT_EQ(1u, unit.attached.size());
    EXPECT_EQ(std::make_pair(28, 20), unit.attached[0].back());
    ASSERT_EQ(1u, other.attached.size());
    EXPECT_EQ(std::make_pair(170, 60), other.attached[0].back());
    // The replaced requests are dropped silently and not handed over as not found.
    for (const auto& handed : level.pm.handed)
        EXPECT_TRUE(handed.found);
}

TEST(PathManagerRequests, RequestsThatCannotStartLeadToPathNotFound)
{
    struct Case
    {
        const char* what;
        bool load;
        ZTerrainPoint start, goal;
    };
    const Case cases[] = {{"no map loaded", false, {10, 10}, {20, 20}},
                          {"goal off the map", true, {10, 10}, {600, 10}},
                          {"start off the map", true, {-5, 10}, {10, 10}}};
    for (const Case& c : cases) {
        GridMapSource map(Open(64, 64), 64, 64);
        RecordingPathManager pm;
        if (c.load) {
            ASSERT_EQ(PM_OK, pm.LoadFromPMap(&map));
        }
        PathUnit unit(ENTID_HUMAN, EntityId(1, 6), 1.0f);
        ZTerrainPoint start = c.start, goal = c.goal;
        // FindPath accepts requests that cannot succeed, since it only queues them. The refusal
        // arrives later through DeliverPaths with found set to false, so a caller must not take
        // PM_OK as a promise of a path.
        ASSERT_EQ(PM_OK, pm.FindPath(start, goal, &unit));
        Drain(pm);
        ASSERT_EQ(1u, pm.handed.size()) << c.what;
        EXPECT_FALSE(pm.handed[0].found) << c.what;
        EXPECT_EQ(&unit, pm.handed[0].unit);
        EXPECT_TRUE(unit.attached.empty()) << c.what;
    }
}

TEST(PathManagerRequests, StopRequestAndClearDropTheLevelsWork)
{
    Level level(Open(64, 64), 64, 64);
    PathUnit unit(ENTID_HUMAN, EntityId(1, 7), 1.0f);
    ZTerrainPoint start(10, 10), goal(20, 20);

    // A stop request: Update takes nothing more.
    level.pm.RequestStop();
    ASSERT_EQ(PM_OK, level.pm.FindPath(start, goal, &unit));
    level.pm.Update(ZPathManager::ThreadBudget);
    // The request is still accepted and stays queued, because the stop flag holds back Update and
    // not FindPath.
    EXPECT_EQ(1, level.pm.GetQueuedCount());
    level.pm.StopPathThread(); // no thread: clears and lowers the flag
    EXPECT_FALSE(level.pm.IsStopRequested());
    EXPECT_EQ(0, level.pm.GetQueuedCount());
    EXPECT_FALSE(level.pm.IsLoaded());

    // Results not yet delivered when the level is cleared are dropped.
    ASSERT_EQ(PM_OK, level.pm.LoadFromPMap(&level.map));
    ASSERT_EQ(PM_OK, level.pm.FindPath(start, goal, &unit));
    level.pm.Update(ZPathManager::ThreadBudget);
    // The path is finished but waits for DeliverPaths, which is the moment when Clear must be able
    // to drop it before the unit sees it.
    EXPECT_EQ(1u, level.pm.GetPendingDeliveries());
    level.pm.Clear();
    EXPECT_EQ(0u, level.pm.GetPendingDeliveries());
    EXPECT_EQ(0, level.pm.DeliverPaths());
    EXPECT_TRUE(unit.attached.empty());
    // Clear empties the finder and path pools as well, so nothing from the old level is reused in
    // the next.
    EXPECT_EQ(0u, level.pm.GetFinderPoolSize());
    EXPECT_EQ(0u, level.pm.GetPathPoolSize());
}

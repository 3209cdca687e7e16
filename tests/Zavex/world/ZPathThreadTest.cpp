// The path manager with its path thread running: requests made and results delivered on this (the main)
// thread while units move on the obstacle map; stopping in the middle of the work; two request writers.
#include "world/ZPathManager.h"

#include "Zavex/world/PathManagerFakes.h"
#include "world/ZDynamicMap.h"
#include "world/ZTerrainPoint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using navtest::Block;
using navtest::EntityId;
using navtest::FakeEntity;
using navtest::Grid;
using navtest::GridMapSource;
using navtest::Open;
using navtest::PathUnit;
using navtest::RecordingPathManager;

namespace {
using Clock = std::chrono::steady_clock;

// A guard against a hang, not a timing expectation.
constexpr auto Patience = std::chrono::seconds(120);

struct Request
{
    ZTerrainPoint start;
    ZTerrainPoint goal;  // the first goal asked for
    ZTerrainPoint retry; // asked for after "not found"
};

// The terrain read by the load blocks until a stop has been requested.
class StallingSource : public GridMapSource
{
public:
    using GridMapSource::GridMapSource;

    unsigned char GetTileHeight(long x, long y) override
    {
        if (!entered.exchange(true))
            while (!manager->IsStopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return GridMapSource::GetTileHeight(x, y);
    }

    ZPathManager* manager = nullptr;
    std::atomic<bool> entered{false};
};
} // namespace

TEST(PathThread, DeliversEveryRequestWhileUnitsMove)
{
    Grid grid = Open(128, 128);
    Block(grid, 60, 0, 60, 100);
    GridMapSource map(grid, 128, 128);
    RecordingPathManager pm;

    // Ground units of classes 1 and 2 and aircraft; near goals (local), far goals (road map) and goals off
    // the map, which fail and are asked for again from the hand-over.
    std::vector<std::unique_ptr<PathUnit>> units;
    std::vector<Request> requests;
    const ENTID kinds[] = {ENTID_HUMAN, ENTID_TANK, ENTID_AIR};
    const float widths[] = {1.0f, 2.5f, 3.0f};
    for (int i = 0; i < 24; ++i) {
        const int k = i % 3;
        const int sx = 5 + (i % 6) * 8, sy = 10 + (i / 6) * 12;
        units.push_back(std::make_unique<PathUnit>(kinds[k], EntityId(1, 100 + i), widths[k], sx + 0.5f, sy + 0.5f));
        Request r{{sx, sy}, {sx + 10, sy + 6}, {sx + 12, sy + 3}};
        if (i % 4 == 1)
            r.goal = {100 + i % 10, 20 + i}; // beyond the wall
        if (i % 4 == 3)
            r.goal = {600, sy}; // off the map: not found, then the retry
        requests.push_back(r);
    }
    pm.onNotFound = [&](ZMovableEntity* unit) {
        for (size_t i = 0; i < units.size(); ++i) {
            if (units[i].get() == unit) {
                EXPECT_EQ(PM_OK, pm.FindPath(requests[i].start, requests[i].retry, unit));
            }
        }
    };

    // A unit that walks about on the ground map while the searches read it. Like every unit of a level it
    // exists before the path thread starts.
    FakeEntity walker(ENTID_CAR, EntityId(2, 9), 2.0f, 3.0f, 110.5f, 120.5f);
    map.ground.Push(&walker);

    ASSERT_TRUE(pm.StartPathThread(&map));
    EXPECT_TRUE(pm.IsPathThreadRunning());
    for (size_t i = 0; i < units.size(); ++i)
        ASSERT_EQ(PM_OK, pm.FindPath(requests[i].start, requests[i].goal, units[i].get()));

    auto allServed = [&] {
        for (const auto& unit : units)
            if (unit->attached.empty())
                return false;
        return true;
    };
    const auto deadline = Clock::now() + Patience;
    for (int step = 0; !allServed() && Clock::now() < deadline; ++step) {
        map.ground.Pop(walker, nullptr);
        walker.MoveTo(100.5f + step % 20, 120.5f, ZVector3(1.0f, 0.0f, 0.0f));
        map.ground.Push(&walker);
        pm.DeliverPaths();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pm.StopPathThread();
    EXPECT_FALSE(pm.IsPathThreadRunning());

    for (size_t i = 0; i < units.size(); ++i) {
        const auto& attached = units[i]->attached;
        ASSERT_EQ(1u, attached.size()) << "unit " << i;
        ASSERT_FALSE(attached[0].empty()) << "unit " << i;
        const ZTerrainPoint& goal = i % 4 == 3 ? requests[i].retry : requests[i].goal;
        EXPECT_EQ(std::make_pair(requests[i].start.x, requests[i].start.y), attached[0].front()) << "unit " << i;
        EXPECT_EQ(std::make_pair(goal.x, goal.y), attached[0].back()) << "unit " << i;
    }
}

TEST(PathThread, StopDuringTheLoadJoinsWithoutFinishingIt)
{
    StallingSource map(Open(512, 512), 512, 512);
    RecordingPathManager pm;
    map.manager = &pm;
    ASSERT_TRUE(pm.StartPathThread(&map));
    const auto deadline = Clock::now() + Patience;
    while (!map.entered && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(map.entered);

    pm.StopPathThread();
    EXPECT_FALSE(pm.IsPathThreadRunning());
    EXPECT_FALSE(pm.IsLoaded());
    EXPECT_LT(map.tileReads.load(), 512L * 512L); // the load gave up at the next row
    EXPECT_FALSE(pm.IsStopRequested());
}

TEST(PathThread, StopWithAFullQueueFreesTheLevelsRequests)
{
    GridMapSource map(Open(512, 512), 512, 512);
    RecordingPathManager pm;
    std::vector<std::unique_ptr<PathUnit>> units;
    for (int i = 0; i < 64; ++i)
        units.push_back(std::make_unique<PathUnit>(ENTID_HUMAN, EntityId(1, 200 + i), 1.0f));

    ASSERT_TRUE(pm.StartPathThread(&map));
    for (int i = 0; i < ZPathManager::MaxRequests; ++i) {
        const int u = i % 64;
        ZTerrainPoint start(10 + u * 7, 10 + i % 8), goal(500 - u * 7, 480 - i % 8);
        ASSERT_EQ(PM_OK, pm.FindPath(start, goal, units[u].get()));
    }
    pm.StopPathThread();

    EXPECT_FALSE(pm.IsPathThreadRunning());
    EXPECT_EQ(0, pm.GetQueuedCount());
    EXPECT_EQ(0u, pm.GetPendingDeliveries());
    EXPECT_EQ(0u, pm.GetFinderPoolSize());
    EXPECT_EQ(0u, pm.GetPathPoolSize());
    EXPECT_EQ(0, pm.DeliverPaths());
    for (const auto& unit : units)
        EXPECT_TRUE(unit->attached.empty());

    // The next level starts afresh.
    ASSERT_TRUE(pm.StartPathThread(&map));
    ZTerrainPoint start(20, 20), goal(30, 30);
    ASSERT_EQ(PM_OK, pm.FindPath(start, goal, units[0].get()));
    const auto deadline = Clock::now() + Patience;
    while (units[0]->attached.empty() && Clock::now() < deadline) {
        pm.DeliverPaths();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pm.StopPathThread();
    ASSERT_EQ(1u, units[0]->attached.size());
    EXPECT_EQ(std::make_pair(30, 30), units[0]->attached[0].back());
}

TEST(PathThread, TwoWritersNeverShareASlot)
{
    GridMapSource map(Open(128, 128), 128, 128);
    RecordingPathManager pm;
    const int perWriter = ZPathManager::MaxRequests / 2;
    std::vector<std::unique_ptr<PathUnit>> units;
    for (int i = 0; i < 2 * perWriter; ++i)
        units.push_back(std::make_unique<PathUnit>(ENTID_HUMAN, EntityId(1, 300 + i), 1.0f));
    auto goalOf = [](int i) { return ZTerrainPoint(5 + i % 100, 5 + i / 100); };

    std::atomic<int> refused{0};
    auto writer = [&](int first) {
        for (int i = first; i < first + perWriter; ++i) {
            ZTerrainPoint start(64, 64), goal = goalOf(i);
            if (pm.FindPath(start, goal, units[i].get()) != PM_OK)
                ++refused;
        }
    };
    std::thread a(writer, 0), b(writer, perWriter);
    a.join();
    b.join();
    EXPECT_EQ(0, refused.load());
    EXPECT_EQ(ZPathManager::MaxRequests, pm.GetQueuedCount());

    ASSERT_EQ(PM_OK, pm.LoadFromPMap(&map));
    for (int n = 0; n < 100 && (pm.GetQueuedCount() > 0 || pm.GetActiveFinders() > 0); ++n)
        pm.Update(ZPathManager::ThreadBudget);
    EXPECT_EQ(ZPathManager::MaxRequests, pm.DeliverPaths());
    for (int i = 0; i < 2 * perWriter; ++i) {
        ASSERT_EQ(1u, units[i]->attached.size()) << i;
        const ZTerrainPoint goal = goalOf(i);
        EXPECT_EQ(std::make_pair(goal.x, goal.y), units[i]->attached[0].back()) << i;
    }
}

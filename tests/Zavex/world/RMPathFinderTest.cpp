#include "world/RMPathFinder.h"

#include "Zavex/world/NavFakes.h"
#include "Zavex/world/NavGrid.h"
#include "core/ZFloatToInt.h"
#include "world/ZDynamicMap.h"
#include "world/ZLocalPathFinder.h"
#include "world/ZLocalPathSource.h"
#include "world/ZRoadMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using navtest::EntityId;
using navtest::FakeEntity;
using Pts = std::vector<std::pair<int, int>>;

namespace {
Pts Points(const ZPath& path)
{
    Pts out;
    for (uint32_t i = 0; i < path.GetCount(); ++i)
        out.emplace_back(path[i].x, path[i].y);
    return out;
}

// A path service that records each request and answers with a straight two-point path, or as told.
class ScriptedSource : public ZLocalPathSource
{
public:
    struct Request
    {
        int sx, sy, gx, gy;
        bool goingClose;
        bool operator==(const Request& o) const
        {
            return sx == o.sx && sy == o.sy && gx == o.gx && gy == o.gy && goingClose == o.goingClose;
        }
    };
    std::vector<Request> requests;
    // Fills the path for a request; false answers "no path".
    std::function<bool(const ZTerrainPoint&, const ZTerrainPoint&, ZPath&)> answer =
        [](const ZTerrainPoint& s, const ZTerrainPoint& g, ZPath& p) {
            p.AddPoint(s.x, s.y);
            p.AddPoint(g.x, g.y);
            return true;
        };

    ZPMRV FindLocalPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity*, ZPath** out,
                        bool goingClose) override
    {
        requests.push_back({start.x, start.y, goal.x, goal.y, goingClose});
        m_Scratch.Clear();
        *out = answer(start, goal, m_Scratch) ? &m_Scratch : nullptr;
        return PM_OK;
    }

private:
    ZPath m_Scratch{100};
};

// The path service as the manager runs it: a window around start and goal, margin 16, on a dynamic map.
class WindowSource : public ZLocalPathSource
{
public:
    explicit WindowSource(ZDynamicMap& map)
        : m_Map(map)
    {}

    ZPMRV FindLocalPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit, ZPath** out, bool) override
    {
        *out = nullptr;
        const int m = 16;
        ZTerrainPoint lo(std::max(std::min(start.x, goal.x) - m, 0), std::max(std::min(start.y, goal.y) - m, 0));
        ZTerrainPoint hi(std::min<int>(std::max(start.x, goal.x) + m, m_Map.GetWidth() - 1),
                         std::min<int>(std::max(start.y, goal.y) + m, m_Map.GetHeight() - 1));
        m_Scratch.Clear();
        m_Scratch.SetUnit(unit);
        m_Scratch.SetMover(unit ? unit->GetObjID() : 0, false);
        if (m_Finder->FindSmallPath(nullptr, 10, 1, lo, hi, start, goal, 2, true, 4, nullptr, &m_Map, &m_Scratch) !=
            PF_DONE)
            return PM_FAIL;
        if (m_Scratch.GetCount() > 0)
            *out = &m_Scratch;
        return PM_OK;
    }

private:
    ZDynamicMap& m_Map;
    std::unique_ptr<ZLocalPathFinder> m_Finder = std::make_unique<ZLocalPathFinder>();
    ZPath m_Scratch{100};
};

class RMFinderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Target.SetUnit(&m_Unit);
        m_Target.SetMover(m_Unit.GetObjID(), false);
        m_Finder.SetOwner(&m_Source);
        m_Finder.SetGrid(512, 512, nullptr);
        m_Finder.SetDynamicMap(&m_Map);
    }

    void Start(std::vector<ZRoadWaypoint> route, ZTerrainPoint start, ZTerrainPoint goal, unsigned char cls = 1)
    {
        m_Route = std::move(route);
        m_Finder.Setup(nullptr, m_Route.data(), static_cast<int>(m_Route.size()), 10, cls, start, goal, &m_Target);
    }

    // Runs the route as the manager does: every leg appended to the own path until the route is finished.
    int Run()
    {
        int legs = 0;
        while (m_Finder.Step(nullptr) == RMPathFinder::StepLeg) {
            m_Finder.GetPath()->Merge(m_Target, 0);
            ++legs;
        }
        return legs;
    }

    FakeEntity m_Unit{ENTID_CAR, EntityId(1, 77), 1.0f, 1.0f, 0.5f, 0.5f};
    ZDynamicMap m_Map{512, 512};
    ScriptedSource m_Source;
    ZPath m_Target{100};
    RMPathFinder m_Finder;
    std::vector<ZRoadWaypoint> m_Route;
};

constexpr int W = ZRoadWaypoint::Walk;
constexpr int G = ZRoadWaypoint::Gate;
} // namespace

TEST_F(RMFinderTest, WithoutRecordsOneLegFromStartToGoal)
{
    Start({}, {5, 5}, {300, 300});
    EXPECT_EQ(-1, m_Finder.GetCurrentIndex());
    EXPECT_EQ(1, Run());
    EXPECT_EQ((std::vector<ScriptedSource::Request>{{5, 5, 300, 300, false}}), m_Source.requests);
    EXPECT_EQ((Pts{{5, 5}, {300, 300}}), Points(*m_Finder.GetPath()));
}

TEST_F(RMFinderTest, LegsJoinEachWalkToTheGateAfterIt)
{
    // Far from the goal: no shortcut. Gates step in x; the line to the goal runs along y = 0 here, so the
    // gates stay.
    Start({{0, 0, 31, 0, W}, {31, 0, 32, 0, G}, {32, 0, 63, 0, W}, {63, 0, 64, 0, G}, {64, 0, 400, 0, W}}, {0, 0},
          {400, 0});
    m_Target.SetMover(m_Unit.GetObjID(), true); // the request recorded a unit going close
    EXPECT_EQ(3, Run());
    EXPECT_EQ((std::vector<ScriptedSource::Request>{{0, 0, 32, 0, true}, {32, 0, 64, 0, true}, {64, 0, 400, 0, true}}),
              m_Source.requests);
    EXPECT_EQ((Pts{{0, 0}, {32, 0}, {64, 0}, {400, 0}}), Points(*m_Finder.GetPath()));
}

TEST_F(RMFinderTest, ShortcutNearTheGoal)
{
    const std::vector<ZRoadWaypoint> route = {
        {0, 0, 31, 0, W}, {31, 0, 32, 0, G}, {32, 0, 63, 0, W}, {63, 0, 64, 0, G}, {64, 0, 100, 0, W}};
    // Within 160 of the goal and the local path reaches it: the route ends with the first leg.
    Start(route, {0, 0}, {100, 0});
    EXPECT_EQ(1, Run());
    EXPECT_EQ((std::vector<ScriptedSource::Request>{{0, 0, 100, 0, false}}), m_Source.requests);
    EXPECT_EQ((Pts{{0, 0}, {100, 0}}), Points(*m_Finder.GetPath()));

    // A local path that stops two tiles short is dropped; the leg goes to its gate instead.
    m_Source.requests.clear();
    m_Source.answer = [](const ZTerrainPoint& s, const ZTerrainPoint& g, ZPath& p) {
        p.AddPoint(s.x, s.y);
        p.AddPoint(g.x == 100 ? 98 : g.x, g.y);
        return true;
    };
    Start(route, {0, 0}, {100, 0});
    m_Finder.Step(nullptr);
    EXPECT_EQ((std::vector<ScriptedSource::Request>{{0, 0, 100, 0, false}, {0, 0, 32, 0, false}}), m_Source.requests);
    EXPECT_EQ((Pts{{0, 0}, {32, 0}}), Points(m_Target));
}

TEST_F(RMFinderTest, AFailedLegAddsNothing)
{
    Start({{0, 0, 31, 0, W}, {31, 0, 32, 0, G}, {32, 0, 400, 0, W}}, {0, 0}, {400, 0});
    m_Source.answer = [](const ZTerrainPoint&, const ZTerrainPoint&, ZPath&) { return false; };
    EXPECT_EQ(RMPathFinder::StepLeg, m_Finder.Step(nullptr));
    EXPECT_EQ(0u, m_Target.GetCount());
    EXPECT_FALSE(m_Finder.HasReached());
    // The next leg starts from the record's own from-tile again, since nothing was reached.
    EXPECT_EQ(RMPathFinder::StepLeg, m_Finder.Step(nullptr));
    EXPECT_EQ(32, m_Source.requests.back().sx);
    EXPECT_EQ(RMPathFinder::StepFinished, m_Finder.Step(nullptr));
}

TEST_F(RMFinderTest, GatesSlideTowardsTheLineToTheGoal)
{
    // The gate steps in x at column 31/32; the line from (5, 20) to the goal (400, 20) meets it at y = 20,
    // so the gate slides from y = 0 up to 19 (the wanted row itself is not taken).
    const std::vector<ZRoadWaypoint> route = {{5, 20, 31, 0, W}, {31, 0, 32, 0, G}, {32, 0, 400, 20, W}};
    Start(route, {5, 20}, {400, 20});
    m_Finder.AdjustGate(1);
    EXPECT_EQ(19, m_Route[0].toY);
    EXPECT_EQ(19, m_Route[1].fromY);
    EXPECT_EQ(19, m_Route[1].toY);
    EXPECT_EQ(19, m_Route[2].fromY);
    EXPECT_EQ(31, m_Route[1].fromX);

    // A unit standing on the border row stops the slide before it.
    FakeEntity blocker(ENTID_TANK, EntityId(2, 5), 1.0f, 1.0f, 31.5f, 10.5f);
    m_Map.Push(&blocker);
    Start(route, {5, 20}, {400, 20});
    m_Finder.AdjustGate(1);
    EXPECT_EQ(9, m_Route[1].fromY);

    // A wall on the far side stops the slide as well.
    m_Map.Pop(blocker, nullptr);
    m_Map.PutStaticObstacle(32, 6);
    Start(route, {5, 20}, {400, 20});
    m_Finder.AdjustGate(1);
    EXPECT_EQ(5, m_Route[1].fromY);

    // A gate whose whole border column is blocked stays.
    for (int y = 0; y < 32; ++y)
        m_Map.PutStaticObstacle(31, y);
    Start(route, {5, 20}, {400, 20});
    m_Finder.AdjustGate(1);
    EXPECT_EQ(0, m_Route[1].fromY);
    // Not a gate: nothing happens.
    Start({{5, 20, 31, 0, W}, {31, 0, 32, 0, ZRoadWaypoint::Bridge}, {32, 0, 400, 20, W}}, {5, 20}, {400, 20});
    m_Finder.AdjustGate(1);
    EXPECT_EQ(0, m_Route[1].fromY);
}

TEST_F(RMFinderTest, LineClearByWidthClass)
{
    m_Map.PutStaticObstacle(20, 13);
    Start({}, {0, 0}, {1, 1}, 1);
    EXPECT_TRUE(m_Finder.LineClear({10, 10}, {30, 10}));  // 3 rows away from a half size of 1
    EXPECT_FALSE(m_Finder.LineClear({10, 12}, {30, 12})); // passes beside it
    EXPECT_FALSE(m_Finder.LineClear({20, 13}, {30, 13})); // starts on it
    EXPECT_FALSE(m_Finder.LineClear({-1, 5}, {30, 5}));   // off the map
    EXPECT_TRUE(m_Finder.LineClear({10, 10}, {10, 10}));
    Start({}, {0, 0}, {1, 1}, 0); // aircraft: half size 10
    EXPECT_FALSE(m_Finder.LineClear({10, 20}, {30, 20}));
    EXPECT_TRUE(m_Finder.LineClear({10, 24}, {30, 24}));
}

// LineClear tested the plain way: every tile of the square around every step.
bool PlainLineClear(ZDynamicMap& map, ZTerrainPoint a, ZTerrainPoint b, int widthClass, unsigned long moverId)
{
    const int strength = 10;
    if (map.CantGoThere(a.x, a.y, moverId, strength) || map.CantGoThere(b.x, b.y, moverId, strength))
        return false;
    const int k = widthClass == 0 ? 10 : widthClass;
    const int dx = b.x - a.x, dy = b.y - a.y;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const int steps = alongX ? std::abs(dx) : std::abs(dy);
    const int s = (alongX ? dx : dy) >= 0 ? 1 : -1;
    const float slope = steps ? static_cast<float>(alongX ? dy : dx) / static_cast<float>(steps) : 0.0f;
    float other = static_cast<float>(alongX ? a.y : a.x);
    for (int n = 1; n < steps; ++n) {
        other += slope;
        const int x = alongX ? a.x + s * n : RoundToInt(other);
        const int y = alongX ? RoundToInt(other) : a.y + s * n;
        for (int u = x - k; u <= x + k; ++u)
            for (int v = y - k; v <= y + k; ++v)
                if (map.CantGoThere(u, v, moverId, strength))
                    return false;
    }
    return true;
}

TEST_F(RMFinderTest, LineClearTestsEveryTileOfEveryStep)
{
    std::mt19937 random(5);
    for (int n = 0; n < 400; ++n)
        m_Map.PutStaticObstacle(static_cast<long>(random() % 120), static_cast<long>(random() % 120));
    std::vector<std::unique_ptr<FakeEntity>> others;
    for (uint32_t i = 0; i < 12; ++i) {
        others.push_back(std::make_unique<FakeEntity>(
            ENTID_TANK, EntityId(2, 100 + i), 2.0f, 2.0f, static_cast<float>(random() % 120) + 0.5f,
            static_cast<float>(random() % 120) + 0.5f, ZVector3(0, 0, 1), static_cast<uint32_t>(random() % 30)));
        m_Map.Push(others.back().get());
    }
    int clear = 0;
    for (int query = 0; query < 2000; ++query) {
        const unsigned char widthClass = static_cast<unsigned char>(random() % 4);
        const ZTerrainPoint a(static_cast<int>(random() % 130) - 5, static_cast<int>(random() % 130) - 5);
        const int reach = 1 + static_cast<int>(random() % 40);
        const ZTerrainPoint b(a.x + static_cast<int>(random() % (2 * reach + 1)) - reach,
                              a.y + static_cast<int>(random() % (2 * reach + 1)) - reach);
        Start({}, {0, 0}, {1, 1}, widthClass);
        const bool expected = PlainLineClear(m_Map, a, b, widthClass, m_Unit.GetObjID());
        EXPECT_EQ(expected, m_Finder.LineClear(a, b))
            << a.x << "," << a.y << " to " << b.x << "," << b.y << " class " << int(widthClass);
        clear += expected ? 1 : 0;
    }
    EXPECT_GT(clear, 100); // both answers are well represented
    EXPECT_LT(clear, 1900);
}

TEST_F(RMFinderTest, StraightenKeepsTheEndsAndCutsClearCorners)
{
    Start({}, {0, 0}, {1, 1}, 1);
    ZPath legs(100);
    for (auto [x, y] : Pts{{10, 10}, {20, 10}, {30, 12}, {40, 10}, {40, 30}})
        legs.AddPoint(x, y);
    m_Finder.GetPath()->Merge(legs, 0);
    m_Map.PutStaticObstacle(25, 20);
    m_Finder.Straighten();
    // (10, 10) sees (40, 10) but not (40, 30) past the obstacle; (40, 10) goes on to the end.
    EXPECT_EQ((Pts{{10, 10}, {40, 10}, {40, 30}}), Points(*m_Finder.GetPath()));

    ZPath two(100);
    two.AddPoint(1, 1);
    two.AddPoint(200, 1);
    Start({}, {0, 0}, {1, 1}, 1);
    m_Finder.GetPath()->Merge(two, 0);
    m_Finder.Straighten();
    EXPECT_EQ((Pts{{1, 1}, {200, 1}}), Points(*m_Finder.GetPath()));
}

TEST(RMFinderRoute, RoadMapRouteLegByLeg)
{
    // A 128 x 128 map with walls along sector borders, each with one gap; the road map routes through the
    // gaps and the finder joins them leg by leg with real local searches.
    const int side = 128;
    navtest::Grid grid = navtest::Open(side, side);
    navtest::Block(grid, 32, 0, 32, 127);
    navtest::Block(grid, 32, 100, 32, 104);
    for (int y = 100; y <= 104; ++y)
        grid[y][32] = '.';
    navtest::Block(grid, 64, 0, 64, 127);
    for (int y = 10; y <= 14; ++y)
        grid[y][64] = '.';
    ZBitArray bits = navtest::MakeBits(grid, side, side);
    auto roadMap = std::make_unique<ZRoadMap>();
    ASSERT_EQ(0, roadMap->Build(side, side, nullptr, &bits, nullptr));
    ZDynamicMap map(side, side);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            if (navtest::BlockedAt(grid, x, y, false))
                map.PutStaticObstacle(x, y);

    ZTerrainPoint start(5, 5), goal(120, 120);
    ZRoadWaypoint records[256];
    int count = 0;
    ASSERT_EQ(ZRoadMap::RouteFound, roadMap->FindRoute(&start, &goal, records, 256, &count));
    ASSERT_GE(count, 5);

    FakeEntity unit(ENTID_CAR, EntityId(1, 3), 1.0f, 1.0f, 5.5f, 5.5f);
    WindowSource source(map);
    ZPath target(100);
    target.SetUnit(&unit);
    target.SetMover(unit.GetObjID(), false);
    RMPathFinder finder;
    finder.SetOwner(&source);
    finder.SetGrid(side, side, nullptr);
    finder.SetDynamicMap(&map);
    finder.Setup(roadMap.get(), records, count, 10, 1, start, goal, &target);
    int legs = 0;
    while (finder.Step(nullptr) == RMPathFinder::StepLeg && legs < 100) {
        finder.GetPath()->Merge(target, 0);
        ++legs;
    }
    EXPECT_LE(legs, (count + 1) / 2);
    finder.Straighten();
    const ZPath& path = *finder.GetPath();
    ASSERT_GE(path.GetCount(), 3u);
    EXPECT_EQ(5, path[0].x);
    EXPECT_EQ(5, path[0].y);
    EXPECT_EQ(120, path[path.GetCount() - 1].x);
    EXPECT_EQ(120, path[path.GetCount() - 1].y);
    // It passes both gaps.
    bool first = false, second = false;
    for (uint32_t i = 0; i + 1 < path.GetCount(); ++i) {
        if ((path[i].x < 32) != (path[i + 1].x < 32))
            first = true;
        if ((path[i].x < 64) != (path[i + 1].x < 64))
            second = true;
        EXPECT_FALSE(map.IsEnabled(path[i].x, path[i].y)) << i;
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

// Units moving on small ASCII maps: orders, paths from the path manager, obstacles, giving way, stop points,
// retries, patrols and guard.
#include "Zavex/units/UnitWorld.h"
#include "units/ZFStateMachine.h"
#include "world/ZRegion.h"
#include "world/ZPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

using navtest::Grid;
using unitworld::UnitWorld;

namespace {
// 32 x 32 with a wall across the middle that leaves a gap at the right.
Grid WalledMap()
{
    Grid grid = navtest::Open(32, 32);
    // The grid is indexed by z and then x. This wall on row 14 covers x from 0 to 25 and leaves 26
    // to 31 open.
    for (int x = 0; x < 26; ++x)
        grid[14][x] = '#';
    // The second wall, on row 22, leaves only x from 0 to 5 open. A route from top to bottom has
    // to go right for the first gap and then all the way back left.
    for (int x = 6; x < 32; ++x)
        grid[22][x] = '#';
    return grid;
}

std::pair<long, long> TileOf(const ZMovableEntity* unit)
{
    // The cast is needed because GetPosition is called on a non-const unit; nothing is changed
    // through it. Rounding down turns 4.5 into tile 4.
    ZVector3 p = const_cast<ZMovableEntity*>(unit)->GetPosition();
    return {static_cast<long>(std::floor(p.x)), static_cast<long>(std::floor(p.z))};
}

bool InsideObstacle(UnitWorld& world, const ZMovableEntity* unit)
{
    auto [x, z] = TileOf(unit);
    // Looks only at the tile under the unit's centre and only for static obstacles, so other units
    // on the ground map do not count.
    return ZDynamicMapTile::IsStatic(world.Ground().GetTile(x, z).GetWord());
}

bool AllArrived(UnitWorld& world)
{
    // Arrival alone is not enough: a unit still waiting for its path has not finished its order. A
    // world without units counts as arrived.
    for (ZMovableEntity* unit : world.Units())
        if (!unit->IsArrived() || unit->IsSearchingPath())
            return false;
    return true;
}
} // namespace

TEST(ZMovableEntityScenario, SquadCrossesAWalledMapAndStandsApart)
{
    UnitWorld world(WalledMap(), 32, 32);
    for (int i = 0; i < 4; ++i)
        world.AddUnit(1, 4.5f + 2.0f * static_cast<float>(i), 4.5f);
    for (int i = 0; i < 4; ++i)
        world.OrderMove(world.Units()[i], 4.5f + 2.0f * static_cast<float>(i), 28.5f);

    // Declared outside the loop because the value is checked afterwards: 3000 means that the squad
    // never arrived.
    int frames = 0;
    bool everInside = false;
    for (; frames < 3000; ++frames) {
        world.Frame();
        for (ZMovableEntity* unit : world.Units())
            everInside = everInside || InsideObstacle(world, unit);
        // The first frames are skipped because units that have not yet set off could pass for
        // units that have arrived.
        if (frames > 5 && AllArrived(world))
            break;
    }
    EXPECT_LT(frames, 3000) << "the squad did not arrive";
    EXPECT_FALSE(everInside);
    std::set<std::pair<long, long>> tiles;
    for (ZMovableEntity* unit : world.Units()) {
        // The second wall fills z from 22 to 23, so anything above 23 lies beyond it.
        EXPECT_GT(unit->GetPosition().z, 23.0f) << "stopped short of the second wall";
        // The insert reports false when the tile is already in the set, which means that two units
        // rest on the same one.
        EXPECT_TRUE(tiles.insert(TileOf(unit)).second) << "two units at rest on one tile";
        EXPECT_FALSE(unit->IsMovingFlag());
    }
}

TEST(ZMovableEntityScenario, UnitBrakesToAStopAtTheEndOfItsPath)
{
    UnitWorld world(navtest::Open(32, 32), 32, 32);
    ZHumanEntity* unit = world.AddUnit(1, 2.5f, 2.5f, 6.0f);
    // The path runs along +z while the last argument asks for a final facing along +x, so the unit
    // cannot pass the facing check without turning at the end.
    world.OrderMove(unit, 2.5f, 25.5f, ZVector3(1.0f, 0.0f, 0.0f));
    float topSpeed = 0.0f;
    for (int i = 0; i < 600 && !(i > 5 && unit->IsArrived()); ++i) {
        world.Frame();
        topSpeed = std::max(topSpeed, unit->GetSpeed());
    }
    EXPECT_TRUE(unit->IsArrived());
    // The highest speed seen must equal the 6.0 given to AddUnit, so the unit gets up to full
    // speed and never goes beyond it.
    EXPECT_FLOAT_EQ(6.0f, topSpeed);
    EXPECT_NEAR(25.0f, unit->GetPosition().z, 1.0f);
    // It turned to the order's final direction before the move ended.
    EXPECT_GT(unit->GetOrientation().x, 0.99f);
    world.Frame();
    EXPECT_NE(nullptr, unit->GetStateMachine()->IsStateActive(ZUS_IDLE)); // idle again after the move
}

TEST(ZMovableEntityScenario, UnitWaitsTwoSecondsAtAStopPoint)
{
    UnitWorld world(navtest::Open(32, 32), 32, 32);
    ZHumanEntity* unit = world.AddUnit(1, 2.5f, 2.5f);
    // The unit already faces along the path, which runs straight in +z.
    unit->SetOrientation(ZVector3(0, 0, 1));
    ZPath path(3);
    path.AddPoint(2, 2);
    path.AddPoint(2, 10);
    // Marks the middle point (2, 10) as a stop. The index counts from 0 in the order of AddPoint,
    // so the point has to be added before it can be marked.
    path[1].stop = 1;
    path.AddPoint(2, 20);
    unit->AttachPath(&path);
    int waitingFrames = 0;
    for (int i = 0; i < 900 && !(i > 5 && unit->IsArrived()); ++i) {
        world.Frame(0.05f);
        if (unit->IsWaiting())
            ++waitingFrames;
    }
    EXPECT_TRUE(unit->IsArrived());
    EXPECT_NEAR(40, waitingFrames, 2); // 2.0 s at 20 frames per second
    EXPECT_NEAR(20.0f, unit->GetPosition().z, 1.0f);
}

TEST(ZMovableEntityScenario, BlockedGoalGetsShiftedRetriesAndGivesUpAfterThirteen)
{
    // The goal lies in a closed box: every search fails; each failure asks again from a shifted start.
    Grid grid = navtest::Open(32, 32);
    // The four walls form a closed ring from 20 to 26 on both axes, with free tiles from 21 to 25
    // inside.
    navtest::Block(grid, 20, 20, 26, 20);
    navtest::Block(grid, 20, 26, 26, 26);
    navtest::Block(grid, 20, 20, 20, 26);
    navtest::Block(grid, 26, 20, 26, 26);
    UnitWorld world(grid, 32, 32);
    ZHumanEntity* unit = world.AddUnit(1, 4.5f, 4.5f);

    // PathNotFound directly: the retries and their shifted starts.
    world.Frame();
    // Failures are reported by hand, so the count does not depend on how long real searches take.
    // Calls 1 to 13 each raise the retry count by one and send one new request. Call 14 sends
    // none, sets the count back to 0 and ends the search.
    for (int i = 1; i <= 14; ++i) {
        const int before = world.requests;
        unit->PathNotFound();
        if (i < 14) {
            EXPECT_EQ(i, unit->GetPathRetries());
            EXPECT_EQ(before + 1, world.requests) << "retry " << i << " asks again";
            EXPECT_TRUE(unit->IsSearchingPath());
        } else {
            EXPECT_EQ(0, unit->GetPathRetries());
            EXPECT_EQ(before, world.requests);
            EXPECT_FALSE(unit->IsSearchingPath());
        }
    }
}

TEST(ZMovableEntityScenario, OrderIntoAClosedBoxLeavesTheUnitOutside)
{
    Grid grid = navtest::Open(32, 32);
    navtest::Block(grid, 20, 20, 26, 20);
    navtest::Block(grid, 20, 26, 26, 26);
    navtest::Block(grid, 20, 20, 20, 26);
    navtest::Block(grid, 26, 20, 26, 26);
    UnitWorld world(grid, 32, 32);
    ZHumanEntity* unit = world.AddUnit(1, 4.5f, 4.5f);
    // The goal is a free tile, but it lies inside the ring, so no path can lead to it.
    world.OrderMove(unit, 23.5f, 23.5f);
    for (int i = 0; i < 1200; ++i) {
        world.Frame();
        // Checked in every frame, because a unit that slipped through a wall would no longer show
        // it once it stood on a free tile.
        ASSERT_FALSE(InsideObstacle(world, unit));
    }
    const ZVector3 p = unit->GetPosition();
    EXPECT_FALSE(p.x > 20.0f && p.x < 26.0f && p.z > 20.0f && p.z < 26.0f);
}

TEST(ZMovableEntityScenario, MoveFromAnotherUnitStepsAsideWaitsAndComesBack)
{
    UnitWorld world(navtest::Open(32, 32), 32, 32);
    ZHumanEntity* unit = world.AddUnit(1, 10.5f, 10.5f);
    ZHumanEntity* other = world.AddUnit(1, 20.5f, 20.5f);
    // The record has no target object, only the point to step aside to, 5.5 units further along z.
    _ZEUnitCommandData record(nullptr, ZVector3(10.0f, 0.0f, 16.0f));
    // The sender is the other unit and the priority is automatic. These mark the move as a request
    // from a comrade, after which the unit comes back to its place.
    ZMessage message{ZUM_MOVE, other->GetObjID(), ZFSMP_AUTOMATIC};
    world.PostUnitMessage(other, unit, message, &record);
    float farthest = 0.0f;
    bool waited = false;
    for (int i = 0; i < 900; ++i) {
        world.Frame();
        farthest = std::max(farthest, unit->GetPosition().z);
        waited = waited || unit->IsWaiting();
        // The unit stands still at first, so arrival counts only after the first 30 frames.
        if (i > 30 && unit->IsArrived())
            break;
    }
    EXPECT_GT(farthest, 15.0f);
    EXPECT_TRUE(waited);
    EXPECT_NEAR(10.0f, unit->GetPosition().z, 1.0f);
}

TEST(ZMovableEntityScenario, PatrolLoopsAndAOneWayPatrolEnds)
{
    // Both kinds run on the same route in a fresh world, so the loop flag is the only difference.
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "one way");
        UnitWorld world(navtest::Open(32, 32), 32, 32);
        ZHumanEntity* unit = world.AddUnit(1, 4.5f, 4.5f);
        ZPath route(3);
        route.AddPoint(4, 4);
        route.AddPoint(4, 20);
        route.AddPoint(20, 20);
        unit->AddPatrolRoute(0.0f, loop, route);
        int visitsFar = 0;
        int visitsHome = 0;
        bool far = false;
        for (int i = 0; i < 6000; ++i) {
            world.Frame();
            const ZVector3 p = unit->GetPosition();
            // The flag makes each end count once per visit. A unit lingering near (20, 20) is not
            // counted again until it has been back near (4, 4).
            if (!far && p.x > 18.0f && p.z > 18.0f) {
                far = true;
                ++visitsFar;
            } else if (far && p.x < 6.0f && p.z < 6.0f) {
                far = false;
                ++visitsHome;
            }
        }
        if (loop) {
            EXPECT_GE(visitsFar, 2);
            EXPECT_GE(visitsHome, 2);
            EXPECT_NE(nullptr, unit->GetPatrolPath());
        } else {
            // The one-way patrol reaches its last point once, does not return in 6000 frames and
            // drops its route.
            EXPECT_EQ(1, visitsFar);
            EXPECT_EQ(0, visitsHome);
            EXPECT_EQ(nullptr, unit->GetPatrolPath());
        }
    }
}

TEST(ZMovableEntityScenario, GuardingAPointShuttlesAndStopEndsIt)
{
    UnitWorld world(navtest::Open(32, 32), 32, 32);
    ZHumanEntity* unit = world.AddUnit(1, 4.5f, 4.5f);
    // The guarded point lies straight along z from the start, so z alone tells which end the unit
    // is at.
    _ZEUnitCommandData record(nullptr, ZVector3(4.5f, 0.0f, 20.5f));
    world.Order(unit, ZUM_GUARD, &record);
    int turns = 0;
    bool out = false;
    for (int i = 0; i < 3000; ++i) {
        world.Frame();
        const float z = unit->GetPosition().z;
        // A turn is counted when z passes 18 on the way out and again when it falls below 7 on the
        // way back. Three turns mean out, back and out again.
        if (!out && z > 18.0f) {
            out = true;
            ++turns;
        } else if (out && z < 7.0f) {
            out = false;
            ++turns;
        }
    }
    EXPECT_TRUE(unit->IsGuarding());
    EXPECT_GE(turns, 3);
    world.Order(unit, ZUM_STOP, nullptr);
    // Guarding must end within one frame of the stop order, even though the unit is still braking
    // then.
    world.Frame();
    EXPECT_FALSE(unit->IsGuarding());
    // The unit brakes to a halt, then stays idle.
    for (int i = 0; i < 120; ++i)
        world.Frame();
    EXPECT_NE(nullptr, unit->GetStateMachine()->IsStateActive(ZUS_IDLE));
    const ZVector3 halted = unit->GetPosition();
    for (int i = 0; i < 120; ++i)
        world.Frame();
    // Another 120 frames must leave z unchanged, which tells a unit at rest from one that is still
    // creeping.
    EXPECT_FLOAT_EQ(halted.z, unit->GetPosition().z);
}

TEST(ZMovableEntityScenario, DeadUnitRefusesOrdersAndStopsMoving)
{
    UnitWorld world(navtest::Open(32, 32), 32, 32);
    ZHumanEntity* unit = world.AddUnit(1, 4.5f, 4.5f);
    world.OrderMove(unit, 4.5f, 28.5f);
    for (int i = 0; i < 40; ++i)
        world.Frame();
    _ZEUnitCommandData record(nullptr, unit->GetPosition());
    // The unit is killed while on its way, so the test also covers the end of a move that was
    // under way.
    world.Order(unit, ZUM_DESTROYED, &record);
    for (int i = 0; i < 200; ++i)
        world.Frame();
    EXPECT_TRUE(unit->IsDead());
    EXPECT_FALSE(unit->IsMovingFlag());
    EXPECT_NE(nullptr, unit->GetStateMachine()->IsStateActive(ZUS_DYING));
    const float z = unit->GetPosition().z;
    // The goal lies back at the start, so a dead unit that still obeyed would change its z.
    world.OrderMove(unit, 4.5f, 4.5f);
    for (int i = 0; i < 60; ++i)
        world.Frame();
    EXPECT_FLOAT_EQ(z, unit->GetPosition().z);
}

TEST(ZMovableEntityScenario, StartPlacementStandsTheSquadApartFacingTheMiddle)
{
    UnitWorld world(navtest::Open(64, 64), 64, 64);
    // The squad begins at z = 60.5, outside the region, so any position inside it comes from the
    // placement.
    for (int i = 0; i < 6; ++i)
        world.AddUnit(1, 1.5f + static_cast<float>(i), 60.5f);
    ZRegion region;
    region.Min(ZVector3(8, 0, 8));
    region.Max(ZVector3(40, 0, 40));
    world.Player(1).PlacePlayerUnits(region);
    std::set<std::pair<long, long>> tiles;
    for (ZMovableEntity* unit : world.Units()) {
        const ZVector3 p = unit->GetPosition();
        // The limits are the region drawn in by 6 on each side: 8 + 6 = 14 and 40 - 6 = 34.
        EXPECT_GE(p.x, 14.0f);
        EXPECT_LE(p.x, 34.0f);
        EXPECT_GE(p.z, 14.0f);
        EXPECT_LE(p.z, 34.0f);
        // The region's centre is (24, 24) and the map's middle (32, 32). The direction between
        // them is (8, 8), which has the length 1 form (0.7071, 0.7071). All the units share it.
        EXPECT_NEAR(0.7071f, unit->GetOrientation().x, 1e-3f);
        EXPECT_TRUE(tiles.insert(TileOf(unit)).second);
    }
    EXPECT_FLOAT_EQ(34.0f, world.Units()[0]->GetPosition().x); // the first unit on the front point
}

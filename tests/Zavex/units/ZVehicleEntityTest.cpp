// Vehicles on small maps: damage thresholds, repair orders, running over infantry, making way, tanks and cars
// backing up, bodies aligned to the terrain, aircraft at constant height and falling when destroyed.
#include "Zavex/units/VehicleWorld.h"
#include "core/ZObjectID.h"
#include "units/ZAirEntity.h"
#include "units/ZCarEntity.h"
#include "units/ZFStateMachine.h"
#include "units/ZGunEntity.h"
#include "units/ZTankEntity.h"
#include "world/ZPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using unitworld::VehicleWorld;

namespace {
// The flag bit the tests read to see whether a vehicle is driving backwards.
constexpr uint32_t Reversing = 0x20;

// Gives the cosine of the angle between the unit's course and an axis of length 1: 1 along it, 0
// square to it, -1 against it. Normalising first keeps the length of the orientation out of the
// result.
float Facing(ZMovableEntity* unit, const ZVector3& axis)
{
    return unit->GetOrientation().Normalized().Dot(axis);
}

TEST(ZVehicleEntity, HitsBelowTwentyStopAndBelowTenDisableACapturableVehicle)
{
    struct Case
    {
        int health;
        bool capturable;
        bool moveDisabled;
        bool disabled;
    };
    // 20 and 10 are the last values that change nothing: 19 takes away movement and 9 puts the
    // vehicle out of action. The last row lies below both limits but is not capturable, so it
    // loses its movement and is still not counted as disabled.
    for (const Case c : {Case{20, true, false, false}, Case{19, true, true, false}, Case{10, true, true, false},
                         Case{9, true, true, true}, Case{5, false, true, false}}) {
        VehicleWorld world;
        auto* tank = world.AddVehicle<ZTankEntity>(ENTID_TANK, 1, 10.5f, 10.5f);
        ZMovableEntity* enemy = world.AddSoldier(2, 30.5f, 30.5f);
        tank->SetProperty("Capturable", c.capturable ? "T" : "F");
        tank->SetHealth(c.health);
        // The limits are applied when the hit is handled, so the health must be set before this
        // message is sent.
        world.Send(tank, ZUM_HIT, enemy, ZFSMP_AUTOMATIC);
        EXPECT_EQ(tank->IsMoveDisabled(), c.moveDisabled) << c.health;
        EXPECT_EQ(tank->IsDisabled(), c.disabled) << c.health;
        // A full repair lets it drive and fire again; anything less does not.
        tank->SetHealth(99);
        EXPECT_EQ(tank->IsMoveDisabled(), c.moveDisabled);
        // No message is needed this time: SetHealth itself lifts the restrictions, at 100 but not
        // at 99.
        tank->SetHealth(100);
        EXPECT_FALSE(tank->IsMoveDisabled());
        EXPECT_FALSE(tank->IsFireDisabled());
    }
}

TEST(ZVehicleEntity, RepairsOwnVehiclesAndDisabledEnemiesOnly)
{
    VehicleWorld world;
    auto* repairer = world.AddVehicle<ZTankEntity>(ENTID_TANK, 1, 10.5f, 10.5f);
    auto* own = world.AddVehicle<ZCarEntity>(ENTID_CAR, 1, 16.5f, 10.5f);
    auto* enemy = world.AddVehicle<ZTankEntity>(ENTID_TANK, 2, 22.5f, 10.5f);
    ZMovableEntity* soldier = world.AddSoldier(1, 10.5f, 20.5f);
    own->SetHealth(50);
    enemy->SetHealth(50);
    soldier->SetHealth(50);

    // Each of the three is refused for its own reason: an enemy vehicle still in action, a soldier
    // although he is on the same side, and the repairer itself. The refusal shows in the state
    // that is not entered and in the negative voice.
    for (ZMovableEntity* refused :
         {static_cast<ZMovableEntity*>(enemy), soldier, static_cast<ZMovableEntity*>(repairer)}) {
        world.Send(repairer, ZUM_HELP, refused);
        EXPECT_FALSE(repairer->GetStateMachine()->IsStateActive(ZUS_HELP));
        EXPECT_EQ(repairer->GetLastVoice(), ZV_NEGATIVE);
    }
    // Between the refusal above and the acceptance below only these two flags of the enemy change;
    // its health stays at 50.
    enemy->SetMoveDisabled(true);
    enemy->SetFireDisabled(true); // out of action: it may be repaired (and so taken)
    world.Send(repairer, ZUM_HELP, enemy);
    EXPECT_TRUE(repairer->GetStateMachine()->IsStateActive(ZUS_HELP));
}

TEST(ZVehicleEntity, ADisabledEnemyVehicleRepairedInFullDrivesForTheSideThatRepairedIt)
{
    VehicleWorld world;
    auto* repairer = world.AddVehicle<ZTankEntity>(ENTID_TANK, 1, 10.5f, 10.5f);
    repairer->SetProperty("HealSpeed", "25");
    auto* wreck = world.AddVehicle<ZCarEntity>(ENTID_CAR, 2, 13.5f, 10.5f); // alongside
    ZMovableEntity* shooter = world.AddSoldier(1, 40.5f, 40.5f);
    // The shooter only serves as the sender of the hit. Holding fire keeps his own shots from
    // disturbing the health that the repair builds up.
    shooter->SetFireMode(ZFM_HOLDFIRE);
    wreck->SetHealth(8);
    world.Send(wreck, ZUM_HIT, shooter, ZFSMP_AUTOMATIC); // below 10: out of action
    ASSERT_TRUE(wreck->IsDisabled());
    world.Send(repairer, ZUM_HELP, wreck);
    // The time is an upper limit; the condition ends the run once the repair is complete.
    world.Run(15.0f, [&] { return wreck->GetHealth() == 100; });
    EXPECT_EQ(wreck->GetHealth(), 100);
    EXPECT_FALSE(wreck->IsDisabled());                     // it drives and fires again
    // The owning player is part of the object id, so the change of sides shows as a new id, while
    // the former owner 2 is kept separately.
    EXPECT_EQ(ZObjectID::PlayerOf(wreck->GetObjID()), 1u); // for the side that mended it
    EXPECT_EQ(wreck->GetFormerOwner(), 2u);
}

TEST(ZVehicleEntity, ARepairVehicleFindsTheMostDamagedOneUnlessStrict)
{
    // No help order is sent in either run. The only difference is the strict moving mode, so
    // whatever the vehicle mends, it has found by itself.
    for (const bool strict : {false, true}) {
        VehicleWorld world;
        auto* repairer = world.AddVehicle<ZTankEntity>(ENTID_TANK, 1, 10.5f, 10.5f);
        // 128 is the repair bit of the unit commands, ZUC_REPAIR.
        repairer->SetProperty("AvailableCommands", "128");
        repairer->SetProperty("ViewingRange", "30");
        repairer->SetProperty("HealSpeed", "10");
        if (strict)
            repairer->SetMovingMode(ZMM_STRICT);
        auto* light = world.AddVehicle<ZCarEntity>(ENTID_CAR, 1, 19.5f, 10.5f);
        auto* heavy = world.AddVehicle<ZCarEntity>(ENTID_CAR, 1, 13.5f, 10.5f); // alongside
        // This one has the lowest health of the three but stands about 70 units away, beyond the
        // viewing range of 30, so the choice lies between the light damage 9 units away and the
        // heavy damage 3 units away.
        auto* far = world.AddVehicle<ZCarEntity>(ENTID_CAR, 1, 60.5f, 60.5f);
        light->SetHealth(80);
        heavy->SetHealth(40);
        far->SetHealth(10);
        world.Run(15.0f);
        const ZFSMState* help = repairer->GetStateMachine()->IsStateActive(ZUS_HELP);
        EXPECT_EQ(help != nullptr, !strict);
        if (!strict) {
            EXPECT_GT(heavy->GetHealth(), 40); // mended first
        }
        EXPECT_EQ(light->GetHealth(), 80);
    }
}

TEST(ZVehicleEntity, ATankRunsOverAnEnemySoldierButAsksAFriendToMakeWay)
{
    VehicleWorld world;
    auto* tank = world.AddVehicle<ZTankEntity>(ENTID_TANK, 1, 10.5f, 10.5f);
    ZMovableEntity* enemy = world.AddSoldier(2, 10.5f, 16.5f);
    enemy->SetFireMode(ZFM_HOLDFIRE);
    world.OrderMove(tank, 10.5f, 30.5f);
    // The position is asked for along with IsArrived, so that a tank which has not yet set off
    // cannot end the run.
    world.Run(20.0f, [&] { return tank->IsArrived() && tank->GetPosition().z > 29.0f; });
    EXPECT_TRUE(enemy->IsDead());
    EXPECT_GT(tank->GetPosition().z, 29.0f);

    VehicleWorld other;
    // (of the computer's side: the player's own soldiers are pushed aside by the map itself)
    auto* tank2 = other.AddVehicle<ZTankEntity>(ENTID_TANK, 2, 10.5f, 10.5f);
    other.OrderMove(tank2, 10.5f, 30.5f);
    // The tank sets off before the friend appears, so its way is planned through an empty lane and
    // the meeting happens on the move.
    other.Run(1.0f);
    ZMovableEntity* friendly = other.AddSoldier(2, 10.5f, 16.5f); // steps into the planned way
    other.Run(60.0f, [&] { return tank2->IsArrived() && tank2->GetPosition().z > 29.0f; });
    EXPECT_FALSE(friendly->IsDead());
    // The soldier's survival alone would not show how he was spared; the recorded messages do,
    // because the request to step aside reaches him as a move message.
    const auto kinds = other.KindsSentTo(friendly);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), ZUM_MOVE), kinds.end()); // asked to make way
    EXPECT_GT(tank2->GetPosition().z, 29.0f);
}

TEST(ZVehicleEntity, AFriendAskedToMakeWayStepsOutSquareToTheCourseOnItsOwnSideWhileTheTankWaits)
{
    // A friend standing in the course a little to the right or left of the tank's axis, or on it.
    struct Case
    {
        float x;
        int side; // where it is sent: +1 to larger x, -1 to smaller x
    };
    // The tank's axis lies at x = 10.5, so the friends stand 1.1 and 0.6 to one side, on the axis,
    // and 0.6 and 1.1 to the other. The one on the axis has no side of its own and is sent to
    // larger x.
    for (const Case c : {Case{11.6f, 1}, Case{11.1f, 1}, Case{10.5f, 1}, Case{9.9f, -1}, Case{9.4f, -1}}) {
        VehicleWorld world;
        auto* tank = world.AddVehicle<ZTankEntity>(ENTID_TANK, 2, 10.5f, 10.5f);
        ZMovableEntity* friendly = world.AddSoldier(2, c.x, 13.5f);
        world.OrderMove(tank, 10.5f, 30.5f);
        world.Run(5.0f, [&] { return friendly->GetPath() != nullptr; });
        ASSERT_NE(friendly->GetPath(), nullptr) << c.x; // asked to make way
        // This refers into the path the friend holds, so its points are read before the world runs
        // on and the path may change.
        const ZPath& way = *friendly->GetPath();
        ASSERT_EQ(way.GetCount(), 3u) << c.x; // out, wait there, back
        // Out to its own side, twice the tank's width, and not back towards the tank's nose.
        EXPECT_GE(c.side * (way[1].x - way[0].x), 3) << c.x;
        // The path's y is the map's second axis, the z of the world along which the tank
        // approaches.
        EXPECT_GE(way[1].y, way[0].y) << c.x;
        // The tank gives it time rather than trying its next way round at once.
        world.Run(1.0f);
        // Stage 1 is the first answer to a blocked way; a higher number here would mean that the
        // tank had already given up waiting for the friend.
        EXPECT_EQ(tank->GetObstacleStage(), 1) << c.x;
        EXPECT_TRUE(tank->IsWaiting()) << c.x;

        world.Run(40.0f, [&] { return tank->IsArrived() && tank->GetPosition().z > 29.0f; });
        EXPECT_GT(tank->GetPosition().z, 29.0f) << c.x;
        EXPECT_FALSE(friendly->IsDead()) << c.x;
    }
}

TEST(ZVehicleEntity, ATankBacksUpToAPointCloseBehindAndTurnsForOneFarBehind)
{
    // The four distances enclose the limit of 10: at 6 and 9 the tank reverses, at 11 and 14 it
    // turns round.
    for (const float behind : {6.0f, 9.0f, 11.0f, 14.0f}) {
        VehicleWorld world;
        auto* tank = world.AddVehicle<ZTankEntity>(ENTID_TANK, 1, 30.5f, 30.5f);
        world.OrderMove(tank, 30.5f, 30.5f - behind);
        bool reversed = false;
        world.Run(30.0f, [&] {
            // The flag is collected over the whole run, because it need not still be set when the
            // tank has arrived.
            reversed = reversed || tank->IsFlagSet(Reversing);
            // This is one unit short of the target: for 6 behind, z must fall below 25.5 while the
            // target is 24.5. The start at 30.5 does not meet it, so the run cannot end at once.
            return tank->IsArrived() && tank->GetPosition().z < 31.0f - behind + 0.5f;
        });
        EXPECT_NEAR(tank->GetPosition().z, 30.5f - behind, 1.0f) << behind;
        EXPECT_EQ(reversed, behind < 10.0f) << behind;
        // Backing up keeps the nose where it was; turning round points it the other way.
        EXPECT_EQ(Facing(tank, ZVector3(0.0f, 0.0f, 1.0f)) > 0.0f, behind < 10.0f) << behind;
    }
}

TEST(ZVehicleEntity, ACarBacksUpAndTakesATurningPointForAFarPointBehind)
{
    for (const float behind : {8.0f, 12.0f}) {
        VehicleWorld world;
        auto* car = world.AddVehicle<ZCarEntity>(ENTID_CAR, 1, 30.5f, 30.5f);
        // Unlike the tank's order this one also asks for a final facing, towards +x.
        world.OrderMove(car, 30.5f, 30.5f - behind, ZVector3(1.0f, 0.0f, 0.0f));
        world.Run(0.5f);
        EXPECT_TRUE(car->IsFlagSet(Reversing)) << behind;
        EXPECT_EQ(world.requests, behind > 10.0f ? 2 : 1) << behind; // the turning point is one more search
        world.Run(40.0f, [&] { return car->IsArrived() && std::fabs(car->GetPosition().z - (30.5f - behind)) < 1.0f; });
        EXPECT_NEAR(car->GetPosition().z, 30.5f - behind, 1.0f) << behind;
        // A cosine below 0.5 in size means that the car ends more than 60 degrees away from both x
        // directions, so the facing given with the order was not taken up.
        EXPECT_LT(std::fabs(Facing(car, ZVector3(1.0f, 0.0f, 0.0f))), 0.5f) << behind; // no final facing
    }
}

TEST(ZVehicleEntity, TheBodyLiesOnTheSlopeUnderItAndKeepsItsHeight)
{
    VehicleWorld world;
    world.ground = [](float x, float) { return 0.5f * x; }; // rising to +x
    auto* tank = world.AddVehicle<ZTankEntity>(ENTID_TANK, 1, 10.5f, 10.5f);
    // The pose is set 120 times so that a body leaning over step by step has settled before it is
    // compared within a thousandth.
    for (int i = 0; i < 120; ++i)
        tank->SetPO(ZVector3(10.5f, 3.0f, 10.5f), ZVector3(0.0f, 0.0f, 1.0f));
    const ZMatrix4& m = tank->GetTransformationM();
    // The matrix holds the body's axes in world directions: elements 0 to 2 are its side, 4 to 6
    // its up and 8 to 10 its forward direction.
    const ZVector3 side(m.Get(0), m.Get(1), m.Get(2));
    const ZVector3 up(m.Get(4), m.Get(5), m.Get(6));
    const ZVector3 forward(m.Get(8), m.Get(9), m.Get(10));
    // A rise of 0.5 per unit is an angle of about 26.6 degrees, so up should be near (-0.447,
    // 0.894, 0), leaning away from the higher ground.
    const float slope = std::atan(0.5f);
    EXPECT_NEAR(up.x, -std::sin(slope), 1e-3f);
    EXPECT_NEAR(up.y, std::cos(slope), 1e-3f);
    EXPECT_NEAR(side.y, std::sin(slope), 1e-3f);
    EXPECT_NEAR(forward.Dot(ZVector3(0.0f, 0.0f, 1.0f)), 1.0f, 1e-3f);
    // A mirrored set of axes would give -1 here, although each axis by itself could still look
    // right.
    EXPECT_NEAR(side.Cross(up).Dot(forward), 1.0f, 1e-3f); // still a rotation
    // The ground at x = 10.5 is 5.25 high, so 3.0 shows that SetPO tilts the body but leaves the
    // given height alone.
    EXPECT_FLOAT_EQ(tank->GetPosition().y, 3.0f);

    // Driving up the slope it keeps lying on it.
    world.OrderMove(tank, 30.5f, 10.5f);
    world.Run(20.0f, [&] { return tank->IsArrived() && tank->GetPosition().x > 29.5f; });
    EXPECT_NEAR(tank->GetPosition().x, 30.5f, 1.0f);
    const ZVector3 upOnTheWay(m.Get(4), m.Get(5), m.Get(6));
    EXPECT_NEAR(upOnTheWay.y, std::cos(slope), 0.02f);
    // While driving, in contrast to the bare SetPO above, the height does follow the ground: about
    // 15.25 at x = 30.5.
    EXPECT_NEAR(tank->GetPosition().y, 0.5f * tank->GetPosition().x, 0.3f); // on the ground

    // An aircraft is not tilted by the ground.
    auto* helicopter = world.AddVehicle<ZAirEntity>(ENTID_AIR, 1, 20.5f, 20.5f, 15.0f);
    helicopter->SetPO(ZVector3(20.5f, 15.0f, 20.5f), ZVector3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(helicopter->GetTransformationM().Get(5), 1.0f);
}

// A tank whose blocked-way reaction and obstacle tolerance the test reaches.
struct BlockedTank : ZTankEntity
{
    using ZVehicleEntity::Obstacle;
    int StaticLimit() const { return m_StaticObstacleLimit; }
    int BlockingLimit() const { return m_BlockingObstacleLimit; }
};

TEST(ZVehicleEntity, ABlockedWayIsMetInSevenStagesThatStartOverAwayFromThePlace)
{
    VehicleWorld world;
    auto* tank = world.AddVehicle<BlockedTank>(ENTID_TANK, 1, 20.5f, 20.5f);
    world.OrderMove(tank, 20.5f, 40.5f);
    // One frame lets the tank take up its order before the blocked way is reported to it.
    world.Frame();
    const ZVector3 ahead(0.0f, 0.0f, 1.0f);
    const ZVector3 at = tank->GetPosition();
    std::vector<int> stages;
    // Eight reports from the same place are one more than the seven stages, so the list shows both
    // the return to 0 and the new beginning at 1.
    for (int i = 0; i < 8; ++i) {
        tank->Obstacle(at + ahead, ahead, nullptr);
        stages.push_back(tank->GetObstacleStage());
    }
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1}));
    // The stage is back at 1 by now, yet both limits are still raised by 2: the return to 0 does
    // not take the increase away while the tank stays here.
    EXPECT_EQ(tank->StaticLimit(), 4 + 2); // stage 6 lets it drive through more
    EXPECT_EQ(tank->BlockingLimit(), 3 + 2);
    EXPECT_EQ(tank->GetSpeed(), 0.0f);
    // Close to where it began the reaction goes on; farther than the square root of 3 it starts over.
    tank->SetPO(at + ZVector3(1.0f, 0.0f, 1.0f), ahead);
    EXPECT_EQ(tank->GetObstacleStage(), 1);
    // The squares of the two distances are 1 + 1 = 2 and 2.25 + 2.25 = 4.5, on either side of the
    // limit of 3.
    tank->SetPO(at + ZVector3(1.5f, 0.0f, 1.5f), ahead);
    EXPECT_EQ(tank->GetObstacleStage(), 0);
}

TEST(ZVehicleEntity, RunsOverInfantryAndSceneryWeakerThanItselfOnly)
{
    struct Case
    {
        ENTID kind;
        const char* strength;
        bool crushed;
    };
    // Scenery is crushed only if it is strictly weaker than the tank's 10: 5 is, while 10 and 20
    // are not. For infantry the strength does not count, so even 500 is run over.
    for (const Case c : {Case{ENTID_GENERAL, "5", true}, Case{ENTID_GENERAL, "10", false},
                         Case{ENTID_GENERAL, "20", false}, Case{ENTID_HUMAN, "500", true}}) {
        VehicleWorld world;
        auto* tank = world.AddVehicle<ZTankEntity>(ENTID_TANK, 1, 20.5f, 20.5f); // "Strength" 10
        ZEntity* blocker = world.AddSoldier(2, 20.5f, 23.5f);
        // One soldier object plays both parts; its kind is changed afterwards, so only the kind
        // and the strength decide.
        blocker->SetEntityID(c.kind);
        blocker->SetProperty("Strength", c.strength);
        // The list is static and outlives this world. It is emptied before use and again
        // afterwards, or it would keep a pointer to a blocker whose world is gone.
        std::fill(std::begin(ZMovableEntity::Obstacles), std::end(ZMovableEntity::Obstacles), nullptr);
        ZMovableEntity::Obstacles[0] = blocker;
        // The obstacle is ignored in all four rows, even where it is not crushed, so the destroyed
        // message is what tells the cases apart.
        EXPECT_TRUE(tank->IgnoreObstacle(0, 1, 1));
        const auto kinds = world.KindsSentTo(blocker);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), ZUM_DESTROYED), c.crushed ? 1 : 0)
            << c.kind << " of strength " << c.strength;
        std::fill(std::begin(ZMovableEntity::Obstacles), std::end(ZMovableEntity::Obstacles), nullptr);
    }
}

TEST(ZAirEntity, TurnsToItsTargetBeforeItsGunLocks)
{
    VehicleWorld world;
    auto* helicopter = world.AddVehicle<ZAirEntity>(ENTID_AIR, 1, 20.5f, 20.5f, 10.0f);
    auto* gun = new ZGunEntity();
    gun->SetEntityID(ENTID_GUN);
    helicopter->AddChildren(gun);
    // The test gives up its own reference here and goes on using the pointer, which relies on the
    // helicopter holding the gun as its child.
    gun->Release();
    ZMovableEntity* enemy = world.AddSoldier(2, 40.5f, 20.5f); // due +x: a quarter turn
    enemy->SetFireMode(ZFM_HOLDFIRE);
    _ZEUnitCommandData order(enemy, enemy->GetPosition());
    gun->SetTarget(&order, true);
    helicopter->GetStateMachine()->SetState(ZUS_ATTACKING, ZFSMP_ORDER);
    world.Frame();
    world.Frame();
    EXPECT_FALSE(gun->IsTargetLocked());
    EXPECT_GT(helicopter->GetOrientation().x, 0.0f); // turning towards it
    world.Run(0.8f);
    EXPECT_FALSE(gun->IsTargetLocked()); // a quarter turn at pi/2 per second takes a second
    world.Run(0.4f);
    EXPECT_TRUE(gun->IsTargetLocked());
    EXPECT_GT(helicopter->GetOrientation().Normalized().x, 0.99f);
    EXPECT_FLOAT_EQ(helicopter->GetPosition().y, 10.0f);
}

TEST(ZAirEntity, FliesAtItsHeightTurningOnTheSpotWhileHovering)
{
    VehicleWorld world;
    auto* helicopter = world.AddVehicle<ZAirEntity>(ENTID_AIR, 1, 10.5f, 10.5f, 12.0f);
    helicopter->SetProperty("MaxSpeed", "6");
    world.OrderMove(helicopter, 40.5f, 10.5f);
    // The order travels as a message, so it must be delivered before the turn radius it brings
    // about can be read.
    world.DeliverMessages();
    // The value comes back as an untyped pointer, so the cast has to match the property's own
    // type, here float.
    EXPECT_FLOAT_EQ(*static_cast<float*>(helicopter->GetPropertyValue("TurnRadius")), 0.0f); // hovering
    float lowest = 12.0f;
    float highest = 12.0f;
    // The callback does two jobs: it records the extreme heights while the run lasts, and it gives
    // the second order once the helicopter is fast and well under way, which ends this run.
    world.Run(20.0f, [&] {
        lowest = std::min(lowest, helicopter->GetPosition().y);
        highest = std::max(highest, helicopter->GetPosition().y);
        if (helicopter->GetSpeed() > 1.0f && helicopter->GetPosition().x > 20.0f) {
            world.OrderMove(helicopter, 40.5f, 30.5f); // a new order while flying fast
            return true;
        }
        return false;
    });
    world.DeliverMessages();
    EXPECT_FLOAT_EQ(*static_cast<float*>(helicopter->GetPropertyValue("TurnRadius")), 2.0f);
    world.Run(30.0f, [&] {
        lowest = std::min(lowest, helicopter->GetPosition().y);
        highest = std::max(highest, helicopter->GetPosition().y);
        return helicopter->IsArrived();
    });
    EXPECT_NEAR(helicopter->GetPosition().x, 40.5f, 1.0f);
    EXPECT_NEAR(helicopter->GetPosition().z, 30.5f, 1.0f);
    // An exact comparison is possible because the height is never recomputed during the flight or
    // the turn: both extremes must still equal the starting value.
    EXPECT_FLOAT_EQ(lowest, 12.0f);
    EXPECT_FLOAT_EQ(highest, 12.0f);
}

TEST(ZAirEntity, AnOrderOutsideThePlayableRectangleEndsAtItsEdge)
{
    VehicleWorld world;
    world.range = 40.0f;
    auto* helicopter = world.AddVehicle<ZAirEntity>(ENTID_AIR, 1, 30.5f, 30.5f, 12.0f);
    helicopter->SetProperty("MaxSpeed", "6");
    // Only x lies outside the range of 40; z = 34.5 is inside it. The order should therefore be
    // cut back in x alone.
    world.OrderMove(helicopter, 58.5f, 34.5f);
    world.Run(30.0f, [&] { return helicopter->IsArrived() && helicopter->GetPosition().x > 35.0f; });
    EXPECT_GT(helicopter->GetPosition().x, 38.0f); // at the edge, not past it
    EXPECT_LE(helicopter->GetPosition().x, 40.0f);
    EXPECT_NEAR(helicopter->GetPosition().z, 34.5f, 1.0f);
}

TEST(ZAirEntity, AWreckOrAHelicopterThatCannotMoveTakesNoMoveOrder)
{
    // Case 0 is a healthy helicopter whose order does start a path search. Without it, the two
    // cases that expect no search would prove little.
    for (const int which : {0, 1, 2}) {
        VehicleWorld world;
        auto* helicopter = world.AddVehicle<ZAirEntity>(ENTID_AIR, 1, 10.5f, 10.5f, 12.0f);
        ZMovableEntity* enemy = world.AddSoldier(2, 40.5f, 40.5f);
        enemy->SetFireMode(ZFM_HOLDFIRE);
        if (which == 1) {
            // 15 is below the limit of 20 for moving but above the limit of 10, so the helicopter
            // is stopped without being a wreck.
            helicopter->SetHealth(15);
            world.Send(helicopter, ZUM_HIT, enemy, ZFSMP_AUTOMATIC); // below 20: it cannot move
        } else if (which == 2) {
            world.Send(helicopter, ZUM_DESTROYED, enemy, ZFSMP_AUTOMATIC);
        }
        const int before = world.requests;
        world.OrderMove(helicopter, 30.5f, 10.5f);
        world.DeliverMessages();
        EXPECT_EQ(world.requests, before + (which == 0 ? 1 : 0)) << which;
    }
}

TEST(ZAirEntity, ADestroyedHelicopterFallsThreeSecondsThenExplodes)
{
    VehicleWorld world;
    auto* helicopter = world.AddVehicle<ZAirEntity>(ENTID_AIR, 1, 10.5f, 10.5f, 20.0f);
    ZMovableEntity* enemy = world.AddSoldier(2, 30.5f, 30.5f);
    world.Frame();
    world.Send(helicopter, ZUM_DESTROYED, enemy, ZFSMP_AUTOMATIC);
    EXPECT_TRUE(helicopter->IsDead());
    // Counted after the message, so that the number can only grow by what happens during the fall.
    const size_t effects = world.effects.size();
    world.Run(1.5f);
    EXPECT_LT(helicopter->GetPosition().y, 20.0f); // falling
    EXPECT_EQ(world.effects.size(), effects);
    // This comes 1.5 seconds into the fall. If it started the fall anew, the explosion would be
    // due at 4.5 seconds and would be missing in the check at 3.5.
    world.Send(helicopter, ZUM_DESTROYED, enemy, ZFSMP_AUTOMATIC); // changes nothing
    world.Run(2.0f);
    EXPECT_NEAR(helicopter->GetPosition().y, 20.0f - 10.5f, 0.15f);
    // On the way down the wreck also drifts 6 units in x, which is 2 per second over the three
    // seconds.
    EXPECT_NEAR(helicopter->GetPosition().x, 10.5f + 6.0f, 0.1f);
    EXPECT_EQ(world.effects.size(), effects + 1);                                                // the big explosion
    EXPECT_NE(std::find(world.decals.begin(), world.decals.end(), 23000ul), world.decals.end()); // scorch
    const ZVector3 wreck = helicopter->GetPosition();
    world.Run(1.0f);
    EXPECT_FLOAT_EQ(helicopter->GetPosition().y, wreck.y); // the wreck lies still
}
} // namespace

// Weapons and guns: the attack test, target orders, scatter, barrel elevation and the firing cycle (fire
// rate, range band, reloading, tracers, recoil); and squads that find each other and fight to the end.
#include "Platform/ZRand.h"
#include "Zavex/units/UnitWorld.h"
#include "core/ZObjectID.h"
#include "units/ZFStateMachine.h"
#include "units/ZGunEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using unitworld::UnitWorld;

namespace {
// The property values a test gun is made with.
struct GunProperties
{
    float damage = 30.0f;
    float radius = 1.0f;
    // Both limits go into the single "Range" property as text, minimum first.
    float minRange = 0.0f;
    float maxRange = 15.0f;
    // Seconds that must pass between two rounds, not rounds per second; 0 allows a round in each
    // frame after the first.
    float fireRate = 1.0f;
    int ammunition = 10;
    // Seconds to refill an empty magazine; with 0 the gun never reloads.
    float recycle = 3.0f;
    // 1 puts rounds exactly on the point aimed at; lower values scatter them.
    float accuracy = 0.7f;
    ENTID type = ENTID_GUN;
};

// Runs on through all tests of this file, so no two guns share an object ID. Hit reports name the
// weapon by that ID.
uint32_t g_GunCounter = 5000;

// The properties must be set before AddChildren, because attaching fills the magazine from them.
// Release then gives up the creator's reference, so the returned pointer is only good while the
// unit holds the gun.
ZGunEntity* Arm(ZMovableEntity* unit, const GunProperties& properties = GunProperties())
{
    unit->SetEntityID(ENTID_HUMAN);
    auto* gun = new ZGunEntity();
    gun->SetEntityID(properties.type);
    gun->SetObjID(ZObjectID::Make(++g_GunCounter, 0, 22u));
    gun->SetProperty("Damage", std::to_string(properties.damage).c_str());
    gun->SetProperty("Radius", std::to_string(properties.radius).c_str());
    gun->SetProperty("Range",
                     (std::to_string(properties.minRange) + " " + std::to_string(properties.maxRange) + " 0").c_str());
    gun->SetProperty("FireRate", std::to_string(properties.fireRate).c_str());
    gun->SetProperty("Ammunition", std::to_string(properties.ammunition).c_str());
    gun->SetProperty("AmmoRecycleTime", std::to_string(properties.recycle).c_str());
    gun->SetProperty("Accuracy", std::to_string(properties.accuracy).c_str());
    unit->AddChildren(gun);
    gun->Release();
    return gun;
}

TEST(ZWeaponEntity, AttackTestAndTargetOrders)
{
    UnitWorld world(navtest::Open(64, 64), 64, 64);
    ZMovableEntity* soldier = world.AddSoldier(1, 10.5f, 10.5f);
    ZGunEntity* gun = Arm(soldier, GunProperties{});
    ASSERT_EQ(soldier->GetWeaponsCount(), 1);
    EXPECT_EQ(gun->GetAmmunition(), 10); // the magazine is filled on attaching

    ZMovableEntity* enemy = world.AddSoldier(2, 40.5f, 10.5f);
    // Starts as true so that the first check shows CanAttack clearing it on success, not merely
    // leaving it alone.
    bool refused = true;
    enemy->GetArmor() = 30; // equal to the damage: still attackable
    EXPECT_TRUE(gun->CanAttack(enemy, refused));
    EXPECT_FALSE(refused);
    enemy->GetArmor() = 31;
    EXPECT_FALSE(gun->CanAttack(enemy, refused));
    EXPECT_TRUE(refused);
    enemy->GetArmor() = 0;

    // A vehicle within 20 of a soldier is refused, at 21 taken.
    ZMovableEntity* tank = world.AddSoldier(2, 29.5f, 10.5f);
    tank->SetEntityID(ENTID_TANK);
    // The tank is 29.5 - 10.5 = 19 away here and 21 after the move.
    EXPECT_FALSE(gun->CanAttack(tank, refused));
    EXPECT_TRUE(refused);
    tank->SetPosition(ZVector3(31.5f, 0.0f, 10.5f));
    EXPECT_TRUE(gun->CanAttack(tank, refused));
    ZMovableEntity* aircraft = world.AddSoldier(2, 50.5f, 50.5f);
    aircraft->SetEntityID(ENTID_AIR);
    EXPECT_FALSE(gun->CanAttack(aircraft, refused));
    EXPECT_TRUE(refused);

    // An ordered target is not replaced by an automatic one; an ordered one replaces it.
    _ZEUnitCommandData first(enemy, enemy->GetPosition());
    _ZEUnitCommandData second(tank, tank->GetPosition());
    EXPECT_TRUE(gun->SetTarget(&first, true));
    EXPECT_TRUE(gun->IsTargetOrdered());
    EXPECT_FALSE(gun->SetTarget(&second, false));
    EXPECT_EQ(gun->GetTargetOrder().Target, enemy);
    EXPECT_TRUE(gun->SetTarget(&second, true));
    EXPECT_EQ(gun->GetTargetOrder().Target, tank);
    // A dead target ordered: the gun fires at the ground where it lies.
    enemy->SetHealth(0);
    _ZEUnitCommandData dead(enemy, enemy->GetPosition());
    ZMessagePacket packet;
    packet.Message = ZMessage{ZUM_DESTROYED, 0, 0};
    enemy->HandleMessage(&packet);
    EXPECT_TRUE(gun->SetTarget(&dead, true));
    EXPECT_EQ(gun->GetTargetOrder().Target, nullptr);
    ASSERT_NE(gun->GetTargetPos(), nullptr);
    // The point comes from the order's own position, which remains when the dead target itself is
    // dropped.
    EXPECT_FLOAT_EQ(gun->GetTargetPos()->x, 40.5f);
    // A null order clears the target even though it was ordered and this call is not, unlike an
    // automatic order for another target.
    gun->SetTarget(nullptr, false);
    EXPECT_EQ(gun->GetTargetPos(), nullptr);
    EXPECT_FALSE(gun->IsTargetOrdered());
}

TEST(ZWeaponEntity, ScatterGrowsWithDistanceAndInaccuracy)
{
    UnitWorld world(navtest::Open(16, 16), 16, 16);
    ZMovableEntity* soldier = world.AddSoldier(1, 0.0f, 0.0f);
    ZGunEntity* gun = Arm(soldier, GunProperties{});
    gun->GetAccuracy() = 1.0f;
    // The shooter stands at the origin, so the distance returned is simply x, 100.
    ZVector3 point(100.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(gun->CalcTargetPos(point, 0.0f), 100.0f);
    EXPECT_FLOAT_EQ(point.x, 100.0f);
    EXPECT_FLOAT_EQ(point.z, 0.0f);
    gun->GetAccuracy() = 0.5f;
    float widest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        // CalcTargetPos moves the point it is given, so each round needs a fresh one; reusing it
        // would add up the scatter.
        ZVector3 p(100.0f, 0.0f, 0.0f);
        gun->CalcTargetPos(p, 0.0f);
        EXPECT_LE(std::fabs(p.x - 100.0f), 5.0f);
        EXPECT_LE(std::fabs(p.z), 5.0f);
        widest = std::max(widest, std::fabs(p.z));
    }
    // The upper bound alone would also pass with no scatter at all; this makes sure that rounds
    // really spread.
    EXPECT_GT(widest, 3.0f);
}

// A gun whose holder faces and locks its target; frames run the gun alone.
struct GunBench : testing::Test
{
    UnitWorld world{navtest::Open(64, 64), 64, 64};
    ZMovableEntity* soldier = nullptr;
    ZMovableEntity* target = nullptr;
    ZGunEntity* gun = nullptr;

    // The target must be set before the lock. The lock is set by hand because only the gun is
    // updated, so the soldier never turns to aim.
    void SetUpGun(const GunProperties& properties, float targetX)
    {
        soldier = world.AddSoldier(1, 10.5f, 10.5f);
        target = world.AddSoldier(2, targetX, 10.5f);
        target->GetArmor() = 1000; // the rounds hurt nobody
        gun = Arm(soldier, properties);
        _ZEUnitCommandData order(target, target->GetPosition());
        gun->SetTarget(&order, true);
        gun->SetTargetLocked(true);
    }
    // Returns the rounds fired, counted by the hit reports they post. The small margin keeps
    // rounding in the summed time from adding a frame: 1.25 s at 0.25 s is five frames.
    int Run(float seconds, float dt = 0.05f)
    {
        const int before = world.hitReports;
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            gun->Update(dt, nullptr);
        return world.hitReports - before;
    }
};

TEST_F(GunBench, FireRateIsAStrictMinimum)
{
    GunProperties properties;
    properties.fireRate = 1.0f;
    SetUpGun(properties, 20.5f);
    // Frames of 0.25 s: the shot clock reaches exactly 1.0 in the fifth frame, which does not fire.
    EXPECT_EQ(Run(1.25f, 0.25f), 0);
    EXPECT_EQ(Run(0.25f, 0.25f), 1);
    // Ten frames: the clock restarts at each shot and passes 1.0 only in the fifth frame after it,
    // at 1.25, so two rounds go. With the one before, 10 - 3 = 7 are left.
    EXPECT_EQ(Run(2.5f, 0.25f), 2);
    EXPECT_EQ(gun->GetAmmunition(), 7);
}

TEST_F(GunBench, ReloadingRefillsTheMagazineInItsTime)
{
    GunProperties properties;
    properties.fireRate = 0.0f;
    properties.ammunition = 10;
    properties.recycle = 5.0f;
    SetUpGun(properties, 20.5f);
    EXPECT_EQ(Run(0.55f), 10); // one round a frame (after the first) until empty
    EXPECT_EQ(gun->GetAmmunition(), 0);
    EXPECT_TRUE(gun->IsReloading());
    Run(1.0f);
    EXPECT_EQ(gun->GetAmmunition(), 2); // 10 x 1 s / 5 s
    // Now 4.9 s into the reload: the magazine is partly filled, but no round may leave until the
    // full 5 s are over.
    EXPECT_EQ(Run(3.9f), 0);
    EXPECT_GT(Run(0.3f), 0); // full again, firing
}

TEST_F(GunBench, WithoutReloadTimeTheGunEmptiesOnceAndDropsItsTarget)
{
    GunProperties properties;
    properties.fireRate = 0.0f;
    properties.ammunition = 3;
    properties.recycle = 0.0f;
    SetUpGun(properties, 20.5f);
    EXPECT_EQ(Run(2.0f), 3);
    // Even an ordered target is given up once the magazine is empty for good.
    EXPECT_FALSE(gun->HasTarget());
    EXPECT_EQ(gun->GetAmmunition(), 0);
}

TEST_F(GunBench, RangeBandIsOpen)
{
    GunProperties properties;
    properties.fireRate = 0.0f;
    properties.minRange = 5.0f;
    properties.maxRange = 10.0f;
    SetUpGun(properties, 20.5f); // exactly at the maximum
    EXPECT_EQ(Run(0.2f), 0);
    EXPECT_FALSE(gun->IsInRange());
    // Moving the target without a new order is enough, since the range is measured to where the
    // target is now: 9 instead of 10.
    target->SetPosition(ZVector3(19.5f, 0.0f, 10.5f));
    EXPECT_GT(Run(0.2f), 0);
    EXPECT_TRUE(gun->IsInRange());
}

TEST_F(GunBench, TracersAtMostEvery70MillisecondsAndRecoilLasts450)
{
    GunProperties properties;
    properties.fireRate = 0.0f;
    properties.ammunition = 100;
    SetUpGun(properties, 20.5f);
    // Ten frames, of which the first does not fire. Tracers go with rounds 1, 5 and 9, since three
    // frames make 0.06 s and four make 0.08 s.
    EXPECT_EQ(Run(0.2f, 0.02f), 9);
    EXPECT_EQ(world.tracers.size(), 3u);            // one every fourth round: 0.07 s apart at the least
    EXPECT_EQ(world.tracers.front(), 0x00BEFFFFul); // the local player's colour
    EXPECT_EQ(gun->GetCurrentState() & ZEntity::StateRecoiling, ZEntity::StateRecoiling);
    // Without a target no further round restarts the recoil, so the 0.45 s run from the last one:
    // still on after 0.40, over after 0.05 more.
    gun->SetTarget(nullptr, false);
    Run(0.40f, 0.01f);
    EXPECT_EQ(gun->GetCurrentState() & ZEntity::StateRecoiling, ZEntity::StateRecoiling);
    Run(0.05f, 0.01f);
    EXPECT_EQ(gun->GetCurrentState() & ZEntity::StateRecoiling, 0);

    // Cleared so that the rifle's tracers do not count against the cannon, which fires at a ground
    // point 10 away and must draw none.
    world.tracers.clear();
    properties.type = ENTID_CANNON;
    ZGunEntity* cannon = Arm(world.AddSoldier(1, 5.5f, 5.5f), properties);
    _ZEUnitCommandData order(nullptr, ZVector3(15.5f, 0.0f, 5.5f));
    cannon->SetTarget(&order, true);
    cannon->SetTargetLocked(true);
    for (int i = 0; i < 5; ++i)
        cannon->Update(0.1f, nullptr);
    EXPECT_TRUE(world.tracers.empty());
}

// ---- Squads ---------------------------------------------------------------------------------------------------

struct Outcome
{
    int frames = 0;
    std::vector<int32_t> health;
    // Also supplies the != that EXPECT_NE needs. Two fights are equal only if they took the same
    // number of frames and left each soldier with the same health.
    bool operator==(const Outcome&) const = default;
};

// Four soldiers a side, 24 apart, each with a rifle; they close in and fight until one side is gone.
Outcome Battle(unsigned int seed, int maxFrames = 30 * 120)
{
    // Must come before the world is built, so that the whole fight draws from the same random
    // sequence.
    ZSRand(seed);
    UnitWorld world(navtest::Open(64, 64), 64, 64);
    world.Player(1).SetKind(1);
    world.Player(2).SetKind(1);
    std::vector<ZMovableEntity*> sides[2];
    for (int i = 0; i < 4; ++i) {
        for (uint32_t side = 1; side <= 2; ++side) {
            const float x = side == 1 ? 20.5f : 44.5f;
            ZMovableEntity* soldier = world.AddSoldier(side, x, 26.5f + 3.0f * static_cast<float>(i), 3.0f);
            soldier->GetHitPoints() = 100;
            // More than the 24 between the sides, so they can see each other from the start, while
            // the range of 12 below makes them approach.
            soldier->GetViewingRange() = 30.0f;
            GunProperties properties;
            properties.maxRange = 12.0f;
            properties.fireRate = 0.8f;
            Arm(soldier, properties);
            sides[side - 1].push_back(soldier);
        }
    }
    auto alive = [](const std::vector<ZMovableEntity*>& side) {
        int n = 0;
        for (ZMovableEntity* unit : side)
            n += unit->IsDead() ? 0 : 1;
        return n;
    };
    Outcome outcome;
    // Leaving by the break skips the increment, so a finished fight has frames below maxFrames and
    // an unfinished one has exactly maxFrames.
    for (; outcome.frames < maxFrames; ++outcome.frames) {
        world.Frame();
        if (alive(sides[0]) == 0 || alive(sides[1]) == 0)
            break;
    }
    // Side 1 fills entries 0 to 3 and side 2 entries 4 to 7; the test below relies on this order.
    for (auto& side : sides)
        for (ZMovableEntity* unit : side)
            outcome.health.push_back(unit->GetHealth());
    return outcome;
}

TEST(Squads, MeetAndFightUntilOneSideIsGone)
{
    const Outcome outcome = Battle(7);
    ASSERT_LT(outcome.frames, 30 * 120) << "the fight did not end";
    EXPECT_GT(outcome.frames, 30) << "24 apart with a range of 12: they close in first";
    int aliveFirst = 0;
    int aliveSecond = 0;
    for (size_t i = 0; i < outcome.health.size(); ++i)
        ((i < 4) ? aliveFirst : aliveSecond) += outcome.health[i] > 0 ? 1 : 0;
    // Exactly one side must be gone: this fails when both have survivors and also when both fall
    // in the same frame.
    EXPECT_TRUE((aliveFirst == 0) != (aliveSecond == 0));
}

// The gun counter is not reset between fights, so the repeated fight has other object IDs and must
// still end the same.
TEST(Squads, SameSeedSameFight)
{
    const Outcome first = Battle(11);
    const Outcome again = Battle(11);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, Battle(12)); // and the seed matters
}
} // namespace

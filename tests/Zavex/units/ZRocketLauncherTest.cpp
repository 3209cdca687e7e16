// Rockets and launchers: rockets made on the first update and launched in order, speeding up per update,
// flying to the target and exploding there as a hit of the launcher; blast decals by height; lifetime.
#include "Zavex/units/UnitWorld.h"
#include "units/ZRocketLauncher.h"

#include <gtest/gtest.h>

#include <cmath>

using unitworld::UnitWorld;

namespace
{
struct LauncherWorld : testing::Test
{
    UnitWorld world{navtest::Open(64, 64), 64, 64};
    ZMovableEntity* soldier = nullptr;
    ZMovableEntity* enemy = nullptr;
    ZRocketLauncher* launcher = nullptr;

    void SetUp() override
    {
        soldier = world.AddSoldier(1, 10.5f, 10.5f); // facing +z
        enemy = world.AddSoldier(2, 10.5f, 30.5f);
        launcher = new ZRocketLauncher();
        launcher->SetEntityID(ENTID_ROCKETLAUNCHER);
        launcher->SetObjID((8000u << 12) | 22u);
        launcher->SetProperty("Ammunition", "2");
        launcher->SetProperty("AmmoRecycleTime", "4");
        launcher->SetProperty("FireRate", "1");
        launcher->SetProperty("Damage", "200");
        launcher->SetProperty("Radius", "4");
        launcher->SetProperty("Range", "0 40 0");
        launcher->SetProperty("Accuracy", "1");
        launcher->SetProperty("Guided", "T");
        launcher->SetProperty("Correction", "1");
        launcher->SetPosition(ZVector3(0.0f, 1.0f, 0.0f)); // on the shoulder
        soldier->AddChildren(launcher);
        launcher->Release();
    }
};

TEST_F(LauncherWorld, RocketsAreMadeLaunchedInOrderAndHitTheTarget)
{
    EXPECT_EQ(launcher->GetRocketCount(), 0);
    world.Frame();
    ASSERT_EQ(launcher->GetRocketCount(), 2); // one per round, on the first update
    EXPECT_FLOAT_EQ(launcher->GetRocket(0)->GetDamage(), 200.0f); // the launcher's settings

    _ZEUnitCommandData order(enemy, enemy->GetPosition());
    launcher->SetTarget(&order, true);
    launcher->SetTargetLocked(true);
    int frame = 0;
    while (!launcher->IsRocketLaunched() && frame++ < 60)
        world.Frame();
    ASSERT_TRUE(launcher->GetRocket(0)->IsRocketLaunched()); // rocket 0 first
    EXPECT_FALSE(launcher->GetRocket(1)->IsRocketLaunched());
    // The speed grows by Acceleration per update (from the frame after the launch) up to MaxSpeed.
    world.Frame();
    EXPECT_FLOAT_EQ(launcher->GetRocket(0)->GetSpeed(), 2.0f);
    for (int i = 0; i < 4; ++i)
        world.Frame();
    EXPECT_FLOAT_EQ(launcher->GetRocket(0)->GetSpeed(), 8.0f);

    const int reports = world.hitReports;
    for (frame = 0; frame < 30 * 5 && launcher->GetRocket(0)->IsRocketLaunched(); ++frame)
        world.Frame();
    EXPECT_FALSE(launcher->GetRocket(0)->IsRocketLaunched());
    EXPECT_FALSE(launcher->GetRocket(0)->IsPresent()); // back on the launcher, spent
    EXPECT_EQ(world.hitReports, reports + 1);
    world.Frame();
    world.Frame();
    EXPECT_LT(enemy->GetHealth(), 100); // the launcher's damage around the point of explosion
}

TEST_F(LauncherWorld, LifetimeEndsTheFlightAndHighBlastsLeaveNoDecal)
{
    world.Frame();
    ZRocketEntity* rocket = launcher->GetRocket(0);
    ASSERT_NE(rocket, nullptr);
    rocket->SetProperty("MaxLifeTime", "0.5");
    // Aimed far up and away: the rocket is still climbing when its lifetime runs out.
    _ZEUnitCommandData order(nullptr, ZVector3(10.5f, 40.0f, 60.5f));
    rocket->SetTarget(&order, true);
    ZMatrix4 world4;
    world4.SetOnlyTranslation(ZVector3(10.5f, 5.0f, 10.5f));
    ASSERT_TRUE(rocket->Launch(&world4));
    EXPECT_FALSE(rocket->Launch(&world4)); // already flying
    for (int i = 0; i < 20 && rocket->IsRocketLaunched(); ++i)
        rocket->Update(1.0f / 30.0f, nullptr);
    EXPECT_FALSE(rocket->IsRocketLaunched());
    EXPECT_TRUE(world.decals.empty()); // exploded 5 above the ground
}
TEST_F(LauncherWorld, TimeBombRestsUntilDetonatedAndBlastsOnTheGround)
{
    world.Frame();
    ZRocketEntity* bomb = launcher->GetRocket(0);
    ASSERT_NE(bomb, nullptr);
    bomb->SetProperty("TimeBomb", "T");
    bomb->SetProperty("MaxLifeTime", "0"); // never goes off by itself
    _ZEUnitCommandData order(nullptr, ZVector3(10.5f, 0.0f, 16.5f));
    bomb->SetTarget(&order, true);
    ZMatrix4 world4;
    world4.SetOnlyTranslation(ZVector3(10.5f, 1.0f, 10.5f));
    ASSERT_TRUE(bomb->Launch(&world4));
    for (int i = 0; i < 30 * 10; ++i)
        bomb->Update(1.0f / 30.0f, nullptr);
    EXPECT_TRUE(bomb->IsRocketLaunched());
    EXPECT_TRUE(bomb->IsResting());
    EXPECT_FLOAT_EQ(bomb->GetSpeed(), 0.2f); // crawling
    EXPECT_EQ(world.hitReports, 0);
    launcher->Detonate();
    EXPECT_FALSE(bomb->IsRocketLaunched());
    EXPECT_EQ(world.hitReports, 1);
    EXPECT_EQ(world.decals, (std::vector<unsigned long>{23000, 350})); // scorch and blast on the ground
}
} // namespace

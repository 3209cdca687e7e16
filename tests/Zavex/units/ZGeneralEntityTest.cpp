// Destructible scenery: damage states by Health, toppling after destruction and the tiles it then covers.
#include "Zavex/units/UnitWorld.h"
#include "core/ZObjectID.h"
#include "units/ZGeneralEntity.h"
#include "units/ZGunEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using unitworld::UnitWorld;

namespace {
// A building of the neutral player (3): four states at 75, 50, 25 and 0, each a plain entity of its own
// strength; 2 wide and 6 long, measured by its properties.
ZGeneralEntity* MakeBuilding(float x, float z, bool canFall)
{
    auto* building = new ZGeneralEntity();
    building->SetEntityID(ENTID_GENERAL);
    building->SetObjID(ZObjectID::Make(7000, 3, 22u));
    building->SetProperty("NumberOfStates", "4");
    const char* thresholds[] = {"75", "50", "25", "0"};
    for (int i = 0; i < 4; ++i)
        building->SetProperty(("TransitionValues" + std::to_string(i + 1)).c_str(), thresholds[i]);
    building->SetProperty("Width", "2");
    building->SetProperty("Length", "6");
    building->SetProperty("Rasterization", "3");
    building->SetProperty("HitPoints", "200");
    building->SetProperty("CanFall", canFall ? "T" : "F");
    building->SetPO(ZVector3(x, 0.0f, z), ZVector3(0.0f, 0.0f, 1.0f));
    return building;
}

struct SceneryWorld : UnitWorld
{
    SceneryWorld()
        : UnitWorld(navtest::Open(48, 48), 48, 48)
    {}
    uint32_t GetNeutralPlayer() override { return 3; }
};

int CoveredTiles(SceneryWorld& world, ZEntity* entity, long& minX, long& maxX, long& minZ, long& maxZ)
{
    int n = 0;
    minX = minZ = 1000;
    maxX = maxZ = -1;
    for (long z = 0; z < 48; ++z)
        for (long x = 0; x < 48; ++x)
            if (world.Ground().GetTile(x, z).GetOccupant() == entity &&
                ZDynamicMapTile::PlayerOf(world.Ground().GetTile(x, z).GetWord()) != 0) {
                ++n;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minZ = std::min(minZ, z);
                maxZ = std::max(maxZ, z);
            }
    return n;
}

TEST(ZGeneralEntity, DamageStatesFollowHealthAndOnlyGrow)
{
    SceneryWorld world;
    ZGeneralEntity* building = MakeBuilding(20.5f, 20.5f, false);
    const int healths[] = {100, 60, 30, 70, 0};
    const uint32_t states[] = {0, 1, 2, 2, 3};
    for (int i = 0; i < 5; ++i) {
        building->SetHealth(healths[i]);
        building->Update(0.1f, nullptr);
        EXPECT_EQ(building->GetCurrentDamageState(), states[i]) << "Health " << healths[i];
    }
    // No state entity for the last state: nothing left to block.
    EXPECT_EQ(building->GetStrength(), 0u);
    EXPECT_TRUE(building->GetBulletPass());
    building->Release();
}

TEST(ZGeneralEntity, BuildingTakesDamageToppleAndBlocksItsNewTiles)
{
    SceneryWorld world;
    ZGeneralEntity* building = MakeBuilding(24.5f, 24.5f, true);
    ASSERT_TRUE(building->GetCanFall());
    world.Ground().Push(building);
    world.Register(building);
    long minX, maxX, minZ, maxZ;
    ASSERT_GT(CoveredTiles(world, building, minX, maxX, minZ, maxZ), 0);
    EXPECT_GE(maxZ - minZ, 4); // standing: long along z
    EXPECT_LE(maxX - minX, 2);

    // A cannon to the west shells it: each shell takes health; the last one destroys it.
    ZMovableEntity* gunner = world.AddSoldier(1, 10.5f, 24.5f);
    auto* cannon = new ZGunEntity();
    cannon->SetEntityID(ENTID_CANNON);
    cannon->SetObjID(ZObjectID::Make(7100, 0, 22u));
    cannon->SetProperty("Damage", "150");
    cannon->SetProperty("Radius", "3");
    gunner->AddChildren(cannon);
    cannon->Release();

    int shells = 0;
    while (!building->IsFalling() && shells < 10) {
        _ZEUnitCommandData impact(building, ZVector3(23.5f, 0.0f, 24.5f));
        world.PostHitReport(gunner, cannon->GetObjID(), impact, 0.0f);
        world.DeliverMessages(); // the hit report
        world.DeliverMessages(); // what the game server sent the building
        building->Update(1.0f / 30.0f, nullptr);
        ++shells;
        if (shells == 1) {
            EXPECT_EQ(building->GetHealth(), 25); // 150 through no armour on 200 hit points: 75 lost
            EXPECT_EQ(building->GetCurrentDamageState(), 2u);
        }
    }
    EXPECT_EQ(building->GetHealth(), 0);
    EXPECT_TRUE(building->IsFalling());
    EXPECT_EQ(world.decals.size(), 2u * static_cast<size_t>(shells)); // scorch and blast per cannon shell

    // It topples within a second and then lies across x.
    for (int frame = 0; frame < 60 && !building->IsFallen(); ++frame)
        building->Update(1.0f / 30.0f, nullptr);
    ASSERT_TRUE(building->IsFallen());
    EXPECT_LE(std::fabs(building->GetOrientation().y), 0.2f);
    ASSERT_GT(CoveredTiles(world, building, minX, maxX, minZ, maxZ), 0);
    EXPECT_GE(maxX - minX, 4); // lying: long along x
    EXPECT_LE(maxZ - minZ, 2);
    building->Release();
}
} // namespace

// The damage rules: the damage and loss formulas as tables, and hit reports through the game server on a
// small map (ground and air victims, kinds sent, kills, decals, neutral alerting).
#include "Zavex/units/UnitWorld.h"
#include "core/ZObjectID.h"
#include "units/ZGameServer.h"
#include "units/ZGunEntity.h"
#include "units/ZLandMine.h"

#include <gtest/gtest.h>

using unitworld::UnitWorld;

namespace {
struct DamageCase
{
    float weaponDamage;
    float d2;
    float r2;
    uint32_t armor;
    uint32_t hitPoints;
    int32_t health;
    uint32_t damage;
    uint32_t loss;
    int32_t healthAfter;
};

class TestGameServer : public ZGameServer
{
public:
    using ZGameServer::AdjustHealthLevel;
    using ZGameServer::CalculateDamage;
};

TEST(ZGameServerRules, DamageLossAndHealthTable)
{
    const DamageCase cases[] = {
        {50.0f, 1.0f, 4.0f, 10, 80, 100, 37, 33, 67},           // 0.75 x 50 = 37.5 -> 37; 27 x 100 / 80 = 33
        {50.0f, 4.0f, 4.0f, 0, 80, 100, 0, 0, 100},             // exactly at the radius: nothing
        {50.0f, 5.0f, 4.0f, 0, 80, 100, 0, 0, 100},             // beyond the radius
        {50.0f, 0.0f, 4.0f, 0, 100, 100, 50, 50, 50},           // touching the impact: the full damage
        {50.0f, 0.0f, 4.0f, 50, 100, 100, 50, 0, 100},          // armour equal to the damage takes it all
        {11.0f, 0.0f, 1.0f, 10, 1000, 100, 11, 1, 99},          // 1 x 100 / 1000 = 0: at least 1
        {1000.0f, 0.0f, 4.0f, 0, 50, 30, 1000, 2000, 0},        // overkill stops at 0, never wraps
        {20.0f, 0.0f, 1.0f, 5, 0, 100, 20, 100, 0},             // no hit points: all the health goes
        {10.0f, 0.5f, 1.0f, 0, 10, 100, 5, 50, 50},             // half way out: half the damage
        {3000.0f, 100.0f, 400.0f, 200, 500, 100, 2250, 410, 0}, // an anti-vehicle mine on a tank
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "damage " << c.weaponDamage << " d2 " << c.d2 << " r2 " << c.r2);
        const uint32_t damage = ZGameServer::HitDamage(c.weaponDamage, c.d2, c.r2);
        EXPECT_EQ(damage, c.damage);
        const uint32_t loss = ZGameServer::HealthLoss(damage, c.armor, c.hitPoints);
        EXPECT_EQ(loss, c.loss);
        EXPECT_EQ(ZGameServer::HealthAfter(c.health, loss), c.healthAfter);
    }
}

// A gun of the given sub-type carried by the unit; the unit holds it as a child node.
ZGunEntity* Arm(ZMovableEntity* unit, ENTID type, float damage, float radius, uint32_t counter)
{
    unit->SetEntityID(ENTID_HUMAN);
    auto* gun = new ZGunEntity();
    gun->SetEntityID(type);
    gun->SetObjID(ZObjectID::Make(counter, 0, 22u));
    gun->SetProperty("Damage", std::to_string(damage).c_str());
    gun->SetProperty("Radius", std::to_string(radius).c_str());
    unit->AddChildren(gun);
    gun->Release();
    return gun;
}

struct ServerWorld : testing::Test
{
    UnitWorld world{navtest::Open(32, 32), 32, 32};

    ZMovableEntity* Victim(float x, float z, uint32_t armor, uint32_t hitPoints, uint32_t player = 2)
    {
        ZMovableEntity* unit = world.AddSoldier(player, x, z);
        unit->GetArmor() = armor;
        unit->GetHitPoints() = hitPoints;
        return unit;
    }
    void Report(ZMovableEntity* shooter, ZWeaponEntity* weapon, float x, float z)
    {
        _ZEUnitCommandData record(nullptr, ZVector3(x, 0.0f, z));
        world.PostHitReport(shooter, weapon->GetObjID(), record, 0.0f);
        world.DeliverMessages();
    }
};

TEST_F(ServerWorld, HitReportDamagesUnitsInTheBlastOnceEach)
{
    ZMovableEntity* shooter = world.AddSoldier(1, 2.5f, 2.5f);
    ZGunEntity* gun = Arm(shooter, ENTID_GUN, 50.0f, 2.0f, 900);
    ZMovableEntity* near = Victim(10.5f, 10.5f, 10, 80);
    ZMovableEntity* far = Victim(20.5f, 20.5f, 0, 80);
    ASSERT_EQ(world.FindObject(shooter->GetObjID()), shooter);
    ASSERT_EQ(shooter->GetChild(gun->GetObjID()), gun);
    ASSERT_EQ(world.Ground().GetTile(10, 10).GetOccupant(), near);

    // Impact at an effective squared distance of 1 from the victim (a 1 x 1 unit: half size 1).
    Report(shooter, gun, 10.5f + std::sqrt(2.0f), 10.5f);
    EXPECT_EQ(near->GetHealth(), 67);
    EXPECT_EQ(far->GetHealth(), 100);
    EXPECT_EQ(world.KindsSentTo(near), (std::vector<uint32_t>{ZUM_AREAHIT}));
    EXPECT_TRUE(world.KindsSentTo(shooter).empty()); // not killed: the shooter fires on
    EXPECT_TRUE(world.decals.empty());               // a gun leaves no decals
    EXPECT_EQ(world.battleStarts, 0);                // the local player fired
}

TEST_F(ServerWorld, KillTellsTheVictimAndTheShooter)
{
    ZMovableEntity* shooter = Victim(2.5f, 2.5f, 0, 10, 2);
    ZGunEntity* gun = Arm(shooter, ENTID_CANNON, 100.0f, 1.0f, 901);
    ZMovableEntity* victim = Victim(8.5f, 8.5f, 0, 10, 1);
    Report(shooter, gun, 8.5f, 8.5f);
    EXPECT_EQ(victim->GetHealth(), 0);
    EXPECT_EQ(world.KindsSentTo(victim), (std::vector<uint32_t>{ZUM_HIT, ZUM_DESTROYED}));
    EXPECT_EQ(world.KindsSentTo(shooter), (std::vector<uint32_t>{ZUM_TARGETDESTROYED}));
    EXPECT_EQ(world.decals, (std::vector<unsigned long>{23000, 300})); // scorch and blast of a cannon
    EXPECT_EQ(world.battleStarts, 1);                                  // the other side fired

    // The dead unit hit again is told so (kind 27) and takes nothing.
    world.DeliverMessages();
    world.log.clear();
    Report(shooter, gun, 8.5f, 8.5f);
    EXPECT_EQ(world.KindsSentTo(victim), (std::vector<uint32_t>{ZUM_HITAFTERDEATH}));
    EXPECT_TRUE(world.KindsSentTo(shooter).empty());
}

TEST_F(ServerWorld, OnlyTheLastLivingGroundVictimDecidesTheKillReport)
{
    ZMovableEntity* shooter = world.AddSoldier(1, 2.5f, 2.5f);
    ZGunEntity* gun = Arm(shooter, ENTID_GUN, 100.0f, 3.0f, 902);
    ZMovableEntity* weak = Victim(10.5f, 10.5f, 0, 10);       // killed; visited first (lower x)
    ZMovableEntity* armoured = Victim(11.5f, 10.5f, 500, 10); // the armour takes the whole hit
    Report(shooter, gun, 11.0f, 10.5f);
    EXPECT_EQ(weak->GetHealth(), 0);
    EXPECT_EQ(armoured->GetHealth(), 100);
    EXPECT_TRUE(world.KindsSentTo(armoured).empty()); // not told
    EXPECT_TRUE(world.KindsSentTo(shooter).empty());  // no kind 29
}

TEST_F(ServerWorld, MineHitNamesTheMineAndAlertsNobody)
{
    ZMovableEntity* walker = Victim(5.5f, 5.5f, 0, 100, 1);
    auto* mine = new ZLandMine();
    mine->Init(ZLMT_ANTIPERSONNEL, 5.0f, 5.0f);
    mine->SetObjID(ZObjectID::Make(950, 0, 22u));
    world.Register(mine);
    _ZEUnitCommandData record(nullptr, ZVector3(5.5f, 0.0f, 5.5f));
    world.PostHitReport(mine, mine->GetObjID(), record, 0.0f);
    world.DeliverMessages();
    EXPECT_EQ(walker->GetHealth(), 0);
    EXPECT_EQ(world.KindsSentTo(walker), (std::vector<uint32_t>{ZUM_AREAHIT, ZUM_DESTROYED}));
    EXPECT_EQ(world.KindsSentTo(mine), (std::vector<uint32_t>{ZUM_TARGETDESTROYED}));
    mine->Release();
}

TEST_F(ServerWorld, ReportsWithoutDataOrSenderDoNothing)
{
    TestGameServer server;
    ZMessagePacket packet;
    EXPECT_FALSE(server.HandleMessage(nullptr));
    packet.Message = ZMessage{ZUM_HITREPORT, 0, 0};
    packet.SenderID = 12345;
    EXPECT_TRUE(server.HandleMessage(&packet)); // no data
    _ZEUnitCommandData record;
    packet.Data = reinterpret_cast<unsigned char*>(&record);
    packet.DataSize = sizeof(record);
    EXPECT_TRUE(server.HandleMessage(&packet)); // no such sender
    EXPECT_TRUE(world.log.empty());
    packet.Data = nullptr;
}

TEST_F(ServerWorld, NeutralUnitsNearTheImpactOrTheShooterAreAlerted)
{
    // Player 2 is the neutral player of this world.
    struct NeutralWorld : UnitWorld
    {
        using UnitWorld::UnitWorld;
        uint32_t GetNeutralPlayer() override { return 2; }
    };
    NeutralWorld neutralWorld(navtest::Open(64, 64), 64, 64);
    ZMovableEntity* shooter = neutralWorld.AddSoldier(1, 2.5f, 2.5f);
    ZGunEntity* gun = Arm(shooter, ENTID_GUN, 10.0f, 1.0f, 903);
    ZMovableEntity* byImpact = neutralWorld.AddSoldier(2, 40.5f, 40.5f);
    ZMovableEntity* byShooter = neutralWorld.AddSoldier(2, 12.5f, 2.5f);
    ZMovableEntity* farAway = neutralWorld.AddSoldier(2, 60.5f, 10.5f);
    _ZEUnitCommandData record(nullptr, ZVector3(50.5f, 0.0f, 40.5f));
    neutralWorld.PostHitReport(shooter, gun->GetObjID(), record, 0.0f);
    neutralWorld.DeliverMessages();
    EXPECT_EQ(neutralWorld.KindsSentTo(byImpact), (std::vector<uint32_t>{ZUM_ENEMYREPORTED}));
    EXPECT_EQ(neutralWorld.KindsSentTo(byShooter), (std::vector<uint32_t>{ZUM_ENEMYREPORTED}));
    EXPECT_TRUE(neutralWorld.KindsSentTo(farAway).empty());
}
} // namespace

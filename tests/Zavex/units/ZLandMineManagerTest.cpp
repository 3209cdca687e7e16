/*
 * Mines are placed through the single shared manager, read back by index or object ID, and stepped
 * with its Update. The first test uses the manager on its own, while the others go through
 * MineWorld, which supplies the neutral player and steps units before mines. The manager is one
 * per process, so each test ends by deleting the instance, either directly or in the destructor of
 * MineWorld. Mines only get their decals in Update, so anything about blinking or decals has to be
 * checked after a step.
 */
#include "Zavex/units/UnitWorld.h"
#include "core/ZObjectID.h"
#include "core/ZMessagePacket.h"
#include "units/ZLandMine.h"
#include "units/ZLandMineManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(ZLandMineManager, PlacesMinesOfTheTwoTypes)
{
    ZLandMineManager& manager = ZLandMineManager::GetInstance();
    manager.AddMine(ZLMT_ANTIPERSONNEL, 10.7f, 20.2f);
    manager.AddMine(ZLMT_ANTIVEHICLE, 30.0f, 40.0f);
    // The cast makes a type outside the two mine types. AddMine answers 0 and adds nothing, which
    // is why the count below is still 2.
    EXPECT_EQ(manager.AddMine(static_cast<ZLANDMINETYPE>(2), 1.0f, 1.0f), 0u); // refused
    ASSERT_EQ(manager.GetMineCount(), 2u);

    auto* first = static_cast<ZLandMine*>(manager.GetMineIndexed(0));
    auto* second = static_cast<ZLandMine*>(manager.GetMineIndexed(1));
    EXPECT_EQ(first->GetEntityID(), ENTID_LANDMINE);
    EXPECT_EQ(first->GetTileX(), 10);
    EXPECT_EQ(first->GetTileZ(), 20);
    EXPECT_FLOAT_EQ(first->GetDamage(), 1000.0f);
    EXPECT_FLOAT_EQ(second->GetDamage(), 3000.0f);
    EXPECT_FLOAT_EQ(second->GetRadius(), 20.0f);
    EXPECT_EQ(ZObjectID::CounterOf(first->GetObjID()), 0u); // numbered in the order of AddMine
    EXPECT_EQ(ZObjectID::CounterOf(second->GetObjID()), 1u);
    EXPECT_EQ(manager.GetMine(second->GetObjID()), second);
    EXPECT_EQ(manager.GetMine(12345), nullptr);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_FALSE(first->IsRemoved());
    ZMessagePacket packet;
    packet.Message.Type = ZUM_HIT;
    // The return value does not tell whether the mine is gone: a hit is answered with true and
    // leaves the mine in place, while ZUM_TARGETDESTROYED is answered with false and removes it.
    EXPECT_TRUE(first->HandleMessage(&packet));
    EXPECT_FALSE(first->IsRemoved());
    packet.Message.Type = ZUM_TARGETDESTROYED;
    EXPECT_FALSE(first->HandleMessage(&packet));
    EXPECT_TRUE(first->IsRemoved());

    manager.ClearAll();
    EXPECT_EQ(manager.GetMineCount(), 0u);
    ZLandMineManager::DeleteInstance();
}

namespace {
// A world whose neutral player is 3 (the mines' owner).
struct MineWorld : unitworld::UnitWorld
{
    MineWorld()
        : UnitWorld(navtest::Open(32, 32), 32, 32)
    {}
    // This body runs before the base class destructor, so the mines go while the rest of the world
    // still exists.
    ~MineWorld() override { ZLandMineManager::DeleteInstance(); }
    uint32_t GetNeutralPlayer() override { return 3; }
    // One frame of the units, then of the mines.
    void Step(float dt = 1.0f / 30.0f)
    {
        // The units move first, so the mines' update works on the positions of this same frame.
        Frame(dt);
        ZLandMineManager::GetInstance().Update(dt);
    }
};
} // namespace

TEST(ZLandMineManager, MinesBelongToTheNeutralPlayer)
{
    MineWorld world;
    ZLandMineManager& manager = ZLandMineManager::GetInstance();
    manager.AddMine(ZLMT_ANTIPERSONNEL, 3.0f, 3.0f);
    manager.AddMine(ZLMT_ANTIPERSONNEL, 5.0f, 3.0f);
    EXPECT_EQ(ZObjectID::PlayerOf(manager.GetMineIndexed(0)->GetObjID()), 3u);
    // The arguments are the counter, the player and the class: the second mine has counter 1 and
    // belongs to player 3.
    EXPECT_EQ(manager.GetMineIndexed(1)->GetObjID(), ZObjectID::Make(1, 3, 22u));
}

TEST(ZLandMineManager, UnitCrossingAMineIsHit)
{
    MineWorld world;
    ZLandMineManager& manager = ZLandMineManager::GetInstance();
    // The walker goes along z = 10.5, so it crosses tile (16, 10), where this mine lies slightly
    // off the centre.
    manager.AddMine(ZLMT_ANTIPERSONNEL, 16.2f, 10.7f);
    manager.AddMine(ZLMT_ANTIVEHICLE, 16.5f, 26.5f);
    for (unsigned long i = 0; i < manager.GetMineCount(); ++i)
        world.Register(manager.GetMineIndexed(i));
    auto* mine = static_cast<ZLandMine*>(manager.GetMineIndexed(0));
    auto* heavy = static_cast<ZLandMine*>(manager.GetMineIndexed(1));

    ZMovableEntity* walker = world.AddSoldier(1, 4.5f, 10.5f);
    walker->SetEntityID(ENTID_HUMAN);
    // An anti-personnel mine does 1000 damage, so 100 hit points are gone in a single blast.
    walker->GetHitPoints() = 100;
    ZMovableEntity* soldier = world.AddSoldier(1, 4.5f, 26.5f);
    soldier->SetEntityID(ENTID_HUMAN);
    soldier->GetHitPoints() = 100;
    world.OrderMove(walker, 28.5f, 10.5f);
    world.OrderMove(soldier, 28.5f, 26.5f);
    float before = manager.GetBlinkLevel();
    // The loop ends at the walker's death or after 240 frames, so a mine that fails to go off
    // shows up in the checks and does not hang the test.
    for (int frame = 0; frame < 30 * 8 && !walker->IsDead(); ++frame)
        world.Step();
    EXPECT_NE(manager.GetBlinkLevel(), before); // the mines blink
    EXPECT_TRUE(mine->IsRemoved());
    EXPECT_TRUE(walker->IsDead());
    EXPECT_EQ(walker->GetHealth(), 0);
    EXPECT_LT(walker->GetPosition().x, 20.0f); // stopped near the mine
    EXPECT_GE(world.battleStarts, 1);          // the neutral side's mine went off

    // The soldier walks over the anti-vehicle mine unharmed.
    for (int frame = 0; frame < 30 * 8; ++frame)
        world.Step();
    // By now the soldier has had the frames of both loops. An x above 20 proves that it went past
    // the mine at 16.5 and did not merely stop before it.
    EXPECT_GT(soldier->GetPosition().x, 20.0f);
    EXPECT_FALSE(heavy->IsRemoved());
    EXPECT_EQ(soldier->GetHealth(), 100);
}

TEST(ZLandMineManager, BlinkGoesFromHalfToFullInAboutTwoSeconds)
{
    MineWorld world;
    ZLandMineManager& manager = ZLandMineManager::GetInstance();
    // One mine only: the shared level moves once for each armed mine in an update, so a second one
    // would halve the measured time.
    manager.AddMine(ZLMT_ANTIPERSONNEL, 3.0f, 3.0f);
    // Run to a turning point at 1.0, then down to 0.5 and time the way back up.
    int frames = 0;
    // The counter runs on through both loops, which bounds them together if the level never
    // reaches its turning point.
    while (manager.GetBlinkLevel() < 1.0f && frames++ < 1000)
        manager.Update(0.01f);
    while (manager.GetBlinkLevel() > 0.5f && frames++ < 2000)
        manager.Update(0.01f);
    int up = 0;
    while (manager.GetBlinkLevel() < 1.0f && up < 1000) {
        manager.Update(0.01f);
        ++up;
    }
    // Each step adds 0.23 * 0.01 = 0.0023, so the rise of 0.5 takes about 218 steps, or 2.18 s,
    // against the exact 2.174 s. The tolerance covers two steps.
    EXPECT_NEAR(up * 0.01f, 0.5f / 0.23f, 0.02f);
}

TEST(ZLandMineManager, EveryArmedMineGetsABlinkingDecalOfItsTypesSize)
{
    MineWorld world;
    ZLandMineManager& manager = ZLandMineManager::GetInstance();
    manager.AddMine(ZLMT_ANTIPERSONNEL, 3.5f, 3.5f);
    manager.AddMine(ZLMT_ANTIVEHICLE, 9.5f, 3.5f);
    manager.AddMine(ZLMT_ANTIPERSONNEL, 15.5f, 3.5f);
    auto mine = [&](unsigned long i) { return static_cast<ZLandMine*>(manager.GetMineIndexed(i)); };
    mine(2)->SetRemoved(); // cleared before it was ever drawn
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_EQ(mine(i)->GetDecal(), nullptr) << "made at the first update, not by the map script";

    manager.Update(0.1f);
    ASSERT_NE(mine(0)->GetDecal(), nullptr);
    ASSERT_NE(mine(1)->GetDecal(), nullptr);
    EXPECT_EQ(mine(2)->GetDecal(), nullptr) << "a removed mine gets no decal";
    // The sizes come in the order of the mines: 1.5 for anti-personnel, 2.0 for anti-vehicle, and
    // no third entry for the removed mine.
    EXPECT_EQ(world.markerSizes, (std::vector<float>{1.5f, 2.0f}));
    EXPECT_FLOAT_EQ(mine(0)->GetDecal()->GetX(), 3.5f);
    EXPECT_FLOAT_EQ(mine(1)->GetDecal()->GetZ(), 3.5f);
    // The shared level moves once per armed mine (0.023 at 0.1 s); each decal takes the level of its own
    // step. (The direction is process-wide: an earlier test may have left it falling.)
    const float first = mine(0)->GetDecal()->GetBlink();
    const float second = mine(1)->GetDecal()->GetBlink();
    // The removed third mine takes no step, so the second decal holds the last level of the
    // update.
    EXPECT_FLOAT_EQ(second, manager.GetBlinkLevel());
    EXPECT_NEAR(std::fabs(second - first), 0.023f, 1e-5f);

    // Two armed mines over 20 updates make 40 steps of 0.023, or 0.92 in all. That is more than
    // the range from 0.5 to 1.0, so the level has to turn at least once here.
    for (int i = 0; i < 20; ++i) {
        manager.Update(0.1f);
        EXPECT_FLOAT_EQ(mine(1)->GetDecal()->GetBlink(), manager.GetBlinkLevel());
        EXPECT_GE(manager.GetBlinkLevel(), 0.0f);
        EXPECT_LE(manager.GetBlinkLevel(), 1.0f);
    }
    EXPECT_EQ(world.markerSizes.size(), 2u) << "one decal per mine for its whole life";

    // Spotted or not, drawing without a render device does nothing and answers 0.
    mine(0)->SetVisible();
    EXPECT_EQ(manager.Render(), 0u);
}

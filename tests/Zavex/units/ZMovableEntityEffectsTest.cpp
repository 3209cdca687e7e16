// What a unit shows: the ground map it reaches, what it draws while unseen or in sight, the dust that rests
// while it crawls or waits, and the work effect of a unit that heals.
#include "Zavex/units/UnitWorld.h"
#include "render/ZPSTATE.h"
#include "render/ZParticleEmiter.h"
#include "render/ZParticleSystem.h"
#include "units/ZFStateMachine.h"
#include "units/ZWeaponEntity.h"

#include <gtest/gtest.h>

using unitworld::UnitWorld;

namespace {
// A soldier whose effects the test sets and reads.
struct EffectSoldier : ZHumanEntity
{
    using ZEntity::GetDynamicMap;
    // Stores the pointers as they are, without adding a reference. The tests below do not release
    // the effects they pass in.
    void SetEffects(ZObject* moving, ZObject* operate, ZObject* transport)
    {
        MovingEffect = moving;
        OperateEffect = operate;
        TransportEffect = transport;
    }
};

// A node that counts how often it is drawn.
struct CountingNode : ZNode
{
    long Render(ZRenderDevice*, ZMatrix4*) override
    {
        ++renders;
        return 0;
    }
    int renders = 0;
};

// A weapon with or without a rocket in flight that counts how often it is drawn.
struct CountingWeapon : ZWeaponEntity
{
    explicit CountingWeapon(bool launched)
        : m_Launched(launched)
    {}
    // The answer is fixed when the weapon is made, so a test needs one weapon in each condition to
    // compare them.
    bool IsRocketLaunched() override { return m_Launched; }
    long Render(ZRenderDevice*, ZMatrix4*) override
    {
        ++renders;
        return 0;
    }
    int renders = 0;

private:
    bool m_Launched;
};

// A particle system with one emitter, updatable without a parent node.
ZParticleSystem* MakeEffect()
{
    auto* system = new ZParticleSystem();
    system->Updatable();
    auto* emiter = new ZParticleEmiter();
    system->AddEmiter(emiter);
    // Gives up the creating reference once the system has the emitter, so the caller has only the
    // system to look after.
    emiter->Release();
    return system;
}

EffectSoldier* AddEffectSoldier(UnitWorld& world, uint32_t player, float x, float z)
{
    auto* soldier = new EffectSoldier();
    soldier->SetEntityID(ENTID_HUMAN);
    // A top speed of 4 lies well above the limits of 1.0 and 1.5 that the dust test uses to tell
    // crawling from driving.
    soldier->SetProperty("MaxSpeed", "4");
    soldier->SetProperty("TurnRadius", "0");
    soldier->GetHitPoints() = 100;
    world.Place(soldier, player, x, z);
    return soldier;
}
} // namespace

TEST(ZMovableEntityEffects, EntitiesReachTheGroundMapOfTheWorld)
{
    UnitWorld world(navtest::Open(16, 16), 16, 16);
    EffectSoldier* soldier = AddEffectSoldier(world, 1, 4.5f, 4.5f);
    EXPECT_EQ(soldier->GetDynamicMap(), &world.Ground());
}

TEST(ZMovableEntityEffects, UnseenUnitsShowOnlyRocketsInFlightAndTheirTransportEffect)
{
    UnitWorld world(navtest::Open(16, 16), 16, 16);
    EffectSoldier* soldier = AddEffectSoldier(world, 2, 4.5f, 4.5f);
    auto* launched = new CountingWeapon(true);
    auto* idle = new CountingWeapon(false);
    soldier->AddChildren(launched);
    soldier->AddChildren(idle);
    auto* dust = new CountingNode();
    auto* work = new CountingNode();
    auto* transport = new CountingNode();
    soldier->SetEffects(dust, work, transport);

    struct Case
    {
        uint32_t flags; // 0x100 seen by the local side, 0x200 in sight now
        int launched, idle, effects, transport;
    };
    // With no flag set, only the launched rocket and the transport effect are drawn. 0x100 adds
    // the idle weapon, and 0x300 also adds the moving and work effects. The transport effect is
    // drawn in each of the three cases.
    const Case cases[] = {{0, 1, 0, 0, 1}, {0x100, 1, 1, 0, 1}, {0x300, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        // Both bits are cleared first because the same soldier serves all the cases, and enabling
        // flags would otherwise leave those of the case before.
        soldier->FlagDisable(0x300);
        soldier->FlagEnable(c.flags);
        // The nodes are shared by the cases too, so each count has to start at 0 to stand for one
        // Render call.
        launched->renders = idle->renders = dust->renders = work->renders = transport->renders = 0;
        // Null arguments are enough here, since the counting nodes never look at the device or the
        // matrix.
        EXPECT_EQ(soldier->Render(nullptr, nullptr), 0);
        EXPECT_EQ(launched->renders, c.launched) << c.flags;
        EXPECT_EQ(idle->renders, c.idle) << c.flags;
        EXPECT_EQ(dust->renders, c.effects) << c.flags;
        EXPECT_EQ(work->renders, c.effects) << c.flags;
        EXPECT_EQ(transport->renders, c.transport) << c.flags;
    }
    // Drops the test's own references on the two weapons. This comes last because the counts above
    // are read through these pointers.
    launched->Release();
    idle->Release();
}

TEST(ZMovableEntityEffects, DustRestsWhileTheUnitCrawlsAndWhenItStops)
{
    UnitWorld world(navtest::Open(32, 32), 32, 32);
    EffectSoldier* soldier = AddEffectSoldier(world, 1, 4.5f, 4.5f);
    ZParticleSystem* dust = MakeEffect();
    soldier->SetEffects(dust, nullptr, nullptr);
    world.OrderMove(soldier, 24.5f, 4.5f);
    bool restedSlow = false, playedFast = false, pausedFast = false, pausedAtEnd = false;
    for (int frame = 0; frame < 30 * 20; ++frame) {
        // Speed and state are read before the frame and compared with those after it. This is how
        // the loop finds the one frame in which the move ends.
        const float speed = soldier->GetSpeed();
        const bool moving = soldier->GetStateMachine()->IsStateActive(ZUS_MOVING) != nullptr;
        world.Frame();
        // The state was active before the frame and is not any more, so the dust is checked in the
        // very frame of the stop. If that never happens, pausedAtEnd stays false and the test
        // fails.
        if (moving && !soldier->GetStateMachine()->IsStateActive(ZUS_MOVING)) {
            pausedAtEnd = dust->IsPaused();
            break;
        }
        // Frames before the move begins do not count, or dust that rests from the start would pass
        // for dust that rests while crawling.
        if (!moving)
            continue;
        if (speed <= 1.0f && dust->IsPaused())
            restedSlow = true;
        // Both speeds must be above 1.5, so a frame in which the unit crosses the limit is not
        // judged, and neither is the band from 1.0 to 1.5. A frame going from 2.0 to 2.2 with the
        // dust running sets playedFast.
        if (speed > 1.5f && soldier->GetSpeed() > 1.5f)
            (dust->IsPaused() ? pausedFast : playedFast) = true;
    }
    EXPECT_GT(soldier->GetPosition().x, 23.0f);
    EXPECT_TRUE(restedSlow);
    EXPECT_TRUE(playedFast);
    EXPECT_FALSE(pausedFast);
    EXPECT_TRUE(pausedAtEnd) << "paused when the unit has stopped";
}

TEST(ZMovableEntityEffects, WorkEffectPlaysWhileAMedicTreatsItsPatient)
{
    UnitWorld world(navtest::Open(32, 32), 32, 32);
    EffectSoldier* medic = AddEffectSoldier(world, 1, 4.0f, 4.0f);
    medic->SetProperty("AvailableCommands", "65");
    medic->SetProperty("HealSpeed", "25");
    ZParticleSystem* work = MakeEffect();
    medic->SetEffects(nullptr, work, nullptr);
    // The patient stands one unit from the medic, so the frames counted below go to treatment and
    // hardly to walking.
    ZHumanEntity* patient = world.AddSoldier(1, 5.0f, 4.0f);
    patient->GetHealth() = 50;
    _ZEUnitCommandData record(patient, patient->GetPosition());
    world.Order(medic, ZUM_HELP, &record);
    int playing = 0, operating = 0;
    for (int frame = 0; frame < 30 * 10 && patient->GetHealth() < 100; ++frame) {
        world.Frame();
        // Each comparison adds 1 for a frame in which it holds, so both totals are numbers of
        // frames.
        playing += work->GetState() == ZPS_PLAYING;
        operating += medic->GetAnimation().IsOperating();
    }
    EXPECT_EQ(patient->GetHealth(), 100);
    // The loop runs for at most 300 frames, and the effect must play in more than 90 of them. An
    // effect that only flashes at the end would fail.
    EXPECT_GT(playing, 30 * 3) << "from the start of the treatment";
    EXPECT_GT(operating, 30 * 3) << "kneels to work while the effect plays";
    // The loop ends in the frame that brings the health to 100. The unit gets two more frames to
    // leave the treatment and stop its effect.
    world.Frame();
    world.Frame();
    EXPECT_NE(work->GetState(), ZPS_PLAYING) << "stopped when the patient is well";
}

// The mission clock, special-option timers and battle mode, and the small game state.
#include "sound/ZRecordingSoundDriver.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "gui/ZGUI.h"
#include "core/IMessageRouting.h"
#include "core/ZMessagePacket.h"
#include "core/ZMessageServer.h"
#include "scene/ZSceneManager.h"
#include "support/FakeObjectManager.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntity.h"
#include "units/ZUnitTypes.h"
#include "units/ZGameServer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// The mission clock outlives a single test. A negative step resets it along with the option
// timers, so each test starts from zero and leaves nothing running.
class ZavexGameTest : public testing::Test
{
protected:
    void SetUp() override { ZavexGameUpdate(-1.0f); }
    void TearDown() override { ZavexGameUpdate(-1.0f); }
};
} // namespace

TEST_F(ZavexGameTest, ClockIgnoresLongStepsAndResetsOnNegativeOnes)
{
    EXPECT_EQ(ZavexGameUpdate(1.5f), 0);
    EXPECT_FLOAT_EQ(ZavexGameGetTimeElapsed(), 1.5f);
    ZavexGameUpdate(3.5f); // more than three seconds: ignored
    EXPECT_FLOAT_EQ(ZavexGameGetTimeElapsed(), 1.5f);
    // The limit itself still counts: 1.5 + 3.0 = 4.5, while the 3.5 before it added nothing.
    ZavexGameUpdate(3.0f); // three seconds itself is taken
    EXPECT_FLOAT_EQ(ZavexGameGetTimeElapsed(), 4.5f);
    ZavexGameUpdate(-1.0f);
    EXPECT_FLOAT_EQ(ZavexGameGetTimeElapsed(), 0.0f);
}

TEST_F(ZavexGameTest, OptionRunsUntilTheClockPassesItsEnd)
{
    // The clock has to be walked to 100 in small steps, since a single step of more than three
    // seconds would be ignored.
    for (int i = 0; i < 50; ++i)
        ZavexGameUpdate(2.0f); // clock 100
    float remaining = 0.0f;
    EXPECT_FALSE(ZavexGameIsSpecialOptionEnabled(AirStrike, &remaining));
    // The option's end is set relative to the clock: 100 + 23 = 123.
    ZavexGameEnableSpecialOption(AirStrike, 23.0f);
    EXPECT_TRUE(ZavexGameIsSpecialOptionEnabled(AirStrike, &remaining));
    EXPECT_FLOAT_EQ(remaining, 23.0f);
    for (int i = 0; i < 23; ++i)
        ZavexGameUpdate(1.0f); // clock 123: still running
    EXPECT_TRUE(ZavexGameIsSpecialOptionEnabled(AirStrike, &remaining));
    // At 123 nothing is left, but the option still counts as running; it ends when the clock is
    // past its end, not on reaching it.
    EXPECT_FLOAT_EQ(remaining, 0.0f);
    ZavexGameUpdate(0.5f);
    EXPECT_FALSE(ZavexGameIsSpecialOptionEnabled(AirStrike, &remaining));
    // The remaining time is written even when the answer is false, here 123 - 123.5 = -0.5. A
    // caller must go by the result, not by the value having been filled in.
    EXPECT_FLOAT_EQ(remaining, -0.5f);
    EXPECT_FALSE(ZavexGameIsSpecialOptionEnabled(ZSPECIAL_OPTION_NONE, &remaining));

    ZavexGameEnableSpecialOption(Reinforcement, 15.0f);
    ZavexGameUpdate(-1.0f); // a reset empties every timer
    EXPECT_FALSE(ZavexGameIsSpecialOptionEnabled(Reinforcement, &remaining));
}

TEST_F(ZavexGameTest, BattleModeCountsUpThenCalmsDownWithAFiveSecondTail)
{
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 0.0f);
    for (int i = 0; i < 25; ++i)
        ZavexGameUpdate(2.0f); // clock 50
    ZavexGameStartBattleMode();
    // Starting battle mode notes the clock as the time of the last attack. Until the battle ends,
    // the value read below is the clock minus that time, 52 - 50 = 2 after the next step.
    EXPECT_FLOAT_EQ(ZGameServer::LastAttackTime, 50.0f);
    ZavexGameUpdate(2.0f);
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 2.0f);
    for (int i = 0; i < 14; ++i)
        ZavexGameUpdate(2.0f); // clock 80: exactly 30 seconds since the event, still in battle
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 30.0f);
    // 80.5 - 50 = 30.5 is past the limit, so the same function changes its meaning: it no longer
    // counts up from the attack but down from 5.
    ZavexGameUpdate(0.5f); // past 30 seconds: battle ends, the tail starts at 5
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 5.0f);
    ZavexGameUpdate(2.0f);
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 3.0f);
    // The tail began at 80.5, so this step to 85.5 uses it up and the next goes beyond it. The
    // value then stays at 0 and does not turn negative.
    ZavexGameUpdate(3.0f);
    ZavexGameUpdate(0.5f);
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 0.0f);

    ZavexGameStartBattleMode();
    ZavexGameUpdate(1.0f);
    // Ending the battle by hand after one second leads into the same five-second tail as running
    // out of time.
    ZavexGameEndBattleMode();
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 5.0f);
}

TEST_F(ZavexGameTest, GameStateValues)
{
    EXPECT_EQ(ZavexGameGetCurrentPlayerDifficulty(), 1u);
    // 0 and 4 lie outside the accepted range and are ignored, not clamped: the value stays 1 where
    // clamping 4 would have given 3.
    ZavexGameSetCurrentPlayerDifficulty(0);
    ZavexGameSetCurrentPlayerDifficulty(4);
    EXPECT_EQ(ZavexGameGetCurrentPlayerDifficulty(), 1u);
    ZavexGameSetCurrentPlayerDifficulty(3);
    EXPECT_EQ(ZavexGameGetCurrentPlayerDifficulty(), 3u);
    // This state is not reset by the fixture, so the test puts the starting value back itself, as
    // it does below for the level index and the menu.
    ZavexGameSetCurrentPlayerDifficulty(1);

    EXPECT_EQ(ZavexGameGetLevelIndex(), -1);
    EXPECT_EQ(ZavexGameSetLevelIndex(9), 9);
    EXPECT_EQ(ZavexGameGetLevelIndex(), 9);
    ZavexGameSetLevelIndex(-1);

    EXPECT_FALSE(ZavexGameIsMenuActive());
    EXPECT_TRUE(ZavexGameMenuActivate(true));
    EXPECT_TRUE(ZavexGameIsMenuActive());
    ZavexGameMenuActivate(false);

    // The skill level comes from the profile and is separate from the current player's difficulty
    // changed above.
    EXPECT_EQ(ZavexGameGetSkillLevel(), 1); // the default profile's difficulty
}

TEST_F(ZavexGameTest, ExpiredOptionStopsItsSound)
{
    ASSERT_EQ(ZavexSoundInit(32), 0);
    // Without a sound manager the option has no sound: the effect still runs and nothing is played.
    ZavexGameEnableSpecialOption(LaserBomb, 1.0f);
    // One step of 2 seconds takes the clock past the option's end at 1, so the expiry runs within
    // this call.
    ZavexGameUpdate(2.0f);
    auto* recorder = static_cast<ZRecordingSoundDriver*>(SoundDriver);
    EXPECT_TRUE(recorder->GetPlayed().empty());
    // The remaining time is optional: null may be passed when just the answer is wanted.
    EXPECT_FALSE(ZavexGameIsSpecialOptionEnabled(LaserBomb, nullptr));
    ZavexSoundDestroy();
}

namespace {
// The special options with a facade that grants them (the level's counters).
class SpecialOptionTest : public ZavexGameTest
{
protected:
    void SetUp() override
    {
        ZavexGameTest::SetUp();
        // The facade holds the grants, so it must exist before they are cleared below.
        Zavex::GetInstance();
        ZSceneManager::DeleteInstance(); // its special-option entities are fetched once, on first demand
        ZavexSpecialOptionsDisableAll();
        ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
    }
    void TearDown() override
    {
        // The armed option is a static of the GUI and would otherwise carry over into the next
        // test.
        ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
        ZavexGameTest::TearDown();
        Zavex::DeleteInstance();
    }
    // Folds both answers into one number: the seconds left while the option runs, or -1 when it
    // does not. An option at its very end still gives 0, so the two cannot be mixed up.
    static float Remaining(ZSPECIAL_OPTION option)
    {
        float remaining = 0.0f;
        return ZavexGameIsSpecialOptionEnabled(option, &remaining) ? remaining : -1.0f;
    }
};
} // namespace

TEST_F(SpecialOptionTest, AStrikeWaitsForItsTargetClickThenRunsAndIsUsedUp)
{
    struct Case
    {
        ZSPECIAL_OPTION option;
        float duration;
    };
    const Case cases[] = {{AirStrike, 23.0f},
                          {Artillery, 23.0f},
                          {LaserBomb, 23.0f},
                          {long_range_missile, 23.0f},
                          {SatelliteReconnaissance, 60.0f}};
    for (const Case& c : cases) {
        // The reset stops the strike of the previous round; otherwise it would still count as
        // initiated in the check before the click.
        ZavexGameUpdate(-1.0f);
        ZavexSpecialOptionsEnable(c.option);
        EXPECT_EQ(ZavexGameInitiateSpecialOption(c.option), 0);
        EXPECT_EQ(ZGUI::SpecialOption, c.option) << "armed: the pointer aims it";
        EXPECT_FALSE(ZavexGameIsSpecialOptionInitiated()) << "nothing runs before the click";
        // Arming does not use up the grant. It is spent on the click, so an aimed strike that has
        // not been placed is still available.
        EXPECT_TRUE(ZavexSpecialOptionsIsEnabled(c.option));

        ZavexGameStartInitiatedSpecialOption(120.0f, 240.0f);
        float x = 0.0f;
        float z = 0.0f;
        ZavexGameGetSpecialOptionCoordinates(&x, &z);
        EXPECT_FLOAT_EQ(x, 120.0f);
        EXPECT_FLOAT_EQ(z, 240.0f);
        EXPECT_EQ(ZGUI::SpecialOption, ZSPECIAL_OPTION_NONE);
        EXPECT_EQ(ZavexGameGetSpecialOptionDecalTexture(), nullptr) << "the targeting decal is forgotten";
        // The clock has not moved since the click, so the full duration is left: 23 seconds for
        // the strikes, 60 for the satellite.
        EXPECT_FLOAT_EQ(Remaining(c.option), c.duration) << c.option;
        EXPECT_TRUE(ZavexGameIsSpecialOptionInitiated());
        EXPECT_FALSE(ZavexSpecialOptionsIsEnabled(c.option)) << "used up";
    }
}

TEST_F(SpecialOptionTest, ImmediateOptionsStartAtOnceWhileGranted)
{
    // The result is 0 although nothing starts, so a caller has to ask for the timer or the grant
    // to learn what happened.
    EXPECT_EQ(ZavexGameInitiateSpecialOption(Reinforcement), 0);
    EXPECT_FLOAT_EQ(Remaining(Reinforcement), -1.0f) << "not granted by the level: nothing starts";

    ZavexSpecialOptionsEnable(Reinforcement);
    ZavexSpecialOptionsEnable(Special_forces);
    ZavexGameInitiateSpecialOption(Reinforcement);
    ZavexGameInitiateSpecialOption(Special_forces);
    // No click is needed here: starting sets the timer and uses up the grant in the same call.
    EXPECT_FLOAT_EQ(Remaining(Reinforcement), 15.0f);
    EXPECT_FLOAT_EQ(Remaining(Special_forces), 10.0f);
    EXPECT_FALSE(ZavexSpecialOptionsIsEnabled(Reinforcement));
    EXPECT_FALSE(ZavexSpecialOptionsIsEnabled(Special_forces));
    EXPECT_EQ(ZGUI::SpecialOption, ZSPECIAL_OPTION_NONE) << "no target to aim at";

    // Intelligence runs for a minute and stays granted; its click starts nothing more.
    ZavexSpecialOptionsEnable(IntelligenceActivity);
    ZavexGameInitiateSpecialOption(IntelligenceActivity);
    EXPECT_FLOAT_EQ(Remaining(IntelligenceActivity), 60.0f);
    EXPECT_TRUE(ZavexSpecialOptionsIsEnabled(IntelligenceActivity));
    ZavexGameUpdate(1.0f);
    ZavexGameStartInitiatedSpecialOption(5.0f, 5.0f);
    // One second after the start 59 are left. Had the click started the option again, it would
    // read 60.
    EXPECT_FLOAT_EQ(Remaining(IntelligenceActivity), 59.0f);

    EXPECT_EQ(ZavexGameInitiateSpecialOption(ZSPECIAL_OPTION_NONE), 0);
    EXPECT_EQ(ZGUI::SpecialOption, ZSPECIAL_OPTION_NONE);

    // The effects end when the clock passes them.
    for (int i = 0; i < 20; ++i)
        ZavexGameUpdate(1.0f);
    // The clock now stands at 21, past the ends at 15 and 10 but well before the end of
    // intelligence at 60.
    EXPECT_FLOAT_EQ(Remaining(Reinforcement), -1.0f);
    EXPECT_FLOAT_EQ(Remaining(Special_forces), -1.0f);
    EXPECT_TRUE(ZavexGameIsSpecialOptionInitiated()) << "intelligence still runs";
}

namespace {
// An entity that carries out a strike: notes its updates and the orders it receives.
struct StrikeEntity : ZEntity
{
    using ZEntity::Update;
    // Notes the step and passes it on, so the entity still updates as a normal one.
    uint32_t Update(float dt, ZMatrix4* parent) override
    {
        updates.push_back(dt);
        return ZEntity::Update(dt, parent);
    }
    // Takes the message without passing it to the base class, so the order is recorded but not
    // carried out.
    bool HandleMessage(ZMessagePacket* packet) override
    {
        kinds.push_back(packet->Message.Type);
        priorities.push_back(packet->Message.Param2);
        senders.push_back(packet->SenderID);
        // Data of another size is not read as a command. The order is copied, so the checks need
        // nothing of the packet once this returns. A message without such data leaves orders
        // shorter than the other lists.
        if (packet->Data && packet->DataSize == sizeof(_ZEUnitCommandData))
            orders.push_back(*reinterpret_cast<const _ZEUnitCommandData*>(packet->Data));
        return true;
    }
    std::vector<float> updates;
    std::vector<uint32_t> kinds;
    std::vector<uint32_t> priorities;
    std::vector<uint32_t> senders;
    std::vector<_ZEUnitCommandData> orders;
};

// Messages go straight to the one entity (the scene would find it by its id).
struct OneReceiver : IMessageRouting
{
    // Borrowed from the test, which sets it; no reference is held here.
    ZObject* receiver = nullptr;
    void SendToGameServer(ZMessagePacket*) override {}
    ZObject* FindReceiver(uint32_t id) override
    {
        if (!receiver || receiver->GetObjID() != id)
            return nullptr;
        // The caller gets a reference of its own, which it must release; an unknown id gives null.
        receiver->AddRef();
        return receiver;
    }
};
} // namespace

TEST_F(SpecialOptionTest, TheStrikesEntityIsOrderedToStrikeTheClickedPoint)
{
    // Class 22 is served by a manager that makes recording entities, so the strike finds one under
    // the name "AirStrike".
    FakeObjectManager entities(22, [] { return new StrikeEntity(); });
    FarmGuard guard(entities);
    auto* bomber = static_cast<StrikeEntity*>(entities.Add("AirStrike"));
    // The id is built from the class in the low 12 bits and the number 77 above it: 77 * 4096 + 22
    // = 315414. The routing finds the receiver by this value.
    bomber->SetObjID((77u << 12) | 22u);
    OneReceiver routing;
    routing.receiver = bomber;
    ZMessageServer::SetRouting(&routing);

    ZavexSpecialOptionsEnable(AirStrike);
    ZavexGameInitiateSpecialOption(AirStrike);
    ZavexGameStartInitiatedSpecialOption(30.0f, 40.0f);
    // The update with step 0 is a direct call and is already recorded before the message server
    // runs.
    EXPECT_EQ(bomber->updates, std::vector<float>{0.0f}) << "updated once with step 0 before its order";
    // Stepping the message server gives the order its chance to be delivered; the checks on the
    // message come after it.
    ZMessageServer::GetInstance().Update(0.0f);
    ASSERT_EQ(bomber->kinds, std::vector<uint32_t>{ZUM_STRIKE});
    EXPECT_EQ(bomber->priorities[0], static_cast<uint32_t>(ZFSMP_ORDER));
    EXPECT_EQ(bomber->senders[0], bomber->GetObjID()) << "from itself";
    ASSERT_EQ(bomber->orders.size(), 1u);
    // The order names a point and no target object; x and z are the clicked coordinates.
    EXPECT_EQ(bomber->orders[0].Target, nullptr);
    EXPECT_FLOAT_EQ(bomber->orders[0].Position.x, 30.0f);
    EXPECT_FLOAT_EQ(bomber->orders[0].Position.z, 40.0f);
    EXPECT_FLOAT_EQ(Remaining(AirStrike), 23.0f);

    // The satellite has no entity: its effect starts all the same.
    ZavexSpecialOptionsEnable(SatelliteReconnaissance);
    ZavexGameInitiateSpecialOption(SatelliteReconnaissance);
    ZavexGameStartInitiatedSpecialOption(1.0f, 2.0f);
    ZMessageServer::GetInstance().Update(0.0f);
    // Still the one message from the air strike: the satellite sent nothing to the bomber.
    EXPECT_EQ(bomber->kinds.size(), 1u);
    EXPECT_FLOAT_EQ(Remaining(SatelliteReconnaissance), 60.0f);

    // The routing is a local object, so the server must let go of it before the test ends.
    ZMessageServer::SetRouting(nullptr);
    ZSceneManager::DeleteInstance(); // it holds the special-option entities
}

// The mission clock, special-option timers and battle mode, and the small game state.
#include "sound/ZRecordingSoundDriver.h"
#include "api/ZavexAPI.h"
#include "units/ZGameServer.h"

#include <gtest/gtest.h>

namespace
{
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
    ZavexGameUpdate(3.0f); // three seconds itself is taken
    EXPECT_FLOAT_EQ(ZavexGameGetTimeElapsed(), 4.5f);
    ZavexGameUpdate(-1.0f);
    EXPECT_FLOAT_EQ(ZavexGameGetTimeElapsed(), 0.0f);
}

TEST_F(ZavexGameTest, OptionRunsUntilTheClockPassesItsEnd)
{
    for (int i = 0; i < 50; ++i)
        ZavexGameUpdate(2.0f); // clock 100
    float remaining = 0.0f;
    EXPECT_FALSE(ZavexGameIsSpecialOptionEnabled(AirStrike, &remaining));
    ZavexGameEnableSpecialOption(AirStrike, 23.0f);
    EXPECT_TRUE(ZavexGameIsSpecialOptionEnabled(AirStrike, &remaining));
    EXPECT_FLOAT_EQ(remaining, 23.0f);
    for (int i = 0; i < 23; ++i)
        ZavexGameUpdate(1.0f); // clock 123: still running
    EXPECT_TRUE(ZavexGameIsSpecialOptionEnabled(AirStrike, &remaining));
    EXPECT_FLOAT_EQ(remaining, 0.0f);
    ZavexGameUpdate(0.5f);
    EXPECT_FALSE(ZavexGameIsSpecialOptionEnabled(AirStrike, &remaining));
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
    EXPECT_FLOAT_EQ(ZGameServer::LastAttackTime, 50.0f);
    ZavexGameUpdate(2.0f);
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 2.0f);
    for (int i = 0; i < 14; ++i)
        ZavexGameUpdate(2.0f); // clock 80: exactly 30 seconds since the event, still in battle
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 30.0f);
    ZavexGameUpdate(0.5f); // past 30 seconds: battle ends, the tail starts at 5
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 5.0f);
    ZavexGameUpdate(2.0f);
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 3.0f);
    ZavexGameUpdate(3.0f);
    ZavexGameUpdate(0.5f);
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 0.0f);

    ZavexGameStartBattleMode();
    ZavexGameUpdate(1.0f);
    ZavexGameEndBattleMode();
    EXPECT_FLOAT_EQ(ZavexGameGetBattleModeStart(), 5.0f);
}

TEST_F(ZavexGameTest, GameStateValues)
{
    EXPECT_EQ(ZavexGameGetCurrentPlayerDifficulty(), 1u);
    ZavexGameSetCurrentPlayerDifficulty(0);
    ZavexGameSetCurrentPlayerDifficulty(4);
    EXPECT_EQ(ZavexGameGetCurrentPlayerDifficulty(), 1u);
    ZavexGameSetCurrentPlayerDifficulty(3);
    EXPECT_EQ(ZavexGameGetCurrentPlayerDifficulty(), 3u);
    ZavexGameSetCurrentPlayerDifficulty(1);

    EXPECT_EQ(ZavexGameGetLevelIndex(), -1);
    EXPECT_EQ(ZavexGameSetLevelIndex(9), 9);
    EXPECT_EQ(ZavexGameGetLevelIndex(), 9);
    ZavexGameSetLevelIndex(-1);

    EXPECT_FALSE(ZavexGameIsMenuActive());
    EXPECT_TRUE(ZavexGameMenuActivate(true));
    EXPECT_TRUE(ZavexGameIsMenuActive());
    ZavexGameMenuActivate(false);

    EXPECT_EQ(ZavexGameGetSkillLevel(), 1); // the default profile's difficulty
}

TEST_F(ZavexGameTest, ExpiredOptionStopsItsSound)
{
    ASSERT_EQ(ZavexSoundInit(32), 0);
    // Without a sound manager the option has no sound: the effect still runs and nothing is played.
    ZavexGameEnableSpecialOption(LaserBomb, 1.0f);
    ZavexGameUpdate(2.0f);
    auto* recorder = static_cast<ZRecordingSoundDriver*>(SoundDriver);
    EXPECT_TRUE(recorder->GetPlayed().empty());
    EXPECT_FALSE(ZavexGameIsSpecialOptionEnabled(LaserBomb, nullptr));
    ZavexSoundDestroy();
}

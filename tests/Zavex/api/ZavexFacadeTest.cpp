// The facade's flags reached through the flat API, the configuration before it is read, the player family
// without players, and the families that answer as "not initialised" until their service is attached.
#include "api/Zavex.h"
#include "render/ZGameState.h"
#include "api/ZavexAPI.h"
#include "core/ZRect.h"

#include <gtest/gtest.h>

TEST(ZavexFacade, PlayingStatusAndShadowMapFlag)
{
    Zavex& facade = Zavex::GetInstance();
    EXPECT_EQ(ZavexEnginePlayingStatus(true), 0);
    EXPECT_TRUE(facade.IsPlaying());
    ZavexEnginePlayingStatus(false);
    EXPECT_FALSE(facade.IsPlaying());
    EXPECT_EQ(ZavexShadowMapUpdate(), 0);
    EXPECT_TRUE(facade.IsShadowMapDirty());
    facade.ClearShadowMapDirty();
    unsigned long version = 0;
    facade.get_Version(&version);
    EXPECT_EQ(version, 1u);
    // The facade is a singleton, so each test that uses it deletes it at the end. Otherwise flags
    // would carry over, and the next test could not expect the weather of a newly constructed
    // facade.
    Zavex::DeleteInstance();
}

TEST(ZavexFacade, WeatherFlagsAreOnlyAdded)
{
    Zavex& facade = Zavex::GetInstance();
    EXPECT_EQ(facade.GetWeather(), 1u); // sun at construction
    // Clearing also removes the sun flag set at construction, so the flags counted below come from
    // the calls alone.
    facade.ClearResources();
    EXPECT_EQ(facade.GetWeather(), 0u);
    char rain[] = "Rain", thunder[] = "Thunder", lower[] = "fog", clouds[] = "Clouds";
    ZavexSetWeather(rain);
    ZavexSetWeather(thunder);
    ZavexSetWeather(lower); // case matters
    ZavexSetWeather(clouds);
    // Each recognised name adds its bit to those already set: 2 + 16 + 8 = 26. The lower-case
    // "fog" adds nothing and raises no error here.
    EXPECT_EQ(facade.GetWeather(), 2u | 16u | 8u);
    Zavex::DeleteInstance();
}

TEST(ZavexFacade, SpecialOptionCounters)
{
    EXPECT_EQ(ZavexSpecialOptionsEnable(Artillery), 0);
    // Enabled a second time on purpose: if disabling only took one off the counter, 1 would remain
    // and the option would still answer as enabled.
    ZavexSpecialOptionsEnable(Artillery);
    EXPECT_TRUE(ZavexSpecialOptionsIsEnabled(Artillery));
    ZavexSpecialOptionsDisable(Artillery); // disable sets the counter to 0
    EXPECT_FALSE(ZavexSpecialOptionsIsEnabled(Artillery));
    ZavexSpecialOptionsEnable(long_range_missile);
    ZavexSpecialOptionsEnable(ZSPECIAL_OPTION_NONE); // ignored
    EXPECT_FALSE(ZavexSpecialOptionsIsEnabled(ZSPECIAL_OPTION_NONE));
    ZavexSpecialOptionsDisableAll();
    EXPECT_FALSE(ZavexSpecialOptionsIsEnabled(long_range_missile));
    Zavex::DeleteInstance();
}

TEST(ZavexFacade, HudSwitchesAndOutputString)
{
    Zavex& facade = Zavex::GetInstance();
    ZRect box(1, 2, 3, 4);
    facade.SetSelectionBox(box);
    facade.ShowSelectionBox(true);
    EXPECT_TRUE(facade.IsShowingSelectionBox());
    EXPECT_EQ(facade.GetSelectionBox().MaxY, 4);
    facade.SetCursorPos(10, 20);
    EXPECT_EQ(facade.GetCursorPosX(), 10u);
    EXPECT_EQ(facade.GetCursorPosY(), 20u);
    const std::string longText(300, 'x');
    facade.SetOutputString(longText.c_str());
    // Text that is too long is cut, not refused: 255 of the 300 characters are kept.
    EXPECT_EQ(std::string(facade.GetOutputString()).size(), 255u);
    // There is no active viewport until one is created, whereas the plug-in manager is there
    // without the engine being started.
    EXPECT_EQ(facade.GetActiveViewport(), nullptr);
    EXPECT_NE(facade.GetPluginManager(), nullptr);
    Zavex::DeleteInstance();
}

TEST(ZavexApi, ConfigurationBeforeItIsRead)
{
    // Holds only while nothing in this process has read the configuration; until then sizes answer
    // 0 and switches false.
    EXPECT_EQ(ZavexGetScreenWidth(), 0u);
    EXPECT_EQ(ZavexGetShadowMapSize(), 0u);
    EXPECT_FALSE(ZavexGetShadowMapFiltering());
    EXPECT_FALSE(ZavexGetTrackRender());
}

TEST(ZavexApi, PlayerFamilyWithoutAnActivePlayer)
{
    // An arbitrary non-zero start value, so that a failing call that wrote 0 to its output would
    // be noticed.
    unsigned long id = 77;
    EXPECT_EQ(ZavexGPGetActivePlayerUniqueID(&id), E_FAIL);
    EXPECT_EQ(id, 77u); // left unchanged
    ZPlayer* player = nullptr;
    EXPECT_EQ(ZavexGPGetActivePlayer(&player), E_FAIL);
    EXPECT_EQ(ZavexGPActivatePlayer("US", 1), E_FAIL); // no player manager registered
    EXPECT_EQ(ZavexGPActivatePlayer("", 1), E_FAIL);
}

TEST(ZavexApi, ServicesWithoutTheirBackendAnswerAsUninitialised)
{
    EXPECT_EQ(ZavexFontCreate(16, 0, 700, false, "Verdana"), 0u);
    ZRect rect;
    // Drawing with the 0 that a failed creation returns still answers true, so this result does
    // not show that text was drawn.
    EXPECT_TRUE(ZavexFontDrawText(0, "text", 4, 0xFFFFFFFF, &rect, -1));
    EXPECT_EQ(ZavexFontReleaseAll(), 0);
    // Drops any input an earlier test may have left, so the key queries below run without it.
    ZavexInputDestroy();
    EXPECT_FALSE(ZavexInputIsAnyKeyDown());
    EXPECT_EQ(ZavexInputGetKeyPressed(), 0);
    EXPECT_EQ(ZavexVideoStop(), 0);
    EXPECT_FLOAT_EQ(ZavexEngineGetMapHeight(10.0f, 10.0f), 0.0f);
    // No script state: files do not run, objects are empty, stack operations do nothing.
    char file[] = "missing.zls";
    // Without a script state, running a file answers 2, while the push and pop below answer 0
    // although they do nothing. Only the first result tells a caller that scripts are not
    // available.
    EXPECT_EQ(ZavexScriptProcessFile(file, ZFSP_ROOT), 2);
    EXPECT_TRUE(ZavexScriptGetGlobal("Loading_RetVal").IsNull());
    EXPECT_EQ(ZavexScriptPushUserData(nullptr), 0);
    EXPECT_EQ(ZavexScriptPop(), 0);
}

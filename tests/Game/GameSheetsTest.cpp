// The game's own sheets (Data/GUI) as the game loads them: the engine started headless, the game's
// callbacks registered, every sheet loaded and labelled. What each screen writes is read from the text its
// controls draw; the mission choice, the mission-end and escape panels and the unit pool are driven through
// the engine's screen functions and checked control by control.
#include "GameFlow.h"
#include "GameLoop.h"

#include "ZDynamicLibrary.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZRect.h"
#include "gui/ZGUI.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIFont.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIPool.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUITextBoxBase.h"
#include "render/ZGameState.h"
#include "render/ZTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {
using Strings = std::vector<std::string>;

// Keeps every text the sheets draw.
class TextLog : public ZGUIFont
{
public:
    void DrawText(int32_t, const char* text, const ZRect&, uint32_t, uint32_t) override { Texts.emplace_back(text); }
    void DrawToolTip(const char*, long, long, uint32_t, uint32_t) override {}
    Strings Texts;
};

// The mission choice's caller: asked again with the answer, it closes the dialog.
ZGUIDIALOGRESULT g_answer = ZGUIDR_OPEN;
bool MissionAnswer(ZGUIControl*)
{
    g_answer = ZGUI::MissionSelect(&MissionAnswer);
    return false;
}

class GameSheets : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The engine's root is a folder of this process whose Data is the build tree's, the profiles a
        // registry file of its own; the recording device whatever display there is.
        setenv("ZAVEX_RENDER_DEVICE", "recording", 1);
        setenv("ELN_SOUND_DRIVER", "recording", 1);
        s_Root = std::filesystem::temp_directory_path() / ("game-sheets-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(s_Root);
        std::filesystem::create_directory_symlink(std::string(ZAVEX_TEST_BUILD_DIR) + "/Data", s_Root / "Data");
        setenv("ELN_REGISTRY_FILE", (s_Root / "registry.txt").c_str(), 1);
        ZFileSystem::SetRoot((s_Root.string() + "/").c_str());
        static ZDynamicLibrary renderModule;
        if (!renderModule.IsLoaded())
            renderModule.Load((std::string(ZAVEX_TEST_PLUGIN_DIR) + "/ZRender.zp").c_str());
        s_Started = ZavexEngineInit(0, 1, nullptr, false) == 0;
        if (!s_Started)
            return;
        ZavexGUISetScaleFactor(0.78125f, 0.78125f);
        ZavexPGUIInit();
        RegisterGameCallbacks();
        const uint32_t errors = ZLog::ErrorCount();
        LoadGameSheets(false);
        s_LoadErrors = ZLog::ErrorCount() - errors;
        ZavexGameSetCurrentPlayerName(false);
    }

    static void TearDownTestSuite()
    {
        if (s_Started) {
            ReleaseGameSheets();
            ZavexEngineRelease();
        }
        ResetPanels();
        ResetGameProgram();
        std::error_code ignored;
        std::filesystem::remove_all(s_Root, ignored); // the Data link goes, not what it points to
    }

    void SetUp() override { ASSERT_TRUE(s_Started) << "the engine did not start"; }

    // The texts the sheet draws, in drawing order.
    static Strings Drawn(ZGUI* sheet)
    {
        TextLog log;
        ZGUIFont* engineFont = ZGUI::GetFont();
        ZGUI::SetFont(&log);
        sheet->Update(1.0f, nullptr);
        sheet->Render(nullptr, nullptr);
        ZGUI::SetFont(engineFont);
        return log.Texts;
    }

    static bool Has(const Strings& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    static inline std::filesystem::path s_Root;
    static inline bool s_Started = false;
    static inline uint32_t s_LoadErrors = 0;
};

TEST_F(GameSheets, EverySheetOfTheCampaignLoadsWithoutAWord)
{
    const GameProgram& game = Game();
    for (ZGUI* sheet :
         {game.Ingame, game.Menu, game.Options, game.Difficulty, game.AreYouSure, game.Mission, game.Profile})
        EXPECT_NE(sheet, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(game.Briefings[i] != nullptr, i < 3) << "briefing " << i + 1;
    EXPECT_EQ(s_LoadErrors, 0u);
    // The pictures the game and its screens ask for are there.
    for (const char* name : {"GUI/T_ESRB.dds", "GUI/missionPIC_01.DDS", "GUI/missionTEXT_03.DDS"}) {
        char path[64];
        std::snprintf(path, sizeof path, "%s", name);
        ZObject* texture = ZavexTextureLoad(path, 0, 0);
        EXPECT_NE(dynamic_cast<ZTexture*>(texture), nullptr) << name;
        if (texture)
            texture->Release();
    }
}

TEST_F(GameSheets, ScreensWriteTheirTitlesAndLabelTheirButtons)
{
    const GameProgram& game = Game();
    struct Case
    {
        ZGUI* Sheet;
        Strings Texts;
    } cases[] = {
        {game.Menu, {"EMBER LINE", "Campaign", "Profile", "Options", "Credits", "Quit"}},
        {game.Briefings[0],
         {"Mission 1: The Compound", "Bring every man into the", "compound within two minutes.",
          "Guards hold it; a patrol walks", "the valley. Mind the mine.", "Start", "Back"}},
        {game.Briefings[2], {"Mission 3: The Meadow", "the east. Destroy all of them", "Start", "Back"}},
        {game.AreYouSure, {"Are you sure?", "Yes", "No"}},
        {game.Difficulty, {"Difficulty", "Easy", "Normal", "Hard"}},
        {game.Mission, {"Choose a mission", "Corin Ember", "Start", "Back"}},
        {game.Options, {"Options", "Master volume", "Music", "3D effects", "Voice commands", "OK"}},
        {game.Profile, {"Profiles", "A new player's name", "Create", "Load", "Delete", "Back"}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.Sheet, nullptr);
        const Strings drawn = Drawn(c.Sheet);
        for (const std::string& text : c.Texts)
            EXPECT_TRUE(Has(drawn, text)) << c.Sheet->GetName() << " does not show \"" << text << "\"";
    }
    // The command bar's icons are pictures: their titles are names, not labels.
    EXPECT_FALSE(Has(Drawn(game.Ingame), "CMDMOVE"));
}

TEST_F(GameSheets, TheMissionChoiceOffersTheNewestMissionOrEveryMissionReached)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ZGUI::Mission[i] != nullptr, i < 3) << "mission button " << i + 1;
    ASSERT_NE(ZGUI::MissionPicture, nullptr);
    ASSERT_NE(ZGUI::MissionText, nullptr);
    ASSERT_NE(ZGUI::pCampaign, nullptr);
    ASSERT_NE(ZGUI::pSingle, nullptr);
    const unsigned long count = static_cast<unsigned long>(ZavexGameGetCurrentPlayerMissionCount());
    ZavexGameSetCurrentPlayerMissionCount(2);

    ZGUI* menu = ZGUI::GetActiveGUI();
    ZGUI::DialogResult = ZGUIDR_OPEN;
    ASSERT_EQ(ZGUI::MissionSelect(&MissionAnswer), ZGUIDR_OPEN);
    EXPECT_EQ(ZGUI::GetActiveGUI(), Game().Mission);
    // The campaign: mission 2 alone, pressed, with its title and map.
    EXPECT_FALSE(ZGUI::Mission[0]->IsVisible());
    EXPECT_TRUE(ZGUI::Mission[1]->IsVisible());
    EXPECT_TRUE(ZGUI::Mission[1]->IsPressed());
    EXPECT_FALSE(ZGUI::Mission[2]->IsVisible());
    EXPECT_EQ(LevelIndex, 1);
    auto* map = static_cast<ZTexture*>(ZGUI::MissionPicture->GetCustomData());
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetName(), "GUI/missionPIC_02.DDS");
    EXPECT_NE(ZGUI::MissionText->GetCustomData(), nullptr);
    EXPECT_TRUE(Has(Drawn(Game().Mission), "2  The Crossing"));
    EXPECT_TRUE(Has(Drawn(Game().Mission), "Replay a mission"));

    // Replaying: missions 1 and 2; mission 1 chosen shows its map.
    ZGUI::SingleToggle(ZGUI::pCampaign);
    EXPECT_TRUE(ZGUI::Mission[0]->IsVisible());
    EXPECT_TRUE(ZGUI::Mission[1]->IsVisible());
    EXPECT_FALSE(ZGUI::Mission[2]->IsVisible());
    EXPECT_FALSE(CampaignMode);
    const Strings replay = Drawn(Game().Mission);
    EXPECT_TRUE(Has(replay, "1  The Compound"));
    EXPECT_TRUE(Has(replay, "Back to the campaign"));
    EXPECT_FALSE(Has(replay, "3  The Meadow"));
    ZGUI::MissionClick(ZGUI::Mission[0]);
    EXPECT_EQ(LevelIndex, 0);
    map = static_cast<ZTexture*>(ZGUI::MissionPicture->GetCustomData());
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetName(), "GUI/missionPIC_01.DDS");

    // Back to the campaign, then Back: the dialog answers No and the menu comes back.
    ZGUI::SingleToggle(ZGUI::pSingle);
    EXPECT_TRUE(CampaignMode);
    EXPECT_FALSE(ZGUI::Mission[0]->IsVisible());
    ZGUI::DlgResult_No(nullptr);
    EXPECT_EQ(g_answer, ZGUIDR_NO);
    EXPECT_EQ(ZGUI::GetActiveGUI(), menu);
    ZavexGameSetCurrentPlayerMissionCount(count);
}

TEST_F(GameSheets, ThePanelsOfAMissionAreRememberedHiddenWithTheirWords)
{
    const RememberedPanels& panels = Panels();
    ASSERT_NE(panels.EscapePanel, nullptr);
    ASSERT_NE(panels.MissionEndPanel, nullptr);
    ASSERT_NE(panels.LostPicture, nullptr);
    ASSERT_NE(panels.WonPicture, nullptr);
    EXPECT_NE(panels.LostPicture, panels.WonPicture);
    EXPECT_FALSE(panels.EscapePanel->IsVisible());
    EXPECT_FALSE(panels.MissionEndPanel->IsVisible());
    auto* lost = dynamic_cast<ZGUITextBoxBase*>(panels.LostPicture->GetChild(0ul));
    auto* won = dynamic_cast<ZGUITextBoxBase*>(panels.WonPicture->GetChild(0ul));
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(won, nullptr);
    EXPECT_STREQ(lost->GetText(), "Mission failed");
    EXPECT_STREQ(won->GetText(), "Mission accomplished");
    // Shown, the escape panel names itself and its five entries.
    panels.EscapePanel->Show(true);
    const Strings drawn = Drawn(Game().Ingame);
    panels.EscapePanel->Show(false);
    for (const char* text : {"Paused", "Resume (Esc)", "Restart (F2)", "Options (O)", "Main menu (F3)", "Quit (Q)"})
        EXPECT_TRUE(Has(drawn, text)) << text;
}

TEST_F(GameSheets, TheUnitPoolGetsItsPoolsViewsAndSwitchesFromTheGame)
{
    ZGUI* active = ZGUI::GetActiveGUI();
    const uint32_t errors = ZLog::ErrorCount();
    EXPECT_TRUE(ZavexShowMissionPool());
    EXPECT_EQ(ZLog::ErrorCount(), errors); // the sheet loads without a word
    auto* pool = dynamic_cast<ZGUIPool*>(Panels().UnitPool);
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(pool->SoldierPool, nullptr);
    ASSERT_NE(pool->VehiclePool, nullptr);
    ASSERT_NE(pool->SoldierUpgrades, nullptr);
    ASSERT_NE(pool->VehicleUpgrades, nullptr);
    ASSERT_NE(pool->SoldierSwitch, nullptr);
    ASSERT_NE(pool->VehicleSwitch, nullptr);
    EXPECT_STREQ(pool->SoldierPool->GetTitle(), "Soldiers");
    EXPECT_STREQ(pool->VehicleUpgrades->GetTitle(), "Vehicle upgrades");
    EXPECT_STREQ(pool->SoldierSwitch->GetTitle(), "Soldier upgrades");
    // With all six in place the switches lay the views out: one switch on at a time.
    EXPECT_NE(pool->SoldierSwitch->IsPressed(), pool->VehicleSwitch->IsPressed());
    pool->VehicleSwitch->SetPressed(false);
    pool->SoldierSwitch->SetPressed(false);
    EXPECT_TRUE(pool->SoldierPool->IsVisible());
    EXPECT_TRUE(pool->VehiclePool->IsVisible());
    EXPECT_FALSE(pool->SoldierUpgrades->IsVisible());
    EXPECT_FALSE(pool->VehicleUpgrades->IsVisible());
    pool->SoldierSwitch->SetPressed(true);
    EXPECT_TRUE(pool->SoldierUpgrades->IsVisible());
    EXPECT_FALSE(pool->VehiclePool->IsVisible());
    ZGUI::SetActiveGUI(active);
}
} // namespace

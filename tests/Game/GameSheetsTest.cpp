// The game's own sheets (Data/GUI) as the game loads them: the engine started headless, the game's
// callbacks registered, every sheet loaded and labelled. What each screen writes is read from the text its
// controls draw; the mission choice, the mission-end and escape panels and the unit pool are driven through
// the engine's screen functions and checked control by control.
#include "GameCampaign.h"
#include "GameFlow.h"
#include "GameLoop.h"

#include "ZDynamicLibrary.h"
#include "api/ZPlayerProfileManager.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZRect.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUICallback.h"
#include "gui/ZGUICallbackManager.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIFont.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIPool.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUISlideFrame.h"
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
        s_Game = new GameProgram();
        static ZDynamicLibrary renderModule;
        if (!renderModule.IsLoaded())
            renderModule.Load((std::string(ZAVEX_TEST_PLUGIN_DIR) + "/ZRender.zp").c_str());
        s_Started = ZavexEngineInit(0, 1, nullptr, false) == 0;
        if (!s_Started)
            return;
        ZavexGUISetScaleFactor(0.78125f, 0.78125f);
        ZavexPGUIInit();
        s_Game->Flow().RegisterGameCallbacks();
        const uint32_t errors = ZLog::ErrorCount();
        s_Game->Flow().LoadGameSheets(false);
        s_LoadErrors = ZLog::ErrorCount() - errors;
        ZavexGameSetCurrentPlayerName(false);
    }

    static void TearDownTestSuite()
    {
        if (s_Started) {
            s_Game->Flow().ReleaseGameSheets();
            ZavexEngineRelease();
        }
        delete s_Game;
        s_Game = nullptr;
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

    static GameProgram& Game() { return *s_Game; }
    static RememberedPanels& Panels() { return s_Game->Flow().Panels; }

    static inline GameProgram* s_Game = nullptr;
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

// The game's callback registered under that name (null when none is).
ZGUICALLBACK Registered(const char* name)
{
    ZObject* object = ZGUICallbackManager::GetInstance().GetObject(name);
    auto* callback = dynamic_cast<ZGUICallback*>(object);
    const ZGUICALLBACK function = callback ? callback->GetFunction() : nullptr;
    if (object)
        object->Release();
    return function;
}

// The offered mission as the mission choice shows it when it opens (from 1).
int OfferedOnScreen()
{
    ZGUI::DialogResult = ZGUIDR_OPEN;
    ZGUI::MissionSelect(&MissionAnswer);
    const int offered = LevelIndex + 1;
    ZGUI::DlgResult_No(nullptr);
    return offered;
}

TEST_F(GameSheets, WinsMoveTheProgressThroughTheCampaignAndReplaysNever)
{
    // The campaign is the three missions of the data.
    ASSERT_EQ(CampaignLength(Game()), 3);
    enum How
    {
        InCampaign,
        AsReplay,
        FromCommandLine, // --mission N
    };
    const struct
    {
        const char* What;
        int Count;
        int Won;
        How Played;
        int CountAfter; // the saved field
        int Offered;
    } cases[] = {
        {"mission 1 won offers mission 2", 1, 1, InCampaign, 2, 2},
        {"mission 2 won offers mission 3", 2, 2, InCampaign, 3, 3},
        {"the last mission won offers no more than the campaign has", 3, 3, InCampaign, 3, 3},
        {"a replay of mission 1 moves nothing", 3, 1, AsReplay, 3, 3},
        {"a replay of the newest mission moves nothing", 2, 2, AsReplay, 2, 2},
        {"a count past the campaign comes back to its last mission", 8, 3, InCampaign, 3, 3},
        {"--mission 1 with mission 3 offered is a replay", 3, 1, FromCommandLine, 3, 3},
        {"--mission 3 with mission 1 offered is a replay", 1, 3, FromCommandLine, 1, 1},
        {"--mission 2 with mission 2 offered is the campaign's", 2, 2, FromCommandLine, 3, 3},
    };
    const int remembered = ZavexGameGetCurrentPlayerMissionCount();
    for (const auto& c : cases) {
        ZavexGameSetCurrentPlayerMissionCount(static_cast<unsigned long>(c.Count));
        CampaignMode = c.Played == InCampaign ||
                       (c.Played == FromCommandLine && PlaysInCampaign(c.Won, c.Count, CampaignLength(Game())));
        ZavexGameSetLevelIndex(c.Won - 1);
        Game().RecordMissionWon(c.Won - 1);
        EXPECT_EQ(ZavexGameGetCurrentPlayerMissionCount(), c.CountAfter) << c.What;
        const ZPlayerProfileManager saved;
        EXPECT_EQ(saved.GetPlayerCampaignStatus(saved.GetDefaultPlayer()), c.CountAfter) << c.What;
        EXPECT_EQ(OfferedOnScreen(), c.Offered) << c.What;
    }
    // A profile brought in with a count past the campaign is offered its last mission, and one within it
    // keeps its count.
    for (const int count : {1, 2, 3, 9}) {
        ZavexGameSetCurrentPlayerMissionCount(static_cast<unsigned long>(count));
        KeepProgressInCampaign(Game());
        EXPECT_EQ(ZavexGameGetCurrentPlayerMissionCount(), std::min(count, 3));
    }
    CampaignMode = true;
    ZavexGameSetCurrentPlayerMissionCount(static_cast<unsigned long>(remembered));
}

// Next mission on the won panel of the campaign's last mission: there is none, and the main menu stays.
TEST_F(GameSheets, AfterTheCampaignsLastMissionNoNextMissionIsOpened)
{
    const ZGUICALLBACK nextMission = Registered("MAINMENU3");
    ASSERT_NE(nextMission, nullptr);
    const struct
    {
        int Won;
        ZGUI* Shown;
    } cases[] = {{2, Game().Briefings[2]}, {3, Game().Menu}};
    for (const auto& c : cases) {
        CampaignMode = true;
        ZavexGameSetLevelIndex(c.Won - 1);
        ZGUI::DialogResult = ZGUIDR_OPEN;
        const uint32_t errors = ZLog::ErrorCount();
        nextMission(nullptr);
        EXPECT_EQ(ZGUI::GetActiveGUI(), c.Shown) << "mission " << c.Won << " won";
        EXPECT_EQ(ZLog::ErrorCount(), errors) << "mission " << c.Won << " won";
        ZGUI::DialogResult = ZGUIDR_NO; // the briefing left
        ZGUI::Briefing(nullptr);
        ZGUI::DialogResult = ZGUIDR_OPEN;
    }
    ZavexSetActiveGUI("Menu");
}

// Deleting the chosen profile and then pressing Load loads a profile that exists, with its progress.
TEST_F(GameSheets, LoadAfterDeletingTheChosenProfileLoadsOneThatExists)
{
    const ZGUICALLBACK profileChain = Registered("PROFILE");
    ASSERT_NE(profileChain, nullptr);
    for (ZGUIRadioButton* button : {ZGUI::ProfileButtons[0], ZGUI::ProfileButtons[1]})
        ASSERT_NE(button, nullptr);

    ZPlayerProfileManager& profiles = *ZavexGetPlayerProfileManager();
    ASSERT_EQ(profiles.GetPlayersCount(), 1);
    const int remembered = profiles.GetPlayerCampaignStatus(0);
    profiles.SetPlayerCampaignStatus(0, 3);
    const int added = profiles.AddPlayer(); // and the current profile
    ASSERT_EQ(added, 1);
    profiles.SetPlayerName(added, "Bo");
    ZavexGameSetCurrentPlayerName(true);

    ZGUI* menu = ZGUI::GetActiveGUI();
    ZGUI::DialogResult = ZGUIDR_OPEN;
    profileChain(nullptr);
    ASSERT_EQ(ZGUI::GetActiveGUI(), Game().Profile);
    // The player picks the second profile and deletes it, then presses Load.
    ZGUI::ProfileButtons[0]->SetPressed(false);
    ZGUI::ProfileButtons[0]->SetGroupPressed(ZGUI::ProfileButtons[1]);
    ZGUI::ProfileButtons[1]->SetPressed(true);
    ZGUI::DlgResult_Delete(nullptr);
    EXPECT_EQ(profiles.GetPlayersCount(), 1);
    EXPECT_FALSE(ZGUI::ProfileButtons[1]->IsVisible());
    ZGUI::DlgResult_Load(nullptr);

    EXPECT_EQ(profiles.GetDefaultPlayer(), 0);
    EXPECT_EQ(ZavexGameGetCurrentPlayerMissionCount(), 3);
    EXPECT_EQ(ZGUI::GetActiveGUI(), menu);
    profiles.SetPlayerCampaignStatus(0, remembered);
    profiles.Save();
    ZGUI::DialogResult = ZGUIDR_OPEN;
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

// The in-game sheet reaches the GUI's rules that the game builds on: the minimap or the compass (a rotating
// image) in one place, chosen by two radio buttons and by M and T; the voice frame that voice commands show
// and hide; the special options' buttons, shown for the options a level allows; the drawer of keys.
TEST_F(GameSheets, TheInGameSheetChoosesMapOrCompassAndHasTheVoiceFrameSpecialOptionsAndADrawer)
{
    const RememberedPanels& panels = Panels();
    ASSERT_NE(panels.MapPanel, nullptr);
    ASSERT_NE(panels.CompassPanel, nullptr);
    ASSERT_NE(panels.MinimapView, nullptr);
    EXPECT_EQ(panels.MinimapView->GetType(), ZGUI_MINIMAPVIEW);
    ASSERT_NE(ZGUI::pCompassRadio, nullptr);
    ASSERT_NE(ZGUI::pCompassRadio2, nullptr);
    // The minimap first; the compass replaces it, then a click of the map's button brings it back.
    EXPECT_TRUE(panels.MapPanel->IsVisible());
    EXPECT_FALSE(panels.CompassPanel->IsVisible());
    EXPECT_TRUE(ZGUI::pCompassRadio->IsPressed());
    Game().Flow().SelectMapOrCompass(false);
    EXPECT_FALSE(panels.MapPanel->IsVisible());
    EXPECT_TRUE(panels.CompassPanel->IsVisible());
    EXPECT_TRUE(ZGUI::pCompassRadio2->IsPressed());
    ZGUIControl* needle = panels.CompassPanel->GetChild(0ul);
    ASSERT_NE(needle, nullptr);
    EXPECT_EQ(needle->GetType(), ZGUI_ROTATINGIMAGE);
    ZGUICALLBACK mapClick = ZGUI::pCompassRadio->GetCallback(ZGUIM_LEFTCLICK);
    ASSERT_NE(mapClick, nullptr);
    mapClick(ZGUI::pCompassRadio);
    EXPECT_TRUE(panels.MapPanel->IsVisible());
    EXPECT_FALSE(panels.CompassPanel->IsVisible());
    EXPECT_TRUE(Has(Drawn(Game().Ingame), "Compass"));

    // The voice frame follows the voice switch.
    ASSERT_NE(ZGUI::pVOICEFRAME, nullptr);
    const bool voice = ZavexGameIsVoiceEnabled();
    ZavexGameVoiceEnable(false);
    EXPECT_FALSE(ZGUI::pVOICEFRAME->IsVisible());
    ZavexGameVoiceEnable(true);
    EXPECT_TRUE(ZGUI::pVOICEFRAME->IsVisible());
    ZavexGameVoiceEnable(voice);

    // The special options: no frame while the level allows none; with reinforcements allowed, their button
    // alone, calling them.
    ZGUIFrame* specials = ZGUI::pSpecOpFrame;
    ASSERT_NE(specials, nullptr);
    ASSERT_EQ(specials->GetChildCount(), 8ul);
    ZavexSpecialOptionsDisableAll();
    Game().Ingame->Update(0.1f, nullptr);
    EXPECT_FALSE(specials->IsVisible());
    ZavexSpecialOptionsEnable(Reinforcement);
    Game().Ingame->Update(0.1f, nullptr);
    EXPECT_TRUE(specials->IsVisible());
    for (unsigned long i = 0; i < 8; ++i)
        EXPECT_EQ(specials->GetChild(i)->IsVisible(), i == static_cast<unsigned long>(Reinforcement)) << i;
    EXPECT_EQ(specials->GetChild(static_cast<unsigned long>(Reinforcement))->GetCallback(ZGUIM_LEFTCLICK),
              &ZGUI::SpecOp_Reinf);
    EXPECT_EQ(ZGUI::Reinforcement, specials->GetChild(static_cast<unsigned long>(Reinforcement)));
    EXPECT_EQ(ZGUI::SpecForces, specials->GetChild(static_cast<unsigned long>(Special_forces)));
    ZavexSpecialOptionsDisableAll();
    Game().Ingame->Update(0.1f, nullptr);

    // The drawer of keys slides down into view on a click of its tab and back on the next.
    auto* keys = dynamic_cast<ZGUISlideFrame*>(Game().Ingame->FindControl("Keys"));
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(keys->GetButton(), nullptr);
    const long top = keys->GetBoundRec().MinY;
    EXPECT_LT(keys->GetBoundRec().MaxY, 1);
    keys->ChildNotification(ZMessage{ZGUIM_LEFTCLICK, 0, 0}, keys->GetButton());
    Game().Ingame->Update(1.0f, nullptr);
    EXPECT_EQ(keys->GetBoundRec().MinY, top + static_cast<long>(236 * 0.78125f + 0.5f));
    keys->ChildNotification(ZMessage{ZGUIM_LEFTCLICK, 0, 0}, keys->GetButton());
    Game().Ingame->Update(1.0f, nullptr);
    EXPECT_EQ(keys->GetBoundRec().MinY, top);
}

// The selection panel's single unit names its values: the unit's five and the two weapons' four.
TEST_F(GameSheets, TheSingleUnitsValuesAreNamed)
{
    ZGUIControl* selection = Game().Ingame->FindControl("Selection");
    ASSERT_NE(selection, nullptr);
    ZGUIControl* single = selection->GetChild(2ul);
    ASSERT_NE(single, nullptr);
    TextLog log;
    ZGUIFont* engineFont = ZGUI::GetFont();
    ZGUI::SetFont(&log);
    const bool shown = single->IsVisible();
    single->Show(true);
    single->Draw(0, 0);
    single->Show(shown);
    ZGUI::SetFont(engineFont);
    for (const char* name :
         {"Health", "Armour", "Sight", "Speed", "Rank", "Weapon 1", "Weapon 2", "Damage", "Range", "Accuracy", "Ammo"})
        EXPECT_TRUE(Has(log.Texts, name)) << name;
}

// The in-game sheet's Menu button shows the main menu over the paused mission; the menu's "Back to the
// mission" goes back to it.
TEST_F(GameSheets, TheMenuOverAMissionAndBackToIt)
{
    GameProgram& game = Game();
    ZGUI* active = ZGUI::GetActiveGUI();
    const GameState state = game.State;
    ZGUIControl* menuBox = game.Ingame->FindControl("Menu");
    ASSERT_NE(menuBox, nullptr);
    ZGUIControl* menuButton = menuBox->GetChild("Menu");
    ASSERT_NE(menuButton, nullptr);
    ZGUICALLBACK showMenu = menuButton->GetCallback(ZGUIM_LEFTCLICK);
    ASSERT_NE(showMenu, nullptr);
    ZGUIControl* menu = game.Menu->FindControl("Ember Line");
    ASSERT_NE(menu, nullptr);
    ZGUIControl* back = menu->GetChild("Back to the mission");
    ASSERT_NE(back, nullptr);
    ZGUICALLBACK playOn = back->GetCallback(ZGUIM_LEFTCLICK);
    ASSERT_NE(playOn, nullptr);

    game.SwitchGameState(InGame);
    ZGUI::SetActiveGUI(game.Ingame);
    showMenu(menuButton);
    EXPECT_EQ(game.State, Paused);
    EXPECT_EQ(ZGUI::GetActiveGUI(), game.Menu);
    EXPECT_TRUE(Has(Drawn(game.Menu), "Back to the mission"));
    playOn(back);
    EXPECT_EQ(game.State, InGame);
    EXPECT_EQ(ZGUI::GetActiveGUI(), game.Ingame);
    game.SwitchGameState(state);
    ZGUI::SetActiveGUI(active);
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

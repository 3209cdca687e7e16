#include "GameFlow.h"

#include "GameCampaign.h"
#include "GameLoop.h"

#include "ZWindowMessageQueue.h"
#include "api/ZPlayerProfileManager.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZClassIds.h"
#include "core/ZFileSystem.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIEditBoxBase.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIPool.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUITextBoxBase.h"
#include "scene/ZSceneManager.h"
#include "sound/ZSoundDriver.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

namespace {
RememberedPanels g_panels;

bool Is(ZGUIControl* control, ZGUI_CONTROL_TYPE type)
{
    return control && control->GetType() == type;
}

void Reopen()
{
    ZGUI::DialogResult = ZGUIDR_OPEN;
}

void PostQuit()
{
    Game().QuitRequested = true;
    ZWindowMessageQueue::Get().Post(ZWindowMessage{ZWindowMessageKind::Quit, 0, 0, 0, 0});
}

// "MAP" and "COMPASS": the first control ever is the panel; a control of the kind is the view; any other
// shows the view while it is not pressed.
bool PanelToggle(ZGUIControl* control, bool& seen, ZGUIControl*& panel, ZGUIControl*& view, ZGUI_CONTROL_TYPE kind)
{
    if (!seen) {
        seen = true;
        panel = control;
    }
    if (!control)
        return true;
    if (control->GetType() == kind)
        view = control;
    else if (view)
        view->Show(!control->IsSelected());
    return true;
}

bool BriefingChain(ZGUIControl* control);
bool DifficultyChain(ZGUIControl* control);
bool ProfileChain(ZGUIControl* control);

// A click of the map's or the compass's radio button chooses it, as M and T do.
bool MapHandler(ZGUIControl* control)
{
    if (Is(control, ZGUI_RADIOBUTTON)) {
        SelectMapOrCompass(true);
        return true;
    }
    return PanelToggle(control, g_panels.MapSeen, g_panels.MapPanel, g_panels.MinimapView, ZGUI_MINIMAPVIEW);
}

bool CompassHandler(ZGUIControl* control)
{
    if (Is(control, ZGUI_RADIOBUTTON)) {
        SelectMapOrCompass(false);
        return true;
    }
    return PanelToggle(control, g_panels.CompassSeen, g_panels.CompassPanel, g_panels.CompassFrame, ZGUI_FRAME);
}

bool CreditsHandler(ZGUIControl*)
{
    PlayMovie("credits.mpg");
    return true;
}

bool PlayDemoHandler(ZGUIControl*)
{
    if (ZGUI::MissionSelect(&PlayDemoHandler) == ZGUIDR_YES) {
        Reopen();
        if (Game().Trace)
            std::printf("mission chosen: %d\n", ZavexGameGetLevelIndex() + 1);
        ZavexGameGetLevelFilePath(Game().CurrentLevelPath);
        BriefingChain(nullptr);
    }
    return false;
}

bool ShowMenuHandler(ZGUIControl*)
{
    SwitchGameState(Paused);
    ZavexSetActiveGUI("Menu");
    if (ZGUI* active = ZavexGetActiveGUI())
        active->Show(true);
    return true;
}

bool QuitDemoHandler(ZGUIControl*)
{
    if (ZGUI::AreYouSure(&QuitDemoHandler) == ZGUIDR_YES) {
        if (SoundDriver) {
            SoundDriver->StopPlayingAll();
            SoundDriver->Update();
        }
        PostQuit();
    }
    return false;
}

bool PlayDemoNoVideoHandler(ZGUIControl*)
{
    SwitchGameState(InGame);
    ZavexSetActiveGUI("ingame");
    return true;
}

bool MissionHandler(ZGUIControl* control)
{
    if (Is(control, ZGUI_PICTUREBOX)) {
        if (g_panels.FirstPicture) {
            g_panels.FirstPicture = false;
            g_panels.LostPicture = control;
            control->Show(true);
        } else {
            g_panels.WonPicture = control;
            control->Show(false);
        }
    } else if (Is(control, ZGUI_FRAME)) {
        g_panels.MissionEndPanel = control;
        control->Show(false);
    }
    return true;
}

bool EscInitHandler(ZGUIControl* control)
{
    if (Is(control, ZGUI_FRAME)) {
        g_panels.EscapePanel = control;
        control->Show(false);
    }
    return true;
}

int BarValue(const ZGUIProgressBar* bar, int otherwise)
{
    return bar ? static_cast<int>(bar->GetValue() + 0.5f) : otherwise;
}

// The options closed with Yes: the volume bars (read before the dialog loads the profile's values into them
// again) become the current profile's volumes and the sound driver's, and the profiles are saved.
bool OptionsHandler(ZGUIControl*)
{
    ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
    const int player = profiles->GetDefaultPlayer();
    int master = 0, music = 0, sfx2D = 0, sfx3D = 0;
    bool voice = false;
    profiles->GetPlayerVolumes(player, master, music, sfx2D, sfx3D, voice);
    master = BarValue(ZGUI::MasterProgress, master);
    music = BarValue(ZGUI::MusicProgress, music);
    sfx2D = BarValue(ZGUI::Sfx2DProgress, sfx2D);
    sfx3D = BarValue(ZGUI::Sfx3DProgress, sfx3D);
    if (ZGUI::Options(&OptionsHandler) != ZGUIDR_YES)
        return false;
    profiles->SetPlayerVolumes(player, master, music, sfx2D, sfx3D, voice);
    if (SoundDriver) {
        SoundDriver->SetMasterVolume(static_cast<unsigned long>(Master_ONOFF ? master : 0));
        SoundDriver->SetMusicVolume(static_cast<unsigned long>(Music_ONOFF ? music : 0));
        SoundDriver->Set2DSFXVolume(static_cast<unsigned long>(Sfx2D_ONOFF ? sfx2D : 0));
        SoundDriver->Set3DSFXVolume(static_cast<unsigned long>(Sfx3D_ONOFF ? sfx3D : 0));
        SoundDriver->UpdateVolumes();
    }
    profiles->Save();
    return false;
}

bool RegPool(ZGUIControl* control)
{
    if (!Is(control, ZGUI_POOL))
        return false;
    g_panels.UnitPool = control;
    return true;
}

ZGUIPool* RememberedPool()
{
    return dynamic_cast<ZGUIPool*>(g_panels.UnitPool);
}

// "REGSPOOL", "REGVPOOL", "REGSUPGRADES", "REGVUPGRADES": the frame goes into its field of the remembered
// pool; the pools show and the upgrade views hide.
template <ZGUIFrame* ZGUIPool::*Field> bool RegPoolFrame(ZGUIControl* control)
{
    ZGUIPool* pool = RememberedPool();
    auto* frame = Is(control, ZGUI_FRAME) ? dynamic_cast<ZGUIFrame*>(control) : nullptr;
    if (!pool || !frame)
        return false;
    pool->*Field = frame;
    ShowControl(pool->SoldierPool, true);
    ShowControl(pool->VehiclePool, true);
    ShowControl(pool->SoldierUpgrades, false);
    ShowControl(pool->VehicleUpgrades, false);
    return true;
}

// "REGSBUTTON", "REGVBUTTON": the check box goes into its field of the remembered pool.
template <ZGUICheckBox* ZGUIPool::*Field> bool RegPoolSwitch(ZGUIControl* control)
{
    ZGUIPool* pool = RememberedPool();
    auto* box = Is(control, ZGUI_CHECKBOX) ? dynamic_cast<ZGUICheckBox*>(control) : nullptr;
    if (!pool || !box)
        return false;
    pool->*Field = box;
    return true;
}

bool RestartHandler(ZGUIControl*)
{
    if (ZGUI::AreYouSure(&RestartHandler) == ZGUIDR_YES) {
        Reopen();
        LoadGameLevel(Game().CurrentLevelPath);
        SwitchGameState(InGame);
        ShowControl(g_panels.EscapePanel, false);
        ShowControl(g_panels.MissionEndPanel, false);
    }
    return false;
}

bool MainMenuHandler(ZGUIControl*)
{
    if (ZGUI::AreYouSure(&MainMenuHandler) == ZGUIDR_YES)
        EnterMainMenu();
    return false;
}

bool MainMenu2Handler(ZGUIControl*)
{
    EnterMainMenu();
    return true;
}

// "Next mission": after the campaign's last mission there is none, and the main menu stays.
bool MainMenu3Handler(ZGUIControl*)
{
    EnterMainMenu();
    if (CampaignMode && ZavexGameGetLevelIndex() + 1 < CampaignLength()) {
        ZavexGameSetLevelIndex(ZavexGameGetLevelIndex() + 1);
        ZavexGameGetLevelFilePath(Game().CurrentLevelPath);
        BriefingChain(nullptr);
    }
    return true;
}

bool EscapeEscapeHandler(ZGUIControl*)
{
    if (g_panels.EscapePanel) {
        g_panels.EscapePanel->ResetButton();
        g_panels.EscapePanel->Show(false);
    }
    if (Game().State == Paused)
        SwitchGameState(InGame);
    return true;
}

bool BriefingChain(ZGUIControl*)
{
    switch (ZGUI::Briefing(&BriefingChain)) {
    case ZGUIDR_NO:
        Reopen();
        ZGUI::MissionSelect(&PlayDemoHandler);
        break;
    case ZGUIDR_YES:
        SwitchGameState(InGame);
        if (!LoadGameLevel(Game().CurrentLevelPath)) {
            // A mission that does not load (its causes are in the error log) goes back to the menu.
            EnterMainMenu();
            break;
        }
        ZavexSetActiveGUI("ingame");
        break;
    default:
        break;
    }
    return false;
}

bool DifficultyChain(ZGUIControl*)
{
    int difficulty = 0;
    switch (ZGUI::Difficulty(&DifficultyChain)) {
    case ZGUIDR_NO:
        difficulty = 2;
        break;
    case ZGUIDR_YES:
        difficulty = 1;
        break;
    case ZGUIDR_LOAD:
        difficulty = 3;
        break;
    default:
        return false;
    }
    if (g_panels.ProfileIndex >= 0)
        ZavexGetPlayerProfileManager()->SetPlayerDifficulty(g_panels.ProfileIndex, difficulty);
    Reopen();
    ProfileChain(nullptr);
    return false;
}

// The pressed profile button of a profile that exists, or -1.
int PressedProfile()
{
    const int count = ZavexGetPlayerProfileManager()->GetPlayersCount();
    for (int i = 0; i < 8 && i < count; ++i)
        if (ZGUI::ProfileButtons[i] && ZGUI::ProfileButtons[i]->IsPressed())
            return i;
    return -1;
}

bool ProfileChain(ZGUIControl*)
{
    ShowControl(ZGUI::ProfileBack, g_panels.ProfileChosen);
    ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
    switch (ZGUI::Profile(&ProfileChain)) {
    case ZGUIDR_YES:
        Reopen();
        DifficultyChain(nullptr);
        ProfileChain(nullptr);
        break;
    case ZGUIDR_LOAD: {
        const int i = PressedProfile();
        if (i >= 0) {
            ZavexGameSetDefaultPlayer(i);
            Reopen();
            if (SoundDriver) {
                SoundDriver->Set2DSFXVolume(static_cast<unsigned long>(profiles->GetPlayerVolumeSFX2D(i)));
                SoundDriver->Set3DSFXVolume(static_cast<unsigned long>(profiles->GetPlayerVolumeSFX3D(i)));
                SoundDriver->SetMasterVolume(static_cast<unsigned long>(profiles->GetPlayerVolumeMaster(i)));
                SoundDriver->SetMusicVolume(static_cast<unsigned long>(profiles->GetPlayerVolumeMusic(i)));
                SoundDriver->UpdateVolumes();
            }
            KeepProgressInCampaign();
        }
        ZGUI::ResetToggles();
        g_panels.ProfileChosen = true;
        break;
    }
    case ZGUIDR_CREATE: {
        const int index = profiles->AddPlayer();
        if (index < 0)
            break; // eight profiles already: nothing to name
        g_panels.ProfileIndex = index;
        profiles->SetPlayerName(index, ZGUI::ProfileEdit && ZGUI::ProfileEdit->GetTextBox()
                                           ? ZGUI::ProfileEdit->GetTextBox()->GetText()
                                           : "");
        profiles->SetPlayerCampaignStatus(index, 1);
        profiles->Save();
        Reopen();
        DifficultyChain(nullptr);
        break;
    }
    case ZGUIDR_DELETE:
        for (int i = 0; i < 8; ++i) {
            if (!ZGUI::ProfileButtons[i] || !ZGUI::ProfileButtons[i]->IsPressed())
                continue;
            if (ZGUI::check(i))
                g_panels.ProfileChosen = false;
            profiles->RemovePlayer(i);
            Reopen();
            ProfileChain(nullptr);
            break;
        }
        break;
    default:
        break;
    }
    return false;
}

struct GameCallback
{
    const char* Name;
    ZGUICALLBACK Function;
};

const GameCallback Callbacks[] = {
    {"MAP", &MapHandler},
    {"COMPASS", &CompassHandler},
    {"CREDITS", &CreditsHandler},
    {"PLAYDEMO", &PlayDemoHandler},
    {"ESCAPE", &EscapeHandler},
    {"SHOWMENU", &ShowMenuHandler},
    {"QUITDEMO", &QuitDemoHandler},
    {"PLAYDEMONOVIDEO", &PlayDemoNoVideoHandler},
    {"MISSION", &MissionHandler},
    {"ESCINIT", &EscInitHandler},
    {"INGAMEGUIID", &ZGUI::RememberID},
    {"PROFILE", &ProfileChain},
    {"OPTIONS", &OptionsHandler},
    {"REGPOOLFRAME", &RegPool},
    {"REGVUPGRADES", &RegPoolFrame<&ZGUIPool::VehicleUpgrades>},
    {"REGSUPGRADES", &RegPoolFrame<&ZGUIPool::SoldierUpgrades>},
    {"REGVPOOL", &RegPoolFrame<&ZGUIPool::VehiclePool>},
    {"REGSPOOL", &RegPoolFrame<&ZGUIPool::SoldierPool>},
    {"REGVBUTTON", &RegPoolSwitch<&ZGUIPool::VehicleSwitch>},
    {"REGSBUTTON", &RegPoolSwitch<&ZGUIPool::SoldierSwitch>},
    {"RESTART", &RestartHandler},
    {"MAINMENU", &MainMenuHandler},
    {"MAINMENU2", &MainMenu2Handler},
    {"MAINMENU3", &MainMenu3Handler},
    {"EscapeEscape", &EscapeEscapeHandler},
};
static_assert(sizeof(Callbacks) / sizeof(Callbacks[0]) == 25, "the game registers 25 callbacks");
} // namespace

RememberedPanels& Panels()
{
    return g_panels;
}

void ResetPanels()
{
    g_panels = RememberedPanels();
}

void RegisterGameCallbacks()
{
    for (const GameCallback& callback : Callbacks)
        ZavexRegisterPGUICallbackFunction(callback.Name, callback.Function);
}

bool EscapeHandler(ZGUIControl*)
{
    if (g_panels.EscapePanel) {
        g_panels.EscapePanel->ResetButton();
        g_panels.EscapePanel->Show(true);
    }
    return true;
}

void ShowControl(ZGUIControl* control, bool show)
{
    if (control)
        control->Show(show);
}

namespace {
constexpr long TextKinds = 3; // text box kinds 0 to 2 show text; 3 to 5 numbers

void LabelControl(ZGUIControl* control)
{
    // Controls that another control made for itself (id 0: an edit box's text, a check box of a drawer)
    // are that control's business.
    const bool own = control->GetID() != 0;
    const bool titled = control->GetTitle()[0] != '\0';
    if (auto* box = dynamic_cast<ZGUITextBoxBase*>(control)) {
        if (own && titled && control->GetType() == ZGUI_TEXTBOX && control->GetDescription().Long1st < TextKinds)
            box->SetText(control->GetTitle());
    } else if (own && titled && control->GetTextColour() >> 24 != 0 &&
               (control->GetType() == ZGUI_BUTTON || control->GetType() == ZGUI_RADIOBUTTON)) {
        control->ShowTitle(true);
    }
    // A radio button's children are the other members of its group, labelled under their own parents.
    if (control->GetType() == ZGUI_RADIOBUTTON)
        return;
    for (unsigned long i = 0; i < control->GetChildCount(); ++i)
        if (ZGUIControl* child = control->GetChild(i))
            LabelControl(child);
}
} // namespace

void LabelSheet(ZGUI* sheet)
{
    if (!sheet)
        return;
    for (const auto& [id, control] : sheet->GetRootControls())
        if (control)
            LabelControl(control);
}

void ShowMissionEndPanel(bool won)
{
    SwitchGameState(Paused);
    ShowControl(g_panels.WonPicture, won);
    ShowControl(g_panels.LostPicture, !won);
    ShowControl(g_panels.MissionEndPanel, true);
    if (Game().Trace)
        std::printf("mission %s\n", won ? "won" : "lost");
}

void SelectMapOrCompass(bool map)
{
    ZGUIRadioButton* first = ZGUI::pCompassRadio;
    ZGUIRadioButton* second = ZGUI::pCompassRadio2;
    if (first)
        first->SetPressed(map);
    if (second)
        second->SetPressed(!map);
    ShowControl(g_panels.MapPanel, !(second && second->IsPressed()));
    ShowControl(g_panels.CompassPanel, !(first && first->IsPressed()));
}

namespace {
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The sheet files of the GUI folders, lower-cased: a sheet the data does not have is skipped quietly.
const std::set<std::string>& SheetFiles()
{
    static std::set<std::string> files;
    static bool walked = false;
    if (!walked) {
        walked = true;
        ZFileSystem& fileSystem = ZFileSystem::GetInstance();
        constexpr ZTFILESYSPATH GUIKind = static_cast<ZTFILESYSPATH>(25);
        for (const char* name = fileSystem.GetFirstFileName(GUIKind); name; name = fileSystem.GetNextFileName())
            files.insert(Lower(name));
        fileSystem.CloseFileFind();
    }
    return files;
}

ZGUI* LoadSheet(const char* name)
{
    if (!SheetFiles().count(Lower(std::string(name) + ".gui")))
        return nullptr;
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_GUI, name);
    ZGUI* sheet = dynamic_cast<ZGUI*>(object);
    if (!sheet && object)
        object->Release();
    LabelSheet(sheet);
    return sheet;
}

void AddToScene(ZGUI* sheet)
{
    if (sheet)
        if (ZSceneManager* scene = ZSceneManager::FindInstance())
            scene->AddObject(sheet);
}

void ReleaseSheet(ZGUI*& sheet)
{
    if (sheet) {
        sheet->Release();
        sheet = nullptr;
    }
}
} // namespace

void LoadGameSheets(bool frameRate)
{
    GameProgram& game = Game();
    game.Ingame = LoadSheet("ingame");
    if (game.Ingame) {
        // The minimap is shown first, the compass hidden in its place.
        SelectMapOrCompass(true);
        AddToScene(game.Ingame);
        ZavexSetActiveGUI("ingame");
        if (frameRate)
            ZGUI::AddDebugTextBox(&game.FramesPerSecond, "FPS", -256);
    }
    game.Menu = LoadSheet("Menu");
    if (game.Menu) {
        ZavexSetActiveGUI("Menu");
        AddToScene(game.Menu);
    }
    game.Options = LoadSheet("options");
    AddToScene(game.Options);
    game.Difficulty = LoadSheet("difficulty");
    AddToScene(game.Difficulty);
    game.AreYouSure = LoadSheet("ays");
    AddToScene(game.AreYouSure);
    for (int i = 0; i < 16; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%.2d", "briefing_", i + 1);
        game.Briefings[i] = LoadSheet(name);
        AddToScene(game.Briefings[i]);
    }
    game.Mission = LoadSheet("mission");
    AddToScene(game.Mission);
    game.Profile = LoadSheet("profile");
    AddToScene(game.Profile);
}

void ReleaseGameSheets()
{
    GameProgram& game = Game();
    ReleaseSheet(game.AreYouSure);
    ReleaseSheet(game.Menu);
    ReleaseSheet(game.Ingame);
    for (ZGUI*& briefing : game.Briefings)
        ReleaseSheet(briefing);
    ReleaseSheet(game.Mission);
    ReleaseSheet(game.Profile);
    ReleaseSheet(game.Difficulty);
    ReleaseSheet(game.Options);
}

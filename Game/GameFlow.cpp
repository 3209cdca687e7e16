/*
 * Connects the game's GUI sheets to the program: it loads and labels them, registers the named
 * callbacks, and carries out what the dialogs answer. The callbacks find the program through
 * GameContext::Current(). Some of them only store a control in Panels, which other handlers and
 * GameControl later show or hide. The dialog handlers pass themselves to a ZGUI dialog function
 * and act on the result it returns; results they do not name change nothing. Reopen sets the
 * shared dialog result back before one dialog leads to another.
 */
#include "GameFlow.h"

#include "GameCampaign.h"
#include "GameContext.h"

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
using Handler = bool (*)(GameFlow& flow, ZGUIControl* control);

// The engine's callback of a handler: the handler on the program's GameFlow, false without a program.
template <Handler H> bool Callback(ZGUIControl* control)
{
    // The handler is a template argument, so each one gets a plain function of its own whose
    // address fits the engine's callback type, which has no room for user data.
    GameContext* game = GameContext::Current();
    return game && H(game->Flow(), control);
}

bool Is(ZGUIControl* control, ZGUI_CONTROL_TYPE type)
{
    return control && control->GetType() == type;
}

void Reopen()
{
    // The result is one static value shared by all the dialogs, so an earlier answer would still
    // be in it when the next dialog starts.
    ZGUI::DialogResult = ZGUIDR_OPEN;
}

void PostQuit(GameContext& game)
{
    // The same pair as for a closed window: the flag stays set for later checks, and the message
    // wakes whichever message loop is running.
    game.QuitRequested = true;
    ZWindowMessageQueue::Get().Post(ZWindowMessage{ZWindowMessageKind::Quit, 0, 0, 0, 0});
}

// "MAP" and "COMPASS": the first control ever is the panel; a control of the kind is the view; any other
// shows the view while it is not pressed.
bool PanelToggle(ZGUIControl* control, bool& seen, ZGUIControl*& panel, ZGUIControl*& view, ZGUI_CONTROL_TYPE kind)
{
    // The flag, not a null test on panel, marks the first call, so a first call without a control
    // uses it up and the panel stays null. The first control is also the view if it is of the
    // right kind.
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

// The dialog chains lead into one another and are used by handlers above their definitions.
bool BriefingChain(GameFlow& flow, ZGUIControl* control);
bool DifficultyChain(GameFlow& flow, ZGUIControl* control);
bool ProfileChain(GameFlow& flow, ZGUIControl* control);

// A click of the map's or the compass's radio button chooses it, as M and T do.
bool MapHandler(GameFlow& flow, ZGUIControl* control)
{
    if (Is(control, ZGUI_RADIOBUTTON)) {
        flow.SelectMapOrCompass(true);
        return true;
    }
    return PanelToggle(control, flow.Panels.MapSeen, flow.Panels.MapPanel, flow.Panels.MinimapView, ZGUI_MINIMAPVIEW);
}

bool CompassHandler(GameFlow& flow, ZGUIControl* control)
{
    if (Is(control, ZGUI_RADIOBUTTON)) {
        flow.SelectMapOrCompass(false);
        return true;
    }
    return PanelToggle(control, flow.Panels.CompassSeen, flow.Panels.CompassPanel, flow.Panels.CompassFrame,
                       ZGUI_FRAME);
}

bool CreditsHandler(GameFlow& flow, ZGUIControl*)
{
    flow.Game().PlayMovie("credits.mpg");
    return true;
}

bool PlayDemoHandler(GameFlow& flow, ZGUIControl*)
{
    // Only YES goes on to the briefing; with any other result the level index and path are not
    // touched here.
    if (ZGUI::MissionSelect(&Callback<PlayDemoHandler>) == ZGUIDR_YES) {
        Reopen();
        if (flow.Game().Trace)
            std::printf("mission chosen: %d\n", ZavexGameGetLevelIndex() + 1);
        // The path follows the level index, so it is fetched after the mission was chosen.
        // BriefingChain later loads whatever CurrentLevelPath holds.
        ZavexGameGetLevelFilePath(flow.Game().CurrentLevelPath);
        BriefingChain(flow, nullptr);
    }
    return false;
}

bool ShowMenuHandler(GameFlow& flow, ZGUIControl*)
{
    flow.Game().SwitchGameState(Paused);
    ZavexSetActiveGUI("Menu");
    if (ZGUI* active = ZavexGetActiveGUI())
        active->Show(true);
    return true;
}

bool QuitDemoHandler(GameFlow& flow, ZGUIControl*)
{
    if (ZGUI::AreYouSure(&Callback<QuitDemoHandler>) == ZGUIDR_YES) {
        // Quitting works without a sound driver too.
        if (SoundDriver) {
            SoundDriver->StopPlayingAll();
            SoundDriver->Update();
        }
        PostQuit(flow.Game());
    }
    return false;
}

bool PlayDemoNoVideoHandler(GameFlow& flow, ZGUIControl*)
{
    // Only the state and the active sheet change; no level is loaded on this path.
    flow.Game().SwitchGameState(InGame);
    ZavexSetActiveGUI("ingame");
    return true;
}

bool MissionHandler(GameFlow& flow, ZGUIControl* control)
{
    if (Is(control, ZGUI_PICTUREBOX)) {
        // The picture boxes are told apart by order alone: the first is the lost picture, a later
        // one the won picture. Swapping them in the sheet would swap the two outcomes.
        if (flow.Panels.FirstPicture) {
            flow.Panels.FirstPicture = false;
            flow.Panels.LostPicture = control;
            control->Show(true);
        } else {
            flow.Panels.WonPicture = control;
            control->Show(false);
        }
    } else if (Is(control, ZGUI_FRAME)) {
        // The panel stays hidden until ShowMissionEndPanel shows it.
        flow.Panels.MissionEndPanel = control;
        control->Show(false);
    }
    return true;
}

bool EscInitHandler(GameFlow& flow, ZGUIControl* control)
{
    if (Is(control, ZGUI_FRAME)) {
        flow.Panels.EscapePanel = control;
        control->Show(false);
    }
    return true;
}

int BarValue(const ZGUIProgressBar* bar, int otherwise)
{
    // Adding 0.5 before the cast rounds instead of cutting off: 79.6 becomes 80. A missing bar
    // gives the fallback value.
    return bar ? static_cast<int>(bar->GetValue() + 0.5f) : otherwise;
}

// The options closed with Yes: the volume bars (read before the dialog loads the profile's values into them
// again) become the current profile's volumes and the sound driver's, and the profiles are saved.
bool OptionsHandler(GameFlow&, ZGUIControl*)
{
    ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
    const int player = profiles->GetDefaultPlayer();
    int master = 0, music = 0, sfx2D = 0, sfx3D = 0;
    bool voice = false;
    // The profile's stored volumes are the fallbacks for bars that do not exist, and voice is only
    // read so that it can be written back unchanged.
    profiles->GetPlayerVolumes(player, master, music, sfx2D, sfx3D, voice);
    master = BarValue(ZGUI::MasterProgress, master);
    music = BarValue(ZGUI::MusicProgress, music);
    sfx2D = BarValue(ZGUI::Sfx2DProgress, sfx2D);
    sfx3D = BarValue(ZGUI::Sfx3DProgress, sfx3D);
    if (ZGUI::Options(&Callback<OptionsHandler>) != ZGUIDR_YES)
        return false;
    profiles->SetPlayerVolumes(player, master, music, sfx2D, sfx3D, voice);
    if (SoundDriver) {
        // A channel switched off is silent in the driver but keeps its volume in the profile: 80
        // with the switch off stores 80 and plays at 0.
        SoundDriver->SetMasterVolume(static_cast<unsigned long>(Master_ONOFF ? master : 0));
        SoundDriver->SetMusicVolume(static_cast<unsigned long>(Music_ONOFF ? music : 0));
        SoundDriver->Set2DSFXVolume(static_cast<unsigned long>(Sfx2D_ONOFF ? sfx2D : 0));
        SoundDriver->Set3DSFXVolume(static_cast<unsigned long>(Sfx3D_ONOFF ? sfx3D : 0));
        SoundDriver->UpdateVolumes();
    }
    profiles->Save();
    return false;
}

bool RegPool(GameFlow& flow, ZGUIControl* control)
{
    if (!Is(control, ZGUI_POOL))
        return false;
    // The pool has to be remembered before its frames and switches arrive, since their handlers
    // return false without it.
    flow.Panels.UnitPool = control;
    return true;
}

ZGUIPool* RememberedPool(GameFlow& flow)
{
    // A dynamic_cast of null gives null, so a pool not yet remembered needs no check of its own.
    return dynamic_cast<ZGUIPool*>(flow.Panels.UnitPool);
}

// "REGSPOOL", "REGVPOOL", "REGSUPGRADES", "REGVUPGRADES": the frame goes into its field of the remembered
// pool; the pools show and the upgrade views hide.
template <ZGUIFrame* ZGUIPool::*Field> bool RegPoolFrame(GameFlow& flow, ZGUIControl* control)
{
    ZGUIPool* pool = RememberedPool(flow);
    auto* frame = Is(control, ZGUI_FRAME) ? dynamic_cast<ZGUIFrame*>(control) : nullptr;
    if (!pool || !frame)
        return false;
    // Field is a member pointer fixed by the template argument, so one function serves all four
    // frames. The visibility is set anew after each of them, and ShowControl passes over fields
    // that are null.
    pool->*Field = frame;
    ShowControl(pool->SoldierPool, true);
    ShowControl(pool->VehiclePool, true);
    ShowControl(pool->SoldierUpgrades, false);
    ShowControl(pool->VehicleUpgrades, false);
    return true;
}

// "REGSBUTTON", "REGVBUTTON": the check box goes into its field of the remembered pool.
template <ZGUICheckBox* ZGUIPool::*Field> bool RegPoolSwitch(GameFlow& flow, ZGUIControl* control)
{
    ZGUIPool* pool = RememberedPool(flow);
    auto* box = Is(control, ZGUI_CHECKBOX) ? dynamic_cast<ZGUICheckBox*>(control) : nullptr;
    if (!pool || !box)
        return false;
    pool->*Field = box;
    return true;
}

bool RestartHandler(GameFlow& flow, ZGUIControl*)
{
    if (ZGUI::AreYouSure(&Callback<RestartHandler>) == ZGUIDR_YES) {
        // CurrentLevelPath still names the mission that was started, so loading it again restarts
        // that one.
        Reopen();
        flow.Game().LoadGameLevel(flow.Game().CurrentLevelPath);
        flow.Game().SwitchGameState(InGame);
        ShowControl(flow.Panels.EscapePanel, false);
        ShowControl(flow.Panels.MissionEndPanel, false);
    }
    return false;
}

bool MainMenuHandler(GameFlow& flow, ZGUIControl*)
{
    if (ZGUI::AreYouSure(&Callback<MainMenuHandler>) == ZGUIDR_YES)
        flow.Game().EnterMainMenu();
    return false;
}

bool MainMenu2Handler(GameFlow& flow, ZGUIControl*)
{
    // The same way out as MainMenuHandler, but without asking.
    flow.Game().EnterMainMenu();
    return true;
}

// "Next mission": after the campaign's last mission there is none, and the main menu stays.
bool MainMenu3Handler(GameFlow& flow, ZGUIControl*)
{
    flow.Game().EnterMainMenu();
    // The level index counts from 0: in a campaign of 5, index 3 leads on to index 4, while at
    // index 4 the test is 5 < 5 and the menu stays. A replay also ends in the menu.
    if (CampaignMode && ZavexGameGetLevelIndex() + 1 < CampaignLength(flow.Game())) {
        ZavexGameSetLevelIndex(ZavexGameGetLevelIndex() + 1);
        ZavexGameGetLevelFilePath(flow.Game().CurrentLevelPath);
        BriefingChain(flow, nullptr);
    }
    return true;
}

bool EscapeEscapeHandler(GameFlow& flow, ZGUIControl*)
{
    if (flow.Panels.EscapePanel) {
        flow.Panels.EscapePanel->ResetButton();
        flow.Panels.EscapePanel->Show(false);
    }
    // The state changes only from Paused, so closing the panel elsewhere, as over the main menu,
    // cannot start a mission.
    if (flow.Game().State == Paused)
        flow.Game().SwitchGameState(InGame);
    return true;
}

bool BriefingChain(GameFlow& flow, ZGUIControl*)
{
    // NO goes back to the mission list, which gets PlayDemoHandler as its callback so that a new
    // choice is handled there. YES starts the mission at CurrentLevelPath, which the caller must
    // have filled in.
    switch (ZGUI::Briefing(&Callback<BriefingChain>)) {
    case ZGUIDR_NO:
        Reopen();
        ZGUI::MissionSelect(&Callback<PlayDemoHandler>);
        break;
    case ZGUIDR_YES:
        flow.Game().SwitchGameState(InGame);
        if (!flow.Game().LoadGameLevel(flow.Game().CurrentLevelPath)) {
            // A mission that does not load (its causes are in the error log) goes back to the menu.
            flow.Game().EnterMainMenu();
            break;
        }
        // The in-game sheet becomes active only once the level has loaded.
        ZavexSetActiveGUI("ingame");
        break;
    default:
        break;
    }
    return false;
}

bool DifficultyChain(GameFlow& flow, ZGUIControl*)
{
    int difficulty = 0;
    // The dialog's three answers are reused as levels: YES stores 1, NO stores 2 and LOAD stores
    // 3. Any other result leaves without touching the profile.
    switch (ZGUI::Difficulty(&Callback<DifficultyChain>)) {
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
    // ProfileIndex is the profile created last, set by the create case of ProfileChain; a negative
    // value means there is none to write to.
    if (flow.Panels.ProfileIndex >= 0)
        ZavexGetPlayerProfileManager()->SetPlayerDifficulty(flow.Panels.ProfileIndex, difficulty);
    Reopen();
    ProfileChain(flow, nullptr);
    return false;
}

// The pressed profile button of a profile that exists, or -1.
int PressedProfile()
{
    // The limit matters because a button can be pressed without a profile behind it: with three
    // profiles, a press on the fifth button gives -1.
    const int count = ZavexGetPlayerProfileManager()->GetPlayersCount();
    for (int i = 0; i < 8 && i < count; ++i)
        if (ZGUI::ProfileButtons[i] && ZGUI::ProfileButtons[i]->IsPressed())
            return i;
    return -1;
}

bool ProfileChain(GameFlow& flow, ZGUIControl*)
{
    // The way back is offered only after a profile was chosen, and this has to be settled before
    // the dialog below is shown.
    ShowControl(ZGUI::ProfileBack, flow.Panels.ProfileChosen);
    ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
    switch (ZGUI::Profile(&Callback<ProfileChain>)) {
    case ZGUIDR_YES:
        Reopen();
        DifficultyChain(flow, nullptr);
        ProfileChain(flow, nullptr);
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
            // Works on the current player, so it must follow ZavexGameSetDefaultPlayer. A count of
            // 9 in a campaign of 5 becomes 5.
            KeepProgressInCampaign(flow.Game());
        }
        ZGUI::ResetToggles();
        flow.Panels.ProfileChosen = true;
        break;
    }
    case ZGUIDR_CREATE: {
        const int index = profiles->AddPlayer();
        if (index < 0)
            break; // eight profiles already: nothing to name
        // Has to be set before DifficultyChain below, which writes the chosen difficulty to this
        // profile.
        flow.Panels.ProfileIndex = index;
        // Without an edit box or its text box the profile gets an empty name.
        profiles->SetPlayerName(index, ZGUI::ProfileEdit && ZGUI::ProfileEdit->GetTextBox()
                                           ? ZGUI::ProfileEdit->GetTextBox()->GetText()
                                           : "");
        profiles->SetPlayerCampaignStatus(index, 1);
        // Saved before the difficulty is asked, so the new profile is kept even if that question
        // is left unanswered.
        profiles->Save();
        Reopen();
        DifficultyChain(flow, nullptr);
        break;
    }
    case ZGUIDR_DELETE:
        for (int i = 0; i < 8; ++i) {
            if (!ZGUI::ProfileButtons[i] || !ZGUI::ProfileButtons[i]->IsPressed())
                continue;
            // Asked while profile i still exists; after RemovePlayer the index may no longer mean
            // the same profile.
            if (ZGUI::check(i))
                flow.Panels.ProfileChosen = false;
            profiles->RemovePlayer(i);
            Reopen();
            ProfileChain(flow, nullptr);
            // Only the first pressed button counts. The dialog has been run again by now, so the
            // remaining buttons may show a different state.
            break;
        }
        break;
    default:
        break;
    }
    return false;
}

bool ShowEscapePanel(GameFlow& flow, ZGUIControl* control)
{
    // Callback takes a free function and EscapeHandler is a member of GameFlow, so this one stands
    // between them.
    return flow.EscapeHandler(control);
}

// One row of the callback table: the name given to the engine and the function registered under
// it.
struct GameCallback
{
    const char* Name;
    ZGUICALLBACK Function;
};

// Every entry but one goes through Callback and therefore needs a living GameContext; INGAMEGUIID
// goes straight to a static function of ZGUI.
const GameCallback Callbacks[] = {
    {"MAP", &Callback<MapHandler>},
    {"COMPASS", &Callback<CompassHandler>},
    {"CREDITS", &Callback<CreditsHandler>},
    {"PLAYDEMO", &Callback<PlayDemoHandler>},
    {"ESCAPE", &Callback<ShowEscapePanel>},
    {"SHOWMENU", &Callback<ShowMenuHandler>},
    {"QUITDEMO", &Callback<QuitDemoHandler>},
    {"PLAYDEMONOVIDEO", &Callback<PlayDemoNoVideoHandler>},
    {"MISSION", &Callback<MissionHandler>},
    {"ESCINIT", &Callback<EscInitHandler>},
    {"INGAMEGUIID", &ZGUI::RememberID},
    {"PROFILE", &Callback<ProfileChain>},
    {"OPTIONS", &Callback<OptionsHandler>},
    {"REGPOOLFRAME", &Callback<RegPool>},
    {"REGVUPGRADES", &Callback<RegPoolFrame<&ZGUIPool::VehicleUpgrades>>},
    {"REGSUPGRADES", &Callback<RegPoolFrame<&ZGUIPool::SoldierUpgrades>>},
    {"REGVPOOL", &Callback<RegPoolFrame<&ZGUIPool::VehiclePool>>},
    {"REGSPOOL", &Callback<RegPoolFrame<&ZGUIPool::SoldierPool>>},
    {"REGVBUTTON", &Callback<RegPoolSwitch<&ZGUIPool::VehicleSwitch>>},
    {"REGSBUTTON", &Callback<RegPoolSwitch<&ZGUIPool::SoldierSwitch>>},
    {"RESTART", &Callback<RestartHandler>},
    {"MAINMENU", &Callback<MainMenuHandler>},
    {"MAINMENU2", &Callback<MainMenu2Handler>},
    {"MAINMENU3", &Callback<MainMenu3Handler>},
    {"EscapeEscape", &Callback<EscapeEscapeHandler>},
};
// Adding or removing a row breaks the build until this number is changed too, which guards against
// a callback lost by accident.
static_assert(sizeof(Callbacks) / sizeof(Callbacks[0]) == 25, "the game registers 25 callbacks");
} // namespace

void GameFlow::RegisterGameCallbacks()
{
    for (const GameCallback& callback : Callbacks)
        ZavexRegisterPGUICallbackFunction(callback.Name, callback.Function);
}

bool GameFlow::EscapeHandler(ZGUIControl*)
{
    // The game state is left alone here: EscapeStep pauses before it calls this, and the ESCAPE
    // callback shows the panel in whatever state the game is.
    if (Panels.EscapePanel) {
        Panels.EscapePanel->ResetButton();
        Panels.EscapePanel->Show(true);
    }
    return true;
}

void ShowControl(ZGUIControl* control, bool show)
{
    // Panels stay null when no sheet has registered them, so callers can pass them unchecked.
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
    // A text box takes its title as its text. A button shows its title only if the top byte of the
    // text colour is not zero: 0xFF00FF00 gives 255 and is shown, 0x0000FF00 gives 0 and is not.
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
    // The walk continues below a control that got no label itself, since its children may carry
    // titles of their own.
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

void GameFlow::ShowMissionEndPanel(bool won)
{
    // Leaving InGame clears the engine's playing flag, so the mission stands still beneath the
    // panel.
    m_Game.SwitchGameState(Paused);
    ShowControl(Panels.WonPicture, won);
    ShowControl(Panels.LostPicture, !won);
    ShowControl(Panels.MissionEndPanel, true);
    if (m_Game.Trace)
        std::printf("mission %s\n", won ? "won" : "lost");
}

void GameFlow::SelectMapOrCompass(bool map)
{
    // Despite its name, the first button goes with the map and the second with the compass.
    ZGUIRadioButton* first = ZGUI::pCompassRadio;
    ZGUIRadioButton* second = ZGUI::pCompassRadio2;
    if (first)
        first->SetPressed(map);
    if (second)
        second->SetPressed(!map);
    // The panels follow the buttons' state as read back, not the argument. Each one hides only
    // when the other's button exists and is pressed, so without any radio buttons both panels
    // show.
    ShowControl(Panels.MapPanel, !(second && second->IsPressed()));
    ShowControl(Panels.CompassPanel, !(first && first->IsPressed()));
}

namespace {
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void AddToScene(ZGUI* sheet)
{
    if (sheet)
        if (ZSceneManager* scene = ZSceneManager::FindInstance())
            scene->AddObject(sheet);
}

void ReleaseSheet(ZGUI*& sheet)
{
    // The pointer is taken by reference and set to null, so releasing the same field again does
    // nothing.
    if (sheet) {
        sheet->Release();
        sheet = nullptr;
    }
}
} // namespace

// A sheet the data does not have (no such file in the GUI folders) is skipped quietly.
ZGUI* GameFlow::LoadSheet(const char* name)
{
    // The folders are listed once, on the first call, and the names kept in lower case. A sheet
    // file added later is not noticed.
    if (!m_SheetsWalked) {
        m_SheetsWalked = true;
        ZFileSystem& fileSystem = ZFileSystem::GetInstance();
        constexpr ZTFILESYSPATH GUIKind = static_cast<ZTFILESYSPATH>(25);
        for (const char* file = fileSystem.GetFirstFileName(GUIKind); file; file = fileSystem.GetNextFileName())
            m_SheetFiles.insert(Lower(file));
        fileSystem.CloseFileFind();
    }
    // Both sides are in lower case, so "Menu" finds MENU.GUI as well as menu.gui.
    if (!m_SheetFiles.count(Lower(std::string(name) + ".gui")))
        return nullptr;
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_GUI, name);
    ZGUI* sheet = dynamic_cast<ZGUI*>(object);
    // An object of another class would be lost with the failed cast, so the reference just
    // obtained is given back here.
    if (!sheet && object)
        object->Release();
    LabelSheet(sheet);
    return sheet;
}

void GameFlow::LoadGameSheets(bool frameRate)
{
    GameContext& game = m_Game;
    game.Ingame = LoadSheet("ingame");
    if (game.Ingame) {
        // The minimap is shown first, the compass hidden in its place.
        SelectMapOrCompass(true);
        AddToScene(game.Ingame);
        ZavexSetActiveGUI("ingame");
        if (frameRate)
            ZGUI::AddDebugTextBox(&game.FramesPerSecond, "FPS", -256);
    }
    // The menu follows the in-game sheet, so when both exist it is the one made active last. The
    // frame-rate box above is added while the in-game sheet is the active one.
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
        // The number has two digits: i = 0 gives briefing_01 and i = 15 gives briefing_16. A
        // missing sheet leaves null in its slot, which is where CampaignLength stops counting.
        std::snprintf(name, sizeof name, "%s%.2d", "briefing_", i + 1);
        game.Briefings[i] = LoadSheet(name);
        AddToScene(game.Briefings[i]);
    }
    game.Mission = LoadSheet("mission");
    AddToScene(game.Mission);
    game.Profile = LoadSheet("profile");
    AddToScene(game.Profile);
}

void GameFlow::ReleaseGameSheets()
{
    // Every field ends up null, so this also works after a partial load or when called twice.
    GameContext& game = m_Game;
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

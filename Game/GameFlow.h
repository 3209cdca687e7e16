#pragma once
// The game's menus, dialogs and mission flow: its sheets (loaded and labelled), its 24 named GUI callbacks
// (registered with "INGAMEGUIID" in a fixed order), the panels they remember (the unit pool's parts are
// written into the pool), the dialog chains (profile, difficulty, options, mission choice, briefing, the
// yes/no question), the mission-end panel and the map or compass choice.
//
// The callbacks are the engine's plain functions: each reaches the program's GameFlow through
// GameContext::Current() and does nothing without a program object. Main thread only.
#include <set>
#include <string>

class GameContext;
class ZGUI;
class ZGUIControl;

struct RememberedPanels
{
    ZGUIControl* MapPanel = nullptr;
    ZGUIControl* MinimapView = nullptr;
    ZGUIControl* CompassPanel = nullptr;
    ZGUIControl* CompassFrame = nullptr;
    ZGUIControl* LostPicture = nullptr;
    ZGUIControl* WonPicture = nullptr;
    ZGUIControl* MissionEndPanel = nullptr;
    ZGUIControl* EscapePanel = nullptr;
    ZGUIControl* UnitPool = nullptr;
    bool MapSeen = false;
    bool CompassSeen = false;
    bool FirstPicture = true;
    bool ProfileChosen = true;
    int ProfileIndex = -1;
};

class GameFlow
{
public:
    explicit GameFlow(GameContext& game)
        : m_Game(game)
    {}
    GameFlow(const GameFlow&) = delete;
    GameFlow& operator=(const GameFlow&) = delete;

    GameContext& Game() const { return m_Game; }

    // The 25 callbacks, in the game's order.
    void RegisterGameCallbacks();
    // Pauses and shows the mission-end panel with its won or lost picture.
    void ShowMissionEndPanel(bool won);
    void SelectMapOrCompass(bool map);
    // The escape panel, reset and shown ("ESCAPE").
    bool EscapeHandler(ZGUIControl* control);
    // The game's sheets, loaded (and labelled) in the game's order: "ingame" (with the frames-per-second box
    // when asked for), "Menu", "options", "difficulty", "ays", the sixteen briefings, "mission" and
    // "profile"; each is added to the scene. A sheet the data does not have stays null without a word.
    void LoadGameSheets(bool frameRate);
    // Releases them in the game's order.
    void ReleaseGameSheets();

    RememberedPanels Panels;

private:
    ZGUI* LoadSheet(const char* name);

    GameContext& m_Game;
    // The sheet files of the GUI folders, lower-cased, once walked.
    std::set<std::string> m_SheetFiles;
    bool m_SheetsWalked = false;
};

void ShowControl(ZGUIControl* control, bool show);
// The game's sheets write their labels as titles: every text box that shows text (not a number) takes its
// title as its text, and every button or radio button whose title has a colour (a font colour with some
// opacity) shows the title over its picture. Run once on each sheet the game loads.
void LabelSheet(ZGUI* sheet);

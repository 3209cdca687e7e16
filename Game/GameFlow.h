#pragma once
// The game's menus, dialogs and mission flow: its 24 named GUI callbacks (registered with "INGAMEGUIID"
// in a fixed order), the panels they remember, the dialog chains (profile, difficulty, options, mission
// choice, briefing, the yes/no question), the mission-end panel and the map or compass choice.
// Main thread only.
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

RememberedPanels& Panels();
void ResetPanels();

// The 25 callbacks, in the game's order.
void RegisterGameCallbacks();
// Pauses and shows the mission-end panel with its won or lost picture.
void ShowMissionEndPanel(bool won);
void SelectMapOrCompass(bool map);
// The escape panel, reset and shown ("ESCAPE").
bool EscapeHandler(ZGUIControl* control);
void ShowControl(ZGUIControl* control, bool show);

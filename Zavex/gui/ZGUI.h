#pragma once
// ZGUI (class id 29, "gui"): one GUI sheet, an engine object that owns a tree of controls built from the
// sheet's descriptions and routes the GUI messages of mouse and keyboard to them. Sheets are filed in the
// scene and updated every frame; the class also holds the GUI's engine-wide state (the active sheet, the
// dialog result, the armed unit command, the pointer kind and the armed special option). Main thread only.
//
// Controls: root controls (no parent) are owned by the sheet; every other control by its parent. Control ids
// hold the control type in bits 24-31, bit 23 for a root control and the sheet's counter (from 1) in bits
// 0-22. Root controls are updated and drawn in ascending id order (later ones on top) but the lower id wins
// the hit test. A control that its parent refused is kept (and deleted) by the sheet.
//
// Routing: a message goes to the capture control (the root control that took the last mouse message) while
// the pointer stays inside it, else to the first root control under the pointer; characters and unclaimed
// keys go to the focus control; a bound keyboard shortcut reaches its control as the bound message type.
// What no control takes goes to the scene (ZGUIScene): double click, rubber band, action click.
//
// A callback may clear the engine (load a level, release the sheets); the routing notices it through the
// engine's clear count (NoteEngineCleared) and then touches nothing more.
#include "ZExport.h"
#include "render/ZLevelOptions.h"
#include "core/ZObject.h"
#include "core/ZRect.h"
#include "gui/ZGUIDragRecord.h"
#include "gui/ZGUISettings.h"
#include "gui/ZGUITypes.h"
#include "units/ZUnitTypes.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class ZEntity;
class ZGUIFont;
class ZGUIButton;
class ZGUICheckBox;
class ZGUIEditBoxBase;
class ZGUIFrame;
class ZGUIPictureBox;
class ZGUIProgressBar;
class ZGUIRadioButton;
class ZGUITextBoxBase;
class ZGUIScene;
class ZGUIGameServices;
class ZRenderDevice;

class ZAVEX_API ZGUI : public ZObject
{
public:
    // "No command": the value of DefaultAction and OverrideAction when nothing is armed.
    static constexpr uint32_t NoAction = 0x800000;
    static constexpr int32_t NoPointerOverride = 256;
    static constexpr uint32_t RootBit = 0x800000;

    // The sheet that is drawn and receives messages (the first sheet constructed becomes it). Borrowed.
    static ZGUI* activeGUI;
    static ZGUIDIALOGRESULT DialogResult;
    static ZUNITCOMMANDS DefaultAction;
    static ZUNITCOMMANDS OverrideAction;
    static int32_t Pointer;
    static int32_t PointerOverride;
    static ZSPECIAL_OPTION SpecialOption;
    static bool selecting;
    // Where the rubber band began (x low, y high 16 bits).
    static uint32_t SelectionStart;
    // The action frame, whose custom data is the mask of the commands the selection can give now (null: no
    // command is available). Borrowed.
    static ZGUIControl* pActionFrame;
    // The in-game panel's frame (the pointer over it or below its top edge is not over the scene); null
    // until a sheet names it through RememberID. Borrowed.
    static ZGUIControl* InGameFrame;

    // Visible; class id 29; the dialog result becomes "open"; the first sheet becomes the active one.
    ZGUI();
    ZGUI(const ZGUI&) = delete;
    // The object part (ZObject::operator=): the sheet manager's clone. Controls are not shared.
    ZGUI& operator=(ZGUI& other);
    using ZObject::operator=;

    // Deletes every control; stops being the active sheet.
    /* 0 */ ~ZGUI() override;
    // Updates the root controls in id order; an invisible sheet is not updated. Returns 0.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;
    // Draws the root controls in id order, then the dragged control; an invisible sheet draws nothing.
    // A null device draws on the engine's device. Returns 0.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // Routes a GUI message to the controls, else to the scene; true when a control took it.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;
    // Sheets are never written back: false.
    /* 9 */ bool Save(ZFile* file) override;

    // ---- Game screens. The controls that the sheets' initialisers store, for the screens' handlers and
    // the game program (borrowed; null until a sheet registers one, and again once that control is
    // destroyed).
    static ZGUIFrame* pProfileFrame;
    static ZGUIEditBoxBase* ProfileEdit;
    static ZGUIButton* ProfileCreate;
    static ZGUIButton* ProfileLoad;
    static ZGUIButton* ProfileBack;
    static ZGUIButton* ProfileDelete;
    static ZGUIButton* Reinforcement;
    static ZGUIButton* SpecForces;
    static ZGUIFrame* pSpecOpFrame;
    static ZGUITextBoxBase* pPlayerName;
    static ZGUITextBoxBase* pPlayerName2;
    static ZGUIRadioButton* pCompassRadio;
    static ZGUIRadioButton* pCompassRadio2;
    static ZGUICheckBox* VolumeToggle;
    static ZGUICheckBox* MasterToggle;
    static ZGUICheckBox* MusicToggle;
    static ZGUICheckBox* Sfx2DToggle;
    static ZGUICheckBox* Sfx3DToggle;
    static ZGUIProgressBar* MasterProgress;
    static ZGUIProgressBar* MusicProgress;
    static ZGUIProgressBar* Sfx2DProgress;
    static ZGUIProgressBar* Sfx3DProgress;
    static ZGUIFrame* pVOICEFRAME;
    static ZGUIFrame* pMISSIONDFRAME;
    static ZGUIRadioButton* ProfileButtons[8];
    static ZGUITextBoxBase* pProfileText[8];
    static ZGUIRadioButton* Mission[16];
    static ZGUIPictureBox* MissionPicture;
    static ZGUIPictureBox* MissionText;
    static ZGUIButton* pCampaign;
    static ZGUIButton* pSingle;
    static ZGUIFrame* MainMenu;
    // The callback of the open dialog (null when none).
    static ZGUICALLBACK AreYouSureCallBack;

    // Initialisers (bound to the initialise message): true when the control has the type the field wants
    // and was stored; false otherwise (a null control included).
    static bool InitActionButtons(ZGUIControl* control);
    // The game program's "INGAMEGUIID": the active sheet remembers the control's id for Move; a frame also
    // becomes InGameFrame (true), any other control gives false.
    static bool RememberID(ZGUIControl* control);
    static bool InitProfileFrame(ZGUIControl* control);
    static bool ProfileEditBox(ZGUIControl* control);
    static bool ProfileCreateButton(ZGUIControl* control);
    static bool ProfileLoadButton(ZGUIControl* control);
    static bool ProfileBackButton(ZGUIControl* control);
    static bool ProfileDeleteButton(ZGUIControl* control);
    // A button goes to Reinforcement (tooltip "Reinforcement") or SpecForces and is disabled; a frame to
    // pSpecOpFrame.
    static bool InitSpecialOptions(ZGUIControl* control);
    static bool InitPlayerName(ZGUIControl* control);
    static bool InitPlayerName2(ZGUIControl* control);
    static bool InitCompassButtons(ZGUIControl* control);
    static bool InitCompassButtons2(ZGUIControl* control);
    static bool VOICETOGGLEBUTTON(ZGUIControl* control);
    static bool MASTERTOGGLEBUTTON(ZGUIControl* control);
    static bool MUSICTOGGLEBUTTON(ZGUIControl* control);
    static bool SFX2DTOGGLEBUTTON(ZGUIControl* control);
    static bool SFX3DTOGGLEBUTTON(ZGUIControl* control);
    // The volume bars get the range 0 to 255.
    static bool Master_P(ZGUIControl* control);
    static bool Music_P(ZGUIControl* control);
    static bool Sfx2D_P(ZGUIControl* control);
    static bool Sfx3D_P(ZGUIControl* control);
    static bool VOICEFRAME(ZGUIControl* control);
    static bool MISSIONDFRAME(ZGUIControl* control);
    static bool PROF1(ZGUIControl* control);
    static bool PROF2(ZGUIControl* control);
    static bool PROF3(ZGUIControl* control);
    static bool PROF4(ZGUIControl* control);
    static bool PROF5(ZGUIControl* control);
    static bool PROF6(ZGUIControl* control);
    static bool PROF7(ZGUIControl* control);
    static bool PROF8(ZGUIControl* control);
    static bool PROF1Text(ZGUIControl* control);
    static bool PROF2Text(ZGUIControl* control);
    static bool PROF3Text(ZGUIControl* control);
    static bool PROF4Text(ZGUIControl* control);
    static bool PROF5Text(ZGUIControl* control);
    static bool PROF6Text(ZGUIControl* control);
    static bool PROF7Text(ZGUIControl* control);
    static bool PROF8Text(ZGUIControl* control);
    static bool INITM_01(ZGUIControl* control);
    static bool INITM_02(ZGUIControl* control);
    static bool INITM_03(ZGUIControl* control);
    static bool INITM_04(ZGUIControl* control);
    static bool INITM_05(ZGUIControl* control);
    static bool INITM_06(ZGUIControl* control);
    static bool INITM_07(ZGUIControl* control);
    static bool INITM_08(ZGUIControl* control);
    static bool INITM_09(ZGUIControl* control);
    static bool INITM_10(ZGUIControl* control);
    static bool INITM_11(ZGUIControl* control);
    static bool INITM_12(ZGUIControl* control);
    static bool INITM_13(ZGUIControl* control);
    static bool INITM_14(ZGUIControl* control);
    static bool INITM_15(ZGUIControl* control);
    static bool INITM_16(ZGUIControl* control);
    static bool MISSIONPICTURE(ZGUIControl* control);
    static bool MISSIONTEXT(ZGUIControl* control);
    static bool InitCampaign(ZGUIControl* control);
    // The single-mission button starts hidden.
    static bool InitSingle(ZGUIControl* control);
    static bool INITMAINMENU(ZGUIControl* control);

    // Dialog results: the result is set, the open dialog's callback runs with the control, and the result
    // goes back to "open". True.
    static bool DlgResult_Yes(ZGUIControl* control);
    static bool DlgResult_No(ZGUIControl* control);
    static bool DlgResult_Load(ZGUIControl* control);
    static bool DlgResult_Create(ZGUIControl* control);
    static bool DlgResult_Delete(ZGUIControl* control);

    // Volume steps on the stored bars: plus 10 up to 255, minus 10 down to 0. False.
    static bool MASTERPLUS(ZGUIControl* control);
    static bool MUSICPLUS(ZGUIControl* control);
    static bool SFX2DPLUS(ZGUIControl* control);
    static bool SFX3DPLUS(ZGUIControl* control);
    static bool MASTERMINUS(ZGUIControl* control);
    static bool MUSICMINUS(ZGUIControl* control);
    static bool SFX2DMINUS(ZGUIControl* control);
    static bool SFX3DMINUS(ZGUIControl* control);
    // A click on a volume bar sets it from the cursor's offset into the bar's screen rectangle: true when
    // the cursor lies within the bar's width.
    static bool VolumeProgressClick(ZGUIControl* control);
    // Does nothing: false.
    static bool PROG_VALUE(ZGUIControl* control);
    // A volume switch: pressed, the driver's volume becomes the profile's and the volume is on; released,
    // the driver's volume becomes 0 and the volume is off. False (true for nothing).
    static bool MASTERTOGGLE(ZGUIControl* control);
    static bool MUSICTOGGLE(ZGUIControl* control);
    static bool SFX2DTOGGLE(ZGUIControl* control);
    static bool SFX3DTOGGLE(ZGUIControl* control);
    // The profile's voice switch follows the voice check box. False.
    static bool VOICETOGGLE(ZGUIControl* control);
    // Switches between the campaign's newest mission and every mission reached. True.
    static bool SingleToggle(ZGUIControl* control);
    // A mission button sets LevelIndex and shows the mission's text and picture; any other control clears
    // both pictures. True.
    static bool MissionClick(ZGUIControl* control);

    // ---- Dialogs. Each opens its sheet as a modal dialog: called while DialogResult is "open" it
    // remembers the active sheet and the callback, makes the dialog's sheet active and shown, and answers
    // "open"; the result callbacks then call the callback back, from where the same function, called again,
    // forgets the callback, brings the remembered sheet back and answers the result. A dialog whose sheet
    // does not exist is told in the error log (once per sheet) and answers No at once.
    static ZGUIDIALOGRESULT Options(ZGUICALLBACK callback);
    static ZGUIDIALOGRESULT AreYouSure(ZGUICALLBACK callback);
    static ZGUIDIALOGRESULT Difficulty(ZGUICALLBACK callback);
    // The briefing of the chosen mission: sheet "briefing_" and LevelIndex + 1 in two digits.
    static ZGUIDIALOGRESULT Briefing(ZGUICALLBACK callback);
    static ZGUIDIALOGRESULT Profile(ZGUICALLBACK callback);
    static ZGUIDIALOGRESULT MissionSelect(ZGUICALLBACK callback);
    // True when the player-name box shows the same text as profile text i (0 to 7).
    static bool check(int i);
    // Presses the first (true) or the second (false) compass radio button, when they are registered.
    static void SetCompassButton(bool first);
    // The special-option buttons: the option is initiated; special forces, reinforcement and intelligence
    // are then disabled. True.
    static bool SpecOp_AirSt(ZGUIControl* control);
    static bool SpecOp_Aritl(ZGUIControl* control);
    static bool SpecOp_Laser(ZGUIControl* control);
    static bool SpecOp_Satel(ZGUIControl* control);
    static bool SpecOp_Specf(ZGUIControl* control);
    static bool SpecOp_Reinf(ZGUIControl* control);
    static bool SpecOp_Intel(ZGUIControl* control);
    static bool SpecOp_LongR(ZGUIControl* control);
    // What the screens ask of the game (borrowed; null: the screens act without it).
    static void SetGameServices(ZGUIGameServices* services) { s_GameServices = services; }
    static ZGUIGameServices* GetGameServices() { return s_GameServices; }

    // Clears every field of the game screens that holds the control (it is being destroyed).
    static void ForgetControl(const ZGUIControl* control);

    // Makes a control from the description under the parent (0: a root control); its id, or 0 when no
    // control was made (unknown type or sub-kind, unknown parent).
    uint32_t AddControl(ZGUI_CONTROL_DESC& description, uint32_t parentId);
    // Adds a control made elsewhere to the root controls (taking over the caller's reference); its id.
    uint32_t AddRootControl(ZGUIControl* control);
    // Takes a root control out of the root map without deleting it.
    bool RemoveRootControl(uint32_t id);
    // Binds the callback to the message type of the control with that id, with an optional keyboard
    // shortcut (modifiers low, key code high 16 bits; 0 none; the first binding of a key stays). Always true.
    bool RegisterFunction(uint32_t id, ZGUI_MESSAGE_TYPE type, ZGUICALLBACK callback, ZGUIShortcut shortcut);
    // The root controls by id (borrowed).
    const std::map<uint32_t, ZGUIControl*>& GetRootControls() const { return m_RootControls; }
    // Borrowed; null when there is none. By name: the root controls' titles, then child controls' names.
    ZGUIControl* FindControl(uint32_t id) const;
    ZGUIControl* FindControl(const char* name) const;
    // Every root control fetches its texture (and its children's).
    void UpdateTexture();
    // The focus control first gets message 20; then the control (may be null) takes the focus.
    void TakeFocus(ZGUIControl* control);
    ZGUIControl* GetFocus() const { return m_Focus; }
    ZGUIControl* GetCapture() const { return m_Capture; }
    // Forgets the capture control when it is this one.
    void DropActive(ZGUIControl* control);
    ZGUIDragRecord& GetDrag() { return m_Drag; }
    void Show(bool show) { m_Visible = show; }
    bool IsVisible() const { return m_Visible; }
    bool IsAnimating() const { return m_Animating; }
    void SetAnimating(bool animating) { m_Animating = animating; }
    // The control that a timed move of the sheet moves (the in-game panel) and moving it.
    void RememberID(uint32_t id) { m_MovableID = id; }
    bool Move(long dx, long dy, float seconds);
    const ZRect& GetRubberBand() const { return m_RubberBand; }

    static uint32_t MakeControlID(bool root, ZGUI_CONTROL_TYPE type, uint32_t counter)
    {
        return static_cast<uint32_t>(type) << 24 | (root ? RootBit : 0u) | (counter & 0x7FFFFF);
    }
    static ZGUI_CONTROL_TYPE ControlTypeFromID(uint32_t id) { return static_cast<ZGUI_CONTROL_TYPE>(id >> 24); }

    // True when p is a sheet that exists now.
    static bool IsSheet(const void* p);
    static ZGUI* GetActiveGUI() { return activeGUI; }
    // Makes the sheet active; it fetches its textures. The sheet that was active and the new one forget their
    // capture controls, which first hear that the pointer left them (ZGUIM_LEAVE); a rubber band ends
    // (CancelRubberBand).
    static void SetActiveGUI(ZGUI* gui);
    // Hides a rubber band being drawn over the scene and stops selecting, selecting nothing.
    static void CancelRubberBand();
    static bool SetDefaultAction(ZUNITCOMMANDS command);
    static bool ResetDefaultAction();
    static ZUNITCOMMANDS GetAction();
    static int32_t GetPointer();
    // Sets the pointer override and the override action from what lies under the pointer (entity: the
    // entity there, or null) and the armed pointer kind; kinds other than 257 to 261 change nothing.
    static void SetActionOverride(POINTEROVERRIDE kind, ZEntity* entity);
    // Turns the four volume switches on (Master_ONOFF and the others of ZGUIGlobals.h).
    static void ResetToggles();

    // A text box on the active sheet that watches the value (long or float) under the title, in the colour,
    // each overload stacking its boxes 23 units apart. The control (borrowed), or null when none was made
    // (no active sheet, or no text box control; the error log says so).
    static ZGUIControl* AddDebugTextBox(float* value, const char* title, int colour);
    static ZGUIControl* AddDebugTextBox(long* value, const char* title, int colour);

    // The scene and the text output (borrowed; null: nothing reaches a scene, no text is drawn).
    static void SetScene(ZGUIScene* scene) { s_Scene = scene; }
    static ZGUIScene* GetScene() { return s_Scene; }
    static void SetFont(ZGUIFont* font) { s_Font = font; }
    // The current player profile's settings (borrowed; null: none).
    static void SetSettings(ZGUISettings* settings) { s_Settings = settings; }
    static ZGUISettings* GetSettings() { return s_Settings; }
    // The sound driver's volume of that kind becomes the value and the driver applies its volumes.
    static void ApplyVolume(ZGUIVolume kind, int volume);
    static ZGUIFont* GetFont() { return s_Font; }
    // The device that controls draw on while a sheet renders (null outside Render).
    static ZRenderDevice* GetDrawDevice() { return s_DrawDevice; }
    // The layout scale factors (screen size against 1024 by 768).
    static void SetScaleFactor(float horizontal, float vertical);
    static float GetScaleX() { return s_ScaleX; }
    static float GetScaleY() { return s_ScaleY; }
    // The engine calls it whenever it clears its messages and resources.
    static void NoteEngineCleared() { ++s_ClearCount; }
    static uint32_t GetClearCount() { return s_ClearCount; }

private:
    friend class ZGUIControl;
    friend class ZGUIDragRecord;

    ZGUIControl* CreateControl(ZGUI_CONTROL_DESC& description);
    bool HandleKeyPressedMessage(ZMessagePacket* packet);
    // A message that no control took, by its type.
    void ToScene(uint32_t type, uint32_t pos);
    void ActionClick(long x, long y);
    // True when a root control lies under the point (screen coordinates).
    bool OverControl(int32_t x, int32_t y) const;
    // The capture control (if any) hears ZGUIM_LEAVE from a point outside everything and is forgotten.
    void LeavePointer();

    bool m_Visible;
    bool m_Animating;
    ZGUIDragRecord m_Drag;
    uint32_t m_IdCounter;
    std::map<ZGUIShortcut, std::pair<ZGUIControl*, ZGUI_MESSAGE_TYPE>> m_Shortcuts;
    std::map<uint32_t, ZGUIControl*> m_RootControls;
    std::map<uint32_t, ZGUIControl*> m_ChildControls;
    std::vector<ZGUIControl*> m_Refused; // made but refused by their parent; owned here
    ZGUIControl* m_Focus;
    ZGUIControl* m_Capture;
    ZRect m_RubberBand;
    bool m_LeftDown;
    bool m_RightDown;
    uint32_t m_LastPosition;
    uint32_t m_MovableID;

    static ZGUIScene* s_Scene;
    static ZGUIGameServices* s_GameServices;
    static ZGUIFont* s_Font;
    static ZGUISettings* s_Settings;
    static ZRenderDevice* s_DrawDevice;
    static float s_ScaleX;
    static float s_ScaleY;
    static uint32_t s_ClearCount;
};

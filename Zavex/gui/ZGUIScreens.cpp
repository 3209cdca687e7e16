// The handlers of the game screens: the initialisers that store the screens' controls, the dialog results,
// the volume steps and clicks and the mission buttons.
#include "gui/ZGUI.h"

#include "core/ZClassFarm.h"
#include "core/ZRect.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIEditBoxBase.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUIScene.h"
#include "gui/ZGUITextBoxBase.h"
#include "render/ZGameState.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// These pointers are borrowed. An initialiser fills each one while a sheet is loaded and
// ForgetControl sets it back to null, so a handler has to allow for null at any time.
ZGUIFrame* ZGUI::pProfileFrame = nullptr;
ZGUIEditBoxBase* ZGUI::ProfileEdit = nullptr;
ZGUIButton* ZGUI::ProfileCreate = nullptr;
ZGUIButton* ZGUI::ProfileLoad = nullptr;
ZGUIButton* ZGUI::ProfileBack = nullptr;
ZGUIButton* ZGUI::ProfileDelete = nullptr;
ZGUIButton* ZGUI::Reinforcement = nullptr;
ZGUIButton* ZGUI::SpecForces = nullptr;
ZGUIFrame* ZGUI::pSpecOpFrame = nullptr;
ZGUITextBoxBase* ZGUI::pPlayerName = nullptr;
ZGUITextBoxBase* ZGUI::pPlayerName2 = nullptr;
ZGUIRadioButton* ZGUI::pCompassRadio = nullptr;
ZGUIRadioButton* ZGUI::pCompassRadio2 = nullptr;
ZGUICheckBox* ZGUI::VolumeToggle = nullptr;
ZGUICheckBox* ZGUI::MasterToggle = nullptr;
ZGUICheckBox* ZGUI::MusicToggle = nullptr;
ZGUICheckBox* ZGUI::Sfx2DToggle = nullptr;
ZGUICheckBox* ZGUI::Sfx3DToggle = nullptr;
ZGUIProgressBar* ZGUI::MasterProgress = nullptr;
ZGUIProgressBar* ZGUI::MusicProgress = nullptr;
ZGUIProgressBar* ZGUI::Sfx2DProgress = nullptr;
ZGUIProgressBar* ZGUI::Sfx3DProgress = nullptr;
ZGUIFrame* ZGUI::pVOICEFRAME = nullptr;
ZGUIFrame* ZGUI::pMISSIONDFRAME = nullptr;
// The arrays count from 0 while the handlers' names count from 1: PROF1 fills ProfileButtons[0]
// and INITM_16 fills Mission[15].
ZGUIRadioButton* ZGUI::ProfileButtons[8] = {};
ZGUITextBoxBase* ZGUI::pProfileText[8] = {};
ZGUIRadioButton* ZGUI::Mission[16] = {};
ZGUIPictureBox* ZGUI::MissionPicture = nullptr;
ZGUIPictureBox* ZGUI::MissionText = nullptr;
ZGUIButton* ZGUI::pCampaign = nullptr;
ZGUIButton* ZGUI::pSingle = nullptr;
ZGUIFrame* ZGUI::MainMenu = nullptr;
// Run by Result for each dialog button. While it is null, a press has no effect beyond setting
// DialogResult for a moment.
ZGUICALLBACK ZGUI::AreYouSureCallBack = nullptr;

namespace {
// The volume bars run from 0 to this value. VolumeProgressClick repeats it as the integer 255, and
// Toggle uses the same number as full volume, so the three must change together.
constexpr float VolumeMax = 255.0f;
constexpr float VolumeStep = 10.0f;

// Stores the control in the field when it has the type (and is of the field's class); the initialisers'
// rule.
template <class Field> bool Store(Field*& field, ZGUIControl* control, ZGUI_CONTROL_TYPE type)
{
    // The null test comes first because GetType is called on the control right after it.
    if (!control || control->GetType() != type)
        return false;
    // The type number alone does not prove the C++ class, so the cast checks that too before the
    // pointer is kept.
    auto* typed = dynamic_cast<Field*>(control);
    if (!typed)
        return false;
    // Reached only when both checks pass. A refused control leaves the field with whatever it held
    // before.
    field = typed;
    return true;
}

// As Store, then the text colour the screen draws the control's text in.
template <class Field> bool StoreColoured(Field*& field, ZGUIControl* control, ZGUI_CONTROL_TYPE type, uint32_t colour)
{
    if (!Store(field, control, type))
        return false;
    // Uses the field and not the control, since the field has the class that offers SetTextColour.
    field->SetTextColour(colour);
    return true;
}

// Forgets the control in the field when it holds it.
template <class Field> void Forget(Field*& field, const ZGUIControl* control)
{
    // Compares addresses as base pointers and calls nothing on the control. A control that was
    // replaced in the field by a later one does not clear the newer pointer.
    if (field && static_cast<const ZGUIControl*>(field) == control)
        field = nullptr;
}

bool StoreBar(ZGUIProgressBar*& field, ZGUIControl* control)
{
    if (!Store(field, control, ZGUI_PROGRESSBAR))
        return false;
    // The range is set as soon as the bar is stored, because Plus, Minus and VolumeProgressClick
    // all work in units of 0 to 255.
    field->SetRange(0.0f, VolumeMax, false);
    return true;
}

// Common end of the DlgResult handlers. The answer can be read from DialogResult only while the
// callback runs.
bool Result(ZGUIDIALOGRESULT result, ZGUIControl* control)
{
    // Must be set before the call: the callback gets just the control and has to look here for
    // which answer was given.
    ZGUI::DialogResult = result;
    if (ZGUI::AreYouSureCallBack)
        ZGUI::AreYouSureCallBack(control);
    // Back to open, so that the answer of this dialog is not taken for that of the next one.
    ZGUI::DialogResult = ZGUIDR_OPEN;
    return true;
}

// Steps up by 10 and stops at 255: 240 becomes 250, while 250 is above 245 and becomes 255.
// SetValue does the rest, including the bar's change callback. A bar that is not loaded is
// skipped.
bool Plus(ZGUIProgressBar* bar)
{
    if (bar) {
        const float value = bar->GetValue();
        bar->SetValue(value <= VolumeMax - VolumeStep ? value + VolumeStep : VolumeMax);
    }
    return false;
}

// The mirror of Plus, stopping at 0: 15 becomes 5, and 7 is below the step and becomes 0.
bool Minus(ZGUIProgressBar* bar)
{
    if (bar) {
        const float value = bar->GetValue();
        bar->SetValue(value >= VolumeStep ? value - VolumeStep : 0.0f);
    }
    return false;
}

// A mission picture fetched through the class farm; the texture manager keeps it alive.
void ShowPicture(ZGUIControl* picture, const char* prefix, int number)
{
    if (!picture)
        return;
    // A null prefix means no picture. MissionClick uses it to clear both pictures when no mission
    // matches.
    if (!prefix) {
        picture->SetCustomData(nullptr);
        return;
    }
    char name[64];
    // The number is padded to two digits, so mission 3 gives "GUI/missionPIC_03.DDS". The buffer
    // bounds the name; a longer one would be cut.
    std::snprintf(name, sizeof(name), "%s%.2d%s", prefix, number, ".DDS");
    ZObject* texture = ZClassFarm::GetInstance().GetObjectA(19, name);
    picture->SetCustomData(texture);
    // Gives back the reference that the fetch returned, after the picture has been handed the
    // texture. A failed fetch gives null, which clears the picture and leaves nothing to release.
    if (texture)
        texture->Release();
}
} // namespace

bool ZGUI::InitActionButtons(ZGUIControl* control)
{
    return Store(pActionFrame, control, ZGUI_FRAME);
}

bool ZGUI::RememberID(ZGUIControl* control)
{
    if (!control)
        return false;
    // The ID is remembered for a control of any type. The type matters only for the frame stored
    // below, so a false result does not mean that the ID was ignored.
    if (activeGUI)
        activeGUI->RememberID(control->GetID());
    return Store(InGameFrame, control, ZGUI_FRAME);
}

bool ZGUI::InitProfileFrame(ZGUIControl* control)
{
    return Store(pProfileFrame, control, ZGUI_FRAME);
}

bool ZGUI::ProfileEditBox(ZGUIControl* control)
{
    // ProfileEdit is certain to be set after this line, which is why the next one can use it
    // unchecked.
    if (!StoreColoured(ProfileEdit, control, ZGUI_EDITBOX, 0xffffffffu))
        return false;
    // The edit box holds a text box of its own with a separate colour, so both are coloured.
    if (ZGUITextBoxBase* text = ProfileEdit->GetTextBox())
        text->SetTextColour(0xffffffffu);
    return true;
}

bool ZGUI::ProfileCreateButton(ZGUIControl* control)
{
    return Store(ProfileCreate, control, ZGUI_BUTTON);
}

bool ZGUI::ProfileLoadButton(ZGUIControl* control)
{
    return Store(ProfileLoad, control, ZGUI_BUTTON);
}

bool ZGUI::ProfileBackButton(ZGUIControl* control)
{
    return Store(ProfileBack, control, ZGUI_BUTTON);
}

bool ZGUI::ProfileDeleteButton(ZGUIControl* control)
{
    return Store(ProfileDelete, control, ZGUI_BUTTON);
}

bool ZGUI::InitSpecialOptions(ZGUIControl* control)
{
    // One initialiser serves two kinds of control, the option buttons and their frame. A null
    // control fails the cast, skips this block and is then refused by Store.
    if (auto* button = dynamic_cast<ZGUIButton*>(control); button && control->GetType() == ZGUI_BUTTON) {
        // The tool tip tells the two buttons apart and must match exactly. A button with any other
        // tool tip becomes SpecForces, so changing this text in the sheet changes which field is
        // filled.
        if (std::strcmp(control->GetToolTip(), "Reinforcement") == 0)
            Reinforcement = button;
        else
            SpecForces = button;
        // Both buttons start disabled; nothing in these handlers enables them.
        control->SetDisabled(true);
        return true;
    }
    return Store(pSpecOpFrame, control, ZGUI_FRAME);
}

bool ZGUI::InitPlayerName(ZGUIControl* control)
{
    return StoreColoured(pPlayerName, control, ZGUI_TEXTBOX, 0xffa9a9a9u);
}

bool ZGUI::InitPlayerName2(ZGUIControl* control)
{
    return StoreColoured(pPlayerName2, control, ZGUI_TEXTBOX, 0xffa9a9a9u);
}

bool ZGUI::InitCompassButtons(ZGUIControl* control)
{
    return Store(pCompassRadio, control, ZGUI_RADIOBUTTON);
}

bool ZGUI::InitCompassButtons2(ZGUIControl* control)
{
    return Store(pCompassRadio2, control, ZGUI_RADIOBUTTON);
}

bool ZGUI::VOICETOGGLEBUTTON(ZGUIControl* control)
{
    return Store(VolumeToggle, control, ZGUI_CHECKBOX);
}

bool ZGUI::MASTERTOGGLEBUTTON(ZGUIControl* control)
{
    return Store(MasterToggle, control, ZGUI_CHECKBOX);
}

bool ZGUI::MUSICTOGGLEBUTTON(ZGUIControl* control)
{
    return Store(MusicToggle, control, ZGUI_CHECKBOX);
}

bool ZGUI::SFX2DTOGGLEBUTTON(ZGUIControl* control)
{
    return Store(Sfx2DToggle, control, ZGUI_CHECKBOX);
}

bool ZGUI::SFX3DTOGGLEBUTTON(ZGUIControl* control)
{
    return Store(Sfx3DToggle, control, ZGUI_CHECKBOX);
}

bool ZGUI::Master_P(ZGUIControl* control)
{
    return StoreBar(MasterProgress, control);
}

bool ZGUI::Music_P(ZGUIControl* control)
{
    return StoreBar(MusicProgress, control);
}

bool ZGUI::Sfx2D_P(ZGUIControl* control)
{
    return StoreBar(Sfx2DProgress, control);
}

bool ZGUI::Sfx3D_P(ZGUIControl* control)
{
    return StoreBar(Sfx3DProgress, control);
}

bool ZGUI::VOICEFRAME(ZGUIControl* control)
{
    return Store(pVOICEFRAME, control, ZGUI_FRAME);
}

bool ZGUI::MISSIONDFRAME(ZGUIControl* control)
{
    return Store(pMISSIONDFRAME, control, ZGUI_FRAME);
}

// clang-format off
bool ZGUI::PROF1(ZGUIControl* control) { return Store(ProfileButtons[0], control, ZGUI_RADIOBUTTON); }
// The index is the handler's number less one. A wrong index would make two handlers overwrite the
// same field and leave another one null.
bool ZGUI::PROF2(ZGUIControl* control) { return Store(ProfileButtons[1], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF3(ZGUIControl* control) { return Store(ProfileButtons[2], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF4(ZGUIControl* control) { return Store(ProfileButtons[3], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF5(ZGUIControl* control) { return Store(ProfileButtons[4], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF6(ZGUIControl* control) { return Store(ProfileButtons[5], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF7(ZGUIControl* control) { return Store(ProfileButtons[6], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF8(ZGUIControl* control) { return Store(ProfileButtons[7], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF1Text(ZGUIControl* control) { return StoreColoured(pProfileText[0], control, ZGUI_TEXTBOX, 0xffffcd80u); }
bool ZGUI::PROF2Text(ZGUIControl* control) { return StoreColoured(pProfileText[1], control, ZGUI_TEXTBOX, 0xffffcd80u); }
bool ZGUI::PROF3Text(ZGUIControl* control) { return StoreColoured(pProfileText[2], control, ZGUI_TEXTBOX, 0xffffcd80u); }
bool ZGUI::PROF4Text(ZGUIControl* control) { return StoreColoured(pProfileText[3], control, ZGUI_TEXTBOX, 0xffffcd80u); }
bool ZGUI::PROF5Text(ZGUIControl* control) { return StoreColoured(pProfileText[4], control, ZGUI_TEXTBOX, 0xffffcd80u); }
bool ZGUI::PROF6Text(ZGUIControl* control) { return StoreColoured(pProfileText[5], control, ZGUI_TEXTBOX, 0xffffcd80u); }
bool ZGUI::PROF7Text(ZGUIControl* control) { return StoreColoured(pProfileText[6], control, ZGUI_TEXTBOX, 0xffffcd80u); }
bool ZGUI::PROF8Text(ZGUIControl* control) { return StoreColoured(pProfileText[7], control, ZGUI_TEXTBOX, 0xffffcd80u); }
bool ZGUI::INITM_01(ZGUIControl* control) { return Store(Mission[0], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_02(ZGUIControl* control) { return Store(Mission[1], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_03(ZGUIControl* control) { return Store(Mission[2], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_04(ZGUIControl* control) { return Store(Mission[3], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_05(ZGUIControl* control) { return Store(Mission[4], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_06(ZGUIControl* control) { return Store(Mission[5], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_07(ZGUIControl* control) { return Store(Mission[6], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_08(ZGUIControl* control) { return Store(Mission[7], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_09(ZGUIControl* control) { return Store(Mission[8], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_10(ZGUIControl* control) { return Store(Mission[9], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_11(ZGUIControl* control) { return Store(Mission[10], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_12(ZGUIControl* control) { return Store(Mission[11], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_13(ZGUIControl* control) { return Store(Mission[12], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_14(ZGUIControl* control) { return Store(Mission[13], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_15(ZGUIControl* control) { return Store(Mission[14], control, ZGUI_RADIOBUTTON); }
bool ZGUI::INITM_16(ZGUIControl* control) { return Store(Mission[15], control, ZGUI_RADIOBUTTON); }
// clang-format on

bool ZGUI::MISSIONPICTURE(ZGUIControl* control)
{
    return Store(MissionPicture, control, ZGUI_PICTUREBOX);
}

bool ZGUI::MISSIONTEXT(ZGUIControl* control)
{
    return Store(MissionText, control, ZGUI_PICTUREBOX);
}

bool ZGUI::InitCampaign(ZGUIControl* control)
{
    return Store(pCampaign, control, ZGUI_BUTTON);
}

bool ZGUI::InitSingle(ZGUIControl* control)
{
    if (!Store(pSingle, control, ZGUI_BUTTON))
        return false;
    // Starts hidden because SingleToggle reads this button's visibility as its state: hidden
    // stands for the campaign view, so the first toggle goes to single missions.
    control->Show(false);
    return true;
}

bool ZGUI::INITMAINMENU(ZGUIControl* control)
{
    return Store(MainMenu, control, ZGUI_FRAME);
}

bool ZGUI::DlgResult_Yes(ZGUIControl* control)
{
    return Result(ZGUIDR_YES, control);
}

bool ZGUI::DlgResult_No(ZGUIControl* control)
{
    return Result(ZGUIDR_NO, control);
}

bool ZGUI::DlgResult_Load(ZGUIControl* control)
{
    return Result(ZGUIDR_LOAD, control);
}

bool ZGUI::DlgResult_Create(ZGUIControl* control)
{
    return Result(ZGUIDR_CREATE, control);
}

bool ZGUI::DlgResult_Delete(ZGUIControl* control)
{
    return Result(ZGUIDR_DELETE, control);
}

// clang-format off
bool ZGUI::MASTERPLUS(ZGUIControl*) { return Plus(MasterProgress); }
bool ZGUI::MUSICPLUS(ZGUIControl*) { return Plus(MusicProgress); }
bool ZGUI::SFX2DPLUS(ZGUIControl*) { return Plus(Sfx2DProgress); }
bool ZGUI::SFX3DPLUS(ZGUIControl*) { return Plus(Sfx3DProgress); }
bool ZGUI::MASTERMINUS(ZGUIControl*) { return Minus(MasterProgress); }
bool ZGUI::MUSICMINUS(ZGUIControl*) { return Minus(MusicProgress); }
bool ZGUI::SFX2DMINUS(ZGUIControl*) { return Minus(Sfx2DProgress); }
bool ZGUI::SFX3DMINUS(ZGUIControl*) { return Minus(Sfx3DProgress); }
// clang-format on

bool ZGUI::VolumeProgressClick(ZGUIControl* control)
{
    auto* bar = dynamic_cast<ZGUIProgressBar*>(control);
    // Without a scene there is no cursor position to measure from, so the click is refused.
    if (!bar || !s_Scene)
        return false;
    ZRect screen;
    bar->GetAbsolutePosition(screen);
    // The cursor is in screen pixels, so the bar's absolute left edge is taken off to get the
    // distance along the bar.
    const long x = s_Scene->GetCursorX() - screen.MinX;
    const long width = bar->GetWidth();
    // Rejects a cursor beside the bar. It also rejects a width of 0, since no x is both at least 0
    // and below 0, and so protects the division below.
    if (x < 0 || x >= width)
        return false;
    // Multiplies before dividing, because x / width alone would be 0 in integers. For x = 100 on a
    // bar 200 wide: 25500 / 200 gives 127.
    bar->SetValue(static_cast<float>(x * 255 / width));
    return true;
}

bool ZGUI::PROG_VALUE(ZGUIControl*)
{
    return false;
}

namespace {
// Common part of the four volume switches. The switch is passed by reference so that the caller's
// flag changes, and it takes the check box's state before the volume is applied.
bool Toggle(ZGUIControl* control, ZGUIVolume kind, bool& on)
{
    auto* box = dynamic_cast<ZGUICheckBox*>(control);
    if (!box)
        return false;
    on = box->IsPressed();
    ZGUISettings* settings = ZGUI::GetSettings();
    // Off sends 0 to ApplyVolume and leaves the profile's number as it is, so switching on again
    // brings the same volume back. Without settings, on means full volume, 255.
    ZGUI::ApplyVolume(kind, on ? (settings ? settings->GetVolume(kind) : 255) : 0);
    return false;
}

// The newest mission reached, from 1.
int NewestMission()
{
    ZGUISettings* settings = ZGUI::GetSettings();
    // Without settings the first mission counts as reached. The lower limit of 1 keeps
    // SingleToggle's index, which is this less one, from falling below 0.
    const int count = settings ? settings->GetMissionCount() : 1;
    return count < 1 ? 1 : count;
}
} // namespace

bool ZGUI::MASTERTOGGLE(ZGUIControl* control)
{
    return Toggle(control, ZGUIVOLUME_MASTER, Master_ONOFF);
}

bool ZGUI::MUSICTOGGLE(ZGUIControl* control)
{
    return Toggle(control, ZGUIVOLUME_MUSIC, Music_ONOFF);
}

bool ZGUI::SFX2DTOGGLE(ZGUIControl* control)
{
    return Toggle(control, ZGUIVOLUME_SFX2D, Sfx2D_ONOFF);
}

bool ZGUI::SFX3DTOGGLE(ZGUIControl* control)
{
    return Toggle(control, ZGUIVOLUME_SFX3D, Sfx3D_ONOFF);
}

bool ZGUI::VOICETOGGLE(ZGUIControl*)
{
    // Reads the stored check box and not the control passed in. Nothing happens until both the box
    // and the settings exist.
    if (VolumeToggle && s_Settings)
        s_Settings->SetVoice(VolumeToggle->IsPressed());
    return false;
}

// Switches the mission screen between the campaign view, with the newest mission alone, and the
// single view, with every mission reached so far.
bool ZGUI::SingleToggle(ZGUIControl*)
{
    const int newest = NewestMission() - 1;
    // An index from 0. A count beyond the 16 buttons gives null here instead of reading past the
    // array; then no button is pressed and the pictures are cleared.
    ZGUIRadioButton* current = newest < static_cast<int>(std::size(Mission)) ? Mission[newest] : nullptr;
    // Releases every button first, so that the newest mission ends up as the sole pressed one.
    for (ZGUIRadioButton* button : Mission) {
        if (button)
            button->SetPressed(false);
    }
    if (current) {
        // The first button is treated as the group's leader, which keeps the record of the pressed
        // member. A later click releases the member recorded there, so it must name the button
        // pressed below.
        if (Mission[0])
            Mission[0]->SetGroupPressed(current);
        current->SetPressed(true);
    }
    // Must be read before the Show calls further down change it. A visible pSingle means that the
    // single view is on and this click leads back to the campaign.
    const bool toCampaign = pSingle && pSingle->IsVisible();
    for (int i = 0; i < static_cast<int>(std::size(Mission)); ++i) {
        // With three missions reached, newest is 2: the campaign view shows Mission[2] alone, the
        // single view shows Mission[0] to Mission[2].
        if (Mission[i])
            Mission[i]->Show(toCampaign ? i == newest : i <= newest);
    }
    // Selects the level and loads its pictures as a click would, so that LevelIndex agrees with
    // the button just pressed.
    MissionClick(current);
    // Exactly one of the two buttons is left visible, and this visibility is what the next toggle
    // reads.
    if (pSingle)
        pSingle->Show(!toCampaign);
    if (pCampaign)
        pCampaign->Show(toCampaign);
    CampaignMode = toCampaign;
    return true;
}

bool ZGUI::MissionClick(ZGUIControl* control)
{
    for (int i = 0; i < static_cast<int>(std::size(Mission)); ++i) {
        // The null test matters: a mission button that is not loaded is null too and would
        // otherwise match a null control.
        if (control && Mission[i] == control) {
            // LevelIndex counts from 0, the picture files from 1, hence i + 1 in the names below.
            LevelIndex = i;
            ShowPicture(MissionText, "GUI/missionTEXT_", i + 1);
            ShowPicture(MissionPicture, "GUI/missionPIC_", i + 1);
            return true;
        }
    }
    // No button matched: both pictures are cleared, but LevelIndex keeps the last level chosen.
    ShowPicture(MissionText, nullptr, 0);
    ShowPicture(MissionPicture, nullptr, 0);
    return true;
}

// Clears every field that holds the control. A control pointer added to these screens needs its
// line here as well, or it would go on pointing at a control that is gone.
void ZGUI::ForgetControl(const ZGUIControl* control)
{
    Forget(pActionFrame, control);
    Forget(pProfileFrame, control);
    Forget(ProfileEdit, control);
    Forget(ProfileCreate, control);
    Forget(ProfileLoad, control);
    Forget(ProfileBack, control);
    Forget(ProfileDelete, control);
    Forget(Reinforcement, control);
    Forget(SpecForces, control);
    Forget(pSpecOpFrame, control);
    Forget(pPlayerName, control);
    Forget(pPlayerName2, control);
    Forget(pCompassRadio, control);
    Forget(pCompassRadio2, control);
    Forget(VolumeToggle, control);
    Forget(MasterToggle, control);
    Forget(MusicToggle, control);
    Forget(Sfx2DToggle, control);
    Forget(Sfx3DToggle, control);
    Forget(pVOICEFRAME, control);
    Forget(pMISSIONDFRAME, control);
    Forget(MissionPicture, control);
    Forget(MissionText, control);
    Forget(pCampaign, control);
    Forget(pSingle, control);
    Forget(MainMenu, control);
    Forget(InGameFrame, control);
    // The list holds the addresses of the fields, because Forget has to reset the field itself and
    // not a copy of the pointer.
    for (ZGUIProgressBar** bar : {&MasterProgress, &MusicProgress, &Sfx2DProgress, &Sfx3DProgress})
        Forget(*bar, control);
    for (ZGUIRadioButton*& field : ProfileButtons)
        Forget(field, control);
    for (ZGUITextBoxBase*& field : pProfileText)
        Forget(field, control);
    for (ZGUIRadioButton*& field : Mission)
        Forget(field, control);
}

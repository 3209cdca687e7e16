// The handlers of the game screens: the initialisers that store the screens' controls, the dialog results,
// the volume steps and clicks and the mission buttons.
#include "gui/ZGUI.h"

#include "core/ZClassFarm.h"
#include "core/ZRect.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUIScene.h"
#include "render/ZGameState.h"

#include <cstdio>
#include <cstring>
#include <iterator>

ZGUIControl* ZGUI::pProfileFrame = nullptr;
ZGUIControl* ZGUI::ProfileEdit = nullptr;
ZGUIControl* ZGUI::ProfileCreate = nullptr;
ZGUIControl* ZGUI::ProfileLoad = nullptr;
ZGUIControl* ZGUI::ProfileBack = nullptr;
ZGUIControl* ZGUI::ProfileDelete = nullptr;
ZGUIControl* ZGUI::Reinforcement = nullptr;
ZGUIControl* ZGUI::SpecForces = nullptr;
ZGUIControl* ZGUI::pSpecOpFrame = nullptr;
ZGUIControl* ZGUI::pPlayerName = nullptr;
ZGUIControl* ZGUI::pPlayerName2 = nullptr;
ZGUIControl* ZGUI::pCompassRadio = nullptr;
ZGUIControl* ZGUI::pCompassRadio2 = nullptr;
ZGUIControl* ZGUI::VolumeToggle = nullptr;
ZGUIControl* ZGUI::MasterToggle = nullptr;
ZGUIControl* ZGUI::MusicToggle = nullptr;
ZGUIControl* ZGUI::Sfx2DToggle = nullptr;
ZGUIControl* ZGUI::Sfx3DToggle = nullptr;
ZGUIProgressBar* ZGUI::MasterProgress = nullptr;
ZGUIProgressBar* ZGUI::MusicProgress = nullptr;
ZGUIProgressBar* ZGUI::Sfx2DProgress = nullptr;
ZGUIProgressBar* ZGUI::Sfx3DProgress = nullptr;
ZGUIControl* ZGUI::pVOICEFRAME = nullptr;
ZGUIControl* ZGUI::pMISSIONDFRAME = nullptr;
ZGUIControl* ZGUI::ProfileButtons[8] = {};
ZGUIControl* ZGUI::pProfileText[8] = {};
ZGUIControl* ZGUI::Mission[16] = {};
ZGUIControl* ZGUI::MissionPicture = nullptr;
ZGUIControl* ZGUI::MissionText = nullptr;
ZGUIControl* ZGUI::pCampaign = nullptr;
ZGUIControl* ZGUI::pSingle = nullptr;
ZGUIControl* ZGUI::MainMenu = nullptr;
ZGUICALLBACK ZGUI::AreYouSureCallBack = nullptr;

namespace {
constexpr float VolumeMax = 255.0f;
constexpr float VolumeStep = 10.0f;

// Stores the control in the field when it has the type; the initialisers' rule.
template <class Field> bool Store(Field& field, ZGUIControl* control, ZGUI_CONTROL_TYPE type)
{
    if (!control || control->GetType() != type)
        return false;
    field = static_cast<Field>(control);
    return true;
}

bool StoreBar(ZGUIProgressBar*& field, ZGUIControl* control)
{
    if (!Store(field, control, ZGUI_PROGRESSBAR))
        return false;
    field->SetRange(0.0f, VolumeMax, false);
    return true;
}

bool Result(ZGUIDIALOGRESULT result, ZGUIControl* control)
{
    ZGUI::DialogResult = result;
    if (ZGUI::AreYouSureCallBack)
        ZGUI::AreYouSureCallBack(control);
    ZGUI::DialogResult = ZGUIDR_OPEN;
    return true;
}

bool Plus(ZGUIProgressBar* bar)
{
    if (bar) {
        const float value = bar->GetValue();
        bar->SetValue(value <= VolumeMax - VolumeStep ? value + VolumeStep : VolumeMax);
    }
    return false;
}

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
    if (!prefix) {
        picture->SetCustomData(nullptr);
        return;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "%s%.2d%s", prefix, number, ".DDS");
    ZObject* texture = ZClassFarm::GetInstance().GetObjectA(19, name);
    picture->SetCustomData(texture);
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
    return Store(ProfileEdit, control, ZGUI_EDITBOX);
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
    if (control && control->GetType() == ZGUI_BUTTON) {
        if (std::strcmp(control->GetToolTip(), "Reinforcement") == 0)
            Reinforcement = control;
        else
            SpecForces = control;
        control->SetDisabled(true);
        return true;
    }
    return Store(pSpecOpFrame, control, ZGUI_FRAME);
}

bool ZGUI::InitPlayerName(ZGUIControl* control)
{
    return Store(pPlayerName, control, ZGUI_TEXTBOX);
}

bool ZGUI::InitPlayerName2(ZGUIControl* control)
{
    return Store(pPlayerName2, control, ZGUI_TEXTBOX);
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
bool ZGUI::PROF2(ZGUIControl* control) { return Store(ProfileButtons[1], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF3(ZGUIControl* control) { return Store(ProfileButtons[2], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF4(ZGUIControl* control) { return Store(ProfileButtons[3], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF5(ZGUIControl* control) { return Store(ProfileButtons[4], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF6(ZGUIControl* control) { return Store(ProfileButtons[5], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF7(ZGUIControl* control) { return Store(ProfileButtons[6], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF8(ZGUIControl* control) { return Store(ProfileButtons[7], control, ZGUI_RADIOBUTTON); }
bool ZGUI::PROF1Text(ZGUIControl* control) { return Store(pProfileText[0], control, ZGUI_TEXTBOX); }
bool ZGUI::PROF2Text(ZGUIControl* control) { return Store(pProfileText[1], control, ZGUI_TEXTBOX); }
bool ZGUI::PROF3Text(ZGUIControl* control) { return Store(pProfileText[2], control, ZGUI_TEXTBOX); }
bool ZGUI::PROF4Text(ZGUIControl* control) { return Store(pProfileText[3], control, ZGUI_TEXTBOX); }
bool ZGUI::PROF5Text(ZGUIControl* control) { return Store(pProfileText[4], control, ZGUI_TEXTBOX); }
bool ZGUI::PROF6Text(ZGUIControl* control) { return Store(pProfileText[5], control, ZGUI_TEXTBOX); }
bool ZGUI::PROF7Text(ZGUIControl* control) { return Store(pProfileText[6], control, ZGUI_TEXTBOX); }
bool ZGUI::PROF8Text(ZGUIControl* control) { return Store(pProfileText[7], control, ZGUI_TEXTBOX); }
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
    if (!bar || !s_Scene)
        return false;
    ZRect screen;
    bar->GetAbsolutePosition(screen);
    const long x = s_Scene->GetCursorX() - screen.MinX;
    const long width = bar->GetWidth();
    if (x < 0 || x >= width)
        return false;
    bar->SetValue(static_cast<float>(x * 255 / width));
    return true;
}

bool ZGUI::PROG_VALUE(ZGUIControl*)
{
    return false;
}

bool ZGUI::MissionClick(ZGUIControl* control)
{
    for (int i = 0; i < static_cast<int>(std::size(Mission)); ++i) {
        if (control && Mission[i] == control) {
            LevelIndex = i;
            ShowPicture(MissionText, "GUI/missionTEXT_", i + 1);
            ShowPicture(MissionPicture, "GUI/missionPIC_", i + 1);
            return true;
        }
    }
    ShowPicture(MissionText, nullptr, 0);
    ShowPicture(MissionPicture, nullptr, 0);
    return true;
}

void ZGUI::ForgetControl(const ZGUIControl* control)
{
    ZGUIControl** fields[] = {
        &pActionFrame,   &pProfileFrame, &ProfileEdit,  &ProfileCreate, &ProfileLoad,  &ProfileBack,   &ProfileDelete,
        &Reinforcement,  &SpecForces,    &pSpecOpFrame, &pPlayerName,   &pPlayerName2, &pCompassRadio, &pCompassRadio2,
        &VolumeToggle,   &MasterToggle,  &MusicToggle,  &Sfx2DToggle,   &Sfx3DToggle,  &pVOICEFRAME,   &pMISSIONDFRAME,
        &MissionPicture, &MissionText,   &pCampaign,    &pSingle,       &MainMenu};
    for (ZGUIControl** field : fields) {
        if (*field == control)
            *field = nullptr;
    }
    for (ZGUIProgressBar** bar : {&MasterProgress, &MusicProgress, &Sfx2DProgress, &Sfx3DProgress}) {
        if (*bar == control)
            *bar = nullptr;
    }
    for (ZGUIControl*& field : ProfileButtons)
        field = field == control ? nullptr : field;
    for (ZGUIControl*& field : pProfileText)
        field = field == control ? nullptr : field;
    for (ZGUIControl*& field : Mission)
        field = field == control ? nullptr : field;
}

// The game screens' dialogs (options, yes/no question, difficulty, briefing, profile, mission choice), the
// profile check, the compass choice and the special-option buttons.
#include "gui/ZGUI.h"

#include "core/ZClassFarm.h"
#include "core/ZClassIds.h"
#include "core/ZLog.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIGameServices.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIEditBoxBase.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUITextBoxBase.h"
#include "render/ZGameState.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

ZGUIGameServices* ZGUI::s_GameServices = nullptr;

namespace {
// The sheet that was active when each dialog opened.
ZGUI* g_optionsReturn = nullptr;
ZGUI* g_areYouSureReturn = nullptr;
ZGUI* g_difficultyReturn = nullptr;
ZGUI* g_briefingReturn = nullptr;
ZGUI* g_profileReturn = nullptr;
ZGUI* g_missionReturn = nullptr;

// Sheets found missing: each is told once and not looked for again.
std::set<std::string>& ReportedSheets()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::set<std::string> reported;
    return reported;
}

// Works in two phases chosen by DialogResult: while it is open, the call brings the sheet up and
// returns at once without waiting; after an answer, the next call restores the earlier sheet and
// hands the answer on. Each dialog passes its own returnTo, so one opened over another does not
// overwrite the other's way back.
ZGUIDIALOGRESULT RunDialog(ZGUI*& returnTo, const char* sheet, ZGUICALLBACK callback)
{
    // The result is not reset here, so it must be back at ZGUIDR_OPEN before this function will
    // open a dialog again.
    if (ZGUI::DialogResult != ZGUIDR_OPEN) {
        ZGUI::AreYouSureCallBack = nullptr;
        // The remembered pointer holds no reference, so IsSheet must recognise it before it is
        // activated.
        if (ZGUI::IsSheet(returnTo))
            ZGUI::SetActiveGUI(returnTo);
        returnTo = nullptr;
        return ZGUI::DialogResult;
    }
    // Answering No instead of open keeps a caller from waiting for an answer that no sheet can
    // give.
    if (ReportedSheets().count(sheet))
        return ZGUIDR_NO;
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_GUI, sheet);
    ZGUI* gui = dynamic_cast<ZGUI*>(object);
    // The lookup's reference has to be given back on both paths: here for an object of another
    // class, and after the last use of gui when the sheet is shown.
    if (!gui) {
        if (object)
            object->Release();
        ReportedSheets().insert(sheet);
        ZLog::ReportError("GUI sheet \"%s\" is missing: the dialog answers No", sheet);
        return ZGUIDR_NO;
    }
    // A repeated call finds the dialog itself active. Storing it then would lose the earlier
    // sheet, and closing would lead back to the dialog.
    if (gui != ZGUI::GetActiveGUI())
        returnTo = ZGUI::GetActiveGUI();
    ZGUI::AreYouSureCallBack = callback;
    ZGUI::SetActiveGUI(gui);
    gui->Show(true);
    gui->Release();
    return ZGUIDR_OPEN;
}

void ShowControl(ZGUIControl* control, bool show)
{
    if (control)
        control->Show(show);
}

// The text colour of the profile name being typed.
constexpr uint32_t ProfileEditColour = 0xFFDFFFDF;

// The four sound switches and the flags they set.
std::array<std::pair<ZGUICheckBox*, bool*>, 4> Switches()
{
    // The table is rebuilt for each call so that it holds the current box pointers, which may be
    // null. The flags are given by address because Options both reads and writes them.
    return {{{ZGUI::MasterToggle, &Master_ONOFF},
             {ZGUI::MusicToggle, &Music_ONOFF},
             {ZGUI::Sfx2DToggle, &Sfx2D_ONOFF},
             {ZGUI::Sfx3DToggle, &Sfx3D_ONOFF}}};
}

int MissionCount()
{
    ZGUIGameServices* services = ZGUI::GetGameServices();
    const int count = services ? services->GetCurrentPlayerMissionCount() : 1;
    // At least one mission is reported, even without game services, so that MissionSelect's index,
    // count minus one, cannot fall below 0.
    return count < 1 ? 1 : count;
}

bool Special(ZSPECIAL_OPTION option, bool disable)
{
    if (ZGUIGameServices* services = ZGUI::GetGameServices()) {
        services->InitiateSpecialOption(option);
        // The option is disabled only after it has been initiated. The result is true even when
        // there are no services to carry it out.
        if (disable)
            services->DisableSpecialOption(option);
    }
    return true;
}
} // namespace

ZGUIDIALOGRESULT ZGUI::Options(ZGUICALLBACK callback)
{
    ZGUIGameServices* services = s_GameServices;
    // The check boxes show the settings (a box that changes runs its callback, which applies the same
    // setting again).
    if (VolumeToggle && services)
        VolumeToggle->SetPressed(services->IsVoiceEnabled());
    // Flags go into the boxes before the sheet is shown and come back from the boxes after
    // RunDialog. This happens on the closing call too.
    for (const auto& [box, on] : Switches())
        if (box)
            box->SetPressed(*on);
    if (services) {
        // The zeros are what the bars show for a volume the services leave unset.
        int master = 0, music = 0, sfx2D = 0, sfx3D = 0;
        services->GetCurrentPlayerVolumes(master, music, sfx2D, sfx3D);
        const std::pair<ZGUIProgressBar*, int> bars[] = {
            {MasterProgress, master}, {MusicProgress, music}, {Sfx2DProgress, sfx2D}, {Sfx3DProgress, sfx3D}};
        for (const auto& [bar, value] : bars)
            if (bar)
                bar->SetValue(static_cast<float>(value));
    }
    const ZGUIDIALOGRESULT result = RunDialog(g_optionsReturn, "options", callback);
    // A missing box leaves its flag as it was.
    for (const auto& [box, on] : Switches())
        if (box)
            *on = box->IsPressed();
    return result;
}

ZGUIDIALOGRESULT ZGUI::AreYouSure(ZGUICALLBACK callback)
{
    return RunDialog(g_areYouSureReturn, "ays", callback);
}

ZGUIDIALOGRESULT ZGUI::Difficulty(ZGUICALLBACK callback)
{
    return RunDialog(g_difficultyReturn, "difficulty", callback);
}

ZGUIDIALOGRESULT ZGUI::Briefing(ZGUICALLBACK callback)
{
    char sheet[32];
    // LevelIndex counts from 0 and the sheet names from 1, with at least two digits: 0 gives
    // "briefing_01" and 11 gives "briefing_12". On the closing call the name is not used, so a
    // level changed in between does not disturb the return.
    std::snprintf(sheet, sizeof(sheet), "%s%.2d", "briefing_", static_cast<int>(LevelIndex) + 1);
    return RunDialog(g_briefingReturn, sheet, callback);
}

ZGUIDIALOGRESULT ZGUI::Profile(ZGUICALLBACK callback)
{
    if (ProfileEdit) {
        ProfileEdit->SetTextColour(ProfileEditColour);
        if (ZGUITextBoxBase* text = ProfileEdit->GetTextBox())
            text->SetTextColour(ProfileEditColour);
    }
    // The closing call skips this block, leaving the list and the choice as the player left them.
    // A call made while the result is still open refills the list and moves the choice back to the
    // first profile.
    if (DialogResult == ZGUIDR_OPEN) {
        ZGUIGameServices* services = s_GameServices;
        int count = services ? services->GetPlayersCount() : 0;
        // Both control arrays are walked for eight rows, so the count is held to 0 to 8: -1
        // becomes 0 and 12 becomes 8.
        count = count < 0 ? 0 : (count > 8 ? 8 : count);
        for (int i = 0; i < 8; ++i) {
            // Without services the count is 0, so services is not null whenever i < count holds.
            if (i < count && pProfileText[i])
                pProfileText[i]->SetText(services->GetPlayerName(i));
            ShowControl(pProfileText[i], i < count);
            ShowControl(ProfileButtons[i], i < count);
        }
        // The first profile is chosen whichever was before: a button left pressed could name a profile
        // that is gone.
        for (ZGUIRadioButton* button : ProfileButtons)
            if (button)
                button->SetPressed(false);
        // This also runs with no profiles; the button is then pressed but hidden by the loop
        // above.
        if (ZGUIRadioButton* first = ProfileButtons[0]) {
            first->SetGroupPressed(first);
            first->SetPressed(true);
        }
        // A full list of eight hides Create, and an empty one hides Load and Delete; with one to
        // seven profiles all three show.
        ShowControl(ProfileCreate, count < 8);
        ShowControl(ProfileLoad, count > 0);
        ShowControl(ProfileDelete, count > 0);
    }
    return RunDialog(g_profileReturn, "profile", callback);
}

ZGUIDIALOGRESULT ZGUI::MissionSelect(ZGUICALLBACK callback)
{
    if (DialogResult == ZGUIDR_OPEN) {
        if (ZGUIGameServices* services = s_GameServices)
            for (ZGUITextBoxBase* name : {pPlayerName, pPlayerName2})
                if (name)
                    name->SetText(services->GetCurrentPlayerName());
        // Only the newest mission is offered: a count of 3 gives index 2, and the buttons for 0
        // and 1 stay hidden.
        const int newest = MissionCount() - 1;
        // Everything is hidden and released first, so a button shown for an earlier player or
        // count cannot remain.
        for (ZGUIRadioButton* button : Mission) {
            ShowControl(button, false);
            if (button)
                button->SetPressed(false);
        }
        ShowControl(pSingle, false);
        ShowControl(pCampaign, true);
        // With more missions than buttons, none is shown and LevelIndex is not changed here.
        if (newest < static_cast<int>(std::size(Mission))) {
            ZGUIRadioButton* current = Mission[newest];
            ShowControl(current, true);
            if (current) {
                MissionClick(current);
                if (Mission[0])
                    Mission[0]->SetGroupPressed(current);
                current->SetPressed(true);
            } else {
                // There is no button to pass to MissionClick, so the level is set directly.
                LevelIndex = newest;
            }
        }
        CampaignMode = true;
    }
    return RunDialog(g_missionReturn, "mission", callback);
}

bool ZGUI::check(int i)
{
    // The index and both text boxes are checked before use; a missing one counts as no match.
    if (i < 0 || i >= static_cast<int>(std::size(pProfileText)) || !pPlayerName || !pProfileText[i])
        return false;
    // The texts shown on the two sheets are compared, not stored profiles, and upper and lower
    // case differ.
    return std::strcmp(pPlayerName->GetShownText(), pProfileText[i]->GetShownText()) == 0;
}

void ZGUI::SetCompassButton(bool first)
{
    // The two buttons always get opposite states; a missing one is skipped and the other still
    // set.
    ZGUIRadioButton* pressed = first ? pCompassRadio : pCompassRadio2;
    ZGUIRadioButton* released = first ? pCompassRadio2 : pCompassRadio;
    if (pressed)
        pressed->SetPressed(true);
    if (released)
        released->SetPressed(false);
}

// clang-format off
bool ZGUI::SpecOp_AirSt(ZGUIControl*) { return Special(::AirStrike, false); }
bool ZGUI::SpecOp_Aritl(ZGUIControl*) { return Special(::Artillery, false); }
bool ZGUI::SpecOp_Laser(ZGUIControl*) { return Special(::LaserBomb, false); }
bool ZGUI::SpecOp_Satel(ZGUIControl*) { return Special(::SatelliteReconnaissance, false); }
// Passing true disables the option once it is used. Special forces, reinforcement and intelligence
// do so; the other five handlers pass false and leave theirs enabled.
bool ZGUI::SpecOp_Specf(ZGUIControl*) { return Special(::Special_forces, true); }
bool ZGUI::SpecOp_Reinf(ZGUIControl*) { return Special(::Reinforcement, true); }
bool ZGUI::SpecOp_Intel(ZGUIControl*) { return Special(::IntelligenceActivity, true); }
bool ZGUI::SpecOp_LongR(ZGUIControl*) { return Special(::long_range_missile, false); }
// clang-format on

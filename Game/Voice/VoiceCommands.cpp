/*
 * Turns a command code into a check of whether it can run now and into the VoiceGame call that
 * carries it out. IsCommandAvailable and ExecuteCommand work from the same code constants and
 * largely the same tables, indexed by the code's distance from the first code of its range, so
 * constants, tables and both functions have to change together. VoiceStep joins them once per
 * frame: availability picks only the colour, and a released Space leads to execution. No state is
 * kept here; the phrase lives in the buffer and the rest in the game.
 */
#include "VoiceCommands.h"

#include "VoiceCommand.h"
#include "VoiceGame.h"
#include "VoicePhraseBuffer.h"
#include "VoicePhrases.h"

#include <array>
#include <initializer_list>

namespace {

// Codes 48 to 55 in order.
constexpr ZSPECIAL_OPTION SpecialOptions[] = {
    AirStrike,     Artillery,     LaserBomb, long_range_missile, SatelliteReconnaissance, IntelligenceActivity,
    Reinforcement, Special_forces};
// Codes 56 to 58, 59 and 60, 61 to 65.
constexpr ZFIREMODE FireModes[] = {ZFM_FIREATWILL, ZFM_RETURNFIRE, ZFM_HOLDFIRE};
constexpr ZMOVINGMODE MovingModes[] = {ZMM_STRICT, ZMM_LOOSE};
// Indexed by the code minus LineFormation, so the order here is the order of the codes: 63 - 61 =
// 2 gives E_FORMATION_VEE.
constexpr E_FORMATION_TYPE Formations[] = {E_FORMATION_LINE, E_FORMATION_CIRCLE, E_FORMATION_VEE, E_FORMATION_COLUMN,
                                           E_FORMATION_TRIANGLE};

// Codes 66 to 83: the unit command whose action-frame bit makes each available, and how it is given.
enum class UnitOrder
{
    Arm,       // the next click in the scene gives it
    Stop,      // every selected unit stops at once
    Immediate, // the selection box orders the selected units at once
};
struct UnitCommand
{
    // Serves as a bit mask for availability and as the order passed on; a Stop row uses it for
    // availability only.
    ZUNITCOMMANDS Command;
    UnitOrder Order;
};
// The row is the code minus Move, so a row inserted in the middle shifts the meaning of every
// later code. ZUC_RADIOBOMB stands here twice: code 76 (row 10) arms it for a click, code 80 (row
// 14) orders it at once, and the same bit makes both available.
constexpr UnitCommand UnitCommands[] = {
    {ZUC_MOVE, UnitOrder::Arm},
    {ZUC_NOTUSED, UnitOrder::Stop},
    {ZUC_ATTACK, UnitOrder::Arm},
    {ZUC_GUARD, UnitOrder::Arm},
    {ZUC_ENTER, UnitOrder::Arm},
    {ZUC_EXIT, UnitOrder::Immediate},
    {ZUC_DEPLOY, UnitOrder::Immediate},
    {ZUC_HEAL, UnitOrder::Arm},
    {ZUC_REPAIR, UnitOrder::Arm},
    {ZUC_TIMEBOMB, UnitOrder::Arm},
    {ZUC_RADIOBOMB, UnitOrder::Arm},
    {ZUC_GRENADE, UnitOrder::Arm},
    {ZUC_DEMINE, UnitOrder::Arm},
    {ZUC_SWITCHWEAPON, UnitOrder::Immediate},
    {ZUC_RADIOBOMB, UnitOrder::Immediate},
    {ZUC_STAND, UnitOrder::Immediate},
    {ZUC_KNEEL, UnitOrder::Immediate},
    {ZUC_LAYDOWN, UnitOrder::Immediate},
};

// Codes 86 to 109, 111 and 112, and 114 and 115: the unit descriptions each selects. The first is
// selected alone, the others are added to it.
struct SubTypeSelection
{
    int Code;
    // The list does not own its names: the array behind it lives as long as the table entry, so a
    // copy of an entry must not outlive the table.
    std::initializer_list<const char*> SubTypes;
};
const SubTypeSelection SubTypeSelections[] = {
    {86, {"Marine_Rifleman"}},
    {87, {"Marine_Machinegunner"}},
    {88, {"Sniper"}},
    {89, {"Marine_Rocketeer"}},
    {90, {"Marine_Medic"}},
    {91, {"Marine_Engineer"}},
    {92, {"Ranger"}},
    {93, {"Delta"}},
    {94, {"Seal"}},
    {95, {"Fav"}},
    {96, {"Hmmwv_m2hb", "Hmmwv_tow"}},
    {97, {"M-113a3_M2HB", "M-113a3_TOW"}},
    {98, {"M113a3_Vulcan", "M163_Vulcan"}},
    {99, {"M-113a3_ADATS"}},
    {100, {"lvtp7a1"}},
    {101, {"M60a3_Patton"}},
    {102, {"Lav25"}},
    {103, {"M551_Sheridan"}},
    {104, {"bradley"}},
    {105, {"abrams"}},
    {106, {"M579_fitter_a", "M579_fitter_i"}},
    {107, {"M113_ambulance"}},
    {108, {"M35a2"}},
    {109, {"AH6JCayuse"}},
    {111, {"apache"}},
    {112, {"Chinook"}},
    {VoiceCommand::SelectReconVehicles, {"Fav", "Hmmwv_m2hb", "Hmmwv_tow"}},
    {VoiceCommand::SelectTransporters, {"Lav25", "bradley", "M-113a3_M2HB", "M-113a3_TOW", "lvtp7a1", "M35a2"}},
};

// Linear search giving a pointer into the static table, or null for a code without an entry.
const SubTypeSelection* FindSubTypeSelection(int code)
{
    for (const SubTypeSelection& selection : SubTypeSelections)
        if (selection.Code == code)
            return &selection;
    return nullptr;
}

// Whatever is neither soldiers nor tanks comes out as ENTID_AIR, so callers check IsEntIDSelection
// first.
ENTID EntIDOf(int code)
{
    return code == VoiceCommand::SelectSoldiers ? ENTID_HUMAN
           : code == VoiceCommand::SelectTanks  ? ENTID_TANK
                                                : ENTID_AIR;
}

bool IsEntIDSelection(int code)
{
    return code == VoiceCommand::SelectSoldiers || code == VoiceCommand::SelectTanks ||
           code == VoiceCommand::SelectAircraft;
}

// Both ends belong to the range, which is why callers subtract 1 when the limit is the first code
// of the next range.
bool InRange(int code, int first, int last)
{
    return code >= first && code <= last;
}

} // namespace

// The first matching test decides, and a code that matches none is unavailable.
bool IsCommandAvailable(const VoiceGame& game, int code)
{
    using namespace VoiceCommand;
    const bool selected = game.SelectionCount() > 0;
    if (InRange(code, PanLeft, CameraStop) || code == ShowMap || code == ShowCompass || code == ExitProgram ||
        code == SelectAll)
        return true;
    if (code == CameraToSelection || code == Deselect)
        return selected;
    if (code == ShowPanel)
        return game.IsPanelHidden();
    if (code == HidePanel)
        return !game.IsPanelHidden();
    // Pause and resume exclude each other; during a movie or in the Other state neither is
    // available.
    if (code == Pause)
        return game.State() == VoiceGameState::InGame;
    if (code == Resume)
        return game.State() == VoiceGameState::Paused;
    // Each group range ends just before the first code of the next, so these constants must stay
    // adjacent and in this order. The offset is the group counted from 0: DisbandGroupFirst + 2
    // asks about group 2, which the player calls 3.
    if (InRange(code, CreateGroupFirst, DisbandGroupFirst - 1))
        return selected;
    if (InRange(code, DisbandGroupFirst, SelectGroupFirst - 1))
        return game.GroupExists(code - DisbandGroupFirst);
    if (InRange(code, SelectGroupFirst, SpecialOptionFirst - 1))
        return game.GroupExists(code - SelectGroupFirst);
    if (InRange(code, SpecialOptionFirst, SpecialOptionLast))
        // Reinforcement and special forces are never offered by voice.
        return code < SpecialOptionFirst + 6 && game.IsSpecialOptionEnabled(SpecialOptions[code - SpecialOptionFirst]);
    if (InRange(code, FireAtWill, LooseMovement))
        return selected;
    // A formation takes at least two units, where the other orders to a selection need one.
    if (InRange(code, LineFormation, TriangleFormation))
        return game.SelectionCount() >= 2;
    // The table's size sets the end of the range: 66 + 18 - 1 = 83. When the game reports no
    // command bits, all of these are unavailable.
    if (InRange(code, Move, Move + static_cast<int>(std::size(UnitCommands)) - 1))
        return (game.ActionFrameCommands() & UnitCommands[code - Move].Command) != 0;
    if (IsEntIDSelection(code))
        return game.CountSelectByEntID(EntIDOf(code)) != 0;
    // One selectable description is enough: code 96 is available when either Hmmwv_m2hb or
    // Hmmwv_tow can be selected, although execution asks for both.
    if (const SubTypeSelection* selection = FindSubTypeSelection(code)) {
        for (const char* subType : selection->SubTypes)
            if (game.IsSelectableBySubType(subType))
                return true;
    }
    return false;
}

// One else-if chain, so a code takes at most one branch. Availability is not asked here, so the
// game's methods can be called with nothing to act on, such as an order while no unit is selected.
void ExecuteCommand(VoiceGame& game, int code)
{
    using namespace VoiceCommand;
    static constexpr char PanDirections[] = {'d', 'a', 'w', 's'};
    static constexpr char ZoomDirections[] = {'t', 'g'};
    // Runs before the chain because the branches below may start a new camera move, which a later
    // reset would cancel. CameraStop has no branch of its own.
    if (InRange(code, PanLeft, CameraToSelection))
        game.ResetVoiceCameraMoves();
    // The offset picks the direction key: PanLeft + 2 gives 'w', which is up. Rotation is scaled
    // by the camera speed instead, so a speed of 2 turns by -0.02 or 0.02.
    if (InRange(code, PanLeft, PanDown))
        game.StartVoicePan(PanDirections[code - PanLeft]);
    else if (InRange(code, ZoomIn, ZoomOut))
        game.StartVoiceZoom(ZoomDirections[code - ZoomIn]);
    else if (InRange(code, RotateLeft, RotateRight))
        game.StartVoiceRotate((code == RotateLeft ? -0.01f : 0.01f) * game.CameraSpeed());
    else if (code == CameraToSelection)
        game.CameraShowSelected();
    else if (code == ShowMap || code == ShowCompass)
        game.SelectMapOrCompass(code == ShowMap);
    else if (code == ShowPanel && game.IsPanelHidden())
        game.SlidePanel(false);
    else if (code == HidePanel && !game.IsPanelHidden())
        game.SlidePanel(true);
    else if (code == Pause)
        game.PauseGame();
    else if (code == Resume)
        game.ResumeGame();
    else if (code == ExitProgram)
        game.ExitAtOnce();
    else if (InRange(code, CreateGroupFirst, DisbandGroupFirst - 1))
        game.CreateGroup(code - CreateGroupFirst);
    else if (InRange(code, DisbandGroupFirst, SelectGroupFirst - 1))
        game.DisbandGroup(code - DisbandGroupFirst);
    else if (InRange(code, SelectGroupFirst, SpecialOptionFirst - 1))
        game.SelectGroup(code - SelectGroupFirst);
    else if (InRange(code, SpecialOptionFirst, SpecialOptionLast)) {
        // The limit to the first six options belongs to availability alone; here the game's
        // enabling of the option decides.
        const ZSPECIAL_OPTION option = SpecialOptions[code - SpecialOptionFirst];
        if (game.IsSpecialOptionEnabled(option))
            game.InitiateSpecialOption(option);
    } else if (InRange(code, FireAtWill, HoldFire))
        game.SetFireMode(FireModes[code - FireAtWill]);
    else if (InRange(code, StrictMovement, LooseMovement))
        game.SetMovingMode(MovingModes[code - StrictMovement]);
    else if (InRange(code, LineFormation, TriangleFormation))
        game.SetFormation(Formations[code - LineFormation]);
    else if (InRange(code, Move, Move + static_cast<int>(std::size(UnitCommands)) - 1)) {
        const UnitCommand& unit = UnitCommands[code - Move];
        if (unit.Order == UnitOrder::Arm)
            game.SetDefaultAction(unit.Command);
        else if (unit.Order == UnitOrder::Stop)
            game.StopAllActions();
        else
            game.OrderSelected(unit.Command);
    } else if (code == SelectAll)
        game.SelectAll();
    else if (code == Deselect)
        game.DeselectAll();
    else if (IsEntIDSelection(code)) {
        // SelectByEntID has no exclusive flag, so the old selection is cleared separately
        // beforehand.
        game.DeselectAll();
        game.SelectByEntID(EntIDOf(code));
    } else if (const SubTypeSelection* selection = FindSubTypeSelection(code)) {
        bool first = true;
        // Only the first name replaces the selection. For code 96, Hmmwv_m2hb is sent with true
        // and Hmmwv_tow with false; true for both would leave just the second kind selected.
        for (const char* subType : selection->SubTypes) {
            game.SelectBySubType(subType, first);
            first = false;
        }
    }
}

int VoiceStep(VoiceGame& game, VoicePhraseBuffer& phrases)
{
    bool isNew = false;
    bool rejected = false;
    // The text comes back in later frames too, so its code and colour are worked out afresh each
    // time and follow changes in the game.
    const std::string text = phrases.Get(&isNew, &rejected);
    // During a pause the shown string stays as it was, but the code, the colour and Space still
    // follow the new text, so a resume can be confirmed.
    if (isNew && game.State() == VoiceGameState::InGame)
        game.SetOutputString(rejected ? VoiceNotUnderstood : text);
    const int code = PhraseToCommand(text);
    // Tested before the code, since a rejection has to stay visible while a text without a command
    // hides the line.
    if (rejected) {
        game.SetVoiceTextColor(VoiceColourUnavailable);
        game.DisplayVoice(true);
    } else if (code == VoiceCommand::None) {
        game.DisplayVoice(false);
    } else {
        game.SetVoiceTextColor(IsCommandAvailable(game, code) ? VoiceColourAvailable : VoiceColourUnavailable);
        game.DisplayVoice(true);
    }
    // Comes last, so the colour shows the state before the command ran. Code None may arrive here
    // and matches no branch.
    if (game.IsSpaceReleased())
        ExecuteCommand(game, code);
    return code;
}

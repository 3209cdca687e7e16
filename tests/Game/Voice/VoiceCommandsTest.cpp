// Voice commands against a recorded game: which codes are available in an empty and in a fully equipped
// battle, what each kind of code orders, and the frame's voice step (colours, the voice line, Space).
#include "VoiceCommands.h"
#include "VoiceGame.h"
#include "VoicePhraseBuffer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Answers from its fields and writes every order it gets into a log, "Name arg;" each.
class RecordedGame : public VoiceGame
{
public:
    // Other is neither InGame nor Paused, so a fresh game offers neither pause (15) nor resume
    // (16).
    VoiceGameState GameState = VoiceGameState::Other;
    long Selected = 0;
    // One answer for every group number; AllOptions and AllEntIDs work the same way for options
    // and unit kinds.
    bool AllGroups = false;
    bool AllOptions = false;
    uint32_t ActionBits = 0;
    std::set<std::string> Selectable;
    bool AllEntIDs = false;
    // Starts hidden, so a fresh game offers 13 (show) and not 14 (hide).
    bool PanelHidden = true;
    bool SpaceReleased = false;
    std::string Log;

    VoiceGameState State() const override { return GameState; }
    long SelectionCount() const override { return Selected; }
    bool GroupExists(int) const override { return AllGroups; }
    bool IsSpecialOptionEnabled(ZSPECIAL_OPTION) const override { return AllOptions; }
    uint32_t ActionFrameCommands() const override { return ActionBits; }
    bool IsSelectableBySubType(const char* subType) const override { return Selectable.count(subType) != 0; }
    // Availability turns on zero or non-zero here; 3 merely stands for some units of the kind.
    int CountSelectByEntID(ENTID) const override { return AllEntIDs ? 3 : 0; }
    bool IsPanelHidden() const override { return PanelHidden; }
    float CameraSpeed() const override { return 50.0f; }

    void ResetVoiceCameraMoves() override { Add("Reset"); }
    void StartVoicePan(char d) override { Add("Pan", std::string(1, d)); }
    void StartVoiceZoom(char d) override { Add("Zoom", std::string(1, d)); }
    // Cut to five characters to keep the log short: -0.5 is written as "-0.500000" and logged as
    // "-0.50", 0.5 as "0.500". The sign takes one place, hence the different number of decimals.
    void StartVoiceRotate(float amount) override { Add("Rotate", std::to_string(amount).substr(0, 5)); }
    void CameraShowSelected() override { Add("ShowSelected"); }
    void SelectMapOrCompass(bool map) override { Add("MapOrCompass", map ? "1" : "0"); }
    void SlidePanel(bool hidden) override
    {
        // The other orders only write to the log. This one also changes the state, so that a later
        // command or availability check in the same test sees the panel where the last slide left
        // it.
        PanelHidden = hidden;
        Add("SlidePanel", hidden ? "1" : "0");
    }
    void PauseGame() override { Add("Pause"); }
    void ResumeGame() override { Add("Resume"); }
    void ExitAtOnce() override { Add("Exit"); }
    void CreateGroup(int g) override { Add("CreateGroup", std::to_string(g)); }
    void DisbandGroup(int g) override { Add("DisbandGroup", std::to_string(g)); }
    void SelectGroup(int g) override { Add("SelectGroup", std::to_string(g)); }
    void InitiateSpecialOption(ZSPECIAL_OPTION o) override { Add("Initiate", std::to_string(o)); }
    // Enum arguments are logged as plain integers, so the expected logs below pin their numeric
    // values too. Renumbering an enum breaks those tests even when the right order is given.
    void SetFireMode(ZFIREMODE m) override { Add("FireMode", std::to_string(m)); }
    void SetMovingMode(ZMOVINGMODE m) override { Add("MovingMode", std::to_string(m)); }
    void SetFormation(E_FORMATION_TYPE t) override { Add("Formation", std::to_string(t)); }
    void SetDefaultAction(ZUNITCOMMANDS c) override { Add("Arm", std::to_string(c)); }
    void StopAllActions() override { Add("StopAll"); }
    void OrderSelected(ZUNITCOMMANDS c) override { Add("Order", std::to_string(c)); }
    void SelectAll() override { Add("SelectAll"); }
    void DeselectAll() override { Add("DeselectAll"); }
    void SelectBySubType(const char* s, bool exclusive) override
    {
        // The mark records the exclusive flag: "!" for a call that has it set, "+" for one that
        // has not. A command for several sub-types gives "!" first and "+" after it.
        Add("SubType", std::string(s) + (exclusive ? "!" : "+"));
    }
    void SelectByEntID(ENTID kind) override { Add("EntID", std::to_string(kind)); }

    bool IsVoiceEnabled() const override { return true; }
    // Reading does not clear the flag: Space counts as released in each step until the test sets
    // it back.
    bool IsSpaceReleased() const override { return SpaceReleased; }
    void SetOutputString(const std::string& text) override { Add("Output", text); }
    // Any colour other than VoiceColourAvailable is logged as white.
    void SetVoiceTextColor(uint32_t argb) override { Add("Colour", argb == VoiceColourAvailable ? "green" : "white"); }
    void DisplayVoice(bool show) override { Add("Display", show ? "1" : "0"); }

private:
    // Appends "Name;" or "Name arg;". The entries stay in call order, so comparing the whole log
    // checks the order of the calls and that no extra call was made.
    void Add(const std::string& name, const std::string& arg = {})
    {
        Log += arg.empty() ? name : name + " " + arg;
        Log += ";";
    }
};

// Asks for 0 to 118, one code beyond each end of the range 1 to 117, so that a code offered
// outside the range shows up as an extra member of the set.
std::set<int> AvailableCodes(const RecordedGame& game)
{
    std::set<int> codes;
    for (int code = 0; code <= 118; ++code)
        if (IsCommandAvailable(game, code))
            codes.insert(code);
    return codes;
}

// These 26 names cover codes 86 to 112 without 110: Marine_Rifleman belongs to 86, Hmmwv_tow to
// 96, M163_Vulcan to 98, Chinook to 112. Where a command has two sub-types only one is listed, as
// Hmmwv_tow without Hmmwv_m2hb, because one selectable sub-type is enough to offer the command.
const char* const EverySubType[] = {
    "Marine_Rifleman",
    "Marine_Machinegunner",
    "Sniper",
    "Marine_Rocketeer",
    "Marine_Medic",
    "Marine_Engineer",
    "Ranger",
    "Delta",
    "Seal",
    "Fav",
    "Hmmwv_tow",
    "M-113a3_TOW",
    "M163_Vulcan",
    "M-113a3_ADATS",
    "lvtp7a1",
    "M60a3_Patton",
    "Lav25",
    "M551_Sheridan",
    "bradley",
    "abrams",
    "M579_fitter_i",
    "M113_ambulance",
    "M35a2",
    "AH6JCayuse",
    "apache",
    "Chinook",
};

} // namespace

TEST(VoiceCommands, AnEmptyBattleOffersOnlyCameraMapPanelExitAndSelectAll)
{
    RecordedGame game;
    // Code 10, which centres the view on the selection, is the gap in the camera codes: it needs a
    // selected unit.
    EXPECT_EQ(AvailableCodes(game), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 17, 84}));
}

TEST(VoiceCommands, AFullyEquippedBattleOffersAllButTheNeverOfferedOnes)
{
    RecordedGame game;
    game.GameState = VoiceGameState::InGame;
    // Two units, because the formations (61 to 65) are not offered for a single one.
    game.Selected = 2;
    game.AllGroups = true;
    game.AllOptions = true;
    // Sets bits 0 to 16, that is 1 up to 65536, the highest command value in the order table below
    // (code 82).
    game.ActionBits = 0x1FFFF;
    game.AllEntIDs = true;
    game.Selectable.insert(std::begin(EverySubType), std::end(EverySubType));
    std::set<int> expected;
    for (int code = 1; code <= 117; ++code)
        expected.insert(code);
    // The panel is hidden (13 shows it, not 14), the game runs (15, not 16); reinforcement, special forces and
    // the black hawk are never offered.
    for (int never : {14, 16, 54, 55, 110})
        expected.erase(never);
    EXPECT_EQ(AvailableCodes(game), expected);
}

// Each case changes one condition of a fresh game and compares the complete set, so a condition
// that offers a code too many fails as well as one that offers too few. One condition can open
// several codes: the radio bomb bit opens both 76, which arms it, and 80, which orders it, and a
// Hmmwv_tow opens its own code 96 and the humvee code 114.
TEST(VoiceCommands, EachConditionOffersItsCodes)
{
    const struct
    {
        const char* What;
        void (*Set)(RecordedGame&);
        std::set<int> Added;
    } cases[] = {
        {"one unit selected",
         [](RecordedGame& g) { g.Selected = 1; },
         {10, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 56, 57, 58, 59, 60, 85}},
        {"panel shown", [](RecordedGame& g) { g.PanelHidden = false; }, {14}},
        {"paused", [](RecordedGame& g) { g.GameState = VoiceGameState::Paused; }, {16}},
        {"in a mission", [](RecordedGame& g) { g.GameState = VoiceGameState::InGame; }, {15}},
        {"groups", [](RecordedGame& g) { g.AllGroups = true; }, {28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
                                                                 38, 39, 40, 41, 42, 43, 44, 45, 46, 47}},
        {"options", [](RecordedGame& g) { g.AllOptions = true; }, {48, 49, 50, 51, 52, 53}},
        {"move and stop", [](RecordedGame& g) { g.ActionBits = ZUC_MOVE | ZUC_NOTUSED; }, {66, 67}},
        {"radio bomb", [](RecordedGame& g) { g.ActionBits = ZUC_RADIOBOMB; }, {76, 80}},
        {"kneel", [](RecordedGame& g) { g.ActionBits = ZUC_KNEEL; }, {82}},
        {"deploy", [](RecordedGame& g) { g.ActionBits = ZUC_DEPLOY; }, {72}},
        {"second of two sub-types", [](RecordedGame& g) { g.Selectable = {"M163_Vulcan"}; }, {98}},
        {"a transporter", [](RecordedGame& g) { g.Selectable = {"M35a2"}; }, {108, 115}},
        {"a humvee", [](RecordedGame& g) { g.Selectable = {"Hmmwv_tow"}; }, {96, 114}},
        {"units of each kind", [](RecordedGame& g) { g.AllEntIDs = true; }, {113, 116, 117}},
    };
    const std::set<int> base = AvailableCodes(RecordedGame());
    for (const auto& c : cases) {
        RecordedGame game;
        c.Set(game);
        std::set<int> expected = base;
        expected.insert(c.Added.begin(), c.Added.end());
        // Added can only add codes, but showing the panel also takes one away: 14 comes in and 13
        // goes.
        if (!game.PanelHidden)
            expected.erase(13);
        EXPECT_EQ(AvailableCodes(game), expected) << c.What;
    }
}

// ExecuteCommand is called without asking IsCommandAvailable, so 10 still logs ShowSelected with
// nothing selected and 15 logs Pause outside a mission. Codes with a check of their own log
// nothing in a fresh game: 14 because the panel is hidden already, 48 because its option is
// disabled. Camera codes begin with Reset, which ends the move under way before the next starts; 9
// is that Reset alone. Group numbers are the code less 18, 28 or 38, so 47 selects group 9.
TEST(VoiceCommands, EachCodeGivesItsOrder)
{
    const struct
    {
        int Code;
        const char* Log;
    } cases[] = {
        {1, "Reset;Pan d;"},
        {2, "Reset;Pan a;"},
        {3, "Reset;Pan w;"},
        {4, "Reset;Pan s;"},
        {5, "Reset;Zoom t;"},
        {6, "Reset;Zoom g;"},
        {7, "Reset;Rotate -0.50;"},
        {8, "Reset;Rotate 0.500;"},
        {9, "Reset;"},
        {10, "Reset;ShowSelected;"},
        {11, "MapOrCompass 1;"},
        {12, "MapOrCompass 0;"},
        {13, "SlidePanel 0;"},
        {14, ""},
        {15, "Pause;"},
        {16, "Resume;"},
        {17, "Exit;"},
        {18, "CreateGroup 0;"},
        {27, "CreateGroup 9;"},
        {28, "DisbandGroup 0;"},
        {37, "DisbandGroup 9;"},
        {38, "SelectGroup 0;"},
        {47, "SelectGroup 9;"},
        {48, ""},
        {56, "FireMode 4;"},
        {57, "FireMode 2;"},
        {58, "FireMode 1;"},
        {59, "MovingMode 8;"},
        {60, "MovingMode 16;"},
        {61, "Formation 2;"},
        {62, "Formation 1;"},
        {63, "Formation 4;"},
        {64, "Formation 3;"},
        {65, "Formation 0;"},
        {66, "Arm 1;"},
        {67, "StopAll;"},
        {68, "Arm 4;"},
        {69, "Arm 8;"},
        {70, "Arm 16;"},
        {71, "Order 32;"},
        {72, "Order 4096;"},
        {73, "Arm 64;"},
        {74, "Arm 128;"},
        {75, "Arm 256;"},
        {76, "Arm 512;"},
        {77, "Arm 1024;"},
        {78, "Arm 2048;"},
        {79, "Order 8192;"},
        {80, "Order 512;"},
        {81, "Order 16384;"},
        {82, "Order 65536;"},
        {83, "Order 32768;"},
        {84, "SelectAll;"},
        {85, "DeselectAll;"},
        {86, "SubType Marine_Rifleman!;"},
        {96, "SubType Hmmwv_m2hb!;SubType Hmmwv_tow+;"},
        {106, "SubType M579_fitter_a!;SubType M579_fitter_i+;"},
        {110, ""},
        {112, "SubType Chinook!;"},
        {113, "DeselectAll;EntID 1;"},
        {114, "SubType Fav!;SubType Hmmwv_m2hb+;SubType Hmmwv_tow+;"},
        {115, "SubType Lav25!;SubType bradley+;SubType M-113a3_M2HB+;SubType M-113a3_TOW+;SubType lvtp7a1+;"
              "SubType M35a2+;"},
        {116, "DeselectAll;EntID 3;"},
        {117, "DeselectAll;EntID 4;"},
        {0, ""},
        {118, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        // A new game for each code keeps one command's log and panel state out of the next.
        RecordedGame game;
        ExecuteCommand(game, c.Code);
        EXPECT_EQ(game.Log, c.Log) << "code " << c.Code;
    }
}

TEST(VoiceCommands, SpecialOptionsRunOnlyWhenEnabled)
{
    // Indexed by code - 48, since the options do not follow the order of the codes: 51 gives
    // options[3], so "Initiate 7;". Codes 54 and 55 are not offered as available, yet they run
    // here once their options are enabled.
    const int options[] = {0, 1, 2, 7, 3, 6, 5, 4};
    for (int code = 48; code <= 55; ++code) {
        RecordedGame game;
        game.AllOptions = true;
        ExecuteCommand(game, code);
        EXPECT_EQ(game.Log, "Initiate " + std::to_string(options[code - 48]) + ";") << code;
    }
}

TEST(VoiceCommands, PanelCommandsFollowThePanel)
{
    RecordedGame game;
    ExecuteCommand(game, 14); // hidden already: nothing
    ExecuteCommand(game, 13);
    // Holds only because the slide just ordered has set PanelHidden to false.
    EXPECT_TRUE(IsCommandAvailable(game, 14));
    ExecuteCommand(game, 13); // shown already: nothing
    ExecuteCommand(game, 14);
    EXPECT_EQ(game.Log, "SlidePanel 0;SlidePanel 1;");
}

TEST(VoiceStep, ShowsColoursAndRunsOnSpace)
{
    // The colour does not decide whether Space works. With nothing selected "column formation" is
    // white and still gives Formation 3, while "air strike" is white and gives nothing because its
    // option is disabled. "hello" matches no command, so the line is hidden with no colour set and
    // Space has nothing to run.
    const struct
    {
        const char* What;
        const char* Phrase;
        long Selected;
        bool Space;
        const char* Log;
    } cases[] = {
        {"formation with nothing selected is white and still runs", "column formation", 0, true,
         "Output column formation;Colour white;Display 1;Formation 3;"},
        {"formation with a squad is green", "column formation", 2, false,
         "Output column formation;Colour green;Display 1;"},
        {"a disabled air strike is white and Space does nothing", "air strike", 2, true,
         "Output air strike;Colour white;Display 1;"},
        {"a text that is no phrase hides the voice line", "hello", 2, true, "Output hello;Display 0;"},
        {"stop with the stop bit is green", "stop", 0, true, "Output stop;Colour green;Display 1;StopAll;"},
    };
    for (const auto& c : cases) {
        RecordedGame game;
        game.GameState = VoiceGameState::InGame;
        game.Selected = c.Selected;
        // ZUC_NOTUSED is the bit that makes "stop" available, even with nothing selected.
        game.ActionBits = ZUC_NOTUSED;
        game.SpaceReleased = c.Space;
        VoicePhraseBuffer phrases;
        phrases.Set(c.Phrase);
        VoiceStep(game, phrases);
        EXPECT_EQ(game.Log, c.Log) << c.What;
    }
}

TEST(VoiceStep, APhraseStaysAndRunsAgainOnEverySpace)
{
    RecordedGame game;
    game.GameState = VoiceGameState::InGame;
    game.Selected = 3;
    VoicePhraseBuffer phrases;
    phrases.Set("line formation");
    // The step returns the code of the phrase even when Space gives no order.
    EXPECT_EQ(VoiceStep(game, phrases), 61);
    game.Log.clear();
    game.SpaceReleased = true;
    VoiceStep(game, phrases);
    VoiceStep(game, phrases);
    // No Output entry: the text was written by the first step, whose log was cleared, and is no
    // longer new. Colour and display are set again in each step.
    EXPECT_EQ(game.Log, "Colour green;Display 1;Formation 2;Colour green;Display 1;Formation 2;");
}

TEST(VoiceStep, OutsideAMissionTheTextIsNotShownButTheCommandRuns)
{
    RecordedGame game;
    game.SpaceReleased = true;
    VoicePhraseBuffer phrases;
    phrases.Set("game pause");
    VoiceStep(game, phrases);
    // The phrase is new, yet there is no Output entry. It is white because pause is offered only
    // in a mission.
    EXPECT_EQ(game.Log, "Colour white;Display 1;Pause;");
}

TEST(VoiceStep, RejectedSpeechIsToldInWhiteAndLeavesNothingForSpace)
{
    RecordedGame game;
    game.GameState = VoiceGameState::InGame;
    game.ActionBits = ZUC_NOTUSED;
    VoicePhraseBuffer phrases;
    // Leaves an available command in the buffer, which the rejection must replace: otherwise Space
    // would give StopAll below.
    phrases.Set("stop");
    VoiceStep(game, phrases);
    game.Log.clear();
    phrases.SetRejected();
    game.SpaceReleased = true;
    // 0 stands for no command.
    EXPECT_EQ(VoiceStep(game, phrases), 0);
    VoiceStep(game, phrases);
    EXPECT_EQ(game.Log, "Output not understood;Colour white;Display 1;Colour white;Display 1;");
    // The next phrase heard is shown and given as usual.
    game.Log.clear();
    // The same text as before the rejection still counts as new, so it is output again.
    phrases.Set("stop");
    VoiceStep(game, phrases);
    EXPECT_EQ(game.Log, "Output stop;Colour green;Display 1;StopAll;");
}

TEST(VoicePhraseBuffer, KeepsTheLaterTextAndDropsOverlongOnes)
{
    VoicePhraseBuffer phrases;
    // Starts as true so that the check below proves Get wrote false.
    bool isNew = true;
    EXPECT_EQ(phrases.Get(&isNew), "");
    EXPECT_FALSE(isNew);
    phrases.Set("stop");
    phrases.Set("move");
    // A text of exactly MaxLength characters is already too long. The refused Set leaves "move"
    // and its new mark in place.
    EXPECT_FALSE(phrases.Set(std::string(VoicePhraseBuffer::MaxLength, 'a')));
    EXPECT_EQ(phrases.Get(&isNew), "move");
    EXPECT_TRUE(isNew);
    // Get clears only the new mark; the text stays, which is what lets a phrase be given again by
    // another Space.
    EXPECT_EQ(phrases.Get(&isNew), "move");
    EXPECT_FALSE(isNew);
}

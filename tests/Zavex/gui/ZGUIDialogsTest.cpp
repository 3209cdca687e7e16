// The game screens' dialogs: a dialog opens its sheet and answers "open" until a result callback calls its
// caller back, which gets the result and the previous sheet back; a missing sheet answers No and is told
// once. The mission screen offers the newest mission, campaign and single-mission mode, the special-option
// buttons and the in-game panel's id.
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "gui/ZGUI.h"
#include "gui/ZGUICallbackManager.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIEditBox.h"
#include "gui/ZGUITextBoxBase.h"
#include "gui/ZGUIGameServices.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUISettings.h"
#include "gui/ZGUITextBox.h"
#include "render/ZGameState.h"
#include "support/ObjectFileFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A bare control for code that looks only at a control's kind. The descriptor stays at its
// defaults, so the id is what tells one kind from another.
class TypedControl : public ZGUIControl
{
public:
    explicit TypedControl(ZGUI_CONTROL_TYPE type)
        : ZGUIControl(ZGUI_CONTROL_DESC())
    {
        // The type fills the top byte and the number below it is 1, so a type of 5 would give
        // 0x05000001. Controls of one type share an id, which works because the tests never add
        // them to a sheet.
        SetID(static_cast<uint32_t>(type) << 24 | 1u);
    }
    void Update(float&) override {}
};

// A control of the real class that an initialiser expects, with the type in its id.
template <class Base> class Typed : public Base
{
public:
    explicit Typed(ZGUI_CONTROL_TYPE type)
        : Base(ZGUI_CONTROL_DESC())
    {
        // Base is a template parameter, so SetID is found only through this->.
        this->SetID(static_cast<uint32_t>(type) << 24 | 1u);
    }
};

// Writes down the special-option calls as text and answers the other questions from public fields
// that a test sets before it opens a dialog.
class FakeServices : public ZGUIGameServices
{
public:
    void InitiateSpecialOption(ZSPECIAL_OPTION option) override { Calls.push_back("start " + std::to_string(option)); }
    void DisableSpecialOption(ZSPECIAL_OPTION option) override { Calls.push_back("off " + std::to_string(option)); }
    bool IsVoiceEnabled() override { return Voice; }
    const char* GetCurrentPlayerName() override { return "Ann"; }
    int GetCurrentPlayerMissionCount() override { return MissionCount; }
    void GetCurrentPlayerVolumes(int& master, int& music, int& sfx2D, int& sfx3D) override
    {
        master = music = sfx2D = sfx3D = 100;
    }
    int GetPlayersCount() override { return Players; }
    // Each index gets the same name, so a test can tell a filled place from an empty one but not
    // one profile from another.
    const char* GetPlayerName(int) override { return "Ann"; }

    std::vector<std::string> Calls;
    int MissionCount = 0;
    int Players = 0;
    bool Voice = false;
};

// The profile as the GUI's settings see it: the same mission count as the game services.
class FakeSettings : public ZGUISettings
{
public:
    // Keeps a reference, not a copy, so a count or voice setting changed in the services during a
    // test shows here at once. The services must outlive this object.
    explicit FakeSettings(const FakeServices& services)
        : m_Services(services)
    {}
    int GetVolume(ZGUIVolume) override { return 100; }
    // Writes are dropped, so nothing a dialog stores can alter what a later one reads.
    void SetVolume(ZGUIVolume, int) override {}
    bool GetVoice() override { return m_Services.Voice; }
    void SetVoice(bool) override {}
    int GetMissionCount() override { return m_Services.MissionCount; }

private:
    const FakeServices& m_Services;
};

// Global because a dialog callback is a plain function and can't carry a test's data. SetUp
// empties it before each test.
std::vector<ZGUIDIALOGRESULT> g_results;

// Plays the caller of a dialog: called back after an answer, it asks the same question again, and
// that second call returns the answer instead of opening the sheet. Tests that set DialogResult
// themselves pass it only as a callback to hand over.
bool AskAgain(ZGUIControl*)
{
    g_results.push_back(ZGUI::AreYouSure(&AskAgain));
    return false;
}

class Dialogs : public objecttest::EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        ZClassFarm& farm = ZClassFarm::GetInstance();
        farm.RegisterManager(&ZGUICallbackManager::GetInstance());
        ZavexPGUIInit();
        ZGUI::SetGameServices(&m_Services);
        ZGUI::SetSettings(&m_Settings);
        m_Menu = AddSheet("Menu");
        m_Ays = AddSheet("ays");
        ZGUI::SetActiveGUI(m_Menu);
        g_results.clear();
        // The result is static and outlives a test; an answer left in it would be taken as the
        // reply to the next dialog.
        ZGUI::DialogResult = ZGUIDR_OPEN;
    }
    void TearDown() override
    {
        // The statics point into this fixture, so they are cleared before its members die.
        ZGUI::SetGameServices(nullptr);
        ZGUI::SetSettings(nullptr);
        ZGUI::AreYouSureCallBack = nullptr;
        // Cleared before the base class tears down, so no sheet is still active by then. The
        // callback manager, registered with the farm in SetUp, goes after that.
        ZGUI::SetActiveGUI(nullptr);
        EngineObjectsTest::TearDown();
        ZGUICallbackManager::DeleteInstance();
    }

    // Dialogs look their sheet up by name, so the name is set before the farm gets the sheet. The
    // farm keeps it from then on: tests use the pointer but do not release it.
    static ZGUI* AddSheet(const char* name)
    {
        auto* sheet = new ZGUI();
        sheet->SetName(name);
        EXPECT_TRUE(ZClassFarm::GetInstance().ForbidenAddObject(sheet));
        return sheet;
    }

    FakeServices m_Services;
    // Must stay below m_Services, which it refers to: members are built in the order of
    // declaration and destroyed in reverse.
    FakeSettings m_Settings{m_Services};
    ZGUI* m_Menu = nullptr;
    ZGUI* m_Ays = nullptr;
};

TEST_F(Dialogs, TheQuestionStaysOpenUntilAnAnswerCallsTheCallerBack)
{
    EXPECT_EQ(ZGUI::AreYouSure(&AskAgain), ZGUIDR_OPEN);
    EXPECT_EQ(ZGUI::AreYouSure(&AskAgain), ZGUIDR_OPEN); // asked twice, still open
    EXPECT_EQ(ZGUI::GetActiveGUI(), m_Ays);
    EXPECT_EQ(ZGUI::AreYouSureCallBack, &AskAgain);

    // The answer runs AskAgain, whose new call to AreYouSure returns Yes, brings the menu back,
    // clears the stored callback and sets the result to open again. The checks below follow that
    // round trip.
    ZGUI::DlgResult_Yes(nullptr);
    EXPECT_EQ(g_results, (std::vector<ZGUIDIALOGRESULT>{ZGUIDR_YES}));
    EXPECT_EQ(ZGUI::GetActiveGUI(), m_Menu);
    EXPECT_EQ(ZGUI::AreYouSureCallBack, nullptr);
    EXPECT_EQ(ZGUI::DialogResult, ZGUIDR_OPEN);

    // An answer with no dialog open only passes through.
    ZGUI::DlgResult_No(nullptr);
    EXPECT_EQ(g_results.size(), 1u);
    EXPECT_EQ(ZGUI::DialogResult, ZGUIDR_OPEN);
}

TEST_F(Dialogs, ADialogWithoutItsSheetAnswersNoAndIsToldOnce)
{
    // The answer comes at once, so a caller is not left waiting for a sheet that can't open.
    EXPECT_EQ(ZGUI::Difficulty(&AskAgain), ZGUIDR_NO);
    EXPECT_TRUE(Reported("GUI sheet \"difficulty\" is missing"));
    EXPECT_EQ(ZGUI::Difficulty(&AskAgain), ZGUIDR_NO);
    EXPECT_FALSE(Reported("difficulty"));
    EXPECT_EQ(ZGUI::GetActiveGUI(), m_Menu);
    // A dialog that could not open leaves no callback behind for a later answer to run.
    EXPECT_EQ(ZGUI::AreYouSureCallBack, nullptr);
}

TEST_F(Dialogs, TheBriefingSheetIsTheChosenMissionsInTwoDigits)
{
    ZGUI* briefing = AddSheet("briefing_03");
    // The index counts from 0 and the sheet names from 1, padded to two digits: index 2 opens
    // "briefing_03".
    LevelIndex = 2;
    EXPECT_EQ(ZGUI::Briefing(&AskAgain), ZGUIDR_OPEN);
    EXPECT_EQ(ZGUI::GetActiveGUI(), briefing);
    LevelIndex = -1;
}

TEST_F(Dialogs, TheMissionChoiceOffersTheNewestMissionAndTheToggleShowsTheEarlierOnes)
{
    AddSheet("mission");
    ZGUIRadioButton* buttons[3] = {new Typed<ZGUIRadioButton>(ZGUI_RADIOBUTTON),
                                   new Typed<ZGUIRadioButton>(ZGUI_RADIOBUTTON),
                                   new Typed<ZGUIRadioButton>(ZGUI_RADIOBUTTON)};
    // Each initialiser checks the kind of control and keeps the pointer, so all of them must run
    // before MissionSelect, which fills and shows these controls. The first button leads the
    // group.
    ASSERT_TRUE(ZGUI::INITM_01(buttons[0]) && ZGUI::INITM_02(buttons[1]) && ZGUI::INITM_03(buttons[2]));
    auto* single = new Typed<ZGUIButton>(ZGUI_BUTTON);
    auto* campaign = new Typed<ZGUIButton>(ZGUI_BUTTON);
    ASSERT_TRUE(ZGUI::InitSingle(single) && ZGUI::InitCampaign(campaign));
    auto* name = new Typed<ZGUITextBox<0>>(ZGUI_TEXTBOX);
    ASSERT_TRUE(ZGUI::InitPlayerName(name));

    m_Services.MissionCount = 0; // a new profile is offered mission 1
    EXPECT_EQ(ZGUI::MissionSelect(&AskAgain), ZGUIDR_OPEN);
    EXPECT_EQ(LevelIndex, 0);
    EXPECT_STREQ(name->GetText(), "Ann"); // the current profile's name
    // Setting the result by hand and calling again closes the dialog as an answer would, but
    // without running the callback. The open value after it lets the next call open the screen
    // afresh.
    ZGUI::DialogResult = ZGUIDR_NO;
    ZGUI::MissionSelect(&AskAgain);
    ZGUI::DialogResult = ZGUIDR_OPEN;

    m_Services.MissionCount = 2;
    ZGUI::MissionSelect(&AskAgain);
    // With a count of 2 the newest mission is the second, index 1. Campaign mode offers that one
    // alone.
    EXPECT_EQ(LevelIndex, 1);
    EXPECT_FALSE(buttons[0]->IsVisible());
    EXPECT_TRUE(buttons[1]->IsVisible());
    // The newest mission is the group's pressed member, the leader released.
    EXPECT_TRUE(buttons[1]->IsPressed());
    EXPECT_FALSE(buttons[0]->IsPressed());
    EXPECT_EQ(buttons[0]->GetGroupPressed(), buttons[1]);
    EXPECT_TRUE(CampaignMode);
    EXPECT_FALSE(single->IsVisible());

    ZGUI::SingleToggle(nullptr); // single missions: the earlier ones too
    EXPECT_TRUE(buttons[0]->IsVisible() && buttons[1]->IsVisible());
    // The third mission lies beyond the count of 2, so it stays hidden in single-mission mode too.
    EXPECT_FALSE(buttons[2]->IsVisible());
    EXPECT_FALSE(CampaignMode);
    EXPECT_TRUE(single->IsVisible());
    EXPECT_FALSE(campaign->IsVisible());
    ZGUI::SingleToggle(nullptr); // and back
    EXPECT_FALSE(buttons[0]->IsVisible());
    EXPECT_TRUE(CampaignMode);

    // The casts give the list one element type. These controls belong to no sheet, so the test has
    // to release them itself.
    for (ZGUIControl* control : {static_cast<ZGUIControl*>(name), static_cast<ZGUIControl*>(single),
                                 static_cast<ZGUIControl*>(campaign), static_cast<ZGUIControl*>(buttons[0]),
                                 static_cast<ZGUIControl*>(buttons[1]), static_cast<ZGUIControl*>(buttons[2])})
        control->Release();
    ZGUI::DialogResult = ZGUIDR_OPEN;
    LevelIndex = -1;
}

TEST_F(Dialogs, TheProfileListNamesTheProfilesHidesThePlacesLeftAndOpensOnTheFirst)
{
    AddSheet("profile");
    ZGUIRadioButton* places[8] = {};
    ZGUITextBoxBase* names[8] = {};
    for (int i = 0; i < 8; ++i) {
        places[i] = new Typed<ZGUIRadioButton>(ZGUI_RADIOBUTTON);
        names[i] = new Typed<ZGUITextBox<0>>(ZGUI_TEXTBOX);
        ZGUI::ProfileButtons[i] = places[i];
        ZGUI::pProfileText[i] = names[i];
    }
    auto* edit = new Typed<ZGUIEditBox<0>>(ZGUI_EDITBOX);
    ZGUI::ProfileEdit = edit;
    // The third place was chosen when the screen closed last (its profile deleted since).
    for (int i = 0; i < 8; ++i)
        places[i]->SetPressed(i == 2);
    // Two profiles fill places 0 and 1, so the pressed place 2 is among those to be hidden and the
    // choice has to move to place 0.
    m_Services.Players = 2;
    EXPECT_EQ(ZGUI::Profile(&AskAgain), ZGUIDR_OPEN);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(names[i]->IsVisible(), i < 2) << i;
        EXPECT_EQ(places[i]->IsVisible(), i < 2) << i;
        EXPECT_STREQ(names[i]->GetText(), i < 2 ? "Ann" : "Player") << i;
        // The screen opens on the first profile.
        EXPECT_EQ(places[i]->IsPressed(), i == 0) << i;
    }
    // Place 0 leads the group and is also its pressed member, so the leader names itself.
    EXPECT_EQ(places[0]->GetGroupPressed(), places[0]);
    // The name being typed shows in its own colour.
    EXPECT_EQ(edit->GetTextColour(), 0xFFDFFFDFu);
    // The edit box draws through an inner text box, and the colour has to reach both.
    ASSERT_NE(edit->GetTextBox(), nullptr);
    EXPECT_EQ(edit->GetTextBox()->GetTextColour(), 0xFFDFFFDFu);
    for (int i = 0; i < 8; ++i) {
        places[i]->Release();
        names[i]->Release();
    }
    edit->Release();
    ZGUI::DialogResult = ZGUIDR_OPEN;
}

TEST_F(Dialogs, TheOptionsShowTheVoiceSettingAndTheFourSoundSwitchesWhenTheyOpen)
{
    AddSheet("options");
    ZGUICheckBox* boxes[5] = {};
    for (ZGUICheckBox*& box : boxes)
        box = new Typed<ZGUICheckBox>(ZGUI_CHECKBOX);
    // Despite its name, this is the box that shows the voice setting.
    ZGUI::VolumeToggle = boxes[0];
    ZGUI::MasterToggle = boxes[1];
    ZGUI::MusicToggle = boxes[2];
    ZGUI::Sfx2DToggle = boxes[3];
    ZGUI::Sfx3DToggle = boxes[4];
    // In the order of boxes 1 to 4, so flag i belongs to box i + 1.
    bool* flags[4] = {&Master_ONOFF, &Music_ONOFF, &Sfx2D_ONOFF, &Sfx3D_ONOFF};
    // The second case turns each value of the first round, so each switch is tried both on and
    // off, and neighbours always differ so that a mix-up between them shows.
    const struct
    {
        bool Voice;
        bool Switches[4];
    } cases[] = {{false, {true, false, true, false}}, {true, {false, true, false, true}}};
    for (const auto& c : cases) {
        m_Services.Voice = c.Voice;
        for (int i = 0; i < 4; ++i) {
            *flags[i] = c.Switches[i];
            boxes[i + 1]->SetPressed(!c.Switches[i]); // as the boxes were left last time
        }
        // Each box starts at the opposite of its setting, so a match afterwards can only come from
        // Options.
        boxes[0]->SetPressed(!c.Voice);
        ZGUI::DialogResult = ZGUIDR_OPEN;
        EXPECT_EQ(ZGUI::Options(&AskAgain), ZGUIDR_OPEN);
        EXPECT_EQ(boxes[0]->IsPressed(), c.Voice);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(boxes[i + 1]->IsPressed(), c.Switches[i]) << i;
        // What the player switched while the screen was open is what the flags keep.
        boxes[1]->SetPressed(!c.Switches[0]);
        // No callback is bound to the box here, so it is run by hand; SetPressed alone would leave
        // the flag as it was.
        ZGUI::MASTERTOGGLE(boxes[1]); // the box's callback
        ZGUI::DialogResult = ZGUIDR_YES;
        EXPECT_EQ(ZGUI::Options(&AskAgain), ZGUIDR_YES);
        // In the first case Master starts on, the box is released and the flag ends off, while
        // Music, not touched, stays off. Closing the screen must not put the old values back.
        EXPECT_EQ(Master_ONOFF, !c.Switches[0]);
        EXPECT_EQ(Music_ONOFF, c.Switches[1]);
    }
    for (ZGUICheckBox* box : boxes)
        box->Release();
    ZGUI::ResetToggles();
    ZGUI::DialogResult = ZGUIDR_OPEN;
}

TEST_F(Dialogs, SpecialOptionButtonsStartTheirOptionAndSomeSwitchItOff)
{
    struct Case
    {
        ZGUICALLBACK Button;
        // The number is the option's enum value. Options 4, 5 and 6 are started and then switched
        // off, in that order; the others are only started.
        std::vector<std::string> Calls;
    } cases[] = {
        {&ZGUI::SpecOp_AirSt, {"start 0"}},          {&ZGUI::SpecOp_Aritl, {"start 1"}},
        {&ZGUI::SpecOp_Laser, {"start 2"}},          {&ZGUI::SpecOp_Satel, {"start 3"}},
        {&ZGUI::SpecOp_Specf, {"start 4", "off 4"}}, {&ZGUI::SpecOp_Reinf, {"start 5", "off 5"}},
        {&ZGUI::SpecOp_Intel, {"start 6", "off 6"}}, {&ZGUI::SpecOp_LongR, {"start 7"}},
    };
    for (const Case& c : cases) {
        // Emptied for each row, since the calls are compared as a whole list.
        m_Services.Calls.clear();
        EXPECT_TRUE(c.Button(nullptr));
        EXPECT_EQ(m_Services.Calls, c.Calls);
    }
}

TEST_F(Dialogs, TheProfileCheckComparesThePlayerNameWithAProfileText)
{
    auto* name = new Typed<ZGUITextBox<0>>(ZGUI_TEXTBOX);
    auto* text = new Typed<ZGUITextBox<0>>(ZGUI_TEXTBOX);
    // PROF2Text counts from 1 and check from 0, so this text is the one that check(1) compares.
    ASSERT_TRUE(ZGUI::InitPlayerName(name) && ZGUI::PROF2Text(text));
    name->SetText("Ann");
    text->SetText("Ann");
    EXPECT_TRUE(ZGUI::check(1));
    text->SetText("Bob");
    EXPECT_FALSE(ZGUI::check(1));
    EXPECT_FALSE(ZGUI::check(0)); // no text registered there
    // One past the last of the eight profile places, so the index must be refused before it is
    // used.
    EXPECT_FALSE(ZGUI::check(8));
    name->Release();
    text->Release();
}

TEST_F(Dialogs, RememberIDKeepsAFrameAsTheInGamePanel)
{
    auto* frame = new TypedControl(ZGUI_FRAME);
    auto* picture = new TypedControl(ZGUI_PICTUREBOX);
    EXPECT_FALSE(ZGUI::RememberID(nullptr));
    EXPECT_FALSE(ZGUI::RememberID(picture));
    // Neither the null nor the picture box may have been stored by the refused calls.
    EXPECT_EQ(ZGUI::InGameFrame, nullptr);
    EXPECT_TRUE(ZGUI::RememberID(frame));
    EXPECT_EQ(ZGUI::InGameFrame, frame);
    frame->Release();
    EXPECT_EQ(ZGUI::InGameFrame, nullptr); // forgotten with the control
    picture->Release();
}
} // namespace

// Buttons, check boxes and radio groups driven by injected mouse messages: pictures, fades, the click
// sound, callbacks and group state.
#include "GUISheetRig.h"

#include "gui/ZGUIButton.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIRadioButton.h"

using namespace guitest;

namespace {
// The rig does all the setup; this empty fixture only gives the tests a suite name of their own.
class Buttons : public SheetRig
{
};

// Picture n of the rig's descriptions.
ZRect Pic(int n)
{
    // Undoes the offset in Desc, where entry i starts at y = i * 10 and picture n is entry n - 1:
    // picture 4 is entry 3, from y 30 to 40.
    return ZRect(0, (n - 1) * 10, 10, n * 10);
}
} // namespace

TEST_F(Buttons, AButtonShowsItsStatesFadesAndClicks)
{
    auto* button = Add<ZGUIButton>(Desc(ZGUI_BUTTON, "Go", ZRect(10, 10, 50, 30)));
    ASSERT_NE(button, nullptr);
    // Record writes its template argument, not the type it was called for, so the 2 has to match
    // the message it is bound to.
    GUI->RegisterFunction(button->GetID(), ZGUIM_LEFTCLICK, &Record<2>, 0);
    EXPECT_EQ(Text(button->GetCurrentTextureRect()), Text(Pic(1)));

    Send(ZGUIM_POINTERMOVED, 20, 20);
    EXPECT_EQ(Text(button->GetCurrentTextureRect()), Text(Pic(2)));
    // A full second lets the fade begun by the hover run out, so the press starts a fresh one from
    // picture 2.
    Tick(1.0f);
    Send(ZGUIM_LEFTPRESS, 20, 20);
    EXPECT_EQ(Text(button->GetCurrentTextureRect()), Text(Pic(4)));
    // The sound belongs to the press: the count is already 1 here and is still 1 after the
    // release.
    EXPECT_EQ(Clicks(), 1u);
    // The held-down picture fades in over the one under the pointer.
    std::vector<Sprite> sprites = Draw();
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(Text(sprites[0].Source), Text(Pic(2)));
    EXPECT_FLOAT_EQ(sprites[0].Opacity, 1.0f);
    EXPECT_EQ(Text(sprites[1].Source), Text(Pic(4)));
    EXPECT_FLOAT_EQ(sprites[1].Opacity, 0.0f);
    EXPECT_EQ(Text(sprites[1].Dest), "10,10,50,30");
    // Half the fade has passed after 0.055 s, so the whole takes 0.11 s. The next 0.06 s makes
    // 0.115 s, past the end, and the old picture is no longer drawn.
    Tick(0.055f);
    sprites = Draw();
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_NEAR(sprites[1].Opacity, 0.5f, 1e-4);
    Tick(0.06f);
    sprites = Draw();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(Text(sprites[0].Source), Text(Pic(4)));

    Send(ZGUIM_LEFTRELEASE, 20, 20);
    EXPECT_EQ(Trace(), Strings{"Go:2"});
    EXPECT_EQ(Text(button->GetCurrentTextureRect()), Text(Pic(2)));
    Send(ZGUIM_POINTERMOVED, 200, 200);
    EXPECT_EQ(Text(button->GetCurrentTextureRect()), Text(Pic(1)));
    EXPECT_EQ(Clicks(), 1u);
}

TEST_F(Buttons, ADisabledButtonTakesMessagesAndDoesNothing)
{
    auto* button = Add<ZGUIButton>(Desc(ZGUI_BUTTON, "Off", ZRect(10, 10, 50, 30)));
    GUI->RegisterFunction(button->GetID(), ZGUIM_LEFTCLICK, &Record<2>, 0);
    button->SetDisabled(true);
    // Taken after disabling, since the point is that messages leave the picture alone, whichever
    // one a disabled button shows.
    const std::string before = Text(button->GetCurrentTextureRect());
    for (uint32_t type : {ZGUIM_LEFTPRESS, ZGUIM_LEFTCLICK, ZGUIM_ENTER, ZGUIM_CHARACTER})
        EXPECT_TRUE(button->ProcessMessage(ZMessage{type, 0, 0})) << type;
    ClickAt(20, 20);
    EXPECT_EQ(Text(button->GetCurrentTextureRect()), before);
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(Clicks(), 0u);
}

TEST_F(Buttons, ACheckBoxStartsCheckedAndAClickUnchecksIt)
{
    auto* box = Add<ZGUICheckBox>(Desc(ZGUI_CHECKBOX, "Music", ZRect(0, 0, 20, 20)));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsPressed());
    EXPECT_EQ(Text(box->GetCurrentTextureRect()), Text(Pic(4)));
    GUI->RegisterFunction(box->GetID(), ZGUIM_STATECHANGED, &Record<19>, 0);
    Trace().clear(); // binding 19 ran it once
    Tick(1.0f);
    ClickAt(5, 5);
    EXPECT_FALSE(box->IsPressed());
    EXPECT_EQ(Trace(), Strings{"Music:19"});
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_EQ(Text(box->GetCurrentTextureRect()), Text(Pic(2)));
    EXPECT_EQ(Text(box->GetPreviousPicture()), Text(Pic(4))); // the fade starts from the held-down picture
    EXPECT_FALSE(box->SetPressed(false));                     // unchanged: no callback
    EXPECT_TRUE(box->SetPressed(true));
    // One entry is from the click and one from SetPressed(true); the call that changed nothing
    // added none.
    EXPECT_EQ(Trace(), (Strings{"Music:19", "Music:19"}));
    Send(ZGUIM_POINTERMOVED, 100, 100);
    EXPECT_EQ(Text(box->GetCurrentTextureRect()), Text(Pic(3)));
}

TEST_F(Buttons, ARadioGroupKeepsOnePressedMember)
{
    // Without a MessageParentID the button leads a group and starts pressed; the members added
    // below start released.
    auto* leader = Add<ZGUIRadioButton>(Desc(ZGUI_RADIOBUTTON, "L", ZRect(0, 0, 10, 10)));
    ASSERT_NE(leader, nullptr);
    EXPECT_TRUE(leader->IsPressed());
    EXPECT_EQ(Text(leader->GetCurrentTextureRect()), Text(Pic(3)));
    std::vector<ZGUIRadioButton*> members;
    for (int i = 0; i < 3; ++i) {
        // Desc copies the title, so the temporary string may die with this statement. The members
        // start at y 20, 40 and 60 and are 10 high, so clicks at y 25 and 45 hit M0 and M1.
        ZGUI_CONTROL_DESC d =
            Desc(ZGUI_RADIOBUTTON, ("M" + std::to_string(i)).c_str(), ZRect(0, 20 + i * 20, 10, 30 + i * 20));
        // This joins the leader's group only; Add gets no parent id, so on the sheet the member is
        // a root control.
        d.MessageParentID = leader->GetID();
        members.push_back(Add<ZGUIRadioButton>(d));
        ASSERT_NE(members.back(), nullptr);
        EXPECT_TRUE(members.back()->IsMember());
        EXPECT_FALSE(members.back()->IsPressed());
        GUI->RegisterFunction(members.back()->GetID(), ZGUIM_STATECHANGED, &Record<19>, 0);
    }
    GUI->RegisterFunction(leader->GetID(), ZGUIM_STATECHANGED, &Record<19>, 0);
    EXPECT_TRUE(leader->HasMembers());
    EXPECT_FALSE(leader->AddChild(Add(Desc(ZGUI_BUTTON, "B", ZRect(500, 500, 510, 510))), nullptr));

    ClickAt(5, 25); // M0
    Trace().clear();
    ClickAt(5, 45); // M1 while M0 is pressed
    // The newly pressed member reports first, then the one it releases, then the leader, so one
    // callback on the leader hears of a switch between members.
    EXPECT_EQ(Trace(), (Strings{"M1:19", "M0:19", "L:19"}));
    EXPECT_EQ(leader->GetGroupPressed(), members[1]);
    EXPECT_FALSE(members[0]->IsPressed());
    Trace().clear();
    ClickAt(5, 45); // the pressed member again: no state change
    EXPECT_TRUE(Trace().empty());

    // The index counts members without the leader, so 2 is M2. The buttons change but
    // GetGroupPressed still names M1, so don't rely on it after SelectIndex.
    leader->SelectIndex(2);
    EXPECT_FALSE(members[0]->IsPressed());
    EXPECT_FALSE(members[1]->IsPressed());
    EXPECT_TRUE(members[2]->IsPressed());
    EXPECT_EQ(leader->GetGroupPressed(), members[1]); // unchanged
}

TEST_F(Buttons, ResetButtonShowsTheFirstPictureWithoutFade)
{
    auto* box = Add<ZGUICheckBox>(Desc(ZGUI_CHECKBOX, "C", ZRect(0, 0, 20, 20)));
    box->ResetButton();
    EXPECT_EQ(Text(box->GetCurrentTextureRect()), Text(Pic(1)));
    EXPECT_EQ(Text(box->GetPreviousPicture()), Text(Pic(1)));
    EXPECT_FLOAT_EQ(box->GetFadeTime(), 0.0f);
}

TEST_F(Buttons, AGroupOutlivesAnyOfItsButtons)
{
    auto* leader = Add<ZGUIRadioButton>(Desc(ZGUI_RADIOBUTTON, "L", ZRect(0, 0, 10, 10)));
    ZGUI_CONTROL_DESC d = Desc(ZGUI_RADIOBUTTON, "M", ZRect(0, 20, 10, 30));
    d.MessageParentID = leader->GetID();
    auto* member = Add<ZGUIRadioButton>(d);
    d.BoundRect = ZRect(0, 40, 10, 50);
    auto* other = Add<ZGUIRadioButton>(d);
    ClickAt(5, 25);
    ASSERT_EQ(leader->GetGroupPressed(), member);
    // The sheet has to let go of the member first, or it would still hold the pointer after the
    // release.
    GUI->RemoveRootControl(member->GetID());
    member->Release(); // the leader forgets it
    EXPECT_EQ(leader->GetGroupPressed(), nullptr);
    // With the first member gone, the second one has moved up to index 0.
    leader->SelectIndex(0);
    EXPECT_TRUE(other->IsPressed());
    GUI->RemoveRootControl(leader->GetID());
    leader->Release(); // the member no longer reports to it
    ClickAt(5, 45);
    EXPECT_TRUE(other->IsPressed());
}

TEST_F(Buttons, AShownTitleIsDrawnOverTheButtonsAndRadioButtonsPicture)
{
    ZGUI_CONTROL_DESC radio = Desc(ZGUI_RADIOBUTTON, "Mission 1", ZRect(0, 40, 100, 60));
    radio.FontColor = 0xffffffffu;
    ZGUI_CONTROL_DESC button = Desc(ZGUI_BUTTON, "Start", ZRect(0, 0, 100, 20));
    button.FontColor = 0xffffffffu;
    ZGUIControl* controls[] = {Add<ZGUIButton>(button), Add<ZGUIRadioButton>(radio)};
    ASSERT_NE(controls[0], nullptr);
    ASSERT_NE(controls[1], nullptr);
    Draw();
    EXPECT_TRUE(Font.Calls.empty()); // titles are not labels until shown
    for (ZGUIControl* control : controls)
        control->ShowTitle(true);
    Draw();
    EXPECT_EQ(Font.Calls, (Strings{"text 0 Start 0,0,100,20 ffffffff", "text 0 Mission 1 0,40,100,60 ffffffff"}));
}

// The look of the pointer over a button goes once the pointer has left it, however it left: moved off,
// the button's panel hidden under it (then the pointer moved), or the sheet no longer the active one.
TEST_F(Buttons, TheHighlightGoesWhenThePointerHasLeftTheButton)
{
    enum Leaving
    {
        MovedOff,
        PanelHidden,
        SheetLeft
    };
    for (Leaving leaving : {MovedOff, PanelHidden, SheetLeft}) {
        ZGUIControl* panel = Add(Desc(ZGUI_FRAME, "Panel", ZRect(100, 100, 300, 300)));
        // The rectangle is relative to the panel: on the screen the button covers 110,110 to
        // 150,130. The point 120,120 is inside it, and 200,200 is on the panel but off the button.
        auto* button = Add<ZGUIButton>(Desc(ZGUI_BUTTON, "Go", ZRect(10, 10, 50, 30)), panel->GetID());
        ASSERT_NE(button, nullptr);
        ZGUI::SetActiveGUI(GUI);
        Send(ZGUIM_POINTERMOVED, 120, 120);
        ASSERT_EQ(Text(button->GetCurrentTextureRect()), Text(Pic(2))) << leaving;
        ZGUI* other = nullptr;
        switch (leaving) {
        case MovedOff:
            Send(ZGUIM_POINTERMOVED, 200, 200);
            break;
        case PanelHidden:
            panel->Show(false);
            // This point is still within the button's rectangle, so only the hidden panel can make
            // the pointer count as gone.
            Send(ZGUIM_POINTERMOVED, 121, 120);
            panel->Show(true);
            break;
        case SheetLeft:
            other = new ZGUI();
            // No pointer message follows here: the change of the active sheet must clear the
            // highlight by itself.
            ZGUI::SetActiveGUI(other);
            break;
        }
        EXPECT_EQ(Text(button->GetCurrentTextureRect()), Text(Pic(1))) << leaving;
        // Comes before the release, so the active sheet is never one that has just been released.
        ZGUI::SetActiveGUI(GUI);
        if (other)
            other->Release();
        panel->Show(false); // out of the way of the next case
    }
}

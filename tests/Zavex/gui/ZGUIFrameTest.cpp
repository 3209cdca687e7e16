// Frames, drawers, grids, the rotating image and progress bars driven by injected messages and updates.
#include "GUISheetRig.h"

#include "gui/ZGUIFrame.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIGridFrame.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUIRotatingImage.h"
#include "gui/ZGUISettings.h"
#include "gui/ZGUISlideFrame.h"
#include "render/ZCamera.h"

#include <cmath>

using namespace guitest;

namespace {
// Fixture for the frame controls on the sheet rig. The action frame, the special option frame and
// the music bar are known to the interface through static pointers on ZGUI, and the special option
// test is static as well. A test sets the ones it needs and TearDown puts them back to null.
class Frames : public SheetRig
{
protected:
    void TearDown() override
    {
        // Cleared before the rig itself is torn down: these statics outlast a test and would
        // otherwise still point at its controls and settings when the next one runs.
        ZGUI::pActionFrame = nullptr;
        ZGUI::pSpecOpFrame = nullptr;
        ZGUI::MusicProgress = nullptr;
        ZGUI::SetSettings(nullptr);
        ZGUIFrame::SetSpecialOptionTest(nullptr);
        SheetRig::TearDown();
    }
    // A bar from 0 to 100, 200 wide at (100, 100), margin 10, knob 10 x 20.
    ZGUIProgressBar* AddBar(uint32_t parent = 0)
    {
        // The margin counts at both ends, so 200 - 2 x 10 = 180 pixels carry 100 units, or 1.8
        // pixels a unit. The knob's centre therefore stands at 10 + value x 1.8 from the bar's
        // left edge, which gives the positions expected in the tests below.
        ZGUI_CONTROL_DESC d = Desc(ZGUI_PROGRESSBAR, "Bar", ZRect(100, 100, 300, 120));
        d.Long1st = 10;
        d.SecRect = ZRect(0, 0, 10, 20);
        return Add<ZGUIProgressBar>(d, parent);
    }
};

// Takes the place of the scene's camera. A turn is noted as one line of text, the three angles
// followed by 1 or 0 for aroundLookAt, and no view is changed.
struct RecordingCamera : ZCamera
{
    std::vector<std::string> Turns;
    void Rotate(float x, float y, float z, bool aroundLookAt) override
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%g %g %g %d", x, y, z, aroundLookAt ? 1 : 0);
        Turns.push_back(text);
    }
};

// The option test is handed over as a plain function, so its answers are kept here rather than in
// the fixture. They outlast a test, so set all eight before using them.
bool g_enabled[8] = {};
bool Enabled(int option)
{
    return g_enabled[option];
}
} // namespace

TEST_F(Frames, AGridPlacesItsChildrenByIdInRowsOrColumns)
{
    struct Case
    {
        bool RowOrder;
        const char* Places; // the six children's top-left corners in id order
    };
    // The cells start at 10,10 and repeat every 60 pixels. The fourth child shows the difference:
    // by rows it opens the second row at 10,70, by columns it is the second of the second column
    // at 70,70.
    const Case cases[] = {
        {true, "10,10 70,10 130,10 10,70 70,70 130,70"},
        {false, "10,10 10,70 70,10 70,70 130,10 130,70"},
    };
    for (const Case& c : cases) {
        ZGUI_CONTROL_DESC d = Desc(ZGUI_GRIDFRAME, "Grid", ZRect(0, 0, 400, 400));
        d.Long1st = ZGUI_PICTUREBOX;
        d.Long2nd = c.RowOrder ? 1 : 0;
        d.SecRect = ZRect(10, 10, 60, 60);
        d.RecTexture[7] = ZRect(2, 3, 0, 0); // two rows, three columns
        auto* grid = Add<ZGUIGridFrame>(d);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetCells().size(), 6u);
        std::vector<ZGUIControl*> children;
        // The children are added with empty rectangles, so the corners read back below are the
        // grid's work.
        for (int i = 0; i < 6; ++i)
            children.push_back(Add(Desc(ZGUI_PICTUREBOX, "Cell", ZRect()), grid->GetID()));
        grid->PlaceChildren();
        std::string places;
        for (ZGUIControl* child : children)
            places += (places.empty() ? "" : " ") + std::to_string(child->GetBoundRec().MinX) + "," +
                      std::to_string(child->GetBoundRec().MinY);
        EXPECT_EQ(places, c.Places);
        // A child of another type is refused.
        EXPECT_EQ(Add(Desc(ZGUI_BUTTON, "Other", ZRect()), grid->GetID())->GetParentControl(), nullptr);
    }
    ZGUI_CONTROL_DESC bad = Desc(ZGUI_GRIDFRAME, "Bad", ZRect());
    bad.Long1st = 5; // text boxes make no grid
    // An unusable cell type stops the grid from being made at all, and the id given back is 0.
    EXPECT_EQ(GUI->AddControl(bad, 0), 0u);
}

TEST_F(Frames, DraggingACellOutLeavesADisabledCopyUntilItComesBack)
{
    ZGUI_CONTROL_DESC d = Desc(ZGUI_GRIDFRAME, "Grid", ZRect(0, 0, 200, 100));
    d.Long1st = ZGUI_PICTUREBOX;
    d.Long2nd = 1;
    d.SecRect = ZRect(0, 0, 50, 50);
    d.RecTexture[7] = ZRect(1, 2, 0, 0);
    auto* grid = Add<ZGUIGridFrame>(d);
    ZGUIControl* card = Add(Desc(ZGUI_PICTUREBOX, "Card", ZRect()), grid->GetID());
    card->MoveOnDrag(true);
    grid->PlaceChildren();
    // The press falls in the first cell, which covers 0,0 to 50,50, and the move of 10 pixels with
    // the button down starts the drag.
    Send(ZGUIM_LEFTPRESS, 20, 20);
    Send(ZGUIM_POINTERMOVED, 30, 30);
    ASSERT_TRUE(GUI->GetDrag().IsActive());
    ASSERT_EQ(grid->GetChildCount(), 1u);
    // The copy takes the card's place among the children, so the count stays at one. It also bears
    // the card's id, and since a grid orders its children by id, it holds the same cell.
    ZGUIControl* copy = grid->GetChild(0ul);
    EXPECT_NE(copy, card);
    EXPECT_TRUE(copy->IsDisabled());
    EXPECT_EQ(copy->GetID(), card->GetID());
    EXPECT_EQ(Text(copy->GetBoundRec()), "0,0,50,50");
    // Dropped over nothing: the card is back in its cell and the copy gone.
    Send(ZGUIM_POINTERMOVED, 500, 500);
    Send(ZGUIM_LEFTRELEASE, 500, 500);
    EXPECT_FALSE(GUI->GetDrag().IsActive());
    ASSERT_EQ(grid->GetChildCount(), 1u);
    EXPECT_EQ(grid->GetChild(0ul), card);
    EXPECT_EQ(copy->GetParentControl(), nullptr);
    EXPECT_EQ(card->GetFirstHangingClone(), copy); // kept for the next drag
}

TEST_F(Frames, AProgressBarPlacesItsKnobAndDrawsItsFill)
{
    ZGUIProgressBar* bar = AddBar();
    ASSERT_NE(bar, nullptr);
    GUI->RegisterFunction(bar->GetID(), ZGUIM_STATECHANGED, &Record<19>, 0);
    Trace().clear();
    bar->SetValue(50.0f);
    // 10 + 50 x 1.8 = 100. The knob is 10 wide, so it reaches from 95 to 105, measured from the
    // bar's own corner and not the screen's.
    EXPECT_EQ(bar->GetKnobPosition(), 100);
    EXPECT_EQ(Text(bar->GetKnob()->GetBoundRec()), "95,0,105,20");
    // A value beyond the range is held to its end, 100, and the change is still reported, hence
    // the second entry in the trace.
    bar->SetValue(150.0f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 100.0f);
    EXPECT_EQ(bar->GetKnobPosition(), 190);
    EXPECT_EQ(Trace(), (Strings{"Bar:19", "Bar:19"}));

    // The fill is a quarter of the bar's full width, 200 / 4 = 50, with no regard to the margin.
    // It ends at 150 on screen while the knob's centre is at 100 + 10 + 45 = 155.
    bar->SetValue(25.0f);
    const std::vector<Sprite> sprites = Draw();
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(Text(sprites[0].Dest), "100,100,300,120"); // background
    EXPECT_EQ(Text(sprites[0].Source), "0,0,10,10");     // picture 1
    EXPECT_EQ(Text(sprites[1].Dest), "100,100,150,120"); // a quarter filled
    EXPECT_EQ(Text(sprites[1].Source), "0,10,2,20");     // picture 2 cut to a quarter (of 10, truncated)
    EXPECT_EQ(Text(sprites[2].Dest), "150,100,160,120"); // the knob centred at 10 + 25 x 1.8
    EXPECT_EQ(Text(sprites[2].Source), "0,20,10,30");    // picture 3
    bar->SetShowKnob(false);
    EXPECT_EQ(Draw().size(), 2u);
}

TEST_F(Frames, ABoundVariableIsFollowedAndDraggingTheKnobSetsTheValue)
{
    ZGUIProgressBar* bar = AddBar();
    long level = 40;
    bar->SetExternValue(&level, 1);
    EXPECT_FLOAT_EQ(bar->GetValue(), 40.0f);
    level = 60;
    // The bound variable is read again on an update, so a change to it shows after the next tick.
    Tick(0.01f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 60.0f);
    // The bar follows the variable by its address, so the binding has to end before level goes out
    // of scope.
    ZGUIProgressBar::ReleaseExternValues();
    level = 10;
    Tick(0.01f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 60.0f); // no longer bound

    // The knob (centre 118, on screen 213..223) grabbed at its centre and dragged 36 pixels right.
    EXPECT_EQ(bar->GetKnobPosition(), 118);
    GUI->RegisterFunction(bar->GetID(), ZGUIM_STATECHANGED, &Record<19>, 0);
    Trace().clear();
    // 218 is the bar's left edge, 100, plus the knob's centre, 118. Moving 36 pixels at 1.8 pixels
    // a unit adds 20, which takes the value from 60 to 80.
    Send(ZGUIM_LEFTPRESS, 218, 110);
    Send(ZGUIM_POINTERMOVED, 254, 110);
    EXPECT_EQ(bar->GetKnobPosition(), 154);
    EXPECT_FLOAT_EQ(bar->GetValue(), 80.0f);
    EXPECT_EQ(Trace(), Strings{"Bar:19"});
    // A drag that would take the knob's centre past the margin is not kept.
    Send(ZGUIM_LEFTRELEASE, 254, 110);
    // A fresh press at the knob's new centre, 100 + 154. The 45 pixels that follow would put the
    // centre at 199, past its limit of 190, and the move is dropped as a whole rather than cut
    // short at 190.
    Send(ZGUIM_LEFTPRESS, 254, 110);
    Send(ZGUIM_POINTERMOVED, 299, 110);
    EXPECT_EQ(bar->GetKnobPosition(), 154);
    EXPECT_EQ(Text(bar->GetKnob()->GetBoundRec()), "149,0,159,20");
}

TEST_F(Frames, TheMusicBarSetsTheProfileAndDriverVolumeWhileItsSwitchIsOn)
{
    FakeSettings settings;
    ZGUI::SetSettings(&settings);
    ZGUIProgressBar* bar = AddBar();
    ZGUI::MusicProgress = bar;
    // With this range the bar's value is the volume itself, 0 to 255, and needs no conversion.
    bar->SetRange(0.0f, 255.0f, false);
    Music_ONOFF = true;
    bar->SetValue(128.0f);
    EXPECT_EQ(settings.Volumes[ZGUIVOLUME_MUSIC], 128);
    EXPECT_EQ(Sound->GetMusicVolume(), 128u);
    Music_ONOFF = false;
    // With the switch off, neither the profile nor the sound driver takes the 10; both stay at
    // 128.
    bar->SetValue(10.0f);
    EXPECT_EQ(settings.Volumes[ZGUIVOLUME_MUSIC], 128);
    EXPECT_EQ(Sound->GetMusicVolume(), 128u);
    // The switch is a global, so it is left on for the tests that follow.
    Music_ONOFF = true;
    EXPECT_EQ(settings.Volumes[ZGUIVOLUME_MASTER], 255); // the other volumes untouched
}

TEST_F(Frames, ADrawerSlidesOutAndBackOnItsButton)
{
    // Whether a drawer is out is shared state and not kept by one drawer, so anything left by an
    // earlier test is cleared first.
    ZGUISlideFrame::ResetShared();
    ZGUI_CONTROL_DESC d = Desc(ZGUI_SLIDEFRAME, "Drawer", ZRect(300, 100, 500, 300));
    // The travel is signed: -200 takes the left edge from 300 to 100.
    d.Long1st = -200;
    d.SecRect = ZRect(180, 0, 200, 20); // its button, in the drawer
    auto* drawer = Add<ZGUISlideFrame>(d);
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->IsInside(350, 150)); // at home only the button counts
    EXPECT_TRUE(drawer->IsInside(490, 110));
    // The button's place is relative to the drawer, so at home it covers 480 to 500 on screen. The
    // click marks the drawer as out at once, before it has moved.
    ClickAt(490, 110);
    EXPECT_TRUE(ZGUISlideFrame::IsOut());
    // An eighth of a second moves it 100 pixels, so the whole way takes a quarter of a second.
    Tick(0.125f);
    EXPECT_EQ(drawer->GetBoundRec().MinX, 200);
    Tick(0.125f);
    EXPECT_EQ(drawer->GetBoundRec().MinX, 100);
    EXPECT_TRUE(drawer->IsInside(150, 150)); // out: all of it
    // The button has travelled with the drawer and now covers 280 to 300. The 0.3 seconds that
    // follow are more than the way back needs, and the drawer stops at 300 without overshooting.
    ClickAt(290, 110);
    Tick(0.3f);
    EXPECT_EQ(drawer->GetBoundRec().MinX, 300);
    EXPECT_FALSE(ZGUISlideFrame::IsOut());
}

TEST_F(Frames, TheCompassTurnsTheCameraWhenDragged)
{
    RecordingCamera camera;
    Scene.Camera = &camera;
    ZGUI_CONTROL_DESC d = Desc(ZGUI_ROTATINGIMAGE, "Compass", ZRect(0, 0, 64, 64));
    d.SecRect = ZRect(64, 0, 128, 64);
    auto* compass = Add<ZGUIRotatingImage>(d);
    ASSERT_NE(compass, nullptr);
    // Both drags turn by -0.02 a pixel: 50 pixels right give -1 and 10 pixels left give 0.2. The
    // left button turns with aroundLookAt off, the right button with it on.
    Send(ZGUIM_LEFTPRESS, 10, 10);
    Send(ZGUIM_POINTERMOVED, 60, 10);
    Send(ZGUIM_LEFTRELEASE, 60, 10);
    Send(ZGUIM_RIGHTPRESS, 60, 10);
    Send(ZGUIM_POINTERMOVED, 50, 10);
    ASSERT_EQ(camera.Turns.size(), 2u);
    EXPECT_EQ(camera.Turns[0], "0 -1 0 0");
    EXPECT_EQ(camera.Turns[1], "0 0.2 0 1");
    // The quad: the source part's corners around the centre, texture coordinates over the 256 texture.
    Draw();
    // Vertex 0 is the bottom left corner. Half of the 64 pixel part gives -32 and 32, and its left
    // edge and bottom edge, both at 64, give 64 / 256 = 0.25.
    const float* first = compass->GetVertex(0);
    EXPECT_FLOAT_EQ(first[0], -32.0f);
    EXPECT_FLOAT_EQ(first[2], 32.0f);
    EXPECT_FLOAT_EQ(first[4], 0.25f);
    EXPECT_FLOAT_EQ(first[5], 0.25f);
    // The camera is a local of this test, so the scene has to let go of it before it is destroyed.
    Scene.Camera = nullptr;
}

TEST_F(Frames, TheActionAndSpecialOptionFramesLayOutTheirChildren)
{
    auto* actions = Add<ZGUIFrame>(Desc(ZGUI_FRAME, "Actions", ZRect(0, 0, 100, 100)));
    for (int i = 0; i < 4; ++i)
        Add(Desc(ZGUI_BUTTON, "Command", ZRect(0, 0, 10, 10)), actions->GetID());
    ZGUI::pActionFrame = actions;
    // The custom data is a set of bits held in the pointer itself, not an address. 5 is binary
    // 101, so the children at 0 and 2 are shown and those at 1 and 3 hidden.
    actions->SetCustomData(reinterpret_cast<void*>(uintptr_t{5})); // move and attack
    Tick(0.01f);
    EXPECT_TRUE(actions->GetChild(0ul)->IsVisible());
    EXPECT_FALSE(actions->GetChild(1ul)->IsVisible());
    EXPECT_TRUE(actions->GetChild(2ul)->IsVisible());
    EXPECT_FALSE(actions->GetChild(3ul)->IsVisible());

    auto* options = Add<ZGUIFrame>(Desc(ZGUI_FRAME, "Options", ZRect(900, 0, 1000, 100)));
    for (int i = 0; i < 8; ++i)
        Add(Desc(ZGUI_BUTTON, "Option", ZRect(0, 0, 10, 10)), options->GetID());
    ZGUI::pSpecOpFrame = options;
    ZGUIFrame::SetSpecialOptionTest(&Enabled);
    std::fill(std::begin(g_enabled), std::end(g_enabled), false);
    for (int i : {1, 2, 5, 7})
        g_enabled[i] = true;
    Tick(0.01f);
    EXPECT_TRUE(options->IsVisible());
    // The frame was made at 900 and is moved by the update, so that it starts 52 pixels from the
    // right edge of a screen 1024 wide.
    EXPECT_EQ(options->GetBoundRec().MinX, 1024 - 52);
    // 4 pixels at the top and 52 for each of the four enabled options: 4 + 4 x 52 = 212.
    EXPECT_EQ(options->GetHeight(), 212);
    std::string tops;
    for (int i : {1, 2, 5, 7})
        tops += std::to_string(options->GetChild(static_cast<unsigned long>(i))->GetBoundRec().MinY) + " ";
    // Options that are off leave no gap: 1, 2, 5 and 7 stand directly below one another, 52 pixels
    // apart.
    EXPECT_EQ(tops, "4 56 108 160 ");
    EXPECT_FALSE(options->GetChild(0ul)->IsVisible());
    // With no option enabled the frame itself is hidden, not just its children.
    std::fill(std::begin(g_enabled), std::end(g_enabled), false);
    Tick(0.01f);
    EXPECT_FALSE(options->IsVisible());
}

/*
 * Exercises sheets, the selection box, progress bars, controls and frames by calling them
 * directly, without a fixture. Construction and Release also change process-wide state: the active
 * sheet, SelectionBox and ProgressBars. Each test therefore releases what it made, and the first
 * one needs those globals still in their starting state. One description is often edited and
 * reused for several controls.
 */
#include "gui/ZGUI.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUISelectionBox.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ZGUI, SheetDefaultsAndTheActiveSheet)
{
    EXPECT_EQ(SelectionBox, nullptr);
    EXPECT_EQ(SelectionBoxRefresh, 1);
    EXPECT_TRUE(ProgressBars.empty());

    // Set to something other than ZGUIDR_OPEN, so the check after construction proves that the
    // constructor resets it.
    ZGUI::DialogResult = ZGUIDR_YES;
    ZGUI* first = new ZGUI();
    EXPECT_EQ(first->GetClassID(), 29u);
    EXPECT_EQ(ZGUI::DialogResult, ZGUIDR_OPEN);
    EXPECT_EQ(ZGUI::GetActiveGUI(), first); // the first sheet constructed
    ZGUI* second = new ZGUI();
    EXPECT_EQ(ZGUI::GetActiveGUI(), first);
    EXPECT_TRUE(second->IsVisible());
    second->Show(false);
    EXPECT_FALSE(second->IsVisible());
    EXPECT_FALSE(second->Save(nullptr));
    EXPECT_EQ(ZGUI::DefaultAction, 0x800000u);
    EXPECT_EQ(ZGUI::SpecialOption, ZSPECIAL_OPTION_NONE);

    // The second sheet is still alive here but is not promoted: releasing the active sheet leaves
    // none active.
    first->Release();
    EXPECT_EQ(ZGUI::GetActiveGUI(), nullptr); // not left pointing at a destroyed sheet
    second->Release();
}

namespace {
// Shared by all uses of the callback, so a test must clear it before each step it wants to
// observe.
bool g_initialised = false;
bool Initialise(ZGUIControl*)
{
    g_initialised = true;
    return true;
}

struct CallbackProbe : ZGUIControl
{
    using ZGUIControl::RegisterFunction;
    using ZGUIControl::ZGUIControl;
    void Update(float&) override {}
};
} // namespace

TEST(ZGUISelectionBox, IsTheGlobalPanelAndStartsEmpty)
{
    ZGUI_CONTROL_DESC description;
    description.ControlType = ZGUI_SELECTIONBOX;
    auto* box = new ZGUISelectionBox(description);
    EXPECT_EQ(SelectionBox, box);
    EXPECT_EQ(box->GetSelectedCount(true), 0);
    EXPECT_EQ(box->GetSelectedCount(false), 0);
    EXPECT_EQ(box->GetSelected(0), nullptr);
    box->Release();
    EXPECT_EQ(SelectionBox, nullptr); // not left pointing at a destroyed panel
}

TEST(ZGUIProgressBar, ListedWhileItExists)
{
    ZGUI_CONTROL_DESC description;
    auto* a = new ZGUIProgressBar(description);
    auto* b = new ZGUIProgressBar(description);
    ASSERT_EQ(ProgressBars.size(), 2u);
    a->SetRange(0.0f, 100.0f, false);
    // 150 lies above the range 0 to 100, so the bar stores the upper limit.
    a->SetValue(150.0f);
    EXPECT_FLOAT_EQ(a->GetValue(), 100.0f);
    long bound = 5;
    a->SetExternValue(&bound, 1);
    ZGUIProgressBar::ReleaseExternValues();
    a->Release();
    // The older bar goes first, so the list must remove that entry and not the last one; b moves
    // down to index 0.
    EXPECT_EQ(ProgressBars.size(), 1u);
    EXPECT_EQ(ProgressBars[0], b);
    b->Release();
    EXPECT_TRUE(ProgressBars.empty());
}

TEST(ZGUIControl, ChildrenHitTestAndCallbacks)
{
    ZGUI_CONTROL_DESC description;
    description.BoundRect = ZRect(10, 10, 110, 60);
    std::strcpy(description.Title, "Frame");
    auto* frame = new CallbackProbe(description);
    EXPECT_TRUE(frame->IsInside(10, 60)); // edges included
    EXPECT_FALSE(frame->IsInside(9, 20));
    frame->Show(false);
    EXPECT_FALSE(frame->IsInside(20, 20));
    frame->Show(true);

    std::strcpy(description.Title, "Child");
    auto* child = new ZGUIFrame(description);
    EXPECT_TRUE(frame->AddChild(child, &description));
    // The ul suffix picks the index overload; a plain 0 would also convert to a null name pointer
    // and be ambiguous.
    EXPECT_EQ(frame->GetChild(0ul), child);
    EXPECT_EQ(frame->GetChild("Child"), child);
    EXPECT_EQ(frame->GetChild(1ul), nullptr);

    g_initialised = false;
    frame->RegisterFunction(ZGUIM_INITIALISE, &Initialise); // run at once when bound
    EXPECT_TRUE(g_initialised);
    frame->RegisterFunction(ZGUIM_LEFTCLICK, &Initialise);
    // Binding the initialise callback already set the flag, so it is cleared to show that the
    // click message runs the callback again.
    g_initialised = false;
    EXPECT_TRUE(frame->ProcessMessage(ZMessage{ZGUIM_LEFTCLICK, 0, 0}));
    EXPECT_TRUE(g_initialised);
    EXPECT_FALSE(frame->ProcessMessage(ZMessage{ZGUIM_RIGHTCLICK, 0, 0}));
    frame->Release(); // releases the child
}

TEST(ZGUIFrame, AnEmptyFrameLetsEverythingThroughAndFramesRunNoCallbacks)
{
    ZGUI_CONTROL_DESC description;
    description.ControlType = ZGUI_FRAME;
    description.BoundRect = ZRect(10, 10, 110, 60);
    auto* frame = new ZGUIFrame(description);
    EXPECT_FALSE(frame->IsInside(20, 20));
    // The child is tiny, so the hits at (20, 20) and (110, 60) below come from the frame's own
    // rectangle, which counts once it has a child.
    description.BoundRect = ZRect(0, 0, 5, 5);
    EXPECT_TRUE(frame->AddChild(new ZGUIFrame(description), &description));
    EXPECT_TRUE(frame->IsInside(20, 20));
    EXPECT_TRUE(frame->IsInside(110, 60));
    // Each message type is paired with the result the frame must return with no callback
    // registered.
    const std::pair<uint32_t, bool> taken[] = {{ZGUIM_LEFTDRAG, true},   {ZGUIM_ENTER, true},
                                               {ZGUIM_LEAVE, true},      {ZGUIM_LEFTCLICK, false},
                                               {ZGUIM_LEFTPRESS, false}, {ZGUIM_CHARACTER, false}};
    for (const auto& [type, result] : taken)
        EXPECT_EQ(frame->ProcessMessage(ZMessage{type, 0, 0}), result) << type;
    frame->Release();
}

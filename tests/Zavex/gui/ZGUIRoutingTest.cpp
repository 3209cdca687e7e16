// A sheet built in code: mouse and key messages injected and the callbacks that run checked in order, with
// capture, focus, shortcuts, drag and drop, the scene beneath the sheet, timed movement and the draws.
#include "GUITestDoubles.h"

#include "core/ZClassFarm.h"
#include "core/ZMessagePacket.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using guitest::Pos;
using guitest::Record;
using guitest::Trace;

namespace {
ZGUI_CONTROL_DESC Desc(ZGUI_CONTROL_TYPE type, const char* title, ZRect rect, const char* texture = "")
{
    ZGUI_CONTROL_DESC d;
    d.ControlType = type;
    std::strncpy(d.Title, title, sizeof(d.Title) - 1);
    std::strncpy(d.Texture, texture, sizeof(d.Texture) - 1);
    d.BoundRect = rect;
    d.RecTexture[0] = ZRect(0, 0, 16, 16);
    return d;
}

// Binds a recording callback to every message type 0 to 18 and 20, 22 of the control.
void RecordAll(ZGUI& gui, uint32_t id)
{
    gui.RegisterFunction(id, ZGUIM_LEFTPRESS, &Record<0>, 0);
    gui.RegisterFunction(id, ZGUIM_LEFTRELEASE, &Record<1>, 0);
    gui.RegisterFunction(id, ZGUIM_LEFTCLICK, &Record<2>, 0);
    gui.RegisterFunction(id, ZGUIM_LEFTDOUBLECLICK, &Record<3>, 0);
    gui.RegisterFunction(id, ZGUIM_RIGHTPRESS, &Record<6>, 0);
    gui.RegisterFunction(id, ZGUIM_RIGHTRELEASE, &Record<7>, 0);
    gui.RegisterFunction(id, ZGUIM_RIGHTCLICK, &Record<8>, 0);
    gui.RegisterFunction(id, ZGUIM_ENTER, &Record<13>, 0);
    gui.RegisterFunction(id, ZGUIM_LEAVE, &Record<14>, 0);
    gui.RegisterFunction(id, ZGUIM_CHARACTER, &Record<17>, 0);
    gui.RegisterFunction(id, ZGUIM_KEYPRESSED, &Record<18>, 0);
    gui.RegisterFunction(id, ZGUIM_FOCUSLOST, &Record<20>, 0);
    gui.RegisterFunction(id, ZGUIM_MOVEMENTFINISHED, &Record<22>, 0);
}

class GUIRouting : public testing::Test
{
protected:
    void SetUp() override
    {
        Trace().clear();
        ZGUI::SetScene(&m_Scene);
        ZGUI::SetFont(&m_Font);
        ZGUI::SetScaleFactor(1.0f, 1.0f);
        ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
        m_GUI = new ZGUI();
    }
    void TearDown() override
    {
        if (m_GUI)
            m_GUI->Release();
        ZGUI::SetScene(nullptr);
        ZGUI::SetFont(nullptr);
        ZClassFarm::DeleteInstance();
    }
    bool Send(uint32_t type, int x, int y, uint32_t param2 = 0)
    {
        ZMessagePacket packet;
        packet.Message = ZMessage{type, Pos(x, y), param2};
        return m_GUI->HandleMessage(&packet);
    }
    uint32_t Add(ZGUI_CONTROL_DESC d, uint32_t parent = 0) { return m_GUI->AddControl(d, parent); }

    guitest::FakeScene m_Scene;
    guitest::FakeFont m_Font;
    ZGUI* m_GUI = nullptr;
};

using Strings = std::vector<std::string>;

std::string Text(const ZRect& r)
{
    return std::to_string(r.MinX) + "," + std::to_string(r.MinY) + "," + std::to_string(r.MaxX) + "," +
           std::to_string(r.MaxY);
}
} // namespace

TEST_F(GUIRouting, ControlIdsHoldTypeRootBitAndCounter)
{
    const uint32_t frame = Add(Desc(ZGUI_FRAME, "Frame", ZRect(0, 0, 100, 100)));
    const uint32_t child = Add(Desc(ZGUI_PICTUREBOX, "Pic", ZRect(0, 0, 10, 10)), frame);
    EXPECT_EQ(frame, 0x07800001u);
    EXPECT_EQ(child, 0x06000002u);
    // No control for type 4 or an unknown parent: id 0 and no counter used.
    EXPECT_EQ(Add(Desc(ZGUI_NONE4, "None", ZRect())), 0u);
    EXPECT_EQ(Add(Desc(ZGUI_PICTUREBOX, "Orphan", ZRect()), 0x07800099u), 0u);
    EXPECT_EQ(Add(Desc(ZGUI_PLAINFRAME, "Plain", ZRect())), 0x11800003u);
    EXPECT_EQ(m_GUI->FindControl(child)->GetParentControl(), m_GUI->FindControl(frame));
    // By name: root controls by title; child controls only by object name.
    EXPECT_EQ(m_GUI->FindControl("Frame"), m_GUI->FindControl(frame));
    EXPECT_EQ(m_GUI->FindControl("Pic"), nullptr);
    EXPECT_EQ(m_GUI->FindControl(frame)->GetChild("Pic"), m_GUI->FindControl(child));
}

TEST_F(GUIRouting, PressAndReleaseGivePressClickRelease)
{
    const uint32_t b = Add(Desc(ZGUI_PICTUREBOX, "B", ZRect(10, 10, 50, 30)));
    RecordAll(*m_GUI, b);
    EXPECT_TRUE(Send(ZGUIM_LEFTPRESS, 20, 20));
    EXPECT_TRUE(Send(ZGUIM_LEFTRELEASE, 20, 20));
    EXPECT_EQ(Trace(), (Strings{"B:0", "B:2", "B:1"}));
    // A double click: the second press arrives as 3, with no release after it.
    Trace().clear();
    Send(ZGUIM_LEFTPRESS, 20, 20);
    Send(ZGUIM_LEFTRELEASE, 20, 20);
    Send(ZGUIM_LEFTDOUBLECLICK, 20, 20);
    EXPECT_EQ(Trace(), (Strings{"B:0", "B:2", "B:1", "B:3"}));
    // Right press and release give 6, 8, 7.
    Trace().clear();
    Send(ZGUIM_RIGHTPRESS, 50, 30); // the right and bottom edges are inside
    Send(ZGUIM_RIGHTRELEASE, 50, 30);
    EXPECT_EQ(Trace(), (Strings{"B:6", "B:8", "B:7"}));
    EXPECT_TRUE(m_Scene.Calls.empty());
}

TEST_F(GUIRouting, HoverEntersAndLeaves)
{
    const uint32_t b = Add(Desc(ZGUI_PICTUREBOX, "B", ZRect(10, 10, 50, 30)));
    RecordAll(*m_GUI, b);
    Send(ZGUIM_POINTERMOVED, 20, 20);
    Send(ZGUIM_POINTERMOVED, 21, 20);
    Send(ZGUIM_POINTERMOVED, 200, 200);
    EXPECT_EQ(Trace(), (Strings{"B:13", "B:14"}));
    EXPECT_EQ(m_GUI->GetCapture(), nullptr);
}

TEST_F(GUIRouting, PressThenMoveDragsAndDropsTheCapture)
{
    const uint32_t b = Add(Desc(ZGUI_PICTUREBOX, "B", ZRect(10, 10, 50, 30)));
    RecordAll(*m_GUI, b);
    m_GUI->RegisterFunction(b, ZGUIM_LEFTDRAG, &Record<4>, 0);
    Send(ZGUIM_LEFTPRESS, 20, 20);
    Send(ZGUIM_POINTERMOVED, 100, 100); // the control takes the drag: the capture is dropped
    EXPECT_EQ(m_GUI->GetCapture(), nullptr);
    Send(ZGUIM_LEFTRELEASE, 100, 100); // over nothing: the scene hides and applies the rubber band
    EXPECT_EQ(Trace(), (Strings{"B:0", "B:4"}));
    EXPECT_EQ(m_Scene.Calls, (Strings{"show 0", "apply"}));
}

TEST_F(GUIRouting, OverlappingRootsLowerIdWinsButHigherIsDrawnOnTop)
{
    const uint32_t a = Add(Desc(ZGUI_PICTUREBOX, "A", ZRect(0, 0, 100, 100), "GUI/a.dds"));
    const uint32_t b = Add(Desc(ZGUI_PICTUREBOX, "B", ZRect(50, 50, 150, 150), "GUI/b.dds"));
    RecordAll(*m_GUI, a);
    RecordAll(*m_GUI, b);
    Send(ZGUIM_LEFTPRESS, 75, 75);
    EXPECT_EQ(Trace(), (Strings{"A:0"}));
}

TEST_F(GUIRouting, ChildrenGetRelativePositionsAndTheLaterChildWins)
{
    const uint32_t frame = Add(Desc(ZGUI_FRAME, "F", ZRect(100, 100, 300, 300)));
    const uint32_t under = Add(Desc(ZGUI_PICTUREBOX, "Under", ZRect(10, 10, 60, 60)), frame);
    const uint32_t over = Add(Desc(ZGUI_PICTUREBOX, "Over", ZRect(40, 40, 90, 90)), frame);
    RecordAll(*m_GUI, under);
    RecordAll(*m_GUI, over);
    Send(ZGUIM_LEFTPRESS, 150, 150); // (50, 50) in the frame: both, the later one on top
    Send(ZGUIM_LEFTRELEASE, 150, 150);
    Send(ZGUIM_LEFTPRESS, 115, 115); // only the first child
    Send(ZGUIM_LEFTRELEASE, 115, 115);
    EXPECT_EQ(Trace(), (Strings{"Over:0", "Over:2", "Over:1", "Over:14", "Under:0", "Under:2", "Under:1"}));
    // A frame runs no callbacks through messages: a click on its surface calls nothing.
    Trace().clear();
    m_GUI->RegisterFunction(frame, ZGUIM_LEFTCLICK, &Record<2>, 0);
    Send(ZGUIM_LEFTPRESS, 280, 280);
    Send(ZGUIM_LEFTRELEASE, 280, 280);
    EXPECT_EQ(Trace(), (Strings{"Under:14"}));
}

TEST_F(GUIRouting, MessageParentRefusesChildrenAndHearsClicks)
{
    const uint32_t frame = Add(Desc(ZGUI_FRAME, "F", ZRect(0, 0, 300, 300)));
    ZGUI_CONTROL_DESC reporter = Desc(ZGUI_FRAME, "Reporter", ZRect(0, 0, 100, 100));
    reporter.MessageParentID = frame;
    const uint32_t r = Add(reporter);
    const uint32_t refused = Add(Desc(ZGUI_PICTUREBOX, "Refused", ZRect(0, 0, 10, 10)), r);
    EXPECT_NE(refused, 0u); // made and found by id, but not a child
    EXPECT_EQ(m_GUI->FindControl(r)->GetChildCount(), 0u);
    RecordAll(*m_GUI, refused);
    Send(ZGUIM_LEFTPRESS, 5, 5);
    EXPECT_TRUE(Trace().empty());
}

TEST_F(GUIRouting, FocusTakesCharactersShortcutsWinAndClickOutsideDropsFocus)
{
    const uint32_t edit = Add(Desc(ZGUI_PICTUREBOX, "Edit", ZRect(0, 0, 100, 20)));
    const uint32_t ok = Add(Desc(ZGUI_PICTUREBOX, "OK", ZRect(0, 100, 100, 120)));
    RecordAll(*m_GUI, edit);
    RecordAll(*m_GUI, ok);
    const ZGUIShortcut shortcut = ZGUIMakeShortcut(28, 0); // Enter, no modifiers
    m_GUI->RegisterFunction(ok, ZGUIM_LEFTCLICK, &Record<2>, shortcut);
    m_GUI->RegisterFunction(edit, ZGUIM_LEFTCLICK, &Record<2>, shortcut); // the first binding of a key stays
    m_GUI->TakeFocus(m_GUI->FindControl(edit));
    Send(ZGUIM_CHARACTER, 0, 0);
    Send(ZGUIM_KEYPRESSED, 0, 0, shortcut);
    Send(ZGUIM_KEYPRESSED, 0, 0, ZGUIMakeShortcut(30, 0)); // not bound: to the focus control
    EXPECT_EQ(Trace(), (Strings{"Edit:17", "OK:2", "Edit:18"}));
    Trace().clear();
    Send(ZGUIM_LEFTPRESS, 50, 110);
    Send(ZGUIM_LEFTRELEASE, 50, 110);
    EXPECT_EQ(Trace(), (Strings{"OK:0", "OK:2", "Edit:20", "OK:1"}));
    EXPECT_EQ(m_GUI->GetFocus(), nullptr);
    // An invisible sheet takes no shortcut.
    Trace().clear();
    m_GUI->Show(false);
    Send(ZGUIM_KEYPRESSED, 0, 0, shortcut);
    EXPECT_TRUE(Trace().empty());
}

TEST_F(GUIRouting, AShortcutOfAHiddenPanelsEntryGoesToTheFocusControl)
{
    const uint32_t edit = Add(Desc(ZGUI_PICTUREBOX, "Edit", ZRect(0, 0, 100, 20)));
    const uint32_t panel = Add(Desc(ZGUI_FRAME, "Panel", ZRect(0, 100, 200, 300)));
    const uint32_t entry = Add(Desc(ZGUI_PICTUREBOX, "Entry", ZRect(10, 10, 60, 30)), panel);
    RecordAll(*m_GUI, edit);
    const uint32_t space = 57u << 16;
    m_GUI->RegisterFunction(entry, ZGUIM_LEFTCLICK, &Record<2>, space);
    m_GUI->TakeFocus(m_GUI->FindControl(edit));
    struct Case
    {
        bool PanelShown, EntryShown;
        Strings Wanted;
    } cases[] = {
        {true, true, {"Entry:2"}},
        {false, true, {"Edit:18"}},
        {true, false, {"Edit:18"}},
    };
    for (const Case& c : cases) {
        m_GUI->FindControl(panel)->Show(c.PanelShown);
        m_GUI->FindControl(entry)->Show(c.EntryShown);
        Trace().clear();
        Send(ZGUIM_KEYPRESSED, 0, 0, space);
        EXPECT_EQ(Trace(), c.Wanted) << c.PanelShown << c.EntryShown;
    }
}

TEST_F(GUIRouting, RubberBandOverTheScene)
{
    Add(Desc(ZGUI_PICTUREBOX, "Panel", ZRect(0, 600, 1024, 768)));
    EXPECT_FALSE(Send(ZGUIM_LEFTPRESS, 300, 200));
    EXPECT_TRUE(ZGUI::selecting);
    Send(ZGUIM_POINTERMOVED, 100, 250);
    EXPECT_FALSE(Send(ZGUIM_LEFTRELEASE, 100, 250));
    EXPECT_FALSE(ZGUI::selecting);
    EXPECT_EQ(m_Scene.Calls, (Strings{"show 1", "box 300,200,300,200", "box 100,200,300,250", "show 0", "apply"}));
    m_Scene.Calls.clear();
    Send(ZGUIM_LEFTDOUBLECLICK, 7, 8);
    EXPECT_EQ(m_Scene.Calls, (Strings{"double 7,8"}));
}

TEST_F(GUIRouting, RightReleaseOverTheSceneOrdersTheArmedAction)
{
    struct Case
    {
        ZUNITCOMMANDS Action;
        bool HitEntity;
        bool HasMap;
        Strings Expected;
    };
    ZEntity unit;
    unit.SetEntityID(ENTID_HUMAN);
    unit.GetPosition() = ZVector3(7.0f, 0.0f, 9.0f);
    const Case cases[] = {
        {ZUC_MOVE, false, true, {"show 0", "order 1 point 3,4"}},
        {ZUC_MOVE, true, true, {"show 0", "order 1 point 7,9"}}, // to the unit's position
        {ZUC_ATTACK, true, true, {"show 0", "order 4 entity 3,4"}},
        {ZUC_ATTACK, false, true, {"show 0", "order 4 point 3,4"}},
        {ZUC_HEAL, false, true, {"show 0"}},
        {ZUC_DEPLOY, true, true, {"show 0"}},
        {ZUC_GRENADE, true, true, {"show 0", "order 1024 point 3,4"}},
        {ZUC_ATTACK, true, false, {"show 0"}}, // no map: no order
    };
    for (const Case& c : cases) {
        m_Scene.Calls.clear();
        m_Scene.Hit = c.HitEntity ? &unit : nullptr;
        m_Scene.HitPoint = ZVector3(3.0f, 0.0f, 4.0f);
        m_Scene.HasMap = c.HasMap;
        ZGUI::SetDefaultAction(c.Action);
        Send(ZGUIM_RIGHTPRESS, 500, 300);
        Send(ZGUIM_RIGHTRELEASE, 500, 300);
        EXPECT_EQ(m_Scene.Calls, c.Expected) << c.Action;
        // The armed action is reset afterwards (no selection: none).
        EXPECT_EQ(ZGUI::DefaultAction, ZGUI::NoAction);
        EXPECT_EQ(ZGUI::Pointer, 9);
    }
    // With a special option aimed there is no order.
    m_Scene.Calls.clear();
    ZGUI::SetDefaultAction(ZUC_ATTACK);
    ZGUI::SpecialOption = AirStrike;
    Send(ZGUIM_RIGHTRELEASE, 500, 300);
    EXPECT_EQ(m_Scene.Calls, (Strings{"show 0"}));
    ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
}

TEST_F(GUIRouting, DefaultActionAndPointer)
{
    ZGUI::SetDefaultAction(ZUC_ATTACK);
    EXPECT_EQ(ZGUI::GetAction(), ZUC_ATTACK);
    EXPECT_EQ(ZGUI::GetPointer(), 1);
    ZGUI::PointerOverride = 10;
    ZGUI::SpecialOption = Artillery;
    EXPECT_EQ(ZGUI::GetPointer(), 1);
    EXPECT_EQ(ZGUI::GetAction(), ZGUI::NoAction);
    ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
    EXPECT_EQ(ZGUI::GetPointer(), 10);
    ZGUI::SetDefaultAction(static_cast<ZUNITCOMMANDS>(ZGUI::NoAction));
    EXPECT_EQ(ZGUI::GetPointer(), 9);
}

TEST_F(GUIRouting, DragAndDropBetweenFrames)
{
    const uint32_t source = Add(Desc(ZGUI_FRAME, "Source", ZRect(0, 0, 200, 200)));
    const uint32_t card = Add(Desc(ZGUI_PICTUREBOX, "Card", ZRect(10, 10, 50, 50)), source);
    ZGUI_CONTROL_DESC grid = Desc(ZGUI_GRIDFRAME, "Target", ZRect(400, 0, 600, 200));
    grid.Long1st = ZGUI_PICTUREBOX; // a grid of pictures takes drops
    const uint32_t target = Add(grid);
    ZGUIControl* cardControl = m_GUI->FindControl(card);
    cardControl->MoveOnDrag(true);
    m_GUI->RegisterFunction(target, ZGUIM_LEFTDROP, &Record<5>, 0);

    // Press on the card and move: it leaves its frame and follows the pointer in screen coordinates.
    Send(ZGUIM_LEFTPRESS, 20, 20);
    Send(ZGUIM_POINTERMOVED, 30, 25);
    ASSERT_TRUE(m_GUI->GetDrag().IsActive());
    EXPECT_EQ(m_GUI->GetDrag().GetControl(), cardControl);
    EXPECT_EQ(m_GUI->FindControl(source)->GetChildCount(), 0u);
    EXPECT_EQ(cardControl->GetBoundRec().MinX, 20);
    EXPECT_EQ(cardControl->GetBoundRec().MinY, 15);
    Send(ZGUIM_POINTERMOVED, 450, 60);
    EXPECT_EQ(cardControl->GetBoundRec().MinX, 440);
    EXPECT_EQ(cardControl->GetBoundRec().MinY, 50);

    // Dropping over nothing puts it back where it was.
    Send(ZGUIM_POINTERMOVED, 300, 300);
    Send(ZGUIM_LEFTRELEASE, 300, 300);
    EXPECT_FALSE(m_GUI->GetDrag().IsActive());
    EXPECT_EQ(cardControl->GetParentControl(), m_GUI->FindControl(source));
    EXPECT_EQ(cardControl->GetBoundRec().MinX, 10);
    EXPECT_FALSE(cardControl->IsDragging());

    // Dropping on a control that takes the drop leaves the card for that callback to place.
    Send(ZGUIM_LEFTPRESS, 20, 20);
    Send(ZGUIM_POINTERMOVED, 30, 30);
    Send(ZGUIM_POINTERMOVED, 450, 60);
    Send(ZGUIM_LEFTRELEASE, 450, 60);
    EXPECT_EQ(Trace(), (Strings{"Target:5"}));
    EXPECT_FALSE(m_GUI->GetDrag().IsActive());
    EXPECT_EQ(cardControl->GetParentControl(), nullptr);
    EXPECT_TRUE(m_GUI->FindControl(target)->AddChild(cardControl, nullptr));
}

TEST_F(GUIRouting, TimedMovementAtGivenTimes)
{
    const uint32_t frame = Add(Desc(ZGUI_FRAME, "Panel", ZRect(100, 500, 300, 600)));
    RecordAll(*m_GUI, frame);
    ZGUIControl* panel = m_GUI->FindControl(frame);
    EXPECT_FALSE(panel->Move(0, 0, 1.0f)); // home already
    m_GUI->RememberID(frame);
    EXPECT_TRUE(m_GUI->Move(100, 0, 0.3f));
    EXPECT_FALSE(panel->Move(10, 0, 0.3f)); // already moving
    const struct
    {
        float Step;
        int Left;
        bool Animating;
    } steps[] = {{0.0f, 100, true}, {0.1f, 134, true}, {0.1f, 167, true}, {0.1f, 200, false}, {0.1f, 200, false}};
    for (const auto& step : steps) {
        m_GUI->Update(step.Step, nullptr);
        EXPECT_EQ(panel->GetBoundRec().MinX, step.Left);
        EXPECT_EQ(panel->GetBoundRec().MaxX - panel->GetBoundRec().MinX, 200);
        EXPECT_EQ(m_GUI->IsAnimating(), step.Animating);
    }
    EXPECT_TRUE(Trace().empty()); // a frame runs no callback at the end of its movement
    EXPECT_EQ(panel->GetMovementState(), -2);
    EXPECT_FALSE(panel->Move(10, 0, 1.0f)); // out already
    // Home again with the previous duration.
    EXPECT_TRUE(panel->Move(0, 0, -1.0f));
    m_GUI->Update(0.15f, nullptr);
    EXPECT_EQ(panel->GetBoundRec().MinX, 150);
    m_GUI->Update(0.15f, nullptr);
    EXPECT_EQ(panel->GetBoundRec().MinX, 100);
    EXPECT_EQ(panel->GetMovementState(), -1);
    EXPECT_TRUE(Trace().empty());
}

namespace {
ZGUI* g_released = nullptr;
bool ClearTheEngine(ZGUIControl*)
{
    ZGUI::NoteEngineCleared();
    g_released->Release();
    return true;
}
} // namespace

TEST_F(GUIRouting, ACallbackThatClearsTheEngineEndsTheRouting)
{
    const uint32_t frame = Add(Desc(ZGUI_FRAME, "F", ZRect(0, 0, 100, 100)));
    const uint32_t b = Add(Desc(ZGUI_PICTUREBOX, "B", ZRect(10, 10, 50, 50)), frame);
    m_GUI->RegisterFunction(b, ZGUIM_LEFTCLICK, &ClearTheEngine, 0);
    g_released = m_GUI;
    Send(ZGUIM_LEFTPRESS, 20, 20);
    ZMessagePacket packet;
    packet.Message = ZMessage{ZGUIM_LEFTRELEASE, Pos(20, 20), 0};
    EXPECT_TRUE(m_GUI->HandleMessage(&packet)); // the sheet is gone when this returns
    m_GUI = nullptr;
    EXPECT_EQ(packet.Message.Type, static_cast<uint32_t>(ZGUIM_LEFTRELEASE));
}

TEST_F(GUIRouting, DrawsSpritesAtTheSheetsPlacesWithTooltipsAndTitles)
{
    ZClassFarm& farm = ZClassFarm::GetInstance();
    farm.RegisterManagerOf(ZTexture::ClassID);
    for (const char* name : {"GUI/menu.dds", "GUI/button.dds"}) {
        auto* texture = new ZTexture(name);
        texture->SetName(name);
        ASSERT_TRUE(farm.ForbidenAddObject(texture));
    }
    ZGUI_CONTROL_DESC frameDesc = Desc(ZGUI_FRAME, "Menu", ZRect(100, 50, 500, 450), "GUI/menu.dds");
    frameDesc.RecTexture[0] = ZRect(0, 0, 256, 256);
    const uint32_t frame = Add(frameDesc);
    ZGUI_CONTROL_DESC buttonDesc = Desc(ZGUI_BUTTON, "Start", ZRect(20, 30, 220, 70), "GUI/button.dds");
    buttonDesc.RecTexture[0] = ZRect(0, 0, 128, 32);
    std::strcpy(buttonDesc.ToolTip, "Begins a new game");
    buttonDesc.FontColor = 0xFFFFFF00u;
    const uint32_t button = Add(buttonDesc, frame);
    Add(Desc(ZGUI_PICTUREBOX, "Missing", ZRect(0, 0, 5, 5), "GUI/none.dds"), frame);

    ZGUI::SetActiveGUI(m_GUI);    // fetches the textures
    m_GUI->Update(1.0f, nullptr); // the button's fade is over
    guitest::SpriteDevice device;
    m_GUI->Render(&device, nullptr);
    ASSERT_EQ(device.Sprites.size(), 2u); // a missing texture draws nothing
    EXPECT_EQ(device.Sprites[0].Texture, "GUI/menu.dds");
    EXPECT_EQ(Text(device.Sprites[0].Dest), "100,50,500,450");
    EXPECT_EQ(Text(device.Sprites[0].Source), "0,0,256,256");
    EXPECT_EQ(device.Sprites[1].Texture, "GUI/button.dds");
    EXPECT_EQ(Text(device.Sprites[1].Dest), "120,80,320,120");
    EXPECT_EQ(device.Sprites[1].Opacity, 1.0f);
    EXPECT_TRUE(m_Font.Calls.empty()); // no tooltip before the pointer rested on it

    // The pointer over the button: its tooltip after the children.
    m_Scene.CursorX = 200;
    m_Scene.CursorY = 100;
    Send(ZGUIM_POINTERMOVED, 200, 100);
    m_GUI->FindControl(button)->ShowTitle(true);
    device.Sprites.clear();
    m_GUI->Render(&device, nullptr);
    EXPECT_EQ(m_Font.Calls, (Strings{"text 0 Start 120,80,320,120 ffffff00", "tip Begins a new game 32,92"}));
    // An invisible sheet draws nothing.
    device.Sprites.clear();
    m_GUI->Show(false);
    m_GUI->Render(&device, nullptr);
    EXPECT_TRUE(device.Sprites.empty());
    m_GUI->Show(true);
    m_GUI->Release();
    m_GUI = nullptr;
}

TEST_F(GUIRouting, TheDraggedControlIsDrawnLastAtHalfOpacity)
{
    ZClassFarm& farm = ZClassFarm::GetInstance();
    farm.RegisterManagerOf(ZTexture::ClassID);
    auto* texture = new ZTexture("GUI/card.dds");
    texture->SetName("GUI/card.dds");
    ASSERT_TRUE(farm.ForbidenAddObject(texture));
    const uint32_t frame = Add(Desc(ZGUI_FRAME, "F", ZRect(0, 0, 200, 200)));
    const uint32_t card = Add(Desc(ZGUI_PICTUREBOX, "Card", ZRect(10, 10, 50, 50), "GUI/card.dds"), frame);
    // A root with a higher id: drawn above the frame, but the frame wins the hit test.
    Add(Desc(ZGUI_PLAINFRAME, "Above", ZRect(0, 0, 300, 300), "GUI/card.dds"));
    m_GUI->FindControl(card)->MoveOnDrag(true);
    ZGUI::SetActiveGUI(m_GUI);
    Send(ZGUIM_LEFTPRESS, 20, 20);
    Send(ZGUIM_POINTERMOVED, 25, 20);
    guitest::SpriteDevice device;
    m_GUI->Render(&device, nullptr);
    ASSERT_EQ(device.Sprites.size(), 2u);
    EXPECT_EQ(Text(device.Sprites[0].Dest), "0,0,300,300");
    EXPECT_EQ(Text(device.Sprites[1].Dest), "15,10,55,50");
    EXPECT_EQ(device.Sprites[1].Opacity, 0.5f);
    m_GUI->Release();
    m_GUI = nullptr;
}

// A rubber band over the scene ends, and is no longer shown, however the drag ends: released over a panel
// that was shown over it meanwhile (the mission's end) or cut by another sheet becoming the active one.
TEST_F(GUIRouting, TheRubberBandEndsOverAPanelShownMeanwhileAndWithItsSheet)
{
    const uint32_t id = Add(Desc(ZGUI_PICTUREBOX, "End", ZRect(100, 100, 300, 300)));
    ZGUIControl* end = m_GUI->FindControl(id);
    end->Show(false);
    Send(ZGUIM_LEFTPRESS, 50, 50);
    Send(ZGUIM_POINTERMOVED, 150, 150);
    end->Show(true);
    Send(ZGUIM_POINTERMOVED, 160, 160);
    Send(ZGUIM_LEFTRELEASE, 160, 160);
    EXPECT_FALSE(ZGUI::selecting);
    EXPECT_EQ(m_Scene.Calls, (Strings{"show 1", "box 50,50,50,50", "box 50,50,150,150", "show 0", "apply"}));

    end->Show(false);
    m_Scene.Calls.clear();
    ZGUI* other = new ZGUI();
    Send(ZGUIM_LEFTPRESS, 50, 50);
    ZGUI::SetActiveGUI(other);
    EXPECT_FALSE(ZGUI::selecting);
    EXPECT_EQ(m_Scene.Calls, (Strings{"show 1", "box 50,50,50,50", "show 0"}));
    other->Release();
}

// Whatever a control does with the pointer's messages, its tool tip shows while the pointer rests on it: a
// bar and a text box as well as a button.
TEST_F(GUIRouting, EveryControlUnderThePointerShowsItsToolTip)
{
    const uint32_t frame = Add(Desc(ZGUI_FRAME, "Panel", ZRect(100, 100, 500, 300)));
    const ZGUI_CONTROL_TYPE types[] = {ZGUI_BUTTON, ZGUI_PROGRESSBAR, ZGUI_TEXTBOX};
    for (int i = 0; i < 3; ++i) {
        ZGUI_CONTROL_DESC d = Desc(types[i], "Value", ZRect(10, 10 + 50 * i, 110, 40 + 50 * i));
        std::snprintf(d.ToolTip, sizeof d.ToolTip, "Tip %d", i);
        Add(d, frame);
    }
    for (int i = 0; i < 3; ++i) {
        const int y = 100 + 20 + 50 * i;
        m_Scene.CursorX = 150;
        m_Scene.CursorY = y;
        Send(ZGUIM_POINTERMOVED, 150, y);
        m_Font.Calls.clear();
        guitest::SpriteDevice device;
        m_GUI->Render(&device, nullptr);
        const std::string tip = "tip Tip " + std::to_string(i);
        bool shown = false;
        for (const std::string& call : m_Font.Calls)
            shown = shown || call.rfind(tip, 0) == 0;
        EXPECT_TRUE(shown) << tip << " (control type " << types[i] << ")";
    }
}

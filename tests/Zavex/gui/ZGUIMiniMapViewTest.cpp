// The minimap view: map points under the view, the camera moved by clicks, right-click orders for the
// selection panel's units, and the outline clipped to the view.
#include "gui/ZGUIMiniMapView.h"

#include "api/Zavex.h"
#include "core/IMessageRouting.h"
#include "core/ZMessageServer.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUI.h"
#include "gui/ZGUISelectionBox.h"
#include "render/ZCamera.h"
#include "render/ZViewport.h"
#include "render/ZTexture.h"
#include "support/RecordingRenderWindow.h"
#include "world/ZMiniMap.h"
#include "units/ZUnitTypes.h"

#include "Zavex/gui/GUITestDoubles.h"
#include "Zavex/scene/SceneUnitFakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {
using Point = ZGUIMiniMapView::Point;

// Builds a pointer message with the position packed into one field, the form in which the view
// reads it.
ZMessage At(uint32_t type, long x, long y)
{
    return ZMessage{type, ZGUIGeometry::PackedPosition(static_cast<int32_t>(x), static_cast<int32_t>(y)), 0};
}

// Routing for a single unit. Packets for the game server are dropped, and a receiver is found only
// if its id is that of Unit.
struct Routing : IMessageRouting
{
    ZObject* Unit = nullptr;
    void SendToGameServer(ZMessagePacket*) override {}
    ZObject* FindReceiver(uint32_t id) override
    {
        if (!Unit || Unit->GetObjID() != id)
            return nullptr;
        // The caller gets a reference of its own, so releasing it does not take away the one the
        // scene's unit lives on.
        Unit->AddRef();
        return Unit;
    }
};

class MiniMapViewTest : public scenetest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The message server is a single shared object, so messages left by another test are
        // dropped here and again in TearDown. The routing is a member of the fixture and has to be
        // taken out before the fixture goes.
        ZMessageServer::GetInstance().ResetMessages();
        ZMessageServer::SetRouting(&routing);
        AddPlayer("US", 1);
        ZViewport* viewport = Zavex::GetInstance().CreateViewPort(static_cast<ZVIEWPORTTYPE>(2),
                                                                  new RecordingRenderWindow(1, 640, 480, nullptr));
        ASSERT_NE(viewport, nullptr);
        camera = viewport->GetCamera();
        // The eye stands 30 units behind the look-at in z and 30 above it. The click test relies
        // on the first of these.
        camera->SetLookAt(ZVector3(100.0f, 10.0f, 100.0f));
        camera->SetPosition(ZVector3(100.0f, 40.0f, 70.0f));
        ZGUI_CONTROL_DESC description{};
        description.BoundRect = ZRect(10, 20, 138, 148); // 128 x 128: four map units a pixel
        view = std::make_unique<ZGUIMiniMapView>(description);
    }
    void TearDown() override
    {
        view.reset();
        ZGUI::ResetDefaultAction();
        ZMessageServer::GetInstance().ResetMessages();
        ZMessageServer::SetRouting(nullptr);
        scene->Clear();
        SceneFixture::TearDown();
    }
    Routing routing;
    ZCamera* camera = nullptr;
    std::unique_ptr<ZGUIMiniMapView> view;
};

TEST_F(MiniMapViewTest, ClicksMoveTheCameraOverTheMapPointTurnedByHalfATurn)
{
    // The view's top left corner stands for the far end of the map on both axes, which is the half
    // turn of the test's name.
    const ZVector3 corner = view->MapPoint(10, 20, 0.0f);
    EXPECT_FLOAT_EQ(corner.x, 512.0f - ZCamera::RangeXMin);
    EXPECT_FLOAT_EQ(corner.z, 512.0f - ZCamera::RangeZMin);

    EXPECT_TRUE(view->ProcessMessage(At(ZGUIM_LEFTPRESS, 10 + 64, 20 + 96)));
    // The expected point comes from MapPoint itself, so these lines check that the camera goes
    // there and keeps its height, not the mapping.
    const ZVector3 expected = view->MapPoint(74, 116, 10.0f);
    EXPECT_FLOAT_EQ(camera->GetLookAt().x, expected.x);
    EXPECT_FLOAT_EQ(camera->GetLookAt().z, expected.z);
    EXPECT_FLOAT_EQ(camera->GetLookAt().y, 10.0f);
    EXPECT_FLOAT_EQ(camera->GetPosition().z, expected.z - 30.0f); // the eye keeps its place to the look-at

    // A drag outside the view does not move the camera; taken all the same.
    const ZVector3 before = camera->GetLookAt();
    // 300,300 lies outside the view, which ends at 138,148. The true answer means the message is
    // used up, not that anything moved.
    EXPECT_TRUE(view->ProcessMessage(At(ZGUIM_LEFTDRAG, 300, 300)));
    EXPECT_EQ(camera->GetLookAt(), before);
    EXPECT_TRUE(view->ProcessMessage(At(ZGUIM_ENTER, 0, 0)));
    // The point is inside the view, yet the click is not taken: the press has already done the
    // work.
    EXPECT_FALSE(view->ProcessMessage(At(ZGUIM_LEFTCLICK, 20, 30)));
}

TEST_F(MiniMapViewTest, ARightClickGivesTheArmedOrderThereAndDisarms)
{
    scenetest::FakeUnit* unit = AddUnit(1, 1, 50.0f, 50.0f);
    // Orders are addressed by object id, so the routing must know the unit before any can arrive.
    routing.Unit = unit;
    ZGUISelectionBox box{ZGUI_CONTROL_DESC()};
    scene->Select(unit, false);
    float elapsed = 0.0f;
    // The box picks up the scene's selection on its update. Without this call it would hold no
    // unit for the view to command.
    box.Update(elapsed);
    ASSERT_EQ(box.GetSelected(0), unit);

    ZGUI::ResetDefaultAction();
    // Read after a reset and kept for comparison, so the test does not depend on which order is
    // the default.
    const ZUNITCOMMANDS atRest = ZGUI::DefaultAction;
    // Another order armed (guard): the click only disarms.
    ZGUI::SetDefaultAction(ZUC_GUARD);
    EXPECT_TRUE(view->ProcessMessage(At(ZGUIM_RIGHTPRESS, 40, 50)));
    EXPECT_EQ(ZGUI::DefaultAction, atRest);
    // The message server is run before looking, so an order still waiting in it would show up
    // here.
    ZMessageServer::GetInstance().Update(0.0f);
    EXPECT_TRUE(unit->Messages.empty());

    ZGUI::SetDefaultAction(ZUC_ATTACK);
    EXPECT_TRUE(view->ProcessMessage(At(ZGUIM_RIGHTPRESS, 40, 50)));
    EXPECT_EQ(ZGUI::DefaultAction, atRest);
    ZMessageServer::GetInstance().Update(0.0f);
    // One click with the attack order armed gives exactly one message, and its target is the map
    // point under the pointer at height 0.
    ASSERT_EQ(unit->Messages.size(), 1u);
    ASSERT_TRUE(unit->Messages[0].HasOrder);
    const ZVector3 target = view->MapPoint(40, 50, 0.0f);
    EXPECT_FLOAT_EQ(unit->Messages[0].Order.Position.x, target.x);
    EXPECT_FLOAT_EQ(unit->Messages[0].Order.Position.z, target.z);
}

TEST_F(MiniMapViewTest, TheMapsPartUnderACameraRangeFarBeyondTheMapIsHeldToWholeNumbers)
{
    ZTexture units("units");
    units.SetWidth(128);
    units.SetHeight(128);
    // A static pointer to a local texture, so it is set back to null before the test ends.
    ZMiniMap::ViewTexture = &units;
    auto* gui = new ZGUI();
    // The sheet takes over the view. The fixture's pointer is empty from here on, and the reset in
    // TearDown has nothing left to delete.
    gui->AddRootControl(view.release());
    struct Case
    {
        float min, max;
        ZRect source;
    };
    // The ordinary range reaches 5 pixels past each edge of the 128 pixel texture. The huge one
    // gives edges no 32 bit integer can hold, and as C++ leaves such a conversion undefined, they
    // have to be held to the integer limits first.
    for (const Case& c : {Case{0.0f, 512.0f, ZRect(-5, -5, 133, 133)},
                          Case{-1.0e30f, 1.0e30f, ZRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX)}}) {
        ZCamera::RangeXMin = ZCamera::RangeZMin = c.min;
        ZCamera::RangeXMax = ZCamera::RangeZMax = c.max;
        guitest::SpriteDevice device;
        gui->Render(&device, nullptr);
        ASSERT_EQ(device.Sprites.size(), 1u) << c.max;
        const ZRect& source = device.Sprites[0].Source;
        EXPECT_EQ(source.MinX, c.source.MinX) << c.max;
        EXPECT_EQ(source.MinY, c.source.MinY) << c.max;
        EXPECT_EQ(source.MaxX, c.source.MaxX) << c.max;
        EXPECT_EQ(source.MaxY, c.source.MaxY) << c.max;
    }
    gui->Release();
    ZMiniMap::ViewTexture = nullptr;
    // The ranges are statics shared with all other users of the camera, so they go back to 0 and
    // 511.
    ZCamera::RangeXMin = ZCamera::RangeZMin = 0.0f;
    ZCamera::RangeXMax = ZCamera::RangeZMax = 511.0f;
}

TEST(ZGUIMiniMapViewClip, OnlyTheOutlineInsideTheViewIsDrawn)
{
    const ZRect rect(0, 0, 100, 100);
    struct Case
    {
        const char* name;
        Point a, b;
        bool drawn;
        Point from, to;
    };
    // The line is given back starting from its inside end, so "in from the left" comes out turned
    // round: from 50,20 to the edge at 0,20. A line with both ends outside is not drawn, even
    // where it crosses the view. From 50,50 to 50,-50 the top edge is met halfway, at 50,0.
    const Case cases[] = {
        {"inside", {10, 10}, {90, 50}, true, {10, 10}, {90, 50}},
        {"out through the top", {50, 50}, {50, -50}, true, {50, 50}, {50, 0}},
        {"out through the right", {50, 50}, {150, 50}, true, {50, 50}, {100, 50}},
        {"in from the left", {-50, 20}, {50, 20}, true, {50, 20}, {0, 20}},
        {"crossing, both ends outside", {-50, 50}, {150, 50}, false, {}, {}},
        {"out to far beyond the view", {50, 50}, {1.0e30f, 50}, true, {50, 50}, {100, 50}},
    };
    for (const Case& c : cases) {
        Point from{};
        Point to{};
        ASSERT_EQ(ZGUIMiniMapView::ClipLine(rect, c.a, c.b, from, to), c.drawn) << c.name;
        // Without a drawn line the two result points mean nothing and are not compared.
        if (!c.drawn)
            continue;
        EXPECT_FLOAT_EQ(from.X, c.from.X) << c.name;
        EXPECT_FLOAT_EQ(from.Y, c.from.Y) << c.name;
        EXPECT_FLOAT_EQ(to.X, c.to.X) << c.name;
        EXPECT_FLOAT_EQ(to.Y, c.to.Y) << c.name;
    }
}
} // namespace

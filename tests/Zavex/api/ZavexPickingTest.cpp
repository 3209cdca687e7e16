// Picking and selection through the facade over a real terrain and the render stand-in's pick ray: the
// window looks straight down on a flat 64 x 64 map, 10 pixels to a map unit, so window point (10x, 10z) lies
// over map point (x, z). Modifier keys come as window-system events through the input object.
#include "ZSDLInput.h"
#include "ZScanCodes.h"
#include "api/ZInputDevice.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZRect.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIFrame.h"
#include "render/ZRenderDriver.h"
#include "support/FileFixtures.h"
#include "support/RecordingRenderWindow.h"
#include "support/TerrainFixtures.h"
#include "world/ZMap.h"

#include "Zavex/scene/SceneUnitFakes.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

using scenetest::FakeUnit;

namespace {
constexpr uint32_t Human = 1;
constexpr uint32_t Enemy = 2;
constexpr long Scale = 10; // pixels per map unit

// Sends one key event the way the window system would. The engine's key code is turned back into
// an SDL scancode by trying each scancode until ZPlatformKeyFromSDL gives that code; the first
// match wins. If none matches, the zero-initialised scancode stays and the event is still sent.
// The input update follows the event, so the modifier state is refreshed before the caller's next
// click or drag.
void Key(uint8_t code, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        if (ZPlatformKeyFromSDL(s) == code) {
            event.key.keysym.scancode = static_cast<SDL_Scancode>(s);
            break;
        }
    }
    ZSDLInput::OnEvent(&event, nullptr);
    ZavexInputUpdate();
}

// Gives each test a level map, a human and an enemy player, a reset input object and a 640 x 640
// window. The tests add units, act through the API functions and compare the resulting selection.
class PickingTest : public scenetest::SceneFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the scene used below comes from it. A failing ASSERT leaves
        // SetUp at once, so each later step can count on the earlier ones.
        SceneFixture::SetUp();
        ZSDLInput::Get().Reset();
        ASSERT_TRUE(ZavexInputInit(nullptr, 7));
        AddPlayer("US", Human);
        AddPlayer("Enemy", Enemy);
        // The image is zero everywhere, which leaves the ground at y = 0, as the first test
        // checks.
        const terrain::Image image = fixtures::MakeImage(64, 64, [](uint32_t, uint32_t) { return uint8_t(0); });
        const std::filesystem::path file = m_Temp / "flat.map";
        fixtures::WriteFileBytes(file, terrain::TerrainFileBytes(image, true));
        auto* map = new ZMap();
        ASSERT_EQ(fixtures::LoadMap(*map, file, scene), 0);
        map->Release();

        // Camera space: x along map x, y along -z, looking down from height 100.
        ZRenderDriver::ViewMatrix = ZMatrix4(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, -100, 0, 0, 0, 1);
        // The box spans 64 units each way with its top at camera y = 0. Map point (20, 0, 30)
        // becomes (20, -30, -100) in camera space: 20/64 of 640 pixels is 200 across, 30/64 is 300
        // down, and the depth of 100 lies between the planes at 1 and 200.
        ZRenderDriver::ProjectionMatrix.SetOrtho(0.0f, 64.0f, -64.0f, 0.0f, 1.0f, 200.0f);
        window = new RecordingRenderWindow(1, 64 * Scale, 64 * Scale, nullptr);
        ASSERT_NE(Zavex::GetInstance().CreateViewPort(static_cast<ZVIEWPORTTYPE>(2), window), nullptr);
    }
    void TearDown() override
    {
        ZavexInputDestroy();
        ZSDLInput::Get().Reset();
        scene->Clear();
        // Both matrices are static members of the driver, so the values from SetUp would otherwise
        // carry over into later tests.
        ZRenderDriver::ViewMatrix.Identity();
        ZRenderDriver::ProjectionMatrix.Identity();
        SceneFixture::TearDown();
    }

    // Keeps the scene's own order, so the comparisons in the tests check the order of selection as
    // well as its members.
    std::vector<ZObject*> Selection() const
    {
        std::vector<ZObject*> entries;
        for (long i = 0; i < scene->SelectionCount(); ++i)
            entries.push_back(scene->GetSelectedObject(i));
        return entries;
    }
    // Turns a map coordinate into a pixel and drops the fraction: 10.5 becomes 105.
    static long Px(float mapUnits) { return static_cast<long>(mapUnits * Scale); }
    // The box must be set before it is applied, since applying takes no corners of its own. The
    // corners are passed on as given, so x0 may be greater than x1 for a drag to the left.
    static long Drag(long x0, long y0, long x1, long y1)
    {
        ZRect box(x0, y0, x1, y1);
        ZavexSetSelectionBox(box);
        return ZavexApplySelectionBox();
    }

    fixtures::TempFolder m_Temp;
    RecordingRenderWindow* window = nullptr; // owned by the viewport
};

// The other tests rest on this mapping, so it is checked both ways: a map point projected to a
// pixel, and a pixel picked back to the ground, where (205, 305) must give (20.5, 30.5).
TEST_F(PickingTest, TheStandInRayAndProjectionMatchTheTestView)
{
    EXPECT_EQ(Zavex::GetInstance().GetSceneManager(), scene);
    ZVector3 screen;
    window->Project(ZVector3(20.0f, 0.0f, 30.0f), screen);
    EXPECT_NEAR(screen.x, 200.0f, 1e-2f);
    EXPECT_NEAR(screen.y, 300.0f, 1e-2f);
    const ZVector3 ground = Zavex::GetInstance().PickGroundPoint(205, 305);
    EXPECT_NEAR(ground.x, 20.5f, 1e-3f);
    EXPECT_NEAR(ground.z, 30.5f, 1e-3f);
    EXPECT_NEAR(ground.y, 0.0f, 1e-3f);
}

TEST_F(PickingTest, AClickSelectsEveryOwnUnitUnderThePointerAndModifiersAddOrRemove)
{
    FakeUnit* a = AddUnit(Human, 1, 10.5f, 10.5f);
    FakeUnit* b = AddUnit(Human, 2, 10.7f, 10.5f); // overlaps a
    FakeUnit* c = AddUnit(Human, 3, 30.5f, 30.5f);
    FakeUnit* enemy = AddUnit(Enemy, 4, 40.5f, 40.5f);
    FakeUnit* dead = AddUnit(Human, 5, 50.5f, 50.5f);
    dead->SetDead(true);

    // Pixel (106, 105) is map point (10.6, 10.5), a tenth of a unit from the centres of both a and
    // b, so one click has to take both.
    EXPECT_EQ(ZavexEngineClick(Px(10.6f), Px(10.5f), 0), 0);
    EXPECT_EQ(Selection(), (std::vector<ZObject*>{a, b}));
    // A plain click elsewhere replaces the selection; on the ground it empties it.
    ZavexEngineClick(Px(30.5f), Px(30.5f), 0);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{c});
    ZavexEngineClick(Px(20.0f), Px(20.0f), 0);
    EXPECT_EQ(ZavexEngineSelectionCount(), 0u);
    // Enemies and the dead are never picked.
    ZavexEngineClick(Px(40.5f), Px(40.5f), 0);
    ZavexEngineClick(Px(50.5f), Px(50.5f), 0);
    // The selection was already empty before these two clicks, so a count of zero means that
    // neither of them added anything.
    EXPECT_EQ(ZavexEngineSelectionCount(), 0u);
    EXPECT_FALSE(enemy->IsFlagSet(ZSceneManager::FlagSelected));

    // Control adds, alt removes.
    ZavexEngineClick(Px(30.5f), Px(30.5f), 0);
    // The key stays down across the click and is let go right after it; otherwise the next click
    // would still carry the modifier.
    Key(ZInputDevice::KeyLeftCtrl, true);
    ZavexEngineClick(Px(10.6f), Px(10.5f), 0);
    Key(ZInputDevice::KeyLeftCtrl, false);
    // c was selected first and the control click appends to it, which is why c leads the list.
    EXPECT_EQ(Selection(), (std::vector<ZObject*>{c, a, b}));
    Key(ZInputDevice::KeyRightAlt, true);
    ZavexEngineClick(Px(10.6f), Px(10.5f), 0);
    Key(ZInputDevice::KeyRightAlt, false);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{c});
}

TEST_F(PickingTest, ADoubleClickSelectsTheUnitsOfItsDescriptionOnly)
{
    // These two units are never added to the scene. They serve as descriptions shared by the units
    // below, which is how a double click can tell riflemen from medics.
    FakeUnit rifleman;
    rifleman.SetName("Rifleman");
    FakeUnit medic;
    medic.SetName("Medic");
    std::vector<FakeUnit*> units;
    const float xs[] = {5.5f, 15.5f, 25.5f, 35.5f};
    FakeUnit* kinds[] = {&rifleman, &medic, &rifleman, &rifleman};
    for (int i = 0; i < 4; ++i) {
        units.push_back(AddUnit(Human, static_cast<uint32_t>(i + 1), xs[i], 5.5f));
        units.back()->SetDescription(kinds[i]); // takes the description's values, its place too
        units.back()->PlaceAt(xs[i], 5.5f);
    }
    // This one is a rifleman too, so its absence from the result below comes from being dead and
    // not from its description.
    units[3]->SetDead(true);
    ZavexEngineClick(Px(15.5f), Px(5.5f), 0); // the medic
    // The medic is selected at this point and must be gone afterwards: a double click replaces the
    // selection just as a plain click does.
    EXPECT_EQ(ZavexEngineDoubleClick(Px(5.5f), Px(5.5f)), 0);
    EXPECT_EQ(Selection(), (std::vector<ZObject*>{units[0], units[2]}));
    // The flag lasts only for that click.
    ZavexEngineClick(Px(5.5f), Px(5.5f), 0);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{units[0]});
    // The descriptions are locals that end with this body, while the scene is cleared later, in
    // TearDown. Detaching them first keeps the units from pointing at destroyed objects.
    for (FakeUnit* unit : units)
        unit->SetDescription(nullptr);
}

TEST_F(PickingTest, ADragSelectsTheOwnUnitsWhosePositionsItCovers)
{
    FakeUnit* a = AddUnit(Human, 1, 10.5f, 10.5f);
    FakeUnit* b = AddUnit(Human, 2, 12.5f, 14.5f);
    FakeUnit* outside = AddUnit(Human, 3, 30.5f, 10.5f);
    AddUnit(Enemy, 4, 11.5f, 11.5f);

    struct Case
    {
        const char* name;
        long x0, y0, x1, y1;
        std::vector<ZObject*> selected;
    };
    // The first box covers pixels 90 to 130 across and 90 to 150 down. That takes in a at (105,
    // 105), b at (125, 145) and the enemy at (115, 115), which must not be selected. Each drag
    // replaces what the row before it selected, so the empty-ground row has to clear the
    // selection.
    const Case cases[] = {
        {"left to right", Px(9), Px(9), Px(13), Px(15), {a, b}},
        {"right to left, bottom to top", Px(13), Px(15), Px(9), Px(9), {a, b}},
        {"only one", Px(9), Px(9), Px(11), Px(11), {a}},
        {"empty ground", Px(40), Px(40), Px(50), Px(50), {}},
        {"one pixel: a click at its middle", Px(30.5f), Px(10.5f), Px(30.5f) + 1, Px(10.5f), {outside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Drag(c.x0, c.y0, c.x1, c.y1), 0);
        EXPECT_EQ(Selection(), c.selected);
    }

    // Alt takes the covered units out; while the pause picture shows a drag does nothing.
    Drag(Px(9), Px(9), Px(13), Px(15));
    Key(ZInputDevice::KeyLeftAlt, true);
    // This box ends at pixel 110, so it covers a but not b at (125, 145), and b alone remains.
    Drag(Px(9), Px(9), Px(11), Px(11));
    Key(ZInputDevice::KeyLeftAlt, false);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{b});
    ZavexEngineShowPause(true);
    // Without the pause this box would reach all three human units, including the one at (305,
    // 105), so an unchanged selection shows that the drag was ignored.
    Drag(Px(9), Px(9), Px(40), Px(40));
    EXPECT_EQ(Selection(), std::vector<ZObject*>{b});
    ZavexEngineShowPause(false);
}

TEST_F(PickingTest, GroupsHoldTheSelectionUnderTheirNumbers)
{
    FakeUnit* a = AddUnit(Human, 1, 10.5f, 10.5f);
    FakeUnit* b = AddUnit(Human, 2, 20.5f, 10.5f);
    ZavexEngineClick(Px(10.5f), Px(10.5f), 0);
    EXPECT_EQ(ZavexEngineCreateGroup(1), 0);
    // The plain click drops a from the selection, so group 2 receives b alone.
    ZavexEngineClick(Px(20.5f), Px(10.5f), 0);
    ZavexEngineCreateGroup(2);
    ZavexEngineCreateGroup(10); // no such group
    EXPECT_FALSE(ZavexEngineGroupExists(10));
    EXPECT_FALSE(ZavexEngineGroupExists(-1));
    EXPECT_TRUE(ZavexEngineGroupExists(1));

    // b is the current selection here, so getting a back proves that group 1 kept its own content
    // and that choosing a group replaces the selection.
    ZavexEngineSelectGroup(1);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{a});
    ZavexEngineSelectGroup(2);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{b});
    ZavexEngineDisbandGroup(2);
    EXPECT_FALSE(ZavexEngineGroupExists(2));
    ZavexEngineSelectGroup(2); // empty: the selection stays
    ZavexEngineSelectGroup(1);
    EXPECT_EQ(Selection(), std::vector<ZObject*>{a});
}

TEST_F(PickingTest, ThePointerAnimationIndexStaysBelowNine)
{
    // An index of 9 or more falls back to 0 instead of being cut to the highest valid one: 1000
    // gives 0, not 8. The call returns 0 in either case.
    const struct
    {
        unsigned given;
        int32_t kept;
    } cases[] = {{8, 8}, {9, 0}, {0, 0}, {3, 3}, {1000, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZavexEngineSetPointerAnimIndex(c.given), 0);
        EXPECT_EQ(Zavex::GetInstance().GetPointerAnimIndex(), c.kept) << c.given;
    }
}

TEST_F(PickingTest, HoverTellsTheGUIWhatLiesUnderThePointer)
{
    FakeUnit* own = AddUnit(Human, 1, 10.5f, 10.5f);
    FakeUnit* enemy = AddUnit(Enemy, 2, 20.5f, 10.5f);
    own->FlagEnable(ZSceneManager::FlagInSight);
    enemy->FlagEnable(ZSceneManager::FlagInSight);
    Zavex& facade = Zavex::GetInstance();
    facade.SetPlaying(true);
    ZGUI::Pointer = 0;

    struct Case
    {
        const char* name;
        float x, z;
        bool selected;
        int32_t pointer;
    };
    const Case cases[] = {
        {"own unit, nothing selected", 10.5f, 10.5f, false, 10},
        {"ground", 30.5f, 30.5f, false, ZGUI::NoPointerOverride},
        {"own unit, selected", 10.5f, 10.5f, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selected)
            scene->Select(own, false);
        // Puts in a marker before each hover, so that the value checked afterwards, such as 10
        // over an own unit, must have been written by the hover itself.
        ZGUI::PointerOverride = -5;
        facade.SetCursorPos(static_cast<unsigned long>(Px(c.x)), static_cast<unsigned long>(Px(c.z)));
        EXPECT_EQ(ZavexEngineHover(), 0);
        EXPECT_EQ(ZGUI::PointerOverride, c.pointer);
    }

    // Over the in-game panel (below its top edge) the pointer is not over the scene.
    ZGUI_CONTROL_DESC description{};
    description.BoundRect = ZRect(0, 500, 640, 640);
    // The panel is a local that InGameFrame points to, so the pointer has to be reset before the
    // panel goes out of scope.
    ZGUIFrame panel(description);
    ZGUI::InGameFrame = &panel;
    // Pixel y = 600 lies within the panel's 500 to 640, so the hover gives 9 here instead of a
    // value for the scene.
    facade.SetCursorPos(static_cast<unsigned long>(Px(10.5f)), 600);
    ZavexEngineHover();
    EXPECT_EQ(ZGUI::PointerOverride, 9);
    ZGUI::InGameFrame = nullptr;

    // While the rubber band is up nothing changes.
    ZGUI::PointerOverride = -5;
    ZavexShowSelectionBox(true);
    // The pointer is back over the own unit, which gave 10 above; the marker stays because the
    // selection box is showing.
    facade.SetCursorPos(static_cast<unsigned long>(Px(10.5f)), static_cast<unsigned long>(Px(10.5f)));
    ZavexEngineHover();
    EXPECT_EQ(ZGUI::PointerOverride, -5);
    ZavexShowSelectionBox(false);
    facade.SetPlaying(false);
}
} // namespace

// The scene's view of the units, the map and the GUI: what the library installs, and the answers of the
// base classes when nothing is installed.
#include "render/ISceneGUI.h"
#include "render/ISceneUnits.h"
#include "render/ISceneWorld.h"
#include "render/ZSceneManager.h"

#include "core/ZNode.h"
#include "core/ZVector3.h"
#include "gui/ZGUI.h"
#include "units/ZPlayer.h"
#include "world/ZMap.h"
#include "world/ZMapScriptEntity.h"

#include "SceneUnitFakes.h"

#include <gtest/gtest.h>

using scenetest::FakeUnit;
using scenetest::ScenePlayer;

namespace {
// Adds nothing to the shared fixture, which supplies the scene, AddPlayer and AddUnit. It only
// gives these tests their own suite name.
class SceneInterfacesTest : public scenetest::SceneFixture
{
};

TEST_F(SceneInterfacesTest, TheLibraryInstallsTheUnitsMapAndGuiSides)
{
    ScenePlayer* player = AddPlayer("US", 1);
    FakeUnit* unit = AddUnit(1, 0, 3.0f, 4.0f);
    unit->SetDead(true);

    ISceneUnits& units = ZGetSceneUnits();
    EXPECT_EQ(scene->GetPlayer(0), player);
    // A unit is not a player, so the conversion answers null instead of casting blindly.
    EXPECT_EQ(units.AsPlayer(unit), nullptr);
    EXPECT_EQ(units.GetUnitCount(player), 1);
    EXPECT_EQ(units.GetUnit(player, 0), static_cast<ZNode*>(unit));
    EXPECT_EQ(units.AsEntity(unit), static_cast<ZEntity*>(unit));
    EXPECT_TRUE(units.IsDead(unit));
    EXPECT_FALSE(units.IsScenery(unit));
    EXPECT_TRUE(units.IsScenery(player)); // no entity: only drawn
    // The unit was marked dead above, so CanMove does not depend on that flag.
    EXPECT_TRUE(units.CanMove(unit));
    EXPECT_EQ(scene->GetPlayerUnit(0, 0), static_cast<ZEntity*>(unit));

    ZMap map;
    ISceneWorld& world = ZGetSceneWorld();
    EXPECT_EQ(world.AsMap(&map), &map);
    EXPECT_EQ(world.AsMap(player), nullptr);
    // A global that the world side reads and clears. ForgetScriptEntity must null it, or it would
    // keep pointing at this test's unit.
    LastAddedEntity = unit;
    EXPECT_EQ(world.GetScriptEntity(), static_cast<ZEntity*>(unit));
    world.ForgetScriptEntity();
    EXPECT_EQ(LastAddedEntity, nullptr);
    world.SetViewBounds(ZVector3(1.0f, 0.0f, 2.0f), ZVector3(30.0f, 0.0f, 40.0f));
    EXPECT_EQ(ZMap::FrustumMin, ZVector3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(ZMap::FrustumMax, ZVector3(30.0f, 0.0f, 40.0f));
    // The bounds are statics of ZMap, so they are zeroed again for the tests that follow.
    world.SetViewBounds(ZVector3(), ZVector3());

    ZGUI sheet;
    sheet.Show(true);
    ZGetSceneGUI().HideSheet(&sheet);
    EXPECT_FALSE(sheet.IsVisible());
}

TEST(SceneInterfacesDefaultTest, WithoutAnImplementationEveryAnswerIsNothing)
{
    // The installed sides are remembered before null replaces them, because they have to be put
    // back at the end.
    ISceneUnits& installedUnits = ZGetSceneUnits();
    ISceneWorld& installedWorld = ZGetSceneWorld();
    ISceneGUI& installedGui = ZGetSceneGUI();
    ZSetSceneUnits(nullptr);
    ZSetSceneWorld(nullptr);
    ZSetSceneGUI(nullptr);

    ScenePlayer player("US", 1);
    FakeUnit unit(scenetest::UnitID(1, 0));
    unit.SetDead(true);
    ISceneUnits& units = ZGetSceneUnits();
    EXPECT_NE(&units, &installedUnits);
    EXPECT_EQ(units.AsPlayer(&player), nullptr);
    EXPECT_EQ(units.AsEntity(&unit), nullptr);
    EXPECT_TRUE(units.IsScenery(&unit));
    // The unit is dead, but the base class does not look at it and gives its fixed answer.
    EXPECT_FALSE(units.IsDead(&unit));
    EXPECT_EQ(units.GetVoices(&unit, 0), nullptr);
    EXPECT_EQ(units.GetMineCount(), 0u);

    ZMap map;
    ISceneWorld& world = ZGetSceneWorld();
    EXPECT_EQ(world.AsMap(&map), nullptr);
    // Starts non-null, so the check below shows that GetObstacle clears it even when it finds
    // nothing. The non-zero bounds further down serve the same purpose.
    ZEntity* occupant = &unit;
    EXPECT_FALSE(world.GetObstacle(nullptr, 0, 0, &occupant));
    EXPECT_EQ(occupant, nullptr);
    ZVector3 min(1.0f, 1.0f, 1.0f);
    ZVector3 max(2.0f, 2.0f, 2.0f);
    world.GetViewBounds(min, max);
    EXPECT_EQ(min, ZVector3());
    EXPECT_EQ(max, ZVector3());

    EXPECT_EQ(ZGetSceneGUI().GetLoneSelectedUnit(), nullptr);

    // Without this, later tests in the process would run against the empty base classes. The
    // checks above are all EXPECTs, so a failing one does not return early and skip it.
    ZSetSceneUnits(&installedUnits);
    ZSetSceneWorld(&installedWorld);
    ZSetSceneGUI(&installedGui);
    EXPECT_EQ(&ZGetSceneUnits(), &installedUnits);
}
} // namespace

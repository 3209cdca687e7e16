// What the library wires between the scene and the folders around it: the map it publishes to render code,
// the services the units use by default, its view of the GUI, and the answers of the GUI side when nothing
// is installed.
#include "render/IMapGround.h"
#include "scene/ISceneGUI.h"
#include "scene/ZSceneManager.h"
#include "scene/ZSceneUnitServices.h"

#include "core/ZVector3.h"
#include "gui/ZGUI.h"
#include "units/ZUnitServices.h"
#include "world/ZMap.h"

#include "SceneUnitFakes.h"

#include <gtest/gtest.h>

using scenetest::FakeUnit;
using scenetest::ScenePlayer;

namespace {
class SceneInterfacesTest : public scenetest::SceneFixture
{
};

TEST_F(SceneInterfacesTest, TheSceneMapIsPublishedWhileTheSceneHoldsIt)
{
    EXPECT_EQ(ZGetSceneMap(), nullptr);
    auto* map = new ZMap();
    scene->AddObject(map);
    map->Release();
    EXPECT_EQ(ZGetSceneMap(), map);

    scene->Clear();
    EXPECT_EQ(ZGetSceneMap(), nullptr);
}

TEST_F(SceneInterfacesTest, UnitsUseTheScenesServicesAndFindItsPlayersAndUnits)
{
    ScenePlayer* player = AddPlayer("US", 1);
    FakeUnit* unit = AddUnit(1, 0, 3.0f, 4.0f);

    ZUnitServices& services = ZUnitServices::Get();
    EXPECT_EQ(&services, &ZSceneUnitServices::GetDefault());
    EXPECT_EQ(services.FindPlayer(1), player);
    EXPECT_EQ(services.FindObject(unit->GetObjID()), unit);
    EXPECT_EQ(scene->GetPlayerUnit(0, 0), static_cast<ZEntity*>(unit));
}

TEST_F(SceneInterfacesTest, TheSceneHidesSheetsThroughTheGuiSide)
{
    ZGUI sheet;
    sheet.Show(true);
    ZGetSceneGUI().HideSheet(&sheet);
    EXPECT_FALSE(sheet.IsVisible());
}

TEST(SceneInterfacesDefaultTest, WithoutAGuiSideNothingIsSelectedAlone)
{
    ISceneGUI& installedGui = ZGetSceneGUI();
    ZSetSceneGUI(nullptr);
    EXPECT_NE(&ZGetSceneGUI(), &installedGui);
    EXPECT_EQ(ZGetSceneGUI().GetLoneSelectedUnit(), nullptr);
    ZSetSceneGUI(&installedGui);
    EXPECT_EQ(&ZGetSceneGUI(), &installedGui);
}
} // namespace

// The scene as the obstacle maps read it at level load: each answer is the scene's own.
#include "scene/ZSceneObstacleSource.h"

#include "scene/ZSceneManager.h"

#include "SceneUnitFakes.h"

#include <gtest/gtest.h>

using scenetest::FakeUnit;

namespace {
class SceneObstacleSourceTest : public scenetest::SceneFixture
{
};

TEST_F(SceneObstacleSourceTest, AnswersWithThePlayersUnitsAndUpdatableEntitiesOfTheScene)
{
    AddPlayer("US", 1);
    AddPlayer("Enemy", 2);
    FakeUnit* own = AddUnit(1, 0, 3.0f, 4.0f);
    FakeUnit* enemy0 = AddUnit(2, 0, 10.0f, 10.0f);
    FakeUnit* enemy1 = AddUnit(2, 1, 12.0f, 10.0f);
    // Not a player's unit and not plain scenery: an updatable entity.
    auto* tank = new FakeUnit(scenetest::UnitID(0, 5), ENTID_TANK);
    scene->AddObject(tank);
    tank->Release();
    scene->SetActivePlayerID(9);

    ZSceneObstacleSource source(*scene);
    ASSERT_EQ(source.GetNumPlayers(), 2);
    ASSERT_EQ(source.GetPlayerUnitCount(0), 1);
    ASSERT_EQ(source.GetPlayerUnitCount(1), 2);
    EXPECT_EQ(source.GetPlayerUnit(0, 0), own);
    EXPECT_EQ(source.GetPlayerUnit(1, 0), enemy0);
    EXPECT_EQ(source.GetPlayerUnit(1, 1), enemy1);
    ASSERT_EQ(source.GetNumUpdEnt(), 1);
    EXPECT_EQ(source.GetUpdEnt(0), tank);
    EXPECT_FALSE(source.PushWater(tank));        // no water: the map pushes it itself
    EXPECT_EQ(source.GetLocalPlayerIndex(), 1u); // bits 9-11 of an object id: 9 & 7
    scene->Clear();
}
} // namespace

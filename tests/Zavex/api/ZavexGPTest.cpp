// The player family with the player manager registered: players are found or made by name, and the
// active one's unique id goes into the scene and into object ids.
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "units/ZPlayerManager.h"
#include "scene/ZSceneManager.h"
#include "units/ZPlayer.h"

#include <gtest/gtest.h>

TEST(ZavexGP, ActivatesPlayersByNameAndSide)
{
    EXPECT_EQ(ZavexGamePlayerInit(), 0);
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ASSERT_NE(farm.GetManager(31), nullptr);

    ASSERT_EQ(ZavexGPActivatePlayer("US", 1), 0);
    unsigned long id = 0;
    ASSERT_EQ(ZavexGPGetActivePlayerUniqueID(&id), 0);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(ZSceneManager::GetInstance().GetActivePlayerID(), 1u);
    ZPlayer* us = nullptr;
    ASSERT_EQ(ZavexGPGetActivePlayer(&us), 0);
    EXPECT_STREQ(us->GetName(), "US");
    EXPECT_EQ(us->GetKind(), 1u);

    ASSERT_EQ(ZavexGPActivatePlayer("Neutral", 0), 0);
    ZavexGPGetActivePlayerUniqueID(&id);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(ZSceneManager::GetInstance().GetNeutralPlayerID(), 2u);

    ASSERT_EQ(ZavexGPActivatePlayer("US", 1), 0); // found, not made again
    ZPlayer* again = nullptr;
    ZavexGPGetActivePlayer(&again);
    EXPECT_EQ(again, us);
    EXPECT_EQ(farm.GetObjectsCount(31), 2);
    EXPECT_EQ(ZavexGPActivatePlayer("Iraq", 7), E_FAIL); // no player of that kind

    // Clearing the players forgets the active one: no object id is made from a freed player.
    ZPlayerManager::GetInstance().RemoveAllPlayers();
    EXPECT_EQ(ZavexGPGetActivePlayerUniqueID(&id), E_FAIL);
    ASSERT_EQ(ZavexGPActivatePlayer("US", 1), 0);
    ZavexGPGetActivePlayerUniqueID(&id);
    EXPECT_EQ(id, 1u); // ids start again with every level

    ZPlayerManager::GetInstance().RemoveAllPlayers();
    ZSceneManager::DeleteInstance();
    ZClassFarm::DeleteInstance();
}

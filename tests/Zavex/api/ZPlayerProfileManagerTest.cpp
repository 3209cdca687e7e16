#include "api/ZPlayerProfileManager.h"

#include <gtest/gtest.h>

TEST(ZPlayerProfileManager, StartsWithTheDefaultProfileWithoutAStore)
{
    ZPlayerProfileManager* library = ZavexGetPlayerProfileManager();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library, ZavexGetPlayerProfileManager());

    ZPlayerProfileManager manager;
    EXPECT_EQ(manager.GetPlayersCount(), 1);
    EXPECT_EQ(manager.GetDefaultPlayer(), 0);
    EXPECT_EQ(manager.GetPlayerName(0), "Corin Ember");
    EXPECT_EQ(manager.GetPlayerCampaignStatus(0), 2);
    EXPECT_EQ(manager.GetPlayerDifficulty(0), 1);
    EXPECT_TRUE(manager.GetPlayerVoiceEnable(0));
}

TEST(ZPlayerProfileManager, AddsAtMostEightProfiles)
{
    ZPlayerProfileManager manager;
    for (int i = 1; i < ZPlayerProfileManager::MaxProfiles; ++i) {
        EXPECT_EQ(manager.AddPlayer(), i);
        EXPECT_EQ(manager.GetDefaultPlayer(), i);
        EXPECT_EQ(manager.GetPlayerCampaignStatus(i), 1); // a new profile
        EXPECT_EQ(manager.GetPlayerName(i), "");
    }
    EXPECT_EQ(manager.AddPlayer(), -1);
    EXPECT_EQ(manager.GetPlayersCount(), 8);
    EXPECT_EQ(manager.GetDefaultPlayer(), 7);
}

TEST(ZPlayerProfileManager, RemovingKeepsTheDefaultOnItsProfile)
{
    struct Case
    {
        int defaultPlayer;
        int removed;
        int expectedDefault;
        const char* expectedName; // of the default profile afterwards
    };
    // Profiles "p0".."p3"; profile 0 is never removed.
    const Case cases[] = {
        {3, 3, 2, "p2"}, // the last and default one goes: the one before it becomes the default
        {3, 1, 2, "p3"}, // an earlier one goes: the default still names p3
        {1, 2, 1, "p1"}, // a later one goes: nothing moves
        {2, 0, 2, "p2"}, // profile 0 stays
    };
    for (const Case& c : cases) {
        ZPlayerProfileManager manager;
        manager.SetPlayerName(0, "p0");
        for (int i = 1; i < 4; ++i) {
            manager.AddPlayer();
            manager.SetPlayerName(i, ("p" + std::to_string(i)).c_str());
        }
        manager.SetDefaultPlayer(c.defaultPlayer);
        manager.RemovePlayer(c.removed);
        EXPECT_EQ(manager.GetDefaultPlayer(), c.expectedDefault) << c.defaultPlayer << " " << c.removed;
        EXPECT_EQ(manager.GetPlayerName(manager.GetDefaultPlayer()), c.expectedName);
    }
}

TEST(ZPlayerProfileManager, VolumesRoundTripAndBadIndicesChangeNothing)
{
    ZPlayerProfileManager manager;
    manager.SetPlayerVolumes(0, 10, 20, 30, 40, false);
    int master = 0, music = 0, sfx2D = 0, sfx3D = 0;
    bool voice = true;
    manager.GetPlayerVolumes(0, master, music, sfx2D, sfx3D, voice);
    EXPECT_EQ(master, 10);
    EXPECT_EQ(music, 20);
    EXPECT_EQ(sfx2D, 30);
    EXPECT_EQ(sfx3D, 40);
    EXPECT_FALSE(voice);

    manager.SetPlayerDifficulty(5, 3);
    manager.SetPlayerName(-1, "x");
    EXPECT_EQ(manager.GetPlayersCount(), 1);
    EXPECT_EQ(manager.GetPlayerDifficulty(5), 1);
    EXPECT_EQ(manager.GetPlayerName(-1), "");
}

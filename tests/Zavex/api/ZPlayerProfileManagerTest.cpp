/*
 * Checks the list of player profiles, both in memory and through the registry file that keeps it
 * between runs. A manager loads as it is constructed and saves as it is destroyed, so block scopes
 * decide when the file is written, and a ZRegistry or a second manager then reads the result. The
 * file's path comes from the environment variable ELN_REGISTRY_FILE, which ScopedRegistryFile sets
 * for one test and which must be set before the manager is constructed. Tests that do not set it
 * start from one built-in profile.
 */
#include "api/ZPlayerProfileManager.h"

#include <gtest/gtest.h>

TEST(ZPlayerProfileManager, StartsWithTheDefaultProfileWithoutAStore)
{
    ZPlayerProfileManager* library = ZavexGetPlayerProfileManager();
    ASSERT_NE(library, nullptr);
    // Both calls must give the same object. The checks below use a local manager, so the shared
    // one is not changed.
    EXPECT_EQ(library, ZavexGetPlayerProfileManager());

    ZPlayerProfileManager manager;
    EXPECT_EQ(manager.GetPlayersCount(), 1);
    EXPECT_EQ(manager.GetDefaultPlayer(), 0);
    EXPECT_EQ(manager.GetPlayerName(0), "Corin Ember");
    EXPECT_EQ(manager.GetPlayerCampaignStatus(0), 1); // offered the first mission
    EXPECT_EQ(manager.GetPlayerDifficulty(0), 1);
    EXPECT_TRUE(manager.GetPlayerVoiceEnable(0));
}

TEST(ZPlayerProfileManager, AddsAtMostEightProfiles)
{
    ZPlayerProfileManager manager;
    // Profile 0 exists from the start, so seven additions, giving indices 1 to 7, fill all eight
    // places. Each addition returns the new index and also makes that profile the default.
    for (int i = 1; i < ZPlayerProfileManager::MaxProfiles; ++i) {
        EXPECT_EQ(manager.AddPlayer(), i);
        EXPECT_EQ(manager.GetDefaultPlayer(), i);
        EXPECT_EQ(manager.GetPlayerCampaignStatus(i), 1); // a new profile
        EXPECT_EQ(manager.GetPlayerName(i), "");
    }
    // The ninth profile is refused with -1, and the refusal must leave both the count and the
    // default (still 7) alone.
    EXPECT_EQ(manager.AddPlayer(), -1);
    EXPECT_EQ(manager.GetPlayersCount(), 8);
    EXPECT_EQ(manager.GetDefaultPlayer(), 7);
}

TEST(ZPlayerProfileManager, RemovingKeepsTheDefaultOnItsProfile)
{
    // The default is held as an index, so removing a profile in front of it must lower it by one.
    // In the second row p1 leaves p0, p2, p3, and p3, formerly at 3, is found at 2.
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
        // Must follow the additions, since each AddPlayer moves the default to the profile it
        // adds.
        manager.SetDefaultPlayer(c.defaultPlayer);
        manager.RemovePlayer(c.removed);
        EXPECT_EQ(manager.GetDefaultPlayer(), c.expectedDefault) << c.defaultPlayer << " " << c.removed;
        // The index alone is not enough: the first two rows both end at 2, but on different
        // profiles, p2 and p3.
        EXPECT_EQ(manager.GetPlayerName(manager.GetDefaultPlayer()), c.expectedName);
    }
}

TEST(ZPlayerProfileManager, VolumesRoundTripAndBadIndicesChangeNothing)
{
    ZPlayerProfileManager manager;
    // Four different numbers, so that two volumes exchanged on the way in or out would show. The
    // variables below start with other values, so an output left unwritten would show too.
    manager.SetPlayerVolumes(0, 10, 20, 30, 40, false);
    int master = 0, music = 0, sfx2D = 0, sfx3D = 0;
    bool voice = true;
    manager.GetPlayerVolumes(0, master, music, sfx2D, sfx3D, voice);
    EXPECT_EQ(master, 10);
    EXPECT_EQ(music, 20);
    EXPECT_EQ(sfx2D, 30);
    EXPECT_EQ(sfx3D, 40);
    EXPECT_FALSE(voice);

    // Only index 0 exists here. Writing to 5 or -1 must not create a profile, and reading them
    // back gives the fallbacks, difficulty 1 and an empty name, not the 3 and "x" just passed.
    manager.SetPlayerDifficulty(5, 3);
    manager.SetPlayerName(-1, "x");
    EXPECT_EQ(manager.GetPlayersCount(), 1);
    EXPECT_EQ(manager.GetPlayerDifficulty(5), 1);
    EXPECT_EQ(manager.GetPlayerName(-1), "");
}

#include "ZRegistry.h"
#include "support/FileFixtures.h"

#include <cstdlib>
#include <filesystem>

namespace {
const std::string ProfilesKey = "SOFTWARE\\Brinmoor Interactive\\Ember Line";

// Points the store at a temporary file for one test; afterwards there is no store again.
class ScopedRegistryFile
{
public:
    ScopedRegistryFile()
        : m_File((m_Temp / "registry.txt").string())
    {
        ::setenv("ELN_REGISTRY_FILE", m_File.c_str(), 1);
    }
    ~ScopedRegistryFile() { ::setenv("ELN_REGISTRY_FILE", "", 1); }
    const std::string& File() const { return m_File; }

private:
    // Declared before m_File, whose initialiser uses the folder's path; members are initialised in
    // the order of declaration.
    fixtures::TempFolder m_Temp;
    std::string m_File;
};
} // namespace

TEST(ZPlayerProfileManager, ProfilesAreSavedAndLoadedUnderTheirRegistryNames)
{
    // Declared first and so destroyed last: every manager in the test saves while the variable
    // still names this file.
    ScopedRegistryFile store;
    {
        ZPlayerProfileManager manager; // no key yet: the default profile
        EXPECT_EQ(manager.GetPlayersCount(), 1);
        ASSERT_EQ(manager.AddPlayer(), 1);
        // The store keeps text between quotes, one value to a line, so a quote and a line break in
        // a name come back only if they are escaped.
        manager.SetPlayerName(1, "Vel \"Quote\"\nNext");
        manager.SetPlayerCampaignStatus(1, 5);
        manager.SetPlayerDifficulty(1, 2);
        manager.SetPlayerVolumes(1, 10, 20, 30, 40, false);
        manager.SetDefaultPlayer(1);
    } // the destructor saves

    // Opened after the block above, because the file is written when that manager is destroyed.
    // Reading it without the manager pins the key and value names themselves, which a save and
    // load by the same class would not.
    const ZRegistry registry(store.File());
    const std::string player1 = ProfilesKey + "\\player 1";
    const std::pair<std::string, uint32_t> numbers[] = {
        {"status", 5},       {"difficulty", 2},   {"volumemaster", 10}, {"volumemusic", 20},
        {"volumesfx2d", 30}, {"volumesfx3d", 40}, {"voiceenable", 0},
    };
    uint32_t value = 99;
    EXPECT_TRUE(registry.GetNumber(ProfilesKey, "players count", value) && value == 2);
    EXPECT_TRUE(registry.GetNumber(ProfilesKey, "default player", value) && value == 1);
    for (const auto& [name, expected] : numbers) {
        EXPECT_TRUE(registry.GetNumber(player1, name, value)) << name;
        EXPECT_EQ(value, expected) << name;
    }
    std::string name;
    EXPECT_TRUE(registry.GetText(ProfilesKey + "\\player 0", "name", name));
    EXPECT_EQ(name, "Corin Ember");

    ZPlayerProfileManager loaded;
    EXPECT_EQ(loaded.GetPlayersCount(), 2);
    EXPECT_EQ(loaded.GetDefaultPlayer(), 1);
    EXPECT_EQ(loaded.GetPlayerName(1), "Vel \"Quote\"\nNext");
    EXPECT_EQ(loaded.GetPlayerCampaignStatus(0), 1);
    EXPECT_EQ(loaded.GetPlayerCampaignStatus(1), 5);
    int master = 0, music = 0, sfx2D = 0, sfx3D = 0;
    bool voice = true;
    loaded.GetPlayerVolumes(1, master, music, sfx2D, sfx3D, voice);
    EXPECT_EQ(std::vector<int>({master, music, sfx2D, sfx3D}), std::vector<int>({10, 20, 30, 40}));
    EXPECT_FALSE(voice);
}

TEST(ZPlayerProfileManager, ANameWithARawControlByteComesBack)
{
    // A store edited by hand: the name holds an unescaped control byte (the key's backslashes are escaped).
    ScopedRegistryFile store;
    // The byte 0x01 ends at the next backslash and 0x1b at the bracket, neither being a hex digit,
    // so two control bytes stand between "Vel" and "[1mX".
    const std::string name = "Vel\x01\x1b[1mX";
    const std::string key = "SOFTWARE\\\\Brinmoor Interactive\\\\Ember Line";
    fixtures::WriteBytes(store.File(), "ELNREG 1\nkey \"" + key + "\"\ndword \"players count\" 1\nkey \"" + key +
                                           "\\\\player 0\"\ntext \"name\" \"" + name + "\"\n");
    {
        ZPlayerProfileManager manager;
        EXPECT_EQ(manager.GetPlayerName(0), name);
    }                                                                  // saved again
    EXPECT_FALSE(std::filesystem::exists(store.File() + ".unread-1")); // read whole: nothing set aside
    // This reads the file the first manager wrote, not the one made by hand, so the saved form of
    // the control bytes is checked as well.
    EXPECT_EQ(ZPlayerProfileManager().GetPlayerName(0), name);
}

TEST(ZPlayerProfileManager, MissingValuesAndHostileCountsLoadSafely)
{
    struct Case
    {
        uint32_t count;
        uint32_t defaultPlayer;
        int expectedCount;
        int expectedDefault;
    };
    // The stored count is taken as signed and held between 1 and 8: 0xFFFFFFFF becomes -1 and
    // gives 1. The default is then checked against the resulting count, so 7 stands among eight
    // profiles while 5 among two falls back to 0.
    const Case cases[] = {
        {3, 2, 3, 2},           {0, 0, 1, 0}, // no profiles: the default one
        {1000000000u, 7, 8, 7},               // held to eight
        {0xFFFFFFFFu, 0, 1, 0},               // -1
        {2, 5, 2, 0},                         // default names no profile
        {2, 0xFFFFFFFFu, 2, 0},
    };
    for (const Case& c : cases) {
        ScopedRegistryFile store;
        ZRegistry registry(store.File());
        registry.SetNumber(ProfilesKey, "players count", c.count);
        registry.SetNumber(ProfilesKey, "default player", c.defaultPlayer);
        registry.SetText(ProfilesKey + "\\player 0", "name", std::string(1000, 'n'));
        // A key without values differs from no key at all: player 1 loads with status 0, while
        // player 2, which has no key, loads as a new profile with status 1.
        registry.CreateKey(ProfilesKey + "\\player 1"); // every value missing
        // The values must be in the file before the manager below is constructed, since that is
        // when it loads.
        ASSERT_TRUE(registry.Save());

        ZPlayerProfileManager manager;
        EXPECT_EQ(manager.GetPlayersCount(), c.expectedCount) << c.count;
        EXPECT_EQ(manager.GetDefaultPlayer(), c.expectedDefault) << c.count;
        if (c.expectedCount >= 2) {
            EXPECT_EQ(manager.GetPlayerName(0).size(), ZPlayerProfileManager::MaxNameLength);
            EXPECT_EQ(manager.GetPlayerName(1), "");
            EXPECT_EQ(manager.GetPlayerCampaignStatus(1), 0); // status 0 when missing
            EXPECT_EQ(manager.GetPlayerDifficulty(1), 1);
            EXPECT_EQ(manager.GetPlayerVolumeSFX3D(1), 255);
            EXPECT_TRUE(manager.GetPlayerVoiceEnable(1));
        }
        if (c.expectedCount == 3) {
            EXPECT_EQ(manager.GetPlayerCampaignStatus(2), 1); // no sub-key: a new profile
        }
        manager.SetDefaultPlayer(0);
    }
}

TEST(ZPlayerProfileManager, SavingKeepsOtherValuesAndSkipsAMissingStore)
{
    ScopedRegistryFile store;
    {
        ZRegistry registry(store.File());
        registry.SetText(ProfilesKey, "AppPath", "C:\\Games");
        // Index 5 lies beyond the single profile the manager will hold. Saving must write its own
        // values into the existing store and not rebuild it, or this key and AppPath would be
        // lost.
        registry.SetText(ProfilesKey + "\\player 5", "name", "stale");
        ASSERT_TRUE(registry.Save());
    }
    {
        ZPlayerProfileManager manager;
        manager.Save();
    }
    const ZRegistry registry(store.File());
    std::string text;
    EXPECT_TRUE(registry.GetText(ProfilesKey, "AppPath", text) && text == "C:\\Games");
    EXPECT_TRUE(registry.GetText(ProfilesKey + "\\player 5", "name", text) && text == "stale");

    ::setenv("ELN_REGISTRY_FILE", "", 1);
    const std::string before = fixtures::ReadBytes(store.File());
    {
        ZPlayerProfileManager manager;
        EXPECT_EQ(manager.GetPlayersCount(), 1);
        // Gives the destructor a change to save; the byte comparison below shows that it did not
        // reach the earlier file.
        manager.AddPlayer();
    } // nothing to save into
    EXPECT_EQ(fixtures::ReadBytes(store.File()), before);
}

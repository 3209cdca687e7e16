// The Game family's level table and player functions over the library's profiles: the level file of the
// chosen level, the default profile's difficulty, name, mission count (saved) and voice switch, choosing
// the default profile.
#include "api/ZPlayerProfileManager.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUITextBox.h"
#include "support/FileFixtures.h"

#include "ZRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
// A player-name box: a text box with its type in its id.
class TextControl : public ZGUITextBox<0>
{
public:
    TextControl()
        : ZGUITextBox<0>(ZGUI_CONTROL_DESC())
    {
        // The control type goes into the top byte and the number 1 into the low bits. Both boxes
        // of the name test carry the same id, so they are told apart by the call that registers
        // them.
        SetID(static_cast<uint32_t>(ZGUI_TEXTBOX) << 24 | 1u);
    }
};

class GameProfile : public testing::Test
{
protected:
    void SetUp() override
    {
        // The registry file is redirected into the temporary folder before the profile manager is
        // first used here, so what the tests save lands there.
        m_File = (m_Temp.Path() / "registry.txt").string();
        ::setenv("ELN_REGISTRY_FILE", m_File.c_str(), 1);
        ZPlayerProfileManager& profiles = *ZavexGetPlayerProfileManager();
        // The manager outlives a single test. Resetting it first is what lets AddPlayer return
        // index 1, the index the two setters below rely on.
        profiles.SetDefaults();
        ASSERT_EQ(profiles.AddPlayer(), 1);
        profiles.SetPlayerName(1, "Ann");
        profiles.SetPlayerCampaignStatus(1, 4);
    }
    void TearDown() override
    {
        // The shared manager and the level index are put back while the variable still names the
        // temporary file.
        ZavexGetPlayerProfileManager()->SetDefaults();
        ZavexGameSetLevelIndex(-1);
        ::setenv("ELN_REGISTRY_FILE", "", 1);
    }

    fixtures::TempFolder m_Temp;
    std::string m_File;
};

TEST_F(GameProfile, TheLevelFileIsTheLevelFolderAndTheTablesName)
{
    ZFileSystem& files = ZFileSystem::GetInstance();
    files.AddPath("/levels/", static_cast<ZTFILESYSPATH>(13));
    // The folder is read back from the file system, so the expected paths follow whatever form it
    // stores "/levels/" in.
    const std::string folder = files.GetPath(static_cast<ZTFILESYSPATH>(13))->GetPath();
    struct Case
    {
        // Indexes 0 and 15 are the ends of the table; -1 and 16 lie just outside it and give no
        // path.
        int Index;
        std::string Path;
    } cases[] = {{0, folder + "afghan/afgan0103.map"},
                 {9, folder + "iraq/Iraq0204.map"},
                 {15, folder + "iraq/iraq0803.map"},
                 {-1, ""},
                 {16, ""}};
    for (const Case& c : cases) {
        // The buffer starts with old text to show that an index outside the table empties it. The
        // return value is the path's length, so 0 means no level.
        char path[260] = "stale";
        ZavexGameSetLevelIndex(c.Index);
        EXPECT_EQ(ZavexGameGetLevelFilePath(path), static_cast<int>(c.Path.size())) << c.Index;
        EXPECT_EQ(std::string(path), c.Path) << c.Index;
    }
    files.RemovePath("/levels/");
}

TEST_F(GameProfile, TheSkillLevelIsTheDefaultProfilesDifficultyAtMostThree)
{
    // 7 is cut down to 3, while 2 is within range and kept as it is.
    ZavexGameSetSkillLevel(7);
    EXPECT_EQ(ZavexGameGetSkillLevel(), 3);
    ZavexGameSetSkillLevel(2);
    EXPECT_EQ(ZavexGameGetSkillLevel(), 2);
}

TEST_F(GameProfile, ChoosingTheDefaultProfileShowsItsNameAndItsMissionCountIsSaved)
{
    auto* name = new TextControl();
    auto* name2 = new TextControl();
    EXPECT_FALSE(ZavexGameSetDefaultPlayer(1)); // no name boxes yet
    // Both boxes must be registered before a default player can be chosen, because choosing one
    // writes the name into both.
    ASSERT_TRUE(ZGUI::InitPlayerName(name) && ZGUI::InitPlayerName2(name2));
    EXPECT_TRUE(ZavexGameSetDefaultPlayer(1));
    EXPECT_STREQ(name->GetText(), "Ann");
    EXPECT_STREQ(name2->GetText(), "Ann");
    EXPECT_STREQ(ZavexGameGetCurrentPlayerName(), "Ann");
    // The 4 was stored in SetUp as the campaign status: mission count and campaign status are one
    // value, saved under "status".
    EXPECT_EQ(ZavexGameGetCurrentPlayerMissionCount(), 4);

    ZavexGameSetCurrentPlayerMissionCount(5);
    // A separate registry object reads the file, which proves that the new count was written out
    // and not just kept in memory.
    const ZRegistry registry(m_File);
    uint32_t status = 0;
    EXPECT_TRUE(registry.GetNumber("SOFTWARE\\Brinmoor Interactive\\Ember Line\\player 1", "status", status));
    EXPECT_EQ(status, 5u);
    name->Release();
    name2->Release();
}

TEST_F(GameProfile, TheVoiceSwitchIsTheDefaultProfiles)
{
    ZavexGameVoiceEnable(true);
    EXPECT_TRUE(ZavexGameIsVoiceEnabled());
    ZavexGameVoiceEnable(false);
    EXPECT_FALSE(ZavexGameIsVoiceEnabled());
    ZPlayerProfileManager& profiles = *ZavexGetPlayerProfileManager();
    // Read once more through the manager, to show that the game function changed the default
    // profile itself.
    EXPECT_FALSE(profiles.GetPlayerVoiceEnable(profiles.GetDefaultPlayer()));
}
} // namespace

// The configuration tool run as the engine runs it: without a terminal it lists modes and writes the
// default settings to cfg.dat in its current folder, or to the file it is given.
#include "api/ZDisplayConfigFile.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const std::string Tool = std::string(ZAVEX_TEST_BIN_DIR) + "/ELNConfig";

std::string DefaultBytes()
{
    const std::vector<uint8_t> bytes = ZDisplayConfigFile::Serialize(ZDisplayConfigFile::Defaults);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

TEST(ELNConfig, WithoutATerminalWritesTheDefaults)
{
    fixtures::TempFolder folder;
    std::string output;
    ASSERT_EQ(fixtures::RunIn(folder.Path(), "'" + Tool + "' </dev/null", &output), 0) << output;
    EXPECT_NE(output.find("800 x 600"), std::string::npos) << output;
    EXPECT_NE(output.find("No terminal"), std::string::npos) << output;
    EXPECT_EQ(fixtures::ReadBytes(folder / "cfg.dat"), DefaultBytes());
}

TEST(ELNConfig, WritesTheFileItIsGivenAndRefusesAFolderThatIsNotThere)
{
    fixtures::TempFolder folder;
    ASSERT_EQ(fixtures::RunIn(folder.Path(), "'" + Tool + "' settings.dat </dev/null >/dev/null"), 0);
    EXPECT_EQ(fixtures::ReadBytes(folder / "settings.dat"), DefaultBytes());
    EXPECT_NE(fixtures::RunIn(folder.Path(), "'" + Tool + "' missing/cfg.dat </dev/null >/dev/null 2>&1"), 0);
}

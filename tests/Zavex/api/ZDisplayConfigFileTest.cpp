// cfg.dat: the fields as the engine takes them, a round trip through the file, values no display can show,
// and the configuration tool started when the file is missing.
#include "api/ZDisplayConfigFile.h"
#include "api/ZavexAPI.h"
#include "render/ZTextureManager.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {
// Handed to Check as what the display offers. The largest width and height, 1920 and 1080, bound
// what it accepts, and 800 x 600 has to be in the list because the rows below expect it as the
// fallback.
const std::vector<ZDisplayMode> Modes = {{1920, 1080, 60}, {1024, 768, 60}, {800, 600, 60}};

// The folder's path with a slash at its end, the form in which these tests pass a folder to Load.
std::string Folder(const fixtures::TempFolder& folder)
{
    return folder.Path().string() + "/";
}

// Stores nine fields of four bytes each, 36 in all. A smaller count cuts the file short; a count
// above the serialized size would run past the end of the data.
void WriteFields(const fixtures::TempFolder& folder, const int32_t* fields, size_t bytes = 36)
{
    const std::vector<uint8_t> data = ZDisplayConfigFile::Serialize(fields);
    fixtures::WriteBytes(folder / "cfg.dat", std::string(data.begin(), data.begin() + static_cast<long>(bytes)));
}

// No program exists at this path, so a Load that falls back to the tool cannot get a file from it.
// Tests that write cfg.dat themselves pass it too, which keeps a real tool from hiding a failed
// read.
const std::string MissingTool = "/nonexistent/ELNConfig";
} // namespace

TEST(ZDisplayConfigFile, FieldsAreTakenAsStored)
{
    // Fields holds the nine numbers in file order; the rest is what the engine should report after
    // Load. DetailLevel names the texture level whose suffix and shift are expected.
    struct Case
    {
        int32_t Fields[9];
        unsigned long Width, Height, Shadow, Refresh, Depth;
        bool Tracks, Filtering, Force11;
        int DetailLevel;
    };
    // The fourth number picks the detail level: 400 gives 0, 300 gives 1, 100 gives 3, and 250
    // leaves the level alone. The seventh gives 16 bits of depth when 0 and 32 for 24 or 1. The
    // three switches are on only for exactly 1, so a stored 2 reads as off.
    const Case cases[] = {
        {{1024, 768, 2048, 400, 75, 1, 0, 1, 1}, 1024, 768, 2048, 75, 16, true, true, true, 0},
        {{800, 600, 512, 100, 60, 2, 24, 2, 0}, 800, 600, 512, 60, 32, false, false, false, 3},
        {{640, 480, 1024, 300, 0, 0, 1, 0, 2}, 640, 480, 1024, 0, 32, false, false, false, 1},
        {{800, 600, 1024, 250, 60, 1, 1, 1, 0}, 800, 600, 1024, 60, 32, true, true, false, 2}, // detail kept
    };
    for (const Case& c : cases) {
        fixtures::TempFolder folder;
        WriteFields(folder, c.Fields);
        // The expected suffix and shift are taken from the texture manager itself, and have to be
        // copied before the level is set back below.
        ZTextureManager::SetDetailLevel(static_cast<unsigned long>(c.DetailLevel));
        const std::string wantSuffix = ZTextureManager::DetailSuffix;
        const int wantShift = ZTextureManager::DetailShift;
        // A known level before Load: rows expecting 0, 3 or 1 show that Load changed it, and the
        // 250 row shows that it stayed at 2.
        ZTextureManager::SetDetailLevel(2);
        ASSERT_TRUE(ZDisplayConfigFile::Load(Folder(folder), MissingTool));
        EXPECT_EQ(ZavexGetScreenWidth(), c.Width);
        EXPECT_EQ(ZavexGetScreenHeight(), c.Height);
        EXPECT_EQ(ZavexGetShadowMapSize(), c.Shadow);
        EXPECT_EQ(ZavexGetRefreshRate(), c.Refresh);
        EXPECT_EQ(ZavexGetBitDepth(), c.Depth);
        EXPECT_EQ(ZavexGetTrackRender(), c.Tracks);
        EXPECT_EQ(ZavexGetShadowMapFiltering(), c.Filtering);
        EXPECT_EQ(ZavexGetForce11Shaders(), c.Force11);
        EXPECT_EQ(ZTextureManager::DetailSuffix, wantSuffix);
        EXPECT_EQ(ZTextureManager::DetailShift, wantShift);
    }
}

TEST(ZDisplayConfigFile, RoundTripThroughTheFile)
{
    fixtures::TempFolder folder;
    const int32_t fields[9] = {1280, 720, 4096, 300, 144, 1, 0, 1, 0};
    ASSERT_TRUE(ZDisplayConfigFile::Write((folder / "cfg.dat").string(), fields));
    const std::string bytes = fixtures::ReadBytes(folder / "cfg.dat");
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x00); // 1280 = 0x500, little-endian
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x05);
    // Starts as zeros, so the comparison below passes only if Parse filled in all nine values.
    int32_t back[9] = {};
    EXPECT_EQ(ZDisplayConfigFile::Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), back), 9);
    EXPECT_EQ(std::memcmp(back, fields, sizeof fields), 0);
}

TEST(ZDisplayConfigFile, ShortFileKeepsTheDefaultsForTheMissingFields)
{
    // Parse writes only the fields it finds, so the caller has to fill in the defaults first.
    int32_t fields[9];
    std::memcpy(fields, ZDisplayConfigFile::Defaults, sizeof fields);
    // Ten bytes are two whole fields and half of a third: 0x400 = 1024 and 0x300 = 768. The two
    // 0xFF bytes are no complete field, so Parse returns 2 and the third keeps its default of
    // 1024.
    const uint8_t bytes[10] = {0x00, 0x04, 0, 0, 0x00, 0x03, 0, 0, 0xFF, 0xFF};
    EXPECT_EQ(ZDisplayConfigFile::Parse(bytes, sizeof bytes, fields), 2);
    EXPECT_EQ(fields[0], 1024);
    EXPECT_EQ(fields[1], 768);
    EXPECT_EQ(fields[2], 1024);
    EXPECT_EQ(ZDisplayConfigFile::Parse(nullptr, 0, fields), 0);
}

TEST(ZDisplayConfigFile, AbsurdValuesFallBackToAShownMode)
{
    struct Case
    {
        int32_t Width, Height, Shadow;
        int32_t WantWidth, WantHeight, WantShadow;
    };
    // Screen and shadow map are judged apart. One bad side replaces both width and height, as 1024
    // x 0 becomes 800 x 600, while a bad shadow size becomes 1024 and leaves the screen as it was.
    // A size need not be a listed mode: 1000 x 700 passes because it fits within 1920 x 1080.
    const Case cases[] = {
        {-1, -1, 1024, 800, 600, 1024},                                           // 4294967295 x 4294967295
        {0, 600, 1024, 800, 600, 1024},                                           // zero
        {1024, 0, 1024, 800, 600, 1024},      {3840, 2160, 1024, 800, 600, 1024}, // larger than the display
        {1024, 768, 0, 1024, 768, 1024},                                          // no shadow map
        {1024, 768, -512, 1024, 768, 1024},   {1024, 768, 1 << 30, 1024, 768, 1024},
        {1920, 1080, 8192, 1920, 1080, 8192}, // the largest of both is fine
        {1000, 700, 1000, 1000, 700, 1000},   // a window size the display can hold
    };
    for (const Case& c : cases) {
        int32_t fields[9] = {c.Width, c.Height, c.Shadow, 200, 60, 1, 1, 1, 0};
        // Check reports on stderr. The text is captured for each row, because a message must come
        // exactly when a value was replaced.
        testing::internal::CaptureStderr();
        const bool unchanged = ZDisplayConfigFile::Check(fields, Modes);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fields[0], c.WantWidth) << c.Width;
        EXPECT_EQ(fields[1], c.WantHeight) << c.Height;
        EXPECT_EQ(fields[2], c.WantShadow) << c.Shadow;
        const bool changed = c.Width != c.WantWidth || c.Height != c.WantHeight || c.Shadow != c.WantShadow;
        EXPECT_EQ(unchanged, !changed);
        EXPECT_EQ(told.empty(), !changed) << told;
    }
    // A display smaller than 800 x 600 gives its largest mode.
    int32_t fields[9] = {-1, -1, 1024, 200, 60, 1, 1, 1, 0};
    // Without 800 x 600 in the list, the larger of the two modes, 640 x 480, is taken. The message
    // shows the stored -1 as an unsigned number.
    testing::internal::CaptureStderr();
    ZDisplayConfigFile::Check(fields, {{640, 480, 60}, {320, 240, 60}});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("4294967295 x 4294967295"), std::string::npos);
    EXPECT_EQ(fields[0], 640);
    EXPECT_EQ(fields[1], 480);
}

TEST(ZDisplayConfigFile, AbsurdScreenInTheFileFallsBackWithAMessage)
{
    fixtures::TempFolder folder;
    const int32_t fields[9] = {-1, -1, 1024, 200, 60, 1, 1, 1, 0};
    WriteFields(folder, fields);
    testing::internal::CaptureStderr();
    // True although the values are absurd: the file was there and could be read. No mode list is
    // passed in here, so only a plausible range is checked afterwards; an uncorrected -1 would
    // come out as 4294967295 and fail it.
    ASSERT_TRUE(ZDisplayConfigFile::Load(Folder(folder), MissingTool));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cfg.dat"), std::string::npos);
    EXPECT_GT(ZavexGetScreenWidth(), 0u);
    EXPECT_LT(ZavexGetScreenWidth(), 100000u);
    EXPECT_GT(ZavexGetScreenHeight(), 0u);
}

TEST(ZDisplayConfigFile, MissingFileAndNoToolGiveTheDefaults)
{
    fixtures::TempFolder folder;
    testing::internal::CaptureStderr();
    // False means that no file could be had, yet the settings are usable afterwards: the defaults
    // are in force.
    EXPECT_FALSE(ZDisplayConfigFile::Load(Folder(folder), MissingTool));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be started"), std::string::npos);
    EXPECT_EQ(ZavexGetScreenWidth(), 800u);
    EXPECT_EQ(ZavexGetScreenHeight(), 600u);
    EXPECT_EQ(ZavexGetBitDepth(), 32u);
    EXPECT_EQ(ZavexGetRefreshRate(), 60u);
    EXPECT_EQ(ZavexGetShadowMapSize(), 1024u);
}

TEST(ZDisplayConfigFile, MissingFileStartsTheToolWhichWritesIt)
{
    fixtures::TempFolder folder;
    const std::string tool = std::string(ZAVEX_TEST_BIN_DIR) + "/ELNConfig";
    // Checked first, so that a tool that was not built is not mistaken for a fault in Load.
    ASSERT_TRUE(std::filesystem::exists(tool));
    EXPECT_TRUE(ZDisplayConfigFile::Load(Folder(folder), tool));
    EXPECT_TRUE(std::filesystem::exists(folder / "cfg.dat"));
    EXPECT_EQ(ZavexGetScreenWidth(), 800u);
}

TEST(ZDisplayConfigFile, AToolThatWritesNothingIsStartedABoundedNumberOfTimes)
{
    fixtures::TempFolder folder;
    // The script exits normally without writing cfg.dat. It appends to "starts" by a relative
    // path, so that file shows both how often it ran and in which folder.
    const std::filesystem::path tool = folder / "tool.sh";
    fixtures::WriteBytes(tool, "#!/bin/sh\necho run >> starts\n");
    // Load can start the script only if it is executable.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ZDisplayConfigFile::Load(Folder(folder), tool.string()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not written"), std::string::npos);
    EXPECT_EQ(fixtures::ReadBytes(folder / "starts"), "run\nrun\n") << "run in the program's folder, twice";
    EXPECT_EQ(ZavexGetScreenWidth(), 800u);
}

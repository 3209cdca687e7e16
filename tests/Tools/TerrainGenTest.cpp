// The terrain generator as a program: recipes in, terrain files that the engine's map loads out, and the
// demo levels of Data/ reproduced byte for byte from their recipes.
#include "world/ZMap.h"

#include "support/FileFixtures.h"
#include "support/TerrainFixtures.h"
#include "world/ZDynamicMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using fixtures::ErrorCapture;
using fixtures::LoadMap;
using fixtures::ReadBytes;
using fixtures::RunIn;
using fixtures::TempFolder;
using fixtures::WriteBytes;

namespace {
namespace fs = std::filesystem;

const std::string Tool = std::string(ZAVEX_TEST_BIN_DIR) + "/TerrainGen";
const fs::path SourceDir = ZAVEX_TEST_SOURCE_DIR;

// Runs the tool through a shell with the data folder as both its current folder and its second
// argument. The single quotes keep paths with spaces in one piece. The result is the exit code,
// and output, when given, receives what the tool printed.
int RunTool(const fs::path& recipe, const fs::path& dataFolder, std::string* output = nullptr)
{
    return RunIn(dataFolder, "'" + Tool + "' '" + recipe.string() + "' '" + dataFolder.string() + "'", output);
}

// Heights rise by one step per tile in x and two in y; textures follow x + y; the picture blocks the first
// quarter of the top half and the third quarter of the bottom half.
const char* const SlopeRecipe = R"(
Output = "Levels/test/t.map"
MapWidth = 64
MapHeight = 32
function TileHeight(x, y) return x * 0.2 + y * 0.4 end
function TileTexture(x, y, h) return (x + y) % 128 end
Obstacles = [[
#...
..#.
]]
)";

// The expected picture, worked out independently of the tool: 4 by 2 characters stretched over 64
// by 32 tiles give each character 16 by 16 tiles. Tile (40, 20) falls in column 40 / 16 = 2 and
// row 20 / 16 = 1, a '#', so it is blocked.
bool PictureBlocks(uint32_t x, uint32_t y)
{
    return (y < 16 && x < 16) || (y >= 16 && x >= 32 && x < 48);
}

class TerrainGenTest : public ::testing::Test
{
protected:
    // Each call overwrites the same recipe.lua, so a test holds one recipe at a time. The
    // SyntaxError case looks for this file name in the tool's output.
    fs::path Recipe(const std::string& text)
    {
        const fs::path file = m_Temp / "recipe.lua";
        WriteBytes(file, text);
        return file;
    }

    // Serves as the data folder too, so the tool's Levels folder appears beside recipe.lua.
    TempFolder m_Temp;
    ErrorCapture m_Errors;
};

TEST_F(TerrainGenTest, WritesATerrainFileThatLoadsWithHeightsPictureTexturesAndNormals)
{
    ASSERT_EQ(RunTool(Recipe(SlopeRecipe), m_Temp.Path()), 0);
    const fs::path map = m_Temp / "Levels/test/t.map";
    // The companion and the script take the whole map name plus a suffix: t.mapb and t.mapent.
    ASSERT_TRUE(fs::exists(map.string() + "b"));
    ASSERT_TRUE(fs::exists(map.string() + "ent"));
    EXPECT_EQ(fs::file_size(map.string() + "ent"), 0u);

    ZMap loaded;
    ASSERT_EQ(LoadMap(loaded, map), 0);
    ASSERT_EQ(loaded.GetMapWidth(), 64u);
    ASSERT_EQ(loaded.GetMapHeight(), 32u);
    // Mismatches are counted and checked once, so a broken map gives one failure instead of up to
    // 2048.
    int wrong = 0;
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            bool blocked = false;
            loaded.GetTile(x, y, blocked);
            const ZMAPTILE& tile = loaded.GetTileArray()[y * 64 + x];
            // Stored heights are whole steps of 0.2: tile (3, 5) has height 0.6 + 2.0 = 2.6, which
            // is 13 steps, or 3 + 2 * 5. The dynamic map's IsEnabled is true where a tile is
            // blocked.
            if (tile.height != x + 2 * y || tile.GetTextureIndex() != (x + y) % 128 || blocked != PictureBlocks(x, y) ||
                loaded.GetDynamicMap()->IsEnabled(x, y) != PictureBlocks(x, y))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Slope 0.2 per tile along x and 0.4 along z: the up normal is (-0.2, 1, -0.4) normalised.
    const float length = std::sqrt(1.2f);
    // An inner vertex, with neighbours on every side. The squared length is 0.04 + 1 + 0.16 = 1.2,
    // so the normal is about (-0.183, 0.913, -0.365).
    const ZVector3 normal = loaded.GetTileVertex(10, 10)->normal;
    EXPECT_NEAR(normal.x, -0.2f / length, 1e-5);
    EXPECT_NEAR(normal.y, 1.0f / length, 1e-5);
    EXPECT_NEAR(normal.z, -0.4f / length, 1e-5);
}

TEST_F(TerrainGenTest, ACompanionTableReplacesHeightsAndPictureForTheCompanionOnly)
{
    // The table is appended to the slope recipe, whose own functions still shape the terrain file.
    // The companion's constant height 10 reads back as 10 / 0.2 = 50 steps.
    ASSERT_EQ(RunTool(Recipe(std::string(SlopeRecipe) +
                             "Companion = { TileHeight = function(x, y) return 10 end, Obstacles = '' }\n"),
                      m_Temp.Path()),
              0);
    ZMap loaded;
    ASSERT_EQ(LoadMap(loaded, m_Temp / "Levels/test/t.map"), 0);
    int wrong = 0;
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            // Starts as true, so a GetTile that left it untouched would count as wrong on every
            // tile.
            bool blocked = true;
            loaded.GetTile(x, y, blocked);
            // Queries see the companion; the static obstacles keep the terrain file's picture.
            if (loaded.GetTileHeight(x, y) != 50 || blocked ||
                loaded.GetDynamicMap()->IsEnabled(x, y) != PictureBlocks(x, y))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(TerrainGenTest, WithoutCompanionAndNormalsAndKeepingAHandWrittenScript)
{
    // Both files are planted before the run: the tool must delete a companion the recipe no longer
    // wants, but leave an existing script as it is.
    const fs::path map = m_Temp / "Levels/test/t.map";
    WriteBytes(map.string() + "b", "stale companion");
    WriteBytes(map.string() + "ent", "-- hand-written\n");
    ASSERT_EQ(RunTool(Recipe(std::string(SlopeRecipe) + "Companion = false\nNormals = false\n"), m_Temp.Path()), 0);
    EXPECT_FALSE(fs::exists(map.string() + "b"));
    EXPECT_EQ(ReadBytes(map.string() + "ent"), "-- hand-written\n");
    ZMap loaded;
    ASSERT_EQ(LoadMap(loaded, map), 0);
    // With no companion, the height comes from the terrain file: 5 + 2 * 3 = 11 steps.
    EXPECT_EQ(loaded.GetTileHeight(5, 3), 11);
    EXPECT_EQ(loaded.GetTileVertex(5, 3)->normal, ZVector3());
}

struct BadRecipe
{
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* text;
    // A fragment that the tool's output must contain, not the whole message.
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const BadRecipe& recipe, std::ostream* out)
{
    *out << recipe.name;
}

class BadRecipeTest : public TerrainGenTest, public ::testing::WithParamInterface<BadRecipe>
{
};

TEST_P(BadRecipeTest, FailsWithAMessageAndWritesNothing)
{
    std::string output;
    // Exactly 1 is expected, so a shell that cannot find the tool (127) does not pass for a
    // refused recipe.
    EXPECT_EQ(RunTool(Recipe(GetParam().text), m_Temp.Path(), &output), 1);
    EXPECT_NE(output.find(GetParam().message), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(m_Temp / "Levels"));
}

// The range cases sit just past their limits, 513 against 512 and 128 against 127. In Lua 0/0 is
// NaN, a number by type, so the height needs a finiteness check of its own.
INSTANTIATE_TEST_SUITE_P(
    Recipes, BadRecipeTest,
    ::testing::Values(
        BadRecipe{"TooWide", "Output='Levels/a.map' MapWidth=513 MapHeight=8 function TileHeight() return 1 end",
                  "MapWidth must be a whole number from 1 to 512"},
        BadRecipe{"NoHeight", "Output='Levels/a.map' MapWidth=8 MapHeight=8", "TileHeight is not defined"},
        BadRecipe{"OutsideTheDataFolder", "Output='../a.map' MapWidth=8 MapHeight=8 function TileHeight() return 1 end",
                  "Output must be a name inside the data folder"},
        BadRecipe{"TextureOutOfRange",
                  "Output='Levels/a.map' MapWidth=8 MapHeight=8 function TileHeight() return 1 end "
                  "function TileTexture() return 128 end",
                  "TileTexture must return 0 to 127"},
        BadRecipe{"HeightNotANumber",
                  "Output='Levels/a.map' MapWidth=8 MapHeight=8 function TileHeight() return 0/0 end", "not finite"},
        BadRecipe{"SyntaxError", "Output = = 1", "recipe.lua"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TerrainGenTest, TheDemoLevelsAreReproducedFromTheirRecipesAndLoad)
{
    std::vector<fs::path> recipes;
    for (const auto& entry : fs::directory_iterator(SourceDir / "Tools/TerrainGen/levels"))
        if (entry.path().extension() == ".lua")
            recipes.push_back(entry.path());
    // Guards against an empty recipe folder, with which the loops below would check nothing.
    ASSERT_GE(recipes.size(), 2u);
    for (const fs::path& recipe : recipes)
        ASSERT_EQ(RunTool(recipe, m_Temp.Path()), 0) << recipe;

    // The levels sit where the level table (kind 13) and the game's levels folder (kind 28) name them.
    EXPECT_TRUE(fs::exists(m_Temp / "Levels/afghan/afgan0103.map"));
    EXPECT_TRUE(fs::exists(m_Temp / "Levels/main.map"));
    int compared = 0;
    // Walks what the tool wrote, not Data, so committed levels without a recipe are not compared.
    for (const auto& entry : fs::recursive_directory_iterator(m_Temp.Path() / "Levels")) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), m_Temp.Path());
        // Levels/main.map in the temporary folder is matched with Data/Levels/main.map in the
        // source tree.
        const fs::path committed = SourceDir / "Data" / relative;
        ASSERT_TRUE(fs::exists(committed)) << committed;
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(committed)) << relative << " differs from its recipe's output";
        ++compared;
        if (relative.extension() == ".map") {
            ZMap map;
            EXPECT_EQ(LoadMap(map, committed), 0) << committed;
            EXPECT_GT(map.GetMapWidth(), 0u);
        }
    }
    // Three files for each recipe: map, companion and script. Two recipes writing to the same
    // output would leave the count short.
    EXPECT_EQ(compared, 3 * static_cast<int>(recipes.size()));
    EXPECT_EQ(m_Errors.Count(), 0u) << m_Errors.All();
}
} // namespace

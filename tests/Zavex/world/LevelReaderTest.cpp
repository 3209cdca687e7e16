// The level reader plug-in, loaded as the engine loads plug-ins, turns the demo level into a terrain map.
#include "world/ZMap.h"

#include "ZWinTypes.h"
#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZGeometryIO.h"
#include "core/ZPluginManager.h"
#include "support/FileFixtures.h"
#include "support/TerrainFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using fixtures::ErrorCapture;
using fixtures::ReadBytes;
using fixtures::TempFolder;
using fixtures::ToEngine;
using fixtures::WriteBytes;

namespace {
namespace fs = std::filesystem;

constexpr uint32_t LevelReaderClassID = 0x4C564C52;
const fs::path DemoLevel = fs::path(ZAVEX_TEST_SOURCE_DIR) / "Data/Levels/afghan/afgan0103.map";

class LevelReaderTest : public ::testing::Test
{
protected:
    // A fatal failure in here makes gtest skip the test body, so no test runs with a null
    // importer.
    void SetUp() override
    {
        // Only the level reader: a folder holding a copy of its module.
        fs::copy_file(fs::path(ZAVEX_TEST_PLUGIN_DIR) / "LevelReader.zp", m_Plugins / "LevelReader.zp");
        m_Manager.LoadPlugins(m_Plugins.EnginePath().c_str());
        m_Importer.reset(static_cast<ZGeometryIO*>(m_Manager.CreateInstance(LevelReaderClassID, ZPLUGIN_GEOMETRY_IO)));
        ASSERT_NE(m_Importer, nullptr);
        m_Errors.Clear(); // the plug-in manager's note of the loaded module
    }

    // Hands the named file to the importer; the file object is the caller's in every case.
    long Load(const fs::path& name, ZObject** object)
    {
        // The file object comes from the file system and goes back to it through Destroy. The
        // importer has to leave it closed, and because the refused loads also pass through here,
        // that holds for failures too.
        ZFileSystem& fileSystem = ZFileSystem::GetInstance();
        ZFile* file = fileSystem.Create();
        file->SetName(ToEngine(name.string()).c_str());
        const long result = m_Importer->Load(nullptr, file, nullptr, object);
        EXPECT_FALSE(file->IsOpen());
        fileSystem.Destroy(file);
        return result;
    }

    // Members are destroyed in reverse order: the importer goes first, then the manager that
    // created it, and the folder with the module copy last. Keep this order when adding members.
    TempFolder m_Plugins;
    ErrorCapture m_Errors;
    ZPluginManager m_Manager;
    std::unique_ptr<ZGeometryIO> m_Importer;
};

TEST_F(LevelReaderTest, DetectsLevelFilesByTheirExtension)
{
    struct Case
    {
        const char* name;
        int detected;
    };
    // Case and slash direction must not matter, a longer extension that merely begins with "map"
    // is no match, and neither is a bare extension or a name without a dot.
    const Case cases[] = {{"afghan/afgan0103.map", 1},
                          {"IRAQ\\IRAQ0204.MAP", 1},
                          {"tank.mvo", 0},
                          {"level.mapb", 0},
                          {"level.mapent", 0},
                          {".map", 0},
                          {"map", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(m_Importer->Detect(c.name), c.detected) << c.name;
}

TEST_F(LevelReaderTest, LoadsTheDemoLevelIntoAMap)
{
    ZObject* object = nullptr;
    ASSERT_EQ(Load(DemoLevel, &object), 0);
    ZMap* map = dynamic_cast<ZMap*>(object);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetMapWidth(), 128u);
    EXPECT_EQ(map->GetMapHeight(), 128u);
    ASSERT_NE(map->GetDynamicMap(), nullptr);

    // The queried tiles are the companion's "TILE" chunk (chunks: ZR23 empty, FETE 8 bytes, then TILE).
    const std::string companion = ReadBytes(DemoLevel.string() + "b");
    // Each chunk has an 8-byte header: 8 for ZR23, 8 + 8 for FETE and 8 for TILE put the first
    // tile at byte 32.
    ASSERT_EQ(companion.size(), 8u + 16u + 8u + 128u * 128u * 2u);
    int wrong = 0;
    int blocked = 0;
    for (long y = 0; y < 128; ++y) {
        for (long x = 0; x < 128; ++x) {
            // Tiles are stored row by row, two bytes each, height first and then flags: tile (3,
            // 2) is number 259, at byte 550.
            const size_t at = 32 + 2 * static_cast<size_t>(y * 128 + x);
            bool isBlocked = false;
            map->GetTile(x, y, isBlocked);
            // Plain char may be signed, so without the cast a height of 200 could read as -56.
            if (map->GetTileHeight(x, y) != static_cast<unsigned char>(companion[at]) ||
                isBlocked != ((static_cast<unsigned char>(companion[at + 1]) & 0x80) != 0))
                ++wrong;
            blocked += isBlocked;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Without a blocked tile in the level, the flag comparison would pass even if GetTile never
    // reported one.
    EXPECT_GT(blocked, 0);
    long tx = -1, ty = -1;
    ZVector3 point;
    // The ray falls straight down, so its hit shares x and z with the GetHeight query below.
    ASSERT_TRUE(map->IntersectRayTile(ZVector3(64.5f, 100.0f, 60.5f), ZVector3(0.0f, -1.0f, 0.0f), tx, ty, point, 1));
    EXPECT_NEAR(point.y, map->GetHeight(64.5f, 60.5f), 0.5f);
    EXPECT_EQ(m_Errors.Count(), 0u) << m_Errors.All();
    map->Release();
}

TEST_F(LevelReaderTest, ARefusedTerrainFileGivesNoObject)
{
    TempFolder temp;
    // Only the four-byte tag, so the chunk header is cut short.
    WriteBytes(temp / "broken.map", "ZR23");
    ZObject* object = nullptr;
    EXPECT_EQ(Load(temp / "broken.map", &object), E_FAIL);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Load(temp / "missing.map", &object), E_FAIL);
    EXPECT_EQ(object, nullptr);
    EXPECT_GE(m_Errors.Count(), 2u);
    EXPECT_EQ(m_Importer->Load(nullptr, nullptr, nullptr, &object), E_FAIL);
}
} // namespace

/*
 * Builds small terrain files byte by byte, loads them through ZMap and checks what the map then
 * answers about tiles, heights, normals, obstacles and rays. Generator functions fill a
 * terrain::Image, a chunk builder or fixture turns it into bytes in a temporary folder, and
 * Compare holds the loaded map against the same image, so the image is the expected result as well
 * as the input. Damaged files run through parameterized tests that look for a piece of the logged
 * error text. The last two tests need no file and check a bare map and the static tables that maps
 * share.
 */
#include "world/ZMap.h"

#include "ZWinTypes.h"
#include "core/ZBoundAABB.h"
#include "core/ZPlane.h"
#include "scene/ZSceneManager.h"
#include "render/ZTexture.h"
#include "support/FileFixtures.h"
#include "support/TerrainFixtures.h"
#include "world/ZDynamicMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using fixtures::ErrorCapture;
using fixtures::LoadMap;
using fixtures::MakeImage;
using fixtures::TempFolder;
using fixtures::WriteFileBytes;

namespace {
// Heights wrap at 256, so neighbouring tiles can differ by a steep step: x = 36, y = 0 gives 252
// and x = 37 gives 259 % 256 = 3. The bytes 0 and 255 can both occur.
uint8_t Slopes(uint32_t x, uint32_t y)
{
    return static_cast<uint8_t>((x * 7 + y * 13) % 256);
}

// Sets the blocked bit where x + 2y is a multiple of 11 and varies the low seven bits with x + y,
// so a swapped or shifted tile shows up in the comparison.
uint8_t Scattered(uint32_t x, uint32_t y)
{
    return static_cast<uint8_t>(((x + 2 * y) % 11 == 0 ? terrain::BlockedBit : 0) | ((x + y) % 128));
}

// Heights stay within 20..219 and follow other factors than Slopes, so a companion file's heights
// can be told from the terrain file's.
uint8_t Rolling(uint32_t x, uint32_t y)
{
    return static_cast<uint8_t>((x * 3 + y * 5) % 200 + 20);
}

// Blocks on a period of 7 instead of the 11 in Scattered. That makes the obstacles show which of
// the two files they were taken from: tile (1, 0) is open in both, but (2, 1) is blocked only here
// if 3x + y is a multiple of 7, and (9, 1) is blocked only in Scattered.
uint8_t OtherBlocks(uint32_t x, uint32_t y)
{
    return static_cast<uint8_t>(((x * 3 + y) % 7 == 0 ? terrain::BlockedBit : 0) | 5);
}

// The stored normal of vertex i in a terrain file's "NORM" data.
ZVector3 StoredNormal(const std::vector<uint8_t>& data, size_t i)
{
    // Each normal takes three 4-byte floats, so normal i starts at byte i * 12. The bytes are
    // copied rather than read through a float pointer, because a byte buffer promises no float
    // alignment. The caller must keep i below the number of stored normals.
    float v[3];
    std::memcpy(v, data.data() + i * 12, 12);
    return ZVector3(v[0], v[1], v[2]);
}

struct MapSize
{
    uint32_t width;
    uint32_t height;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as MapSize. Without it the parameter is shown as raw bytes.
void PrintTo(const MapSize& size, std::ostream* out)
{
    *out << size.width << " x " << size.height;
}

class TerrainTest : public ::testing::Test
{
protected:
    // Returns the full path so that the call can be passed straight to LoadMap. The name matters
    // to tests with a companion, which sits beside the terrain file under the same name plus a
    // "b": "m.map" and "m.mapb".
    std::filesystem::path Write(const std::string& name, const terrain::Image& image, bool normals = true)
    {
        const std::filesystem::path file = m_Temp / name;
        WriteFileBytes(file, terrain::TerrainFileBytes(image, normals));
        return file;
    }

    TempFolder m_Temp;
    // A member of the fixture, so it exists before the test body loads anything and each test
    // starts with its own capture.
    ErrorCapture m_Errors;
};

// Counts the tiles where the map disagrees with the images: tiles, heights and vertices with the query image,
// static obstacles and normals with the terrain file's image.
struct Mismatches
{
    int tiles = 0;
    int vertices = 0;
    int normals = 0;
    int obstacles = 0;
    int airObstacles = 0;
};

// Needs a loaded map and two images of the same size, because the index computed from the first
// image is also used for the second. Pass the same image twice when there is no usable companion
// file.
Mismatches Compare(ZMap& map, const terrain::Image& tiles, const terrain::Image& terrainFile)
{
    Mismatches m;
    const std::vector<uint8_t> normals = terrain::NormalChunkData(terrainFile);
    for (uint32_t y = 0; y < tiles.height; ++y) {
        for (uint32_t x = 0; x < tiles.width; ++x) {
            const size_t i = tiles.Index(x, y);
            bool blocked = false;
            // GetTile comes first because blocked means something only when the call succeeds. The
            // conditions are joined so that a tile counts once, however many of its values are
            // wrong.
            if (!map.GetTile(x, y, blocked) || blocked != ((tiles.attributes[i] & terrain::BlockedBit) != 0) ||
                map.GetTileHeight(x, y) != tiles.heights[i])
                ++m.tiles;
            // Tile y runs along world z, and a height byte is worth 0.2 units, so byte 50 at tile
            // (10, 20) must give the position (10, 10.0, 20). Texture coordinates advance by 1
            // every 16 tiles. A null vertex counts as a wrong vertex and as a wrong normal.
            const ZVERTEXMAP* v = map.GetTileVertex(x, y);
            if (!v || v->position != ZVector3(float(x), tiles.heights[i] * 0.2f, float(y)) || v->uv.x != x / 16.0f ||
                v->uv.y != y / 16.0f)
                ++m.vertices;
            // The map holds the opposite of the normal stored in the file, hence the minus sign.
            if (!v || v->normal != -StoredNormal(normals, i))
                ++m.normals;
            if (map.GetDynamicMap()->IsEnabled(x, y) != ((terrainFile.attributes[i] & terrain::BlockedBit) != 0))
                ++m.obstacles;
            if (map.GetAirDynamicMap()->IsEnabled(x, y))
                ++m.airObstacles;
        }
    }
    return m;
}

float AverageHeight(const terrain::Image& image)
{
    // Summed in double because a 512 x 512 map adds 262144 terms, where a float total would gather
    // rounding error beyond the tolerance wanted here. The image must have at least one height,
    // since the sum is divided by their number.
    double sum = 0.0;
    for (uint8_t h : image.heights)
        sum += h * 0.2f;
    return static_cast<float>(sum / image.heights.size());
}

class TerrainLoadTest : public TerrainTest, public ::testing::WithParamInterface<MapSize>
{
};

TEST_P(TerrainLoadTest, LoadsATerrainFileWithoutCompanion)
{
    const MapSize size = GetParam();
    const terrain::Image image = MakeImage(size.width, size.height, Slopes, Scattered);
    ZMap map;
    ASSERT_EQ(LoadMap(map, Write("level.map", image)), 0);

    EXPECT_EQ(map.GetMapWidth(), size.width);
    EXPECT_EQ(map.GetMapHeight(), size.height);
    const Mismatches m = Compare(map, image, image);
    EXPECT_EQ(m.tiles, 0);
    EXPECT_EQ(m.vertices, 0);
    EXPECT_EQ(m.normals, 0);
    EXPECT_EQ(m.obstacles, 0);
    EXPECT_EQ(m.airObstacles, 0);
    EXPECT_NEAR(map.GetAverageHeight(), AverageHeight(image), 1e-3);
    ASSERT_NE(map.GetMediumHeightPlane(), nullptr);
    // The point uses arbitrary x and z with the average height as y. Together with the normal
    // check below it shows that the plane is level and lies at that height.
    EXPECT_NEAR(map.GetMediumHeightPlane()->DistanceFromPoint(ZVector3(7.0f, map.GetAverageHeight(), 3.0f)), 0.0f,
                1e-4);
    // Takes the absolute value so that a plane facing up and one facing down both pass.
    EXPECT_FLOAT_EQ(std::fabs(map.GetMediumHeightPlane()->GetNormal().y), 1.0f);
    EXPECT_FALSE(m_Errors.Saw("Terrain file")); // only the file system's note of the missing companion
}

TEST_P(TerrainLoadTest, CompanionGivesTheQueriedTilesWhileObstaclesAndNormalsStay)
{
    const MapSize size = GetParam();
    const terrain::Image terrainImage = MakeImage(size.width, size.height, Slopes, Scattered);
    const terrain::Image companion = MakeImage(size.width, size.height, Rolling, OtherBlocks);
    const std::filesystem::path file = Write("m.map", terrainImage);
    WriteFileBytes(m_Temp / "m.mapb", terrain::CompanionFileBytes(companion));

    ZMap map;
    ASSERT_EQ(LoadMap(map, file), 0);
    const Mismatches m = Compare(map, companion, terrainImage);
    EXPECT_EQ(m.tiles, 0);
    EXPECT_EQ(m.vertices, 0);
    EXPECT_EQ(m.normals, 0);
    EXPECT_EQ(m.obstacles, 0);
    // The average is expected from the terrain file's heights even though the queried heights now
    // come from the companion.
    EXPECT_NEAR(map.GetAverageHeight(), AverageHeight(terrainImage), 1e-3);
    EXPECT_EQ(m_Errors.Count(), 0u) << m_Errors.All();
}

// Covers the largest size, a smaller square, a map that is neither square nor a power of two, and
// a single tile. Names are joined with "x" because GoogleTest accepts only letters, digits and
// underscores in them.
INSTANTIATE_TEST_SUITE_P(Sizes, TerrainLoadTest,
                         ::testing::Values(MapSize{512, 512}, MapSize{64, 64}, MapSize{100, 37}, MapSize{1, 1}),
                         [](const auto& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

TEST_F(TerrainTest, WithoutNormalsEveryVertexNormalIsZeroAndAStoredDownNormalPointsUp)
{
    const terrain::Image flat = MakeImage(64, 64, [](uint32_t, uint32_t) { return uint8_t(50); });
    ZMap withNormals;
    ASSERT_EQ(LoadMap(withNormals, Write("flat.map", flat)), 0);
    EXPECT_EQ(terrain::NormalChunkData(flat).size(), 64u * 64u * 12u);
    EXPECT_EQ(withNormals.GetTileVertex(10, 20)->normal, ZVector3(0.0f, 1.0f, 0.0f)); // stored (0, -1, 0)

    ZMap without;
    ASSERT_EQ(LoadMap(without, Write("bare.map", flat, false)), 0);
    // A file without normals still loads, and its vertices then carry the zero vector instead of a
    // computed normal.
    EXPECT_EQ(without.GetTileVertex(10, 20)->normal, ZVector3());
    EXPECT_EQ(without.GetTileVertex(63, 63)->normal, ZVector3());
    EXPECT_EQ(without.GetTileHeight(10, 20), 50);
}

TEST_F(TerrainTest, ChunksAreFoundFromTheStartWhateverTheirOrderAndTheBytesInsideOthers)
{
    // Tile bytes that spell a "NORM" header must not be taken for the chunk that follows them.
    terrain::Image image = MakeImage(64, 64, Slopes);
    // Tile data alternates height and attribute bytes, so these eight bytes fill the first four
    // tiles: 'N' and 'O' become the height and attribute of tile 0, 'R' and 'M' those of tile 1,
    // and the length 8 fills the rest.
    const uint8_t fake[8] = {'N', 'O', 'R', 'M', 8, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        image.heights[i] = fake[2 * i];
        image.attributes[i] = fake[2 * i + 1];
    }
    // The size comes after the tiles and normals that depend on it, and "ZR23" comes last with
    // three bytes of its own. Loading works only if each chunk is looked up by walking the headers
    // from the start of the file.
    std::vector<uint8_t> bytes;
    terrain::AppendChunk(bytes, "TILE", terrain::TileChunkData(image));
    terrain::AppendChunk(bytes, "NORM", terrain::NormalChunkData(image));
    terrain::AppendChunk(bytes, "FETE", terrain::SizeChunkData(image));
    terrain::AppendChunk(bytes, "ZR23", {1, 2, 3});
    WriteFileBytes(m_Temp / "shuffled.map", bytes);

    ZMap map;
    ASSERT_EQ(LoadMap(map, m_Temp / "shuffled.map"), 0);
    const Mismatches m = Compare(map, image, image);
    EXPECT_EQ(m.tiles + m.vertices + m.normals + m.obstacles, 0);
}

TEST_F(TerrainTest, CreateFilesTheMapInTheScene)
{
    ZSceneManager scene;
    // Allocated on the heap because it is reference counted and the scene deletes it. After
    // scene.Clear() the pointer must not be used again.
    ZMap* map = new ZMap();
    ASSERT_EQ(LoadMap(*map, Write("scene.map", MakeImage(64, 64, Slopes)), &scene), 0);
    EXPECT_EQ(scene.GetMap(), map);
    map->Release(); // the scene keeps its own reference
    scene.Clear();  // and deletes the map with the level
    EXPECT_EQ(scene.GetMap(), nullptr);
}

// ---- Refused terrain files --------------------------------------------------------------------------------

struct Chunk
{
    // Must have at least four characters, since Build copies exactly four.
    const char* tag;
    std::vector<uint8_t> data;
    int64_t lengthDelta = 0; // added to the length written in the header
};

// Lays the chunks out in the given order as tag, little-endian 32-bit length and data. The length
// is worked out in 64 bits and then cut to 32, so a delta can produce any header value: an empty
// chunk with delta 0x80000000 gets a length that is negative when read as a signed number.
std::vector<uint8_t> Build(const std::vector<Chunk>& chunks)
{
    std::vector<uint8_t> out;
    for (const Chunk& chunk : chunks) {
        out.insert(out.end(), chunk.tag, chunk.tag + 4);
        terrain::AppendLE32(out, static_cast<uint32_t>(static_cast<int64_t>(chunk.data.size()) + chunk.lengthDelta));
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    }
    return out;
}

// Gives the eight bytes of a "FETE" chunk, width before height. Nothing is checked, so that sizes
// such as 0 or 513 can be written.
std::vector<uint8_t> Size(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> data;
    terrain::AppendLE32(data, width);
    terrain::AppendLE32(data, height);
    return data;
}

// Takes the data by value, so the caller's vector stays whole for other cases. The amount must not
// exceed the data's size, because the unsigned subtraction would wrap.
std::vector<uint8_t> Shorter(std::vector<uint8_t> data, size_t by)
{
    data.resize(data.size() - by);
    return data;
}

struct Refused
{
    const char* name;
    std::vector<uint8_t> bytes;
    // A piece of the expected log text, which ties each case to its own reason for refusal and not
    // just to some failure.
    const char* error;
};

// Starts from one valid 64 x 64 file and spoils a single thing in each case, so the named check is
// the one that must catch it.
std::vector<Refused> RefusedFiles()
{
    const terrain::Image image = MakeImage(64, 64, Slopes, Scattered);
    const std::vector<uint8_t> tiles = terrain::TileChunkData(image);
    const std::vector<uint8_t> normals = terrain::NormalChunkData(image);
    const Chunk zr23{"ZR23", {}};
    const Chunk fete{"FETE", Size(64, 64)};
    const Chunk tile{"TILE", tiles};
    const Chunk norm{"NORM", normals};
    std::vector<uint8_t> stray = Build({zr23, fete, tile, norm});
    // Three bytes are fewer than the eight of a chunk header, so they cannot be read as another
    // chunk.
    stray.insert(stray.end(), {0, 0, 0});
    // Bytes written over the normals: a float's exponent (absurd length), a NaN, a zero vector.
    const auto damaged = [&](size_t offset, std::vector<uint8_t> bytes) {
        // Works on a fresh copy each time, so damage from one case does not reach the next.
        std::vector<uint8_t> data = normals;
        std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<long>(offset));
        return Build({zr23, fete, tile, {"NORM", data}});
    };
    // Damage offsets are 12 bytes per normal plus a byte within it. Offset 12 * 100 + 7 is the top
    // byte of y in normal 100, which is tile (100 % 64, 100 / 64) = (36, 1). Offset 12 * 4095 is
    // the x of the last tile, (63, 63). "HugeLength" subtracts the data size because Build adds it
    // again, leaving exactly 0xFFFFFFF0 in the header. An empty file is reported like one that
    // does not open.
    return {
        {"NoMarker", Build({fete, tile, norm}), "no \"ZR23\""},
        {"NoSize", Build({zr23, tile, norm}), "\"FETE\" chunk missing"},
        {"OversizedSize", Build({zr23, {"FETE", {64, 0, 0, 0, 64, 0, 0, 0, 1, 0, 0, 0}}, tile, norm}), "not 8 bytes"},
        {"ShortSize", Build({zr23, {"FETE", {64, 0, 0, 0}}, tile, norm}), "not 8 bytes"},
        {"ZeroWidth", Build({zr23, {"FETE", Size(0, 64)}, tile, norm}), "outside 1..512"},
        {"Width513", Build({zr23, {"FETE", Size(513, 1)}, tile, norm}), "outside 1..512"},
        {"HugeHeight", Build({zr23, {"FETE", Size(1, 0xFFFFFFFFu)}, tile, norm}), "outside 1..512"},
        {"NoTiles", Build({zr23, fete, norm}), "\"TILE\" chunk missing"},
        {"TilesOneByteShort", Build({zr23, fete, {"TILE", Shorter(tiles, 1)}, norm}), "\"TILE\" chunk too short"},
        {"NormalsOneShort", Build({zr23, fete, tile, {"NORM", Shorter(normals, 12)}}), "\"NORM\" chunk too short"},
        {"LengthPastTheEnd", Build({zr23, fete, tile, {"NORM", normals, 1}}), "claims"},
        {"NegativeLength", Build({{"ZR23", {}, 0x80000000ll}, fete, tile, norm}), "claims"},
        {"HugeLength", Build({zr23, fete, {"TILE", tiles, 0xFFFFFFF0ll - int64_t(tiles.size())}, norm}), "claims"},
        {"StrayBytes", stray, "stray bytes"},
        {"NormalExponentDamaged", damaged(12 * 100 + 7, {0x7A}), "normal of tile (36, 1) is not a unit vector"},
        {"NormalNaN", damaged(12 * 4095, {0, 0, 0xC0, 0x7F}), "normal of tile (63, 63) is not a unit vector"},
        {"NormalZero", damaged(0, std::vector<uint8_t>(12, 0)), "normal of tile (0, 0) is not a unit vector"},
        {"Empty", {}, "does not open"},
    };
}

void PrintTo(const Refused& refused, std::ostream* out)
{
    *out << refused.name;
}

class RefusedTerrainTest : public TerrainTest, public ::testing::WithParamInterface<Refused>
{
};

TEST_P(RefusedTerrainTest, IsRefusedWithALoggedErrorAndLeavesTheMapEmpty)
{
    const Refused& refused = GetParam();
    WriteFileBytes(m_Temp / "bad.map", refused.bytes);
    ZMap map;
    EXPECT_EQ(LoadMap(map, m_Temp / "bad.map"), E_FAIL);
    EXPECT_TRUE(m_Errors.Saw(refused.error)) << "expected an error containing: " << refused.error;
    EXPECT_EQ(map.GetMapWidth(), 0u);
    EXPECT_EQ(map.GetDynamicMap(), nullptr);
    EXPECT_EQ(map.GetMediumHeightPlane(), nullptr);
    EXPECT_EQ(map.GetTileVertex(0, 0), nullptr);
    EXPECT_EQ(map.GetTileHeight(0, 0), 255);
    // This ray would meet the ground of a loaded 64 x 64 map, so the false result shows that no
    // terrain was kept from the refused file.
    long tx = 7, ty = 7;
    ZVector3 point(1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(map.IntersectRayTile(ZVector3(5.5f, 100.0f, 5.5f), ZVector3(0.0f, -1.0f, 0.0f), tx, ty, point, 1));
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedTerrainTest, ::testing::ValuesIn(RefusedFiles()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TerrainTest, AMissingTerrainFileIsRefused)
{
    ZMap map;
    EXPECT_EQ(LoadMap(map, m_Temp / "missing.map"), E_FAIL);
    EXPECT_TRUE(m_Errors.Saw("does not open"));
    // Create with null arguments has to report failure as well, on a map whose load has already
    // failed.
    EXPECT_EQ(map.Create(nullptr, nullptr, nullptr), E_FAIL);
}

// ---- Unusable companion files -----------------------------------------------------------------------------

struct BadCompanion
{
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
};

std::vector<BadCompanion> BadCompanions()
{
    // Uses patterns unlike those of the terrain file, so tiles taken from a bad companion would
    // show as mismatches.
    const terrain::Image other = MakeImage(64, 64, Rolling, OtherBlocks);
    const std::vector<uint8_t> tiles = terrain::TileChunkData(other);
    // "OtherSize" gives 32 x 128, which is 4096 tiles just like 64 x 64. The tile data has the
    // right length, so only a comparison of the width and height can reject it.
    return {
        {"ShortTiles", Build({{"ZR23", {}}, {"FETE", Size(64, 64)}, {"TILE", Shorter(tiles, 2)}}), "too short"},
        {"NoTiles", Build({{"ZR23", {}}, {"FETE", Size(64, 64)}}), "\"TILE\" chunk missing"},
        {"OtherSize", Build({{"ZR23", {}}, {"FETE", Size(32, 128)}, {"TILE", tiles}}), "does not give the size"},
        {"CorruptLength", Build({{"ZR23", {}}, {"TILE", tiles, 5}}), "claims"},
    };
}

void PrintTo(const BadCompanion& companion, std::ostream* out)
{
    *out << companion.name;
}

class BadCompanionTest : public TerrainTest, public ::testing::WithParamInterface<BadCompanion>
{
};

// A bad companion differs from a bad terrain file in that loading still succeeds. The terrain
// file's image is expected for every value, so no part of the companion may have been applied.
TEST_P(BadCompanionTest, IsIgnoredWithALoggedErrorAndTheTerrainFileTilesStay)
{
    const terrain::Image image = MakeImage(64, 64, Slopes, Scattered);
    const std::filesystem::path file = Write("c.map", image);
    WriteFileBytes(m_Temp / "c.mapb", GetParam().bytes);
    ZMap map;
    ASSERT_EQ(LoadMap(map, file), 0);
    EXPECT_TRUE(m_Errors.Saw(GetParam().error)) << "expected an error containing: " << GetParam().error;
    const Mismatches m = Compare(map, image, image);
    EXPECT_EQ(m.tiles + m.vertices + m.normals + m.obstacles, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BadCompanionTest, ::testing::ValuesIn(BadCompanions()),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Heights and tiles ------------------------------------------------------------------------------------

class QueryTest : public TerrainTest
{
protected:
    // If the load fails here, GoogleTest skips the test body, so the tests below can rely on a
    // loaded map.
    void SetUp() override
    {
        // Flat ground at height byte 0, one raised tile quad around (10, 10) and one tile at the top height.
        terrain::Image image = MakeImage(100, 37, [](uint32_t, uint32_t) { return uint8_t(0); });
        image.heights[image.Index(10, 10)] = 50;
        image.heights[image.Index(11, 10)] = 60;
        image.heights[image.Index(10, 11)] = 70;
        image.heights[image.Index(11, 11)] = 90;
        image.heights[image.Index(20, 20)] = 255;
        // Marks the far corner, so the tile tests reach the last row and column. The low bits hold
        // a texture index beside the blocked bit.
        image.attributes[image.Index(99, 36)] = terrain::BlockedBit | 3;
        ASSERT_EQ(LoadMap(m_Map, Write("q.map", image)), 0);
    }

    ZMap m_Map;
};

TEST_F(QueryTest, HeightsInterpolateAcrossTheTileDiagonalAndRiseBeyondTheMap)
{
    struct Case
    {
        float x, z, expected;
    };
    // The raised corners are 10, 12, 14 and 18 units. At (10.25, 10.75) the first step along z
    // gives 10 + 0.75 * 4 = 13, and the second goes a quarter of the way to the far corner: 13 +
    // 0.25 * (18 - 13) = 14.25. At (10.75, 10.25) it is 11.5 along x, then 11.5 + 0.25 * 6.5 =
    // 13.125. The diagonal belongs to the z-first half, which gives 15.0 where the other would
    // give 14.5.
    const Case cases[] = {
        {10.0f, 10.0f, 10.0f},     // an exact vertex: byte x 0.2
        {20.0f, 20.0f, 51.0f},     // height byte 255
        {10.25f, 10.75f, 14.25f},  // fx <= fz: along z first, then toward (11, 11)
        {10.75f, 10.25f, 13.125f}, // fx > fz: along x first
        {10.5f, 10.5f, 15.0f},     // on the diagonal
        {99.5f, 5.0f, 25.5f},      // last column: the height beyond the map is 255
        {50.0f, 36.5f, 25.5f},     // last row
        {99.0f, 36.0f, 0.0f},      // the last vertex itself
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(m_Map.GetHeight(c.x, c.z), c.expected) << "at (" << c.x << ", " << c.z << ")";
}

TEST_F(QueryTest, TilesAnswerInsideTheMapSizeOnly)
{
    struct Case
    {
        long x, y;
        bool inside;
    };
    // The map is 100 x 37, so (37, 99) is outside while its mirror image would be inside. That
    // catches swapped coordinates.
    const Case cases[] = {{0, 0, true},   {99, 36, true}, {100, 0, false}, {0, 37, false},
                          {-1, 0, false}, {0, -1, false}, {37, 99, false}, {512, 512, false}};
    for (const Case& c : cases) {
        bool blocked = false;
        EXPECT_EQ(m_Map.GetTile(c.x, c.y, blocked), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(m_Map.GetTileVertex(c.x, c.y) != nullptr, c.inside) << c.x << ", " << c.y;
        // 255 is the answer outside the map, but it is also a legal height, as on tile (20, 20).
        // The check holds because the inside tiles listed here have height 0. Code that must tell
        // the two apart needs the result of GetTile.
        EXPECT_EQ(m_Map.GetTileHeight(c.x, c.y) == 255, !c.inside) << c.x << ", " << c.y;
    }
    bool blocked = false;
    ASSERT_TRUE(m_Map.GetTile(99, 36, blocked));
    EXPECT_TRUE(blocked);
    // The array is stored row by row with the map's width as the stride, so tile (99, 36) is entry
    // 3699. The index is 3 without the blocked bit.
    EXPECT_EQ(m_Map.GetTileArray()[36 * 100 + 99].GetTextureIndex(), 3);
    // blocked is still true from the previous call, so the false below proves that GetTile writes
    // it.
    ASSERT_TRUE(m_Map.GetTile(98, 36, blocked));
    EXPECT_FALSE(blocked);
}

TEST_F(QueryTest, IsOnTheMapGivesTheCorrectionBackToTheEdge)
{
    struct Case
    {
        float x, z;
        bool on;
        float dx, dz;
    };
    // Both far edges count as on the map. The correction is what to add to reach the nearest edge:
    // 102 - 2 = 100 and 40 - 3 = 37. Each axis is handled separately.
    const Case cases[] = {
        {100.0f, 37.0f, true, 0.0f, 0.0f},  {0.0f, 0.0f, true, 0.0f, 0.0f},   {-3.0f, 5.0f, false, 3.0f, 0.0f},
        {102.0f, 5.0f, false, -2.0f, 0.0f}, {5.0f, -1.5f, false, 0.0f, 1.5f}, {5.0f, 40.0f, false, 0.0f, -3.0f},
        {-3.0f, 40.0f, false, 3.0f, -3.0f},
    };
    for (const Case& c : cases) {
        // Starts with values no case expects, so a point on the map must have its corrections set
        // to zero rather than left alone.
        float dx = 99.0f, dz = 99.0f;
        EXPECT_EQ(m_Map.IsOnTheMap(c.x, c.z, dx, dz), c.on) << c.x << ", " << c.z;
        EXPECT_FLOAT_EQ(dx, c.dx) << c.x << ", " << c.z;
        EXPECT_FLOAT_EQ(dz, c.dz) << c.x << ", " << c.z;
    }
}

// ---- Rays -------------------------------------------------------------------------------------------------

struct Ray
{
    const char* name;
    MapSize size;
    ZVector3 origin;
    // For a hit this must lie at height 10.0, the flat ground of the test, because it doubles as
    // the expected hit point.
    ZVector3 target; // the ray points from origin toward target
    // 1 searches the nearest part of the map first, 2 the farthest.
    int order;
    bool hit;
    long tileX, tileY;
};

void PrintTo(const Ray& ray, std::ostream* out)
{
    *out << ray.name;
}

class RayTest : public TerrainTest, public ::testing::WithParamInterface<Ray>
{
};

TEST_P(RayTest, FindsTheTileUnderTheRay)
{
    const Ray& ray = GetParam();
    // Flat ground at height byte 50 (10.0 units).
    const terrain::Image image =
        MakeImage(ray.size.width, ray.size.height, [](uint32_t, uint32_t) { return uint8_t(50); });
    ZMap map;
    ASSERT_EQ(LoadMap(map, Write("ray.map", image)), 0);
    // Starts away from zero, so a miss has to reset the tile and the point to pass.
    long tx = -1, ty = -1;
    ZVector3 point(-1.0f, -1.0f, -1.0f);
    // Left at its full length, so the search must work without a unit direction.
    const ZVector3 direction = ray.target - ray.origin;
    ASSERT_EQ(map.IntersectRayTile(ray.origin, direction, tx, ty, point, ray.order), ray.hit);
    EXPECT_EQ(tx, ray.tileX);
    EXPECT_EQ(ty, ray.tileY);
    if (ray.hit) {
        EXPECT_NEAR(point.x, ray.target.x, 1e-3);
        EXPECT_NEAR(point.y, 10.0f, 1e-3);
        EXPECT_NEAR(point.z, ray.target.z, 1e-3);
    } else {
        EXPECT_EQ(point, ZVector3());
    }
}

// On flat ground a ray crosses the surface once, so both orders must find the same tile.
// "BesideASmallMap" comes down at x = 300.5, beyond its 64 tiles but still within the full 512,
// whereas "FarOffTheMap" is outside both.
INSTANTIATE_TEST_SUITE_P(
    Rays, RayTest,
    ::testing::Values(
        Ray{"StraightDown", {512, 512}, {100.5f, 100.0f, 200.5f}, {100.5f, 10.0f, 200.5f}, 1, true, 100, 200},
        Ray{"StraightDownFarthestFirst",
            {512, 512},
            {100.5f, 100.0f, 200.5f},
            {100.5f, 10.0f, 200.5f},
            2,
            true,
            100,
            200},
        Ray{"Slanted", {512, 512}, {10.0f, 60.0f, 10.0f}, {40.5f, 10.0f, 30.5f}, 1, true, 40, 30},
        Ray{"SlantedFarthestFirst", {512, 512}, {300.0f, 80.0f, 400.0f}, {250.25f, 10.0f, 380.75f}, 2, true, 250, 380},
        Ray{"SmallMap", {64, 64}, {50.5f, 30.0f, 30.5f}, {50.5f, 10.0f, 30.5f}, 1, true, 50, 30},
        Ray{"OddMap", {100, 37}, {80.5f, 30.0f, 20.5f}, {80.5f, 10.0f, 20.5f}, 1, true, 80, 20},
        Ray{"PointsUp", {512, 512}, {100.0f, 100.0f, 100.0f}, {100.0f, 200.0f, 100.0f}, 1, false, 0, 0},
        Ray{"FarOffTheMap", {512, 512}, {2000.0f, 100.0f, 2000.0f}, {2000.0f, 10.0f, 2000.0f}, 1, false, 0, 0},
        Ray{"BesideASmallMap", {64, 64}, {300.5f, 100.0f, 20.5f}, {300.5f, 10.0f, 20.5f}, 1, false, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TerrainTest, NearestFirstMeetsThePlateauAndFarthestFirstTheGroundBeyondIt)
{
    // A plateau at 51.0 for x <= 128, open ground at 0 beyond. The descending ray crosses the plateau's level
    // at x = 101.7 and the ground's at x = 271.7; each search order takes its own top-level quarter first.
    const terrain::Image image = MakeImage(512, 512, [](uint32_t x, uint32_t) { return uint8_t(x <= 128 ? 255 : 0); });
    ZMap map;
    ASSERT_EQ(LoadMap(map, Write("plateau.map", image)), 0);
    struct Case
    {
        int order;
        long tileX;
        float pointX, pointY;
    };
    // The ray falls 0.3 per unit of x from (5, 80). It reaches 51 after 29 / 0.3 = 96.67 units, at
    // x = 101.67, and 0 after 266.67 units, at x = 271.67. The two points lie on either side of
    // the middle of the map at x = 256.
    for (const Case c : {Case{1, 101, 101.67f, 51.0f}, Case{2, 271, 271.67f, 0.0f}}) {
        long tx = -1, ty = -1;
        ZVector3 point;
        ASSERT_TRUE(
            map.IntersectRayTile(ZVector3(5.0f, 80.0f, 100.5f), ZVector3(1.0f, -0.3f, 0.0f), tx, ty, point, c.order));
        EXPECT_EQ(tx, c.tileX) << "order " << c.order;
        EXPECT_EQ(ty, 100) << "order " << c.order;
        EXPECT_NEAR(point.x, c.pointX, 0.01f) << "order " << c.order;
        EXPECT_NEAR(point.y, c.pointY, 0.01f) << "order " << c.order;
    }
}

TEST_F(TerrainTest, RaysOnMapsBelowFullSizeNeverLeaveTheMap)
{
    const terrain::Image image = MakeImage(100, 37, Slopes);
    ZMap map;
    ASSERT_EQ(LoadMap(map, Write("hills.map", image)), 0);
    int hits = 0;
    int outside = 0;
    // Starts outside the map on all sides because the rays drift as they fall. One from x = -6
    // that drops the full 80 units moves 8 along x and lands at x = 2, while others drift out over
    // the far edges.
    for (float x = -6.0f; x < 110.0f; x += 0.7f) {
        for (float z = -6.0f; z < 45.0f; z += 0.7f) {
            long tx = -1, ty = -1;
            ZVector3 point;
            if (map.IntersectRayTile(ZVector3(x, 80.0f, z), ZVector3(0.1f, -1.0f, 0.05f), tx, ty, point, 1)) {
                ++hits;
                if (tx < 0 || ty < 0 || tx >= 100 || ty >= 37)
                    ++outside;
            }
        }
    }
    // Guards the next check, which would also pass if no ray hit anything.
    EXPECT_GT(hits, 2000);
    EXPECT_EQ(outside, 0);
}

// ---- The map object ---------------------------------------------------------------------------------------

TEST(ZMapObject, IsAMapOfClass23WithAnEmptyBoxAndNoTerrainBeforeCreate)
{
    ZMap map;
    EXPECT_TRUE(map.IsMap());
    EXPECT_FALSE(map.IsRenderable());
    EXPECT_EQ(map.GetClassID(), 23u);
    EXPECT_NE(dynamic_cast<ZBoundAABB*>(map.GetBoundingVolume()), nullptr);
    EXPECT_EQ(map.GetMapWidth(), 0u);
    EXPECT_EQ(map.GetDynamicMap(), nullptr);
    EXPECT_EQ(map.GetAirDynamicMap(), nullptr);
    EXPECT_EQ(map.GetMiniMap(), nullptr);
    EXPECT_EQ(map.Update(0.5f, nullptr), 0u);
    // Without terrain the height is that of byte 255, as it is beyond the edge of a loaded map:
    // 255 * 0.2 = 51.
    EXPECT_EQ(map.GetHeight(3.0f, 3.0f), 51.0f);
}

// Relies on no other map being alive, since only then is the first map here also the last one to
// go.
TEST(ZMapObject, ASecondMapSharesAndClearsTheClassWideTablesAndTheLastReleasesThem)
{
    ZTexture* shared = new ZTexture("shared");
    ZTexture* kept = new ZTexture("kept");
    // Set to values the constructor must overwrite, so the reset can be seen.
    ZMap::CurrentType = 4;
    ZMap::CurrentTexture = 3;
    {
        ZMap first;
        EXPECT_EQ(ZMap::CurrentType, -1);
        EXPECT_EQ(ZMap::CurrentTexture, 0);
        // Stored without an added reference. The second map only clears these entries, so the one
        // reference from new must still be there for the final Release to return 0.
        ZMap::Textures[7] = shared;
        ZMap::AlphaTextures[2] = shared;
        ZMap::CurrentType = 0;
        ZMap::CurrentTexture = 1;
        {
            ZMap second; // clears the tables it shares with the first map, releasing nothing
            EXPECT_EQ(ZMap::Textures[7], nullptr);
            EXPECT_EQ(ZMap::AlphaTextures[2], nullptr);
            EXPECT_EQ(ZMap::CurrentType, -1);
            EXPECT_EQ(ZMap::CurrentTexture, 0);
            EXPECT_TRUE(ZMap::RegisteredMethods);
        }
        // With the reference from new the count is now 3. The last map's destructor returns two of
        // them, and the test's own Release brings it to 0.
        kept->AddRef();
        kept->AddRef(); // one reference for each table entry, one for the test
        ZMap::Textures[127] = kept;
        ZMap::AlphaTextures[15] = kept;
    }
    // The last map gives back every table entry's reference and leaves the tables empty.
    EXPECT_EQ(ZMap::Textures[127], nullptr);
    EXPECT_EQ(ZMap::AlphaTextures[15], nullptr);
    // Destroying the last map leaves 0 here, unlike construction, which sets -1.
    EXPECT_EQ(ZMap::CurrentType, 0);
    EXPECT_EQ(ZMap::CurrentTexture, 0);
    EXPECT_EQ(shared->Release(), 0);
    EXPECT_EQ(kept->Release(), 0); // both table references were given back
}
} // namespace

/*
 * Exercises the water surface against a recording render device and a small terrain, from set-up
 * through ripples, wave step and drawing to the marking of map tiles. The fixture writes the
 * effect, a texture and a map into test folders, hands out initialised surfaces and releases them
 * before the scene goes. Set-up leaves random ripples behind, so tests that check single cells
 * first level the water, set chosen cells and compare with values worked out by hand. The render
 * pass switches and the random seed are shared by the whole program, so they are set before a
 * result depends on them.
 */
#include "core/ZObjectID.h"
#include "units/ZWater.h"

#include "D3DX9Math.h"
#include "ID3DXEffect.h"
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DTexture9.h"
#include "IDirect3DVertexBuffer9.h"
#include "ZD3DRecordingDevice.h"
#include "ZRand.h"
#include "ZWinTypes.h"
#include "core/ZBoundAABB.h"
#include "core/ZMessagePacket.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "scene/ZSceneManager.h"
#include "support/FileFixtures.h"
#include "support/ResourceTestRig.h"
#include "support/ScriptTestRoot.h"
#include "support/TerrainFixtures.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntityFactory.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {
constexpr uint32_t WaterID = ZObjectID::Make(5, 2, 22u);

// Low ground (height 0) for x < 4, high ground (height 20) elsewhere.
uint8_t Basin(uint32_t x, uint32_t)
{
    return x < 4 ? 0 : 100;
}

std::string RepositoryWaterEffect()
{
    // Binary mode passes the bytes on unchanged, so the effect compiled in the test folder is
    // exactly the one in the repository.
    std::ifstream in(std::string(ZAVEX_TEST_SOURCE_DIR) + "/Data/Shaders/Water.fx", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The arguments for one surface. The power is the exponent of the grid's side: 2 gives 4 x 4 cells
// and 3 gives 8 x 8. With a width of 3 the default grid has its four vertices exactly 1 apart.
struct Surface
{
    int power = 2;
    ZVector3 position = ZVector3(0.0f, 0.0f, 0.0f);
    float width = 3.0f;
    float length = 3.0f;
    float depth = 2.0f;
    float keepRate = 5.0f;
    float springRate = 2.0f;
};

// A recording render device, the repository's water effect and texture folder, and a 64 x 64 terrain.
class WaterTest : public ::testing::Test
{
protected:
    WaterTest()
    {
        // The effect and the texture must be in place before a surface is made, because Initialize
        // loads both.
        m_Rig.Write("Shaders", "Water.fx", RepositoryWaterEffect());
        m_Rig.WriteTexture("water.dds", 8, 8);
        ZRenderDriver::RenderAlphaBlended = false;
        ZRenderDevice::ShadowMappingInProgress = 0;
        const std::filesystem::path file = m_Temp / "water.map";
        fixtures::WriteFileBytes(file, terrain::TerrainFileBytes(fixtures::MakeImage(64, 64, Basin), true));
        auto* map = new ZMap();
        EXPECT_EQ(fixtures::LoadMap(*map, file, &ZSceneManager::GetInstance()), 0);
        // Loading ties the map to the scene, which hands it out again in the obstacle map tests,
        // so the fixture's own reference can go.
        map->Release();
        // Messages from setting up the map must not count among those a test looks for.
        m_Rig.ClearErrors();
    }

    ~WaterTest() override
    {
        // The surfaces go first, while the scene manager and the render device they were made with
        // still exist.
        for (ZWater* water : m_Waters)
            water->Release();
        ZSceneManager::DeleteInstance();
        // This switch is static and outlives the fixture, so it is set back for whatever test runs
        // next.
        ZRenderDriver::RenderAlphaBlended = true;
    }

    ZWater* Make(const Surface& s = Surface(), long* result = nullptr)
    {
        auto* water = new ZWater();
        water->SetObjID(WaterID);
        // Noted down before Initialize, so that the destructor also releases a surface whose
        // set-up was refused.
        m_Waters.push_back(water);
        const long status = water->Initialize(s.width, s.length, s.depth, s.position, "water.dds", "", s.power,
                                              ZColorRGB(0.5f, 0.6f, 0.7f), 12.0f, s.keepRate, s.springRate, 0, 0.25f);
        // A caller that expects a failure passes a place for the status and judges it itself;
        // without one, success is required here.
        if (result)
            *result = status;
        else
            EXPECT_EQ(status, 0);
        return water;
    }

    // Levels all cells and stops them. Initialize leaves random drops in the velocities, which
    // would otherwise mix with the numbers a test works out.
    static void Calm(ZWater& water)
    {
        for (int y = 0; y < water.GetSizeY(); ++y)
            for (int x = 0; x < water.GetSizeX(); ++x)
                water.SetCell(x, y, 0.0f, 0.0f);
    }

    // Copies the vertices out of the buffer, so a result stays as it was even if a later step
    // rewrites the buffer.
    static std::vector<ZWATERVERTEX> Vertices(const ZWater& water)
    {
        const IDirect3DVertexBuffer9* buffer = water.GetVertexBuffer();
        std::vector<ZWATERVERTEX> out(buffer->GetSize() / sizeof(ZWATERVERTEX));
        std::memcpy(out.data(), buffer->GetData(), out.size() * sizeof(ZWATERVERTEX));
        return out;
    }

    // The effect's reports among the error log's messages.
    std::vector<std::string> WaterErrors() const
    {
        std::vector<std::string> out;
        for (const std::string& m : m_Rig.Errors()) {
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the message begins with the text.
            if (m.rfind("SHADER ERROR", 0) == 0 || m.rfind("Fx Compile Error", 0) == 0)
                out.push_back(m);
        }
        return out;
    }

    ResourceTestRig m_Rig;
    fixtures::TempFolder m_Temp;
    std::vector<ZWater*> m_Waters;
};

// ---- Set-up -----------------------------------------------------------------------------------------------

TEST_F(WaterTest, InitializeBuildsTheGridBuffersAndEffect)
{
    Surface s;
    s.power = 5;
    s.width = 12.0f;
    s.length = 8.0f;
    // A fixed seed makes the places of the random drops the same in each run.
    ZSRand(7);
    ZWater* water = Make(s);
    EXPECT_EQ(water->GetSizeX(), 32);
    EXPECT_EQ(water->GetCellCount(), 1024);
    // Two indices per cell: 2 * 1024.
    EXPECT_EQ(water->GetIndexCount(), 2048);
    EXPECT_EQ(water->GetEntityID(), ENTID_GENERAL);
    EXPECT_EQ(water->IsWater(), 1);
    EXPECT_EQ(water->GetWidth(), 12.0f);
    EXPECT_EQ(water->GetLength(), 8.0f);
    EXPECT_EQ(water->GetRasterization(), 0u);
    EXPECT_EQ(water->GetHitPoints(), 100u);
    auto* box = dynamic_cast<ZBoundAABB*>(water->GetBoundingVolume());
    ASSERT_NE(box, nullptr);
    // The box is given from the centre, so its corner is half the width and half the length: 12 /
    // 2 = 6 and 8 / 2 = 4.
    EXPECT_EQ(box->CornerMax(false), ZVector3(6.0f, 0.0f, 4.0f));
    EXPECT_EQ(water->GetMaterial().Power, 12.0f);
    EXPECT_EQ(water->GetMaterial().Specular.g, 0.6f);
    EXPECT_EQ(water->GetLight().Type, D3DLIGHT_DIRECTIONAL);
    ASSERT_NE(water->GetEffect(), nullptr);
    EXPECT_NE(water->GetDiffuseTexture(), nullptr);
    EXPECT_EQ(water->GetEnvironmentTexture(), nullptr);
    EXPECT_EQ(water->GetVertexBuffer()->GetSize(), 1024u * 36u);
    EXPECT_EQ(water->GetIndexBuffer()->GetSize(), 2048u * 4u);
    EXPECT_EQ(water->GetEffect()->GetRecordedTexture("DiffuseTex"),
              static_cast<IDirect3DBaseTexture9*>(water->GetDiffuseTexture()));
    float blend[4] = {};
    ASSERT_EQ(water->GetEffect()->GetValue("BlendFactor", blend, sizeof blend), D3D_OK);
    EXPECT_EQ((std::vector<float>(blend, blend + 4)), (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_STREQ(water->GetEffect()->GetCurrentTechnique(), "Technique0"); // technique number 0
    EXPECT_TRUE(WaterErrors().empty());

    // Eight random drops of -1.0 in all.
    double sum = 0.0;
    // A drop gives its cell -0.25, the four cells beside it -0.125 each and the four at the
    // corners -0.0625 each, together -0.25 - 0.5 - 0.25 = -1. Nothing is lost at the edge because
    // random drops wrap around, so eight of them leave -8.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            sum += water->GetVelocity(x, y);
    EXPECT_NEAR(sum, -8.0, 1e-4);
}

TEST_F(WaterTest, StripSpiralsFromTheRimInwards)
{
    ZWater* water = Make();
    const IDirect3DIndexBuffer9* buffer = water->GetIndexBuffer();
    std::vector<uint32_t> indices(buffer->GetSize() / 4);
    std::memcpy(indices.data(), buffer->GetData(), buffer->GetSize());
    // Vertices are numbered row by row, four to a row. 0 4 1 5 2 6 3 7 covers the first band, 7 6
    // 11 10 15 14 follows the last column, 14 10 13 9 12 8 comes back along the last row and 8 9 4
    // 5 closes the ring; the rest fills the middle. A number given twice in a row makes triangles
    // without area, which lets the strip turn a corner unseen.
    EXPECT_EQ(indices, (std::vector<uint32_t>{0,  4, 1,  5, 2, 6, 3, 7, 7, 6, 11, 10, 15, 14, 14, 10,
                                              13, 9, 12, 8, 8, 9, 4, 5, 5, 9, 6,  10, 10, 9,  9,  5}));
}

TEST_F(WaterTest, BadGridPowersAndSizesLeaveAnInertSurface)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Power 1 is refused while 2 serves as the default elsewhere, so 2 is the smallest that works;
    // 11 is already too large. Sizes must be finite and greater than zero, and a position that is
    // not a number is refused like a bad size.
    const struct
    {
        int power;
        float width, length;
        ZVector3 position;
    } cases[] = {{0, 3, 3, ZVector3()},         {1, 3, 3, ZVector3()},   {11, 3, 3, ZVector3()},
                 {31, 3, 3, ZVector3()},        {-3, 3, 3, ZVector3()},  {2, 0, 3, ZVector3()},
                 {2, 3, -1, ZVector3()},        {2, inf, 3, ZVector3()}, {2, 3, nan, ZVector3()},
                 {2, 3, 3, ZVector3(nan, 0, 0)}};
    for (const auto& c : cases) {
        Surface s;
        s.power = c.power;
        s.width = c.width;
        s.length = c.length;
        s.position = c.position;
        long result = 0;
        ZWater* water = Make(s, &result);
        SCOPED_TRACE(testing::Message() << c.power << " " << c.width << " x " << c.length);
        EXPECT_EQ(result, E_INVALIDARG);
        EXPECT_FALSE(water->HasCells());
        // Clearing the records first lets the count of zero draws below stand for this surface
        // alone. A refused surface has no cells, so each of the calls that follow has to return
        // before touching any.
        m_Rig.Raw().ClearRecords();
        water->Update(0.1f, nullptr);
        water->Render(ZRenderDriver::RenderDevice, nullptr);
        water->Push();
        EXPECT_EQ(water->Drop(ZVector3(0, 0, 0), 1.0f), 0);
        EXPECT_EQ(water->Drop(), 0);
        EXPECT_EQ(m_Rig.Raw().GetDrawCount(), 0u);
    }
}

// ---- Ripples --------------------------------------------------------------------------------------------------

TEST_F(WaterTest, RandomDropWrapsAroundTheGrid)
{
    ZWater* water = Make();
    Calm(*water);
    // The same seed is used twice: first to foresee the two numbers, column before row, and then
    // for the drop itself. The order of the two calls must match the one in Drop, and the mask 3
    // keeps both within the 4 x 4 grid.
    ZSRand(11);
    const int x = ZRand() & 3;
    const int y = ZRand() & 3;
    ZSRand(11);
    water->Drop();
    EXPECT_EQ(water->GetVelocity(x, y), -0.25f);
    EXPECT_EQ(water->GetVelocity((x + 1) & 3, y), -0.125f);
    // Adding 3 under the mask is a step back by one that wraps: from column 0 it leads to column
    // 3.
    EXPECT_EQ(water->GetVelocity((x + 3) & 3, (y + 3) & 3), -0.0625f);
}

TEST_F(WaterTest, ImpactsHitTheNearestCellInsideTheRim)
{
    Surface s;
    s.power = 3; // 8 x 8 over 8 x 8 units at (20, 0, 30)
    s.position = ZVector3(20.0f, 0.0f, 30.0f);
    s.width = 8.0f;
    s.length = 8.0f;
    // Places far outside are pulled back to 1 or 6, not to the rim cells 0 and 7, so that the
    // struck cell has all eight neighbours. For the first row z works like x: 8 - round(8 * (34 -
    // 29) / 8) = 3.
    const struct
    {
        ZVector3 at;
        float strength;
        float before; // the cell's velocity before the impact
        int gx, gz;
        bool applied;
    } cases[] = {
        {ZVector3(21.0f, 0.0f, 29.0f), 1.0f, 0.0f, 5, 3, true}, // 8 - round(8 * (24 - 21) / 8) = 5
        {ZVector3(-500.0f, 0.0f, 900.0f), 1.0f, 0.0f, 1, 6, true},
        {ZVector3(1e30f, 0.0f, -1e30f), 1.0f, 0.0f, 6, 1, true},
        {ZVector3(21.0f, 0.0f, 29.0f), 4.0f, 0.0f, 5, 3, true},  // 0 - 1 applies
        {ZVector3(21.0f, 0.0f, 29.0f), 8.0f, 0.0f, 5, 3, false}, // 0 - 2 is below -1.7
        {ZVector3(21.0f, 0.0f, 29.0f), 1.0f, -1.6f, 5, 3, false},
    };
    ZWater* water = Make(s);
    for (const auto& c : cases) {
        Calm(*water);
        // The starting velocity is set after levelling, which would wipe it out.
        water->SetCell(c.gx, c.gz, 0.0f, c.before);
        water->Drop(c.at, c.strength);
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z << " x" << c.strength);
        // An impact is applied whole or not at all: when it is refused, the neighbours stay at
        // rest as well. In the last row -1.6 - 0.25 = -1.85 would pass the limit of -1.7, although
        // the impact itself is a weak one.
        EXPECT_FLOAT_EQ(water->GetVelocity(c.gx, c.gz), c.before - (c.applied ? c.strength * 0.25f : 0.0f));
        EXPECT_FLOAT_EQ(water->GetVelocity(c.gx + 1, c.gz), c.applied ? -c.strength * 0.125f : 0.0f);
        EXPECT_FLOAT_EQ(water->GetVelocity(c.gx - 1, c.gz - 1), c.applied ? -c.strength * 0.0625f : 0.0f);
    }
}

TEST_F(WaterTest, MessagesRepairAndRipple)
{
    Surface s;
    s.power = 3;
    s.width = 8.0f;
    s.length = 8.0f;
    ZWater* water = Make(s);
    // On the 8 x 8 surface around the origin this place falls on cell 8 - round(4 - 1) = 5 in x
    // and 8 - round(4 + 1) = 3 in z.
    const _ZEUnitCommandData order(nullptr, ZVector3(1.0f, 0.0f, -1.0f));
    const struct
    {
        uint32_t type;
        bool withOrder;
        uint32_t size;  // attached bytes
        // A centre cell takes a quarter of the strength, so -1.25 belongs to an impact of 5 and
        // -0.25 to one of 1. Attached data of the wrong size, or none, causes no ripple.
        float velocity; // at the cell under the order's position (5, 3)
    } cases[] = {{25, true, sizeof(_ZEUnitCommandData), -1.25f},
                 {26, true, sizeof(_ZEUnitCommandData), -0.25f},
                 {25, true, 4, 0.0f},
                 {26, false, 0, 0.0f},
                 {12, true, sizeof(_ZEUnitCommandData), 0.0f}};
    for (const auto& c : cases) {
        Calm(*water);
        ZMessagePacket packet;
        packet.Message = {c.type, 0, 0};
        packet.Data = c.withOrder ? reinterpret_cast<unsigned char*>(const_cast<_ZEUnitCommandData*>(&order)) : nullptr;
        packet.DataSize = c.size;
        // The answer is true even when the attached order is unusable or the kind causes no
        // ripple; only a missing packet gives false.
        EXPECT_TRUE(water->HandleMessage(&packet));
        EXPECT_FLOAT_EQ(water->GetVelocity(5, 3), c.velocity) << c.type << " " << c.size;
    }
    EXPECT_FALSE(water->HandleMessage(nullptr));

    // GetHealth hands out a reference, and writing through it is the way to lower the value here,
    // since SetHealth leaves it as it is.
    water->GetHealth() = 3;
    water->SetHealth(70); // water has no health of its own to set
    EXPECT_EQ(water->GetHealth(), 3);
    ZMessagePacket repair;
    // Kind 20 brings the health back to 100, the same number the set-up test finds as the hit
    // points.
    repair.Message = {20, 0, 0};
    EXPECT_TRUE(water->HandleMessage(&repair));
    EXPECT_EQ(water->GetHealth(), 100);
}

// ---- The wave step ------------------------------------------------------------------------------------------

TEST_F(WaterTest, WaveStepClampsItsRatesAndPinsTheRim)
{
    // Each rate is multiplied by the time step and then limited: the keep factor to at most 0.99
    // and the spring to at least 0.01. In the third row the spring pulls the raised cell down by 1
    // * 0.01, and in the fourth 0.005 - 1 * 0.2 = -0.195 is left.
    const struct
    {
        float dt, keepRate, springRate, height, velocity;
        float expected; // the cell's velocity after the first pass
        float spring;   // the spring used: each neighbour pulls towards the raised cell
    } cases[] = {
        {0.1f, 20.0f, 2.0f, 0.0f, 1.0f, 0.99f, 0.2f},          // keep 2.0 -> 0.99
        {0.1f, 5.0f, 2.0f, 0.0f, 1.0f, 0.5f, 0.2f},            // keep 0.5
        {0.01f, 5.0f, 0.5f, 1.0f, 0.0f, -0.01f, 0.01f},        // spring 0.005 -> 0.01
        {0.1f, 5.0f, 2.0f, 1.0f, 0.005f, 0.005f - 0.2f, 0.2f}, // a slow cell keeps its velocity
    };
    for (const auto& c : cases) {
        Surface s;
        s.power = 3;
        s.keepRate = c.keepRate;
        s.springRate = c.springRate;
        ZWater* water = Make(s);
        Calm(*water);
        water->SetCell(3, 3, c.height, c.velocity);
        water->SetCell(5, 0, 2.0f, 3.0f); // rim, zeroed before any neighbour reads it
        ASSERT_EQ(water->StepSurface(c.dt, ZVector3(0.0f, 50.0f, 0.0f)), 0);
        SCOPED_TRACE(testing::Message() << c.dt << " " << c.keepRate << " " << c.springRate);
        // Eight neighbours: four at 1/6 and four at 1/12 of the raised height.
        const float mean = (c.height + c.expected + c.height * c.spring) / 64.0f;
        EXPECT_NEAR(water->GetMeanHeight(), mean, 1e-6f);
        EXPECT_NEAR(water->GetVelocity(3, 3), c.expected, 1e-6f);
        EXPECT_NEAR(water->GetHeight(3, 3), c.height + c.expected - mean, 1e-6f);
        EXPECT_EQ(water->GetVelocity(5, 0), 0.0f);
        // The mean is taken off the whole grid at the end, so the water neither gains nor loses
        // level. The rim cell was set to zero before and therefore ends at minus the mean.
        EXPECT_NEAR(water->GetHeight(5, 0), -mean, 1e-6f);
    }
}

TEST_F(WaterTest, FresnelAlphaFollowsTheViewAtTheVertexWorldPosition)
{
    Surface s;
    s.position = ZVector3(100.0f, 5.0f, 100.0f);
    ZWater* water = Make(s);
    // Vertex 0 lies half the width from the centre, at 100 - 1.5 = 98.5 in x and z, so both eyes
    // are exactly above or below it and the view is in line with the normal.
    const struct
    {
        ZVector3 eye;
        uint32_t alpha;
    } views[] = {
        {ZVector3(98.5f, 50.0f, 98.5f), 0x00000000u},  // straight above vertex 0: table entry 255
        {ZVector3(98.5f, -50.0f, 98.5f), 0xFD000000u}, // from below: entry 0
    };
    for (const auto& view : views) {
        Calm(*water);
        ASSERT_EQ(water->StepSurface(0.02f, view.eye), 0);
        const ZWATERVERTEX v = Vertices(*water)[0];
        // The vertices are already in world coordinates: the surface's position, with its height
        // of 5, is included.
        EXPECT_EQ(v.Position, ZVector3(98.5f, 5.0f, 98.5f));
        EXPECT_EQ(v.Normal, ZVector3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(v.Diffuse, view.alpha) << view.eye.y;
        EXPECT_FLOAT_EQ(v.U, 0.0f); // flat water below its depth sphere: plain mapping
        EXPECT_FLOAT_EQ(v.V, 0.0f);
    }
    const ZWATERREFRACTION* table = ZWater::GetRefractionTable();
    ASSERT_NE(table, nullptr);
    // The alpha is the top byte of the cube of 255 - k. Entry 0 gives 255 cubed = 16581375,
    // divided by 65536 that is 253, the 0xFD seen from below; entry 128 gives 127 cubed = 2048383,
    // which comes to 31.
    EXPECT_EQ(table[128].Color, (127u * 127u * 127u << 8) & 0xFF000000u);
    EXPECT_NEAR(table[0].Scale, -1.0f / 1.333f, 1e-6f);
}

TEST_F(WaterTest, RaisedWaterBendsItsTextureCoordinates)
{
    Surface s;
    s.power = 3;
    s.width = 7.0f;
    s.length = 7.0f;
    s.depth = 2.0f;
    ZWater* water = Make(s);
    Calm(*water);
    water->SetCell(3, 3, 1.5f, 0.0f);
    const ZVector3 eye(4.0f, 20.0f, -9.0f);
    ASSERT_EQ(water->StepSurface(0.05f, eye), 0);
    // Row 3, column 3 of a grid with eight vertices to a row.
    const ZWATERVERTEX v = Vertices(*water)[3 * 8 + 3];
    // Seven gaps over a width of 7 make a spacing of 1, so column 3 lies at 3 - 3.5 = -0.5 from
    // the centre.
    const float px = -0.5f, pz = -0.5f;
    const float h = water->GetHeight(3, 3);
    ASSERT_GT(h, 0.5f);

    // The refraction lookup of the vertex, from its recorded normal.
    D3DXVECTOR3 e;
    const D3DXVECTOR3 toEye(eye.x - v.Position.x, eye.y - v.Position.y, eye.z - v.Position.z);
    D3DXVec3Normalize(&e, &toEye);
    const D3DXVECTOR3 n(v.Normal.x, v.Normal.y, v.Normal.z);
    // The cosine between view and normal picks the table entry, cut down to a whole number;
    // rounding instead could pick the neighbouring entry and miss the colour below.
    const int k = static_cast<int>(255.0f * D3DXVec3Dot(&e, &n));
    const ZWATERREFRACTION entry = ZWater::GetRefractionTable()[k];
    EXPECT_EQ(v.Diffuse, entry.Color);
    // The bent view ray, built from the normal and the direction to the eye with the factors of
    // the table entry.
    const D3DXVECTOR3 t = (n * entry.Offset + e) * entry.Scale;
    // The vertex as seen from the centre of the depth sphere, which has radius 2 and its centre 2
    // below the calm surface.
    const D3DXVECTOR3 q(px, h - 2.0f, pz);
    const float d = D3DXVec3Dot(&q, &q);
    // The vertex must lie inside the sphere, whose squared radius is 4. Then the root below is
    // real and exactly one crossing lies ahead on the ray.
    ASSERT_LT(d, 4.0f);
    const float b = 2.0f * D3DXVec3Dot(&t, &q);
    // The distance s along the ray to the sphere solves s * s + b * s + d - 4 = 0, with the ray of
    // length 1; this is its positive solution.
    const float reach = (std::sqrt(b * b - (d - 4.0f) * 4.0f) - b) * 0.5f;
    // The point where the ray meets the sphere is divided by the surface's width and moved by a
    // half, so that the centre of the water lands in the middle of the texture.
    EXPECT_NEAR(v.U, (t.x * reach + px) / 7.0f + 0.5f, 1e-5f);
    EXPECT_NEAR(v.V, (t.z * reach + pz) / 7.0f + 0.5f, 1e-5f);
    // The result must also differ from the plain mapping, or the test could not tell bent
    // coordinates from flat ones.
    EXPECT_GT(std::abs(v.U - (px / 7.0f + 0.5f)), 1e-3f);
}

// ---- Drawing --------------------------------------------------------------------------------------------------

TEST_F(WaterTest, DrawsOneLitStripInTheOpaquePassOnly)
{
    ZWater* water = Make();
    water->StepSurface(0.02f, ZVector3(0.0f, 10.0f, 0.0f));
    // The surface is drawn in the opaque pass alone; in the alpha pass and while shadows are made,
    // Render succeeds without drawing.
    const struct
    {
        bool alphaPass;
        int32_t shadowPass;
        size_t draws;
    } passes[] = {{false, 0, 1}, {true, 0, 0}, {false, 1, 0}};
    for (const auto& pass : passes) {
        ZRenderDriver::RenderAlphaBlended = pass.alphaPass;
        ZRenderDevice::ShadowMappingInProgress = pass.shadowPass;
        m_Rig.Raw().ClearRecords();
        EXPECT_EQ(water->Render(ZRenderDriver::RenderDevice, nullptr), 0);
        EXPECT_EQ(m_Rig.Raw().GetDrawCount(), pass.draws) << pass.alphaPass << pass.shadowPass;
    }
    // The last row of the table leaves the shadow pass switched on, so both switches are set back
    // before the draw that is examined.
    ZRenderDriver::RenderAlphaBlended = false;
    ZRenderDevice::ShadowMappingInProgress = 0;
    m_Rig.Raw().ClearRecords();
    water->Render(ZRenderDriver::RenderDevice, nullptr);
    const ZD3DDrawCall draw = m_Rig.Raw().GetDraws().at(0);
    EXPECT_EQ(draw.Type, D3DPT_TRIANGLESTRIP);
    // A strip of 32 indices makes 32 - 2 = 30 triangles, the ones without area included.
    EXPECT_EQ(draw.PrimitiveCount, 30u);
    EXPECT_EQ(draw.VertexCount, 16u);
    // Position and normal take 12 bytes each, the colour 4 and the texture coordinates 8, together
    // 36.
    EXPECT_EQ(draw.Stride, 36u);
    EXPECT_EQ(draw.IndexSize, 4u);
    EXPECT_EQ(draw.State.FVF, 0x152u);
    EXPECT_EQ(draw.State.RenderState(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(draw.State.RenderState(D3DRS_SPECULARENABLE), 1u);
    EXPECT_EQ(draw.State.LightEnabled[0], 1);
    EXPECT_EQ(draw.State.Lights[0].Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(draw.State.Material.Power, 12.0f);
    EXPECT_EQ(draw.Vertex<ZWATERVERTEX>(5).Position, Vertices(*water)[5].Position);

    // Drawing must leave the device as other objects expect it: lighting, specular and the light
    // off again, and the texture stages back at their plain settings.
    const ZD3DDeviceState after = m_Rig.Raw().GetState();
    EXPECT_EQ(after.RenderState(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(after.RenderState(D3DRS_SPECULARENABLE), 0u);
    EXPECT_EQ(after.LightEnabled[0], 0);
    EXPECT_EQ(after.StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_DISABLE);
    EXPECT_EQ(after.StageState(1, D3DTSS_TEXCOORDINDEX), 1u);
    EXPECT_FALSE(water->GetEffect()->IsBegun());
}

TEST_F(WaterTest, AFailedDrawStillEndsTheEffectAndSwitchesTheLightOff)
{
    ZWater* water = Make();
    void* memory = nullptr;
    ASSERT_EQ(water->GetVertexBuffer()->Lock(0, 0, &memory, 0), D3D_OK); // a locked buffer cannot be drawn
    m_Rig.Raw().ClearRecords();
    // A negative status is a failure. The checks below show that the way out after an error does
    // the same tidying as a successful draw, since an open effect or a burning light would spoil
    // what is drawn next.
    EXPECT_LT(water->DrawSurface(), 0);
    EXPECT_EQ(m_Rig.Raw().GetDrawCount(), 0u);
    EXPECT_FALSE(water->GetEffect()->IsBegun());
    EXPECT_EQ(m_Rig.Raw().GetState().RenderState(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(m_Rig.Raw().GetState().LightEnabled[0], 0);
    water->GetVertexBuffer()->Unlock();
}

TEST_F(WaterTest, AMissingOrBrokenEffectIsLoggedAndTheSurfaceStaysQuiet)
{
    const struct
    {
        const char* text; // null: no effect file
        const char* reason;
    } cases[] = {{nullptr, "Water.fx"}, {"float4 BlendFactor; // no technique here\n", ""}};
    // A missing or unusable effect file does not make Initialize fail: it still returns 0 and
    // leaves the surface without an effect, which Update, Render and OnResetDevice then have to
    // bear.
    for (const auto& c : cases) {
        const std::filesystem::path file =
            std::filesystem::path(ScriptTestRoot()) / m_Rig.Folder() / "Shaders/Water.fx";
        // The fixture has already written the working effect, so it is removed first; the second
        // case then puts its own text in place.
        std::filesystem::remove(file);
        if (c.text)
            m_Rig.Write("Shaders", "Water.fx", c.text);
        m_Rig.ClearErrors();
        // Preset to 1 so that a 0 can only come from Initialize.
        long result = 1;
        ZWater* water = Make(Surface(), &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(water->GetEffect(), nullptr);
        const std::vector<std::string> errors = WaterErrors();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0].rfind("SHADER ERROR: ", 0), 0u) << errors[0];
        EXPECT_EQ(errors[1].rfind("Fx Compile Error: ", 0), 0u) << errors[1];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        m_Rig.Raw().ClearRecords();
        EXPECT_EQ(water->Update(0.1f, nullptr), 0u);
        EXPECT_EQ(water->Render(ZRenderDriver::RenderDevice, nullptr), 0);
        EXPECT_EQ(m_Rig.Raw().GetDrawCount(), 0u);
        EXPECT_EQ(water->OnResetDevice(), 0);
    }
}

TEST_F(WaterTest, TextureNamesStayInsideTheTextureFolder)
{
    // A step to the parent folder, an absolute path, a drive letter and a missing file. As
    // water.dds does exist in the texture folder, a name merely cut down to its last part would
    // load; the null pointers show that such names are refused as a whole.
    for (const char* name : {"..\\Shaders\\water.dds", "/etc/water.dds", "C:\\water.dds", "missing.dds"}) {
        auto* water = new ZWater();
        m_Waters.push_back(water);
        EXPECT_EQ(water->Initialize(3, 3, 1, ZVector3(), name, name, 2, ZColorRGB(), 1, 1, 1, 0, 0), 0);
        EXPECT_EQ(water->GetDiffuseTexture(), nullptr) << name;
        EXPECT_EQ(water->GetEnvironmentTexture(), nullptr) << name;
    }
}

// ---- The obstacle map -----------------------------------------------------------------------------------------

TEST_F(WaterTest, PushMarksTheCoveredLowGroundInsideTheMap)
{
    Surface s;
    s.position = ZVector3(3.0f, 1.0f, 3.0f); // tiles x 0..5, z 1..4
    s.width = 6.0f;
    s.length = 4.0f;
    ZWater* water = Make(s);
    ZDynamicMap& ground = *ZSceneManager::GetInstance().GetMap()->GetDynamicMap();
    EXPECT_TRUE(ZSceneManager::GetInstance().PushWater(water)); // the scene hands water to its own Push
    int marked = 0, wrong = 0;
    for (long z = 0; z < 8; ++z) {
        for (long x = 0; x < 8; ++x) {
            const ZDynamicMapTile& tile = ground.GetTile(x, z);
            // The surface would cover x 0 to 5, but the ground beyond x = 3 rises above the water,
            // so 4 columns by 4 rows, 16 tiles, remain.
            const bool expected = x <= 3 && z >= 1 && z <= 4;
            if (tile.GetOccupant() == water)
                ++marked;
            // A tile is wrong if it is marked where it should not be, unmarked where it should be,
            // or marked without the owner taken from the water's id.
            if ((tile.GetOccupant() == water) != expected ||
                (expected && tile.GetWord() != ZDynamicMapTile::OwnerOf(WaterID)))
                ++wrong;
        }
    }
    EXPECT_EQ(marked, 16);
    EXPECT_EQ(wrong, 0);

    // Reaching past the map's edge writes nothing outside it.
    s.position = ZVector3(1.0f, 1.0f, 1.0f);
    // Six wide and four long around (1, 1), this surface reaches from x = -2 to 4 and from z = -1
    // to 3, over two edges of the map.
    ZWater* edge = Make(s);
    edge->Push();
    EXPECT_EQ(ground.GetTile(-1, -1).GetOccupant(), nullptr);
    EXPECT_EQ(ground.GetTile(0, 0).GetOccupant(), edge);
}

TEST_F(WaterTest, TheEntityFactoryMakesWaterForKind142)
{
    ZEntity* entity = CreateEntityByType(ENTID_WATER);
    ASSERT_NE(entity, nullptr);
    EXPECT_NE(dynamic_cast<ZWater*>(entity), nullptr);
    // Water from the factory reports its own kind, whereas an initialised surface reports
    // ENTID_GENERAL. The kind alone therefore does not tell water from scenery.
    EXPECT_EQ(entity->GetEntityID(), ENTID_WATER);
    entity->Release();
    ZEntity* scenery = CreateEntityByType(ENTID_GENERAL);
    EXPECT_EQ(dynamic_cast<ZWater*>(scenery), nullptr);
    // PushWater answers false for anything that is not water, which tells the caller that this
    // entity has not been handled.
    EXPECT_FALSE(ZSceneManager::GetInstance().PushWater(scenery));
    scenery->Release();
}
} // namespace

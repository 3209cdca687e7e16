/*
 * Builds decals over a small sloped terrain and checks their grids, the manager's list and the
 * draws that reach a recording Direct3D 9 device. The fixture first writes the effect and the
 * texture and loads the map into the scene, because a decal copies heights and normals from the
 * scene's map. Decals added with AddDecal belong to the manager, which ages, evicts and draws
 * them; those from CreateDecal belong to the caller, and the tests delete them. Manager, scene and
 * the two static render switches are shared by the tests, so the fixture's destructor drops or
 * resets them.
 */
#include "render/ZDecal.h"
#include "render/ZDecalBatch.h"
#include "render/ZDecalManager.h"

#include "ID3DXEffect.h"
#include "IDirect3DIndexBuffer9.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "ZD3DRecordingDevice.h"
#include "core/ZClassFarm.h"
#include "core/ZRect.h"
#include "core/ZVector2.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "scene/ZSceneManager.h"
#include "render/ZShader.h"
#include "render/ZTexture.h"
#include "support/FileFixtures.h"
#include "support/ResourceTestRig.h"
#include "support/ScriptTestRoot.h"
#include "support/TerrainFixtures.h"
#include "world/ZMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
// The passes are empty and set no states, so the states recorded with a draw come from the
// engine's code. The tests read DecalColor, BlinkFactor and the current technique back from the
// effect.
const char* const DecalEffectText = R"fx(
float4x4 WorldViewProjection;
float4x4 ShadowViewProjection;
float4x4 TextureMatrix;
float3 LightDirection;
float3 SunColor;
float3 Ambient;
float4 ZBias;
float4 DecalColor;
float4 BlinkFactor;
texture DiffuseTexture;
texture ShadowTexture;
texture FogOfWar;
technique Technique0 { pass P0 { } }
technique Technique1 { pass P0 { } }
)fx";

constexpr uint32_t MapSide = 64;

// The value rises by 1 per x and 2 per y, so a vertex taken from a neighbouring tile has another
// value. The largest on the map, at (63, 63), is 63 + 126 = 189, so the modulo never wraps here.
uint8_t Ramp(uint32_t x, uint32_t y)
{
    return static_cast<uint8_t>((x + 2 * y) % 200);
}

// A recording render device with the "Decal" effect and a texture, and a 64 x 64 sloped terrain in the scene.
class DecalTest : public ::testing::Test
{
protected:
    // The files are written before anything asks for them by name. Failures are reported with
    // EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    DecalTest()
    {
        m_Rig.Write("Shaders", "Decal20.fx", DecalEffectText);
        m_Rig.WriteTexture("crater.dds", 16, 16, true);
        ZRenderDriver::RenderAlphaBlended = true;
        ZRenderDevice::ShadowMappingInProgress = 0;
        const std::filesystem::path file = m_Temp / "decals.map";
        fixtures::WriteFileBytes(file, terrain::TerrainFileBytes(fixtures::MakeImage(MapSide, MapSide, Ramp), true));
        auto* map = new ZMap();
        EXPECT_EQ(fixtures::LoadMap(*map, file, &ZSceneManager::GetInstance()), 0);
        map->Release(); // the scene keeps its own reference
        m_Texture = static_cast<ZTexture*>(ZClassFarm::GetInstance().GetObjectA(19, "crater.dds"));
        EXPECT_NE(m_Texture, nullptr);
    }

    // The manager goes first, while the scene and the texture its decals use still exist. The rig
    // and the temporary folder are members and so are destroyed after this body.
    ~DecalTest() override
    {
        ZDecalManager::DeleteInstance();
        ZSceneManager::DeleteInstance();
        if (m_Texture)
            m_Texture->Release();
        ZRenderDriver::RenderAlphaBlended = true;
        ZRenderDevice::ShadowMappingInProgress = 0;
    }

    static ZDecalManager& Manager() { return ZDecalManager::GetInstance(); }
    static const ZMap& Map() { return *ZSceneManager::GetInstance().GetMap(); }
    // Returns a borrowed pointer: the shader reference is released before returning, so the effect
    // is usable just as long as something else keeps the shader. Null when there is no such
    // shader.
    ID3DXEffect* DecalEffect()
    {
        ZObject* shader = ZClassFarm::GetInstance().GetObjectA(18, "Decal");
        auto* effect = shader ? static_cast<ID3DXEffect*>(static_cast<ZShader*>(shader)->GetHandle()) : nullptr;
        if (shader)
            shader->Release();
        return effect;
    }

    ResourceTestRig m_Rig;
    fixtures::TempFolder m_Temp;
    // Holds the reference obtained in the constructor; the destructor releases it.
    ZTexture* m_Texture = nullptr;
};

// ---- Grids on the terrain -----------------------------------------------------------------------------------

struct CentredCase
{
    float x, z, radius, scale;
    unsigned long vertices, triangles;
    ZRect rect;
};

TEST_F(DecalTest, CentredGridCopiesTheTerrainUnderItsSquare)
{
    // n is trunc(radius * scale + 1.5): 1.0 gives 2, 0.4 gives 1 and 2.0 gives 3. The rectangle
    // runs from the truncated centre less n to the centre plus n + 1, so x = 20.6 with n = 2 gives
    // 18 to 23.
    const CentredCase cases[] = {
        {20.6f, 30.2f, 1.0f, 1.0f, 25, 32, ZRect(18, 28, 23, 33)}, // n = 2
        {20.6f, 30.2f, 0.4f, 1.0f, 9, 8, ZRect(19, 29, 22, 32)},   // n = 1
        {20.0f, 30.0f, 1.0f, 2.0f, 49, 72, ZRect(17, 27, 24, 34)}, // n = trunc(2 + 1.5) = 3
    };
    for (const CentredCase& c : cases) {
        ZDecal decal(c.x, c.z, c.radius, m_Texture, 7.0f, c.scale, true, 0.75f);
        SCOPED_TRACE(c.radius * c.scale);
        EXPECT_EQ(decal.GetKind(), 0);
        EXPECT_EQ(decal.GetVertexCount(), c.vertices);
        EXPECT_EQ(decal.GetTriangleCount(), c.triangles);
        // The rectangle's Y is the terrain's z.
        const ZRect& r = decal.GetTileRect();
        EXPECT_EQ((std::vector<int32_t>{r.MinX, r.MinY, r.MaxX, r.MaxY}),
                  (std::vector<int32_t>{c.rect.MinX, c.rect.MinY, c.rect.MaxX, c.rect.MaxY}));
        EXPECT_FLOAT_EQ(decal.GetRadius(), c.radius * c.scale);
        EXPECT_FLOAT_EQ(decal.GetColor().w, 0.75f);
        EXPECT_FLOAT_EQ(decal.GetKeep(), 7.0f);
        EXPECT_NE(decal.GetShader(), nullptr);

        // Every grid point sits on its terrain vertex, lifted, with u, v spanning centre +- radius.
        const int32_t side = r.MaxX - r.MinX;
        const float radius = c.radius * c.scale;
        // Misplaced points are counted and checked once, so a wrong grid gives one failure instead
        // of one for each vertex.
        int misplaced = 0;
        for (int32_t j = r.MinY; j < r.MaxY; ++j) {
            for (int32_t i = r.MinX; i < r.MaxX; ++i) {
                const ZVERTEXDECAL& v = decal.GetVertices()[(j - r.MinY) * side + (i - r.MinX)];
                const ZVERTEXMAP* ground = Map().GetTileVertex(i, j);
                // For x = 20.6, radius 1 and tile 20 this is 0.5 - 0.6 * 0.5 = 0.2. The outermost
                // vertices fall outside 0 to 1: tile 18 gives -0.8.
                const float u = 0.5f - (c.x - static_cast<float>(i)) * 0.5f / radius;
                const float w = 0.5f - (c.z - static_cast<float>(j)) * 0.5f / radius;
                // The position is compared exactly because it is a plain copy plus the lift of
                // 0.023, while u and v are calculated and get a tolerance. A missing terrain
                // vertex is tested first, so it counts as misplaced and is not read.
                if (!ground || v.position != ground->position + ZVector3(0.0f, 0.023f, 0.0f) ||
                    v.normal != ground->normal || std::abs(v.uv.x - u) > 1e-5f || std::abs(v.uv.y - w) > 1e-5f)
                    ++misplaced;
            }
        }
        EXPECT_EQ(misplaced, 0);
    }
}

// The corners come in the order first, along u, along v, opposite. The second corner therefore has
// u = 1 and the third v = 1.
TEST_F(DecalTest, QuadrilateralMapsItsCornersOntoTheTexture)
{
    ZDecal decal(ZVector2(0, 0), ZVector2(4, 0), ZVector2(0, 2), ZVector2(4, 2), m_Texture);
    EXPECT_EQ(decal.GetKind(), 1);
    EXPECT_TRUE(decal.GetTechniqueFlag());
    // Here the rectangle's maximum is inclusive, unlike that of a centred decal: 0 to 4 by 0 to 2
    // holds 5 * 3 = 15 vertices and 4 * 2 cells of two triangles.
    EXPECT_EQ(decal.GetVertexCount(), 15u);
    EXPECT_EQ(decal.GetTriangleCount(), 16u);
    const ZRect& r = decal.GetTileRect();
    EXPECT_EQ((std::vector<int32_t>{r.MinX, r.MinY, r.MaxX, r.MaxY}), (std::vector<int32_t>{0, 0, 4, 2}));
    const struct
    {
        int i, j;
        float u, v;
    } corners[] = {{0, 0, 0.0f, 0.0f}, {4, 0, 1.0f, 0.0f}, {0, 2, 0.0f, 1.0f}, {4, 2, 1.0f, 1.0f}, {2, 1, 0.5f, 0.5f}};
    for (const auto& c : corners) {
        // Vertices lie row by row, five to a row, so (2, 1) is number 7.
        const ZVERTEXDECAL& v = decal.GetVertices()[c.j * 5 + c.i];
        EXPECT_FLOAT_EQ(v.uv.x, c.u) << c.i << "," << c.j;
        EXPECT_FLOAT_EQ(v.uv.y, c.v) << c.i << "," << c.j;
        EXPECT_FLOAT_EQ(v.position.y, Map().GetTileVertex(c.i, c.j)->position.y + 0.023f);
    }
}

TEST_F(DecalTest, StripRunsAcrossFromTheFirstCornerAndAlongItsLine)
{
    // A line from (10, 10) to (10, 20) with 1 to either side covers x 9 to 11 and z 10 to 20. That
    // makes 3 * 11 = 33 vertices and 2 * 10 cells, or 40 triangles.
    ZDecal strip(10.0f, 10.0f, 10.0f, 20.0f, 1.0f, m_Texture);
    EXPECT_FLOAT_EQ(strip.GetX(), 10.0f);
    EXPECT_FLOAT_EQ(strip.GetZ(), 10.0f);
    const ZRect& r = strip.GetTileRect();
    EXPECT_EQ((std::vector<int32_t>{r.MinX, r.MinY, r.MaxX, r.MaxY}), (std::vector<int32_t>{9, 10, 11, 20}));
    EXPECT_EQ(strip.GetVertexCount(), 33u);
    EXPECT_EQ(strip.GetTriangleCount(), 40u);
    const ZVERTEXDECAL* v = strip.GetVertices();
    // The first corner lies at the larger x, so u runs against x here, while v grows along the
    // line. Rows have three vertices: index 2 is x = 11, and 10 * 3 + 2 is the same x at the far
    // end.
    EXPECT_FLOAT_EQ(v[2].uv.x, 0.0f);          // (11, 10): c0
    EXPECT_FLOAT_EQ(v[0].uv.x, 1.0f);          // (9, 10): c1
    EXPECT_FLOAT_EQ(v[10 * 3 + 2].uv.y, 1.0f); // (11, 20): c2
}

TEST_F(DecalTest, DegenerateAndOffTerrainShapesStaySafe)
{
    // Corners on one line have no texture mapping: the decal is kept but has nothing to draw.
    ZDecal line(ZVector2(0, 0), ZVector2(4, 0), ZVector2(8, 0), ZVector2(2, 0), m_Texture);
    EXPECT_EQ(line.GetTriangleCount(), 0u);
    // Filled with a value that a real result would overwrite, so that a failed call can be seen to
    // leave its output alone.
    float m[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(ZDecal::GetTransformationMatrix(ZVector2(0, 0), ZVector2(1, 1), ZVector2(2, 2), m[0], m[1], m[2], m[3],
                                                 m[4], m[5]));
    EXPECT_EQ(m[0], 9.0f); // untouched

    // Beyond the terrain a point keeps its own place and the height of the nearest edge vertex.
    ZDecal over(ZVector2(60, 60), ZVector2(70, 60), ZVector2(60, 66), ZVector2(70, 66), m_Texture);
    // The grid keeps its full size past the edge: 10 * 6 cells of two triangles. Tiles end at 63,
    // so (70, 66) borrows the height of (63, 63).
    EXPECT_EQ(over.GetTriangleCount(), 120u);
    const ZVERTEXDECAL& far = over.GetVertices()[6 * 11 + 10]; // (70, 66)
    EXPECT_EQ(far.position.x, 70.0f);
    EXPECT_EQ(far.position.z, 66.0f);
    EXPECT_FLOAT_EQ(far.position.y, Map().GetTileVertex(63, 63)->position.y + 0.023f);

    // Non-finite or absurd input makes an empty decal.
    ZDecal wild(ZVector2(0, 0), ZVector2(1e30f, 0), ZVector2(0, 1), ZVector2(1, 1), m_Texture);
    EXPECT_EQ(wild.GetVertexCount(), 0u);
    ZDecal huge(100.0f, 100.0f, 1e9f, m_Texture, 0.0f, 1.0f, true, 1.0f);
    EXPECT_EQ(huge.GetVertexCount(), 0u);
}

// ---- The manager's list ---------------------------------------------------------------------------------------

TEST_F(DecalTest, CentredDecalsNearTheMapEdgeAreRefused)
{
    // The centre must lie strictly between 2 and 509 on both axes: 2.0 and 509.0 are refused, 2.01
    // and 508.9 accepted. The limits do not follow the loaded terrain, since 100 is accepted
    // although this map is 64 wide.
    const struct
    {
        float x, z;
        bool accepted;
    } cases[] = {{2.0f, 100.0f, false}, {2.01f, 100.0f, true},  {509.0f, 100.0f, false},
                 {100.0f, 2.0f, false}, {100.0f, 508.9f, true}, {100.0f, 509.0f, false}};
    for (const auto& c : cases) {
        // Accepted decals have a life of 0 and stay listed from one case to the next, so the count
        // is compared with the one just before.
        const long before = Manager().GetCount(nullptr);
        EXPECT_EQ(Manager().AddDecal(c.x, c.z, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f, 0, false), c.accepted)
            << c.x << "," << c.z;
        EXPECT_EQ(Manager().GetCount(nullptr), before + (c.accepted ? 1 : 0));
        // CreateDecal applies the same limits but returns null on refusal, and a decal it makes is
        // not listed. Deleting null does nothing.
        ZDecal* free = Manager().CreateDecal(c.x, c.z, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f);
        EXPECT_EQ(free != nullptr, c.accepted);
        delete free;
    }
}

// One update and what the list must look like after it. The time is a step, not a total.
struct LifeStep
{
    float dt;
    bool present;
    float opacity; // checked when present
    float radius;  // checked when present and not 0
};

// Expects a list with a single decal. The steps add up, so each row builds on the ones before it.
// A failed ASSERT leaves this helper but not the calling test.
void RunLife(ZDecalManager& manager, const std::vector<LifeStep>& steps)
{
    int step = 0;
    for (const LifeStep& s : steps) {
        manager.Update(s.dt);
        SCOPED_TRACE(step++);
        ASSERT_EQ(manager.GetCount(nullptr), s.present ? 1 : 0);
        // Once the decal has gone there is no manager[0] to read.
        if (!s.present)
            continue;
        EXPECT_NEAR(manager[0]->GetColor().w, s.opacity, 1e-5f);
        if (s.radius != 0.0f) {
            EXPECT_NEAR(manager[0]->GetRadius(), s.radius, 1e-5f);
        }
    }
}

TEST_F(DecalTest, TimedDecalsFadeInTheSecondHalfAndExpire)
{
    ASSERT_TRUE(Manager().AddDecal(30.0f, 30.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 0.9f, 2000, false));
    // Life is given in milliseconds, updates in seconds. Up to the middle the opacity stays as
    // given; from there it is twice the share of life left, in place of the given 0.9. At 1.0 s of
    // 2 that is 1.0, at 1.5 s it is 0.5 and at 1.99 s 0.01. Reaching 2.0 s removes the decal.
    RunLife(Manager(), {{0.5f, true, 0.9f, 1.0f},
                        {0.5f, true, 1.0f, 1.0f},
                        {0.5f, true, 0.5f, 1.0f},
                        {0.49f, true, 0.01f, 0.0f},
                        {0.01f, false, 0.0f, 0.0f}});
}

TEST_F(DecalTest, ExpandingDecalsGrowWhileTheyFade)
{
    ASSERT_TRUE(Manager().AddDecal(30.0f, 30.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f, 300, true));
    // An expanding decal fades from the start and not from the middle: halfway through its 0.3 s
    // the opacity is already 0.5, and the radius has grown from 1 to 3.5.
    RunLife(Manager(), {{0.0f, true, 1.0f, 1.0f}, {0.15f, true, 0.5f, 3.5f}, {0.15f, false, 0.0f, 0.0f}});
}

TEST_F(DecalTest, PermanentDecalsNeverFadeNorExpire)
{
    // A life of 0 means no end. The expand flag is set as well, yet the radius stays 1, because
    // growth depends on the share of life used up.
    ASSERT_TRUE(Manager().AddDecal(30.0f, 30.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 0.6f, 0, true));
    RunLife(Manager(), {{1.0f, true, 0.6f, 1.0f}, {1000.0f, true, 0.6f, 1.0f}});
    EXPECT_DOUBLE_EQ(Manager().GetClock(), 1001.0);
}

TEST_F(DecalTest, AFullListEvictsTheTimedDecalThatEndsSoonest)
{
    ASSERT_TRUE(Manager().AddDecal(30.0f, 30.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f, 0, false));
    // Starts at 1 because the permanent decal already takes one place. The lives run upwards from
    // 10.001 s, so the decal that ends soonest sits right behind the permanent one.
    for (unsigned long i = 1; i < ZDecalManager::EvictionThreshold; ++i)
        ASSERT_TRUE(Manager().AddDecal(ZVector2(0, 0), ZVector2(1, 0), ZVector2(0, 1), ZVector2(1, 1), m_Texture,
                                       10000 + i, false));
    ASSERT_EQ(Manager().GetCount(nullptr), 2300);
    // The new decal would end sooner than those listed, but the one to evict is chosen among the
    // old ones, so it still gets in.
    EXPECT_TRUE(Manager().AddDecal(40.0f, 40.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f, 500, false));
    EXPECT_EQ(Manager().GetCount(nullptr), 2300);
    EXPECT_EQ(Manager().GetRecord(0)->Life, 0.0);           // the permanent decal stays
    // Removing record 1 moves the later ones down by one and keeps their order; the new decal
    // takes the last place, 2299.
    EXPECT_DOUBLE_EQ(Manager().GetRecord(1)->Life, 10.002); // the one of 10.001 s went
    EXPECT_DOUBLE_EQ(Manager().GetRecord(2299)->Life, 0.5);
}

TEST_F(DecalTest, CountsAllOrThoseInARectangle)
{
    Manager().AddDecal(20.0f, 20.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f, 0, false); // (18, 18)-(23, 23)
    Manager().AddDecal(100.0f, 100.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f, 0, false);
    Manager().AddDecal(ZVector2(40, 40), ZVector2(44, 40), ZVector2(40, 42), ZVector2(44, 42), m_Texture, 0, false);
    // Each rectangle holds its decal's tiles completely or misses them: the first decal's 18 to 23
    // lies within 0 to 30, and the quadrilateral's 40 to 44 by 40 to 42 within 35 to 45.
    const ZRect nearOrigin(0, 0, 30, 30);
    const ZRect middle(35, 35, 45, 45);
    const ZRect nowhere(300, 300, 310, 310);
    EXPECT_EQ(Manager().GetCount(nullptr), 3);
    EXPECT_EQ(Manager().GetCount(&nearOrigin), 1);
    EXPECT_EQ(Manager().GetCount(&middle), 1);
    EXPECT_EQ(Manager().GetCount(&nowhere), 0);
}

TEST_F(DecalTest, IndexBuffersHoldTwoTrianglesPerCell)
{
    // Copies the buffer's bytes into 16-bit indices, so the size in bytes is halved to get their
    // number.
    auto indices = [](void* buffer) {
        auto* ib = static_cast<IDirect3DIndexBuffer9*>(buffer);
        std::vector<uint16_t> out(ib->GetSize() / 2);
        std::memcpy(out.data(), ib->GetData(), ib->GetSize());
        return out;
    };
    const std::vector<uint16_t> square = indices(Manager().GetSquareIndexBuffer(1));
    ASSERT_EQ(square.size(), 24u);
    // n = 1 gives 2 x 2 cells with three vertices to a row. The first cell has corners 0, 1, 3 and
    // 4 and is split into 0, 3, 1 and 1, 3, 4.
    EXPECT_EQ((std::vector<uint16_t>(square.begin(), square.begin() + 12)),
              (std::vector<uint16_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
    EXPECT_EQ((std::vector<uint16_t>(square.end() - 6, square.end())), (std::vector<uint16_t>{4, 7, 5, 5, 7, 8}));
    // A square of n has 2n cells a side and six indices to a cell, which is 24 * n * n. 22 is the
    // largest size served.
    EXPECT_EQ(indices(Manager().GetSquareIndexBuffer(22)).size(), 24u * 22 * 22);
    // The arguments count cells here, not half widths: two across and one down gives the same
    // indices as the first row of the square above.
    EXPECT_EQ(indices(Manager().GetRectangleIndexBuffer(2, 1)),
              (std::vector<uint16_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
    EXPECT_EQ(indices(Manager().GetRectangleIndexBuffer(22, 3)).size(), 6u * 22 * 3);
    // Sizes from 1 to 22 have a buffer; either side of that the result is null, so a caller must
    // check it before drawing.
    for (unsigned long n : {0ul, 23ul})
        EXPECT_EQ(Manager().GetSquareIndexBuffer(n), nullptr) << n;
    EXPECT_EQ(Manager().GetRectangleIndexBuffer(0, 3), nullptr);
    EXPECT_EQ(Manager().GetRectangleIndexBuffer(3, 23), nullptr);
}

// ---- Drawing --------------------------------------------------------------------------------------------------

TEST_F(DecalTest, ListedDecalsInsideTheViewDrawInTheAlphaPassOnly)
{
    // Drawing needs the alpha pass to be on and no shadow pass to be running; the last two rows
    // break one condition each.
    const struct
    {
        bool alphaPass;
        int32_t shadowPass;
        size_t draws;
    } passes[] = {{true, 0, 1}, {false, 0, 0}, {true, 1, 0}};
    Manager().AddDecal(20.5f, 20.5f, 1.0f, m_Texture, 0.0f, 1.0f, false, 0.25f, 0, false);
    Manager().AddDecal(200.0f, 200.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f, 0, false); // outside the view
    Manager().AddDecal(100.0f, 20.0f, 30.0f, m_Texture, 0.0f, 1.0f, true, 1.0f, 0, false); // n = 31: no buffer
    for (const auto& pass : passes) {
        // Clears the earlier draws, so the count belongs to this pass alone.
        m_Rig.Raw().ClearRecords();
        ZRenderDriver::RenderAlphaBlended = pass.alphaPass;
        ZRenderDevice::ShadowMappingInProgress = pass.shadowPass;
        Manager().RenderAllDecals(ZRect(0, 0, 63, 63));
        ASSERT_EQ(m_Rig.Raw().GetDrawCount(), pass.draws) << pass.alphaPass << pass.shadowPass;
    }
    // The last row left the shadow pass on, so the switches are set back before the draw that is
    // examined in detail.
    ZRenderDriver::RenderAlphaBlended = true;
    ZRenderDevice::ShadowMappingInProgress = 0;
    m_Rig.Raw().ClearRecords();
    Manager().RenderAllDecals(ZRect(0, 0, 63, 63));
    const ZD3DDrawCall draw = m_Rig.Raw().GetDraws().at(0);
    EXPECT_EQ(draw.Type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.PrimitiveCount, 32u);
    EXPECT_EQ(draw.VertexCount, 25u);
    // 32 bytes are a position and a normal of 12 each and one pair of texture coordinates of 8.
    // The vertex format below says the same: 0x002 for the position, 0x010 for the normal and
    // 0x100 for one texture set.
    EXPECT_EQ(draw.Stride, 32u);
    EXPECT_EQ(draw.State.FVF, 0x112u);
    EXPECT_EQ(draw.State.RenderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(draw.State.RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(draw.State.RenderState(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(draw.State.RenderState(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
    // The grid is wider than the texture, so coordinates outside 0 to 1 must read the border. Its
    // colour has alpha 0, which adds nothing under this blending. Wrapping would repeat the
    // picture around the decal.
    EXPECT_EQ(draw.State.SamplerState(0, D3DSAMP_ADDRESSU), D3DTADDRESS_BORDER);
    EXPECT_EQ(draw.State.SamplerState(0, D3DSAMP_BORDERCOLOR), 0u);
    EXPECT_EQ(draw.State.SamplerState(2, D3DSAMP_ADDRESSV), D3DTADDRESS_WRAP);
    const ZVERTEXDECAL first = draw.Vertex<ZVERTEXDECAL>(0);
    EXPECT_EQ(first.position, Manager()[0]->GetVertices()[0].position);

    // The states belong to the device and not to the draw, so they must be back at their usual
    // values for whatever is drawn next.
    const ZD3DDeviceState after = m_Rig.Raw().GetState();
    EXPECT_EQ(after.RenderState(D3DRS_ZFUNC), D3DCMP_LESS);
    EXPECT_EQ(after.RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(after.RenderState(D3DRS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(after.SamplerState(0, D3DSAMP_ADDRESSU), static_cast<DWORD>(ZRenderDriver::TextureAddresMode));
    EXPECT_EQ(after.SamplerState(2, D3DSAMP_ADDRESSV), static_cast<DWORD>(ZRenderDriver::TextureAddresMode));

    ID3DXEffect* effect = DecalEffect();
    ASSERT_NE(effect, nullptr);
    float colour[4] = {};
    ASSERT_EQ(effect->GetValue("DecalColor", colour, sizeof colour), D3D_OK);
    // The colour is white, with the opacity given to AddDecal as its alpha.
    EXPECT_EQ((std::vector<float>(colour, colour + 4)), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.25f}));
    EXPECT_STREQ(effect->GetCurrentTechnique(), "Technique1"); // technique flag false
}

TEST_F(DecalTest, OneShotDecalIsTheCallersAndSetsItsOwnStates)
{
    ZDecal* aimed = Manager().CreateDecal(30.0f, 30.0f, 2.0f, m_Texture, 0.0f, 1.0f, true, 1.0f);
    ASSERT_NE(aimed, nullptr);
    EXPECT_EQ(Manager().GetCount(nullptr), 0);
    aimed->SetBlink(0.5f);
    m_Rig.Raw().ClearRecords();
    // No RenderAllDecals surrounds this call, so the one draw must turn blending and the depth
    // comparison on and put them back itself.
    aimed->Render(true);
    ASSERT_EQ(m_Rig.Raw().GetDrawCount(), 1u);
    const ZD3DDrawCall draw = m_Rig.Raw().GetDraws()[0];
    EXPECT_EQ(draw.PrimitiveCount, 72u); // n = 3
    EXPECT_EQ(draw.State.RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(draw.State.RenderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(draw.State.SamplerState(0, D3DSAMP_ADDRESSV), D3DTADDRESS_BORDER);
    EXPECT_EQ(m_Rig.Raw().GetState().RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(m_Rig.Raw().GetState().RenderState(D3DRS_ZFUNC), D3DCMP_LESS);
    float blink[4] = {};
    ASSERT_EQ(DecalEffect()->GetValue("BlinkFactor", blink, sizeof blink), D3D_OK);
    // The single blink value is spread over all four components.
    EXPECT_EQ((std::vector<float>(blink, blink + 4)), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_STREQ(DecalEffect()->GetCurrentTechnique(), "Technique0");
    delete aimed;
}

// Free decals (the selection rings) of a scene pass: those that look alike kept and drawn in one draw from
// memory, each decal's triangles moved past the vertices before it; another colour is a draw of its own, the
// last one at the pass's end. The states are the one-shot draw's and are put back after.
TEST_F(DecalTest, FreeDecalsOfAScenePassThatLookAlikeGoToTheDeviceAsOneDraw)
{
    // The first two differ in size and place but not in look; the third differs from them by its
    // opacity alone.
    ZDecal* first = Manager().CreateDecal(20.0f, 20.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f);  // n = 2
    ZDecal* second = Manager().CreateDecal(30.0f, 30.0f, 2.0f, m_Texture, 0.0f, 1.0f, true, 1.0f); // n = 3
    ZDecal* faded = Manager().CreateDecal(40.0f, 40.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 0.5f);
    ASSERT_TRUE(first && second && faded);
    m_Rig.Raw().ClearRecords();
    {
        // The gathering lasts as long as this object. Closing the scope draws what is still held,
        // which is why the second draw shows up only after the block.
        const ZDecalBatch::Gather pass(ZDecalBatch::SceneDecals());
        first->Render(true);
        second->Render(true);
        EXPECT_EQ(m_Rig.Raw().GetDrawCount(), 0u) << "nothing drawn while they look alike";
        faded->Render(true);
        EXPECT_EQ(m_Rig.Raw().GetDrawCount(), 1u) << "another look first draws those before it";
    }
    const std::vector<ZD3DDrawCall> draws = m_Rig.Raw().GetDraws();
    ASSERT_EQ(draws.size(), 2u);
    const ZD3DDrawCall& alike = draws[0];
    EXPECT_EQ(alike.Kind, ZD3DCallKind::DrawIndexedPrimitiveUP);
    EXPECT_EQ(alike.Type, D3DPT_TRIANGLELIST);
    // Triangles and vertices are the sums for n = 2 and n = 3.
    EXPECT_EQ(alike.PrimitiveCount, 32u + 72u);
    EXPECT_EQ(alike.VertexCount, 25u + 49u);
    EXPECT_EQ(alike.State.FVF, 0x112u);
    EXPECT_EQ(alike.State.RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(alike.State.RenderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(alike.State.SamplerState(0, D3DSAMP_ADDRESSV), D3DTADDRESS_BORDER);
    EXPECT_EQ(alike.Vertex<ZVERTEXDECAL>(0).position, first->GetVertices()[0].position);
    EXPECT_EQ(alike.Vertex<ZVERTEXDECAL>(25).position, second->GetVertices()[0].position);
    // The second decal's first cell: its vertices 0, 7 (the next row of 7) and 1, after the first's 25.
    EXPECT_EQ(alike.Index(96), 25u);
    EXPECT_EQ(alike.Index(97), 32u);
    EXPECT_EQ(alike.Index(98), 26u);
    EXPECT_EQ(draws[1].PrimitiveCount, 32u);
    EXPECT_EQ(draws[1].Vertex<ZVERTEXDECAL>(0).position, faded->GetVertices()[0].position);
    EXPECT_EQ(m_Rig.Raw().GetState().RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(m_Rig.Raw().GetState().RenderState(D3DRS_ZFUNC), D3DCMP_LESS);
    // The batch is empty once the pass has ended, so it holds nothing of the decals deleted below.
    EXPECT_EQ(ZDecalBatch::SceneDecals().GetDecalCount(), 0u);

    // Outside a pass each draws at once, as before.
    m_Rig.Raw().ClearRecords();
    first->Render(true);
    EXPECT_EQ(m_Rig.Raw().GetDrawCount(), 1u);
    delete first;
    delete second;
    delete faded;
}

TEST_F(DecalTest, WithoutTheDecalEffectNothingIsDrawn)
{
    // The fixture has only written the file, and the first decal is what asks for the shader, so
    // removing it here is early enough. The decal is still created, with a null shader, and Render
    // has to cope with that.
    std::filesystem::remove(std::filesystem::path(ScriptTestRoot()) / m_Rig.Folder() / "Shaders" / "Decal20.fx");
    ZDecal* aimed = Manager().CreateDecal(30.0f, 30.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f);
    ASSERT_NE(aimed, nullptr);
    EXPECT_EQ(aimed->GetShader(), nullptr);
    m_Rig.Raw().ClearRecords();
    aimed->Render(true);
    EXPECT_EQ(m_Rig.Raw().GetDrawCount(), 0u);
    delete aimed;
}
// ---- The scene's frame and level --------------------------------------------------------------------------

TEST_F(DecalTest, TheSceneAgesDecalsWhilePlayingAndTakesThemWithTheLevel)
{
    ZSceneManager& scene = ZSceneManager::GetInstance();
    ASSERT_TRUE(Manager().AddDecal(30.0f, 30.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f, 1000, false));
    ZavexEnginePlayingStatus(false);
    // Two seconds would outlast the life of one second, so a decal that is still listed proves
    // that time stood still.
    scene.Update(2.0f);
    EXPECT_EQ(Manager().GetCount(nullptr), 1);
    ZavexEnginePlayingStatus(true);
    scene.Update(2.0f);
    EXPECT_EQ(Manager().GetCount(nullptr), 0);
    // Only the update made while playing counts: 2.0, not 4.0.
    EXPECT_DOUBLE_EQ(Manager().GetClock(), 2.0);
    // The playing status is global, so it is switched off again for whatever runs next.
    ZavexEnginePlayingStatus(false);

    // A permanent decal cannot expire, so its disappearance must come from Clear, which also sets
    // the clock back to 0.
    ASSERT_TRUE(Manager().AddDecal(30.0f, 30.0f, 1.0f, m_Texture, 0.0f, 1.0f, true, 1.0f, 0, false));
    scene.Clear();
    EXPECT_EQ(Manager().GetCount(nullptr), 0);
    EXPECT_EQ(Manager().GetClock(), 0.0);
    // The fixture's destructor does not delete this singleton, so the test does it itself.
    Zavex::DeleteInstance();
}
} // namespace

// Meshes: the building operations, welding and normals, upload and drawing on the recording device (the
// technique of each pass and the effect values), ray picking, and the mesh factory over importer plug-ins.
#include "render/ZMesh.h"

#include "support/EffectDrawLog.h"
#include "support/ResourceTestRig.h"

#include "ID3DXEffect.h"
#include "ZD3DRecordingDevice.h"
#include "ZWinTypes.h"
#include "api/Zavex.h"
#include "core/ZBoundAABB.h"
#include "core/ZClassFarm.h"
#include "core/ZFile.h"
#include "core/ZGeometryIO.h"
#include "core/ZGlobal.h"
#include "core/ZPlugin.h"
#include "core/ZPluginClassDesc.h"
#include "core/ZPluginManager.h"
#include "render/ZMaterial.h"
#include "render/ZMeshManager.h"
#include "scene/ZSceneManager.h"
#include "render/ZRenderDriver.h"
#include "render/ZShader.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "units/ZEntity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Ends a MeshPtr through the reference count: Release gives back the one reference a new mesh
// starts with, and the object goes only when no other holder is left.
struct Releaser
{
    void operator()(ZObject* object) const
    {
        if (object)
            object->Release();
    }
};
using MeshPtr = std::unique_ptr<ZMesh, Releaser>;

// A mesh of the positions (three floats each) and triangles.
MeshPtr MakeMesh(const std::vector<float>& positions, const std::vector<uint16_t>& indices)
{
    MeshPtr mesh(new ZMesh());
    // The checks here are EXPECT and not ASSERT, since ASSERT returns without a value and so works
    // only in functions that return void.
    EXPECT_EQ(mesh->AddVertices(positions.data(), positions.size() / 3, 0, ZVECTORSWIZZLE_XYZ), 0);
    // The data pointer of an empty vector may be null, so a mesh without triangles skips the call.
    if (!indices.empty()) {
        EXPECT_EQ(mesh->AddTriangles(indices.data(), indices.size() / 3, ZIDXSIZE_16, 0, false), 0);
    }
    return mesh;
}

std::vector<uint16_t> Indices(const ZMesh& mesh)
{
    return std::vector<uint16_t>(mesh.GetIndices(), mesh.GetIndices() + mesh.GetIndexCount());
}

void ExpectVector(const ZVector3& expected, const ZVector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Null when the mesh has no bounding volume yet or one of another kind, so a test that needs the
// box asserts it first.
ZBoundAABB* Box(ZMesh& mesh)
{
    return dynamic_cast<ZBoundAABB*>(mesh.GetBoundingVolume());
}

// ---- Building ----------------------------------------------------------------------------------------------

TEST(ZMeshBuilding, AddVerticesReadsPositionsAtTheStrideAndGrowsTheBox)
{
    // Two vertices laid out with 4 bytes of padding after each position.
    const float padded[] = {1, 2, 3, 99, -4, 5, -6, 99};
    MeshPtr mesh(new ZMesh());
    EXPECT_EQ(mesh->GetBoundingVolume(), nullptr);
    ASSERT_EQ(mesh->AddVertices(padded, 2, 16, ZVECTORSWIZZLE_ZYX), 0); // the swizzle is not applied
    const float packed[] = {0, 10, 0};
    ASSERT_EQ(mesh->AddVertices(packed, 1, 0, ZVECTORSWIZZLE_XYZ), 0); // stride 0: packed
    ASSERT_EQ(mesh->GetVertexCount(), 3u);
    ExpectVector(ZVector3(1, 2, 3), mesh->GetVertices()[0].position);
    ExpectVector(ZVector3(-4, 5, -6), mesh->GetVertices()[1].position);
    ExpectVector(ZVector3(0, 10, 0), mesh->GetVertices()[2].position);
    ExpectVector(ZVector3(), mesh->GetVertices()[2].normal);
    ASSERT_NE(Box(*mesh), nullptr);
    // The three positions give x from -4 to 1, y from 2 to 10 and z from -6 to 3. A padding value
    // of 99 taken for a coordinate would show in the maximum.
    ExpectVector(ZVector3(-4, 2, -6), Box(*mesh)->CornerMin(false));
    ExpectVector(ZVector3(1, 10, 3), Box(*mesh)->CornerMax(false));
}

TEST(ZMeshBuilding, RefusesRequestsThatWouldOverrunItsArrays)
{
    // Twelve floats cover four vertices, one more than the meshes below have, so asking for four
    // normals is refused for the count and not for missing data.
    const float data[12] = {};
    const uint16_t triangle[3] = {0, 1, 2};
    struct Case
    {
        const char* what;
        long (*call)(ZMesh&, const float*, const uint16_t*);
    };
    // The mesh of each case has vertices 0 to 2. A stride of 8 bytes is less than the 12 of a
    // position, four normals are one too many, and coordinates for two vertices starting at 2
    // would reach vertex 3.
    const Case cases[] = {
        {"stride below a position",
         [](ZMesh& m, const float* d, const uint16_t*) { return m.AddVertices(d, 1, 8, ZVECTORSWIZZLE_XYZ); }},
        {"vertices without data",
         [](ZMesh& m, const float*, const uint16_t*) { return m.AddVertices(nullptr, 1, 0, ZVECTORSWIZZLE_XYZ); }},
        {"more vertices than 16-bit indices reach",
         [](ZMesh& m, const float* d, const uint16_t*) {
             // MaxVertices on top of the three present goes over the limit. The data hold only
             // twelve floats, so the refusal must come before anything is copied.
             return m.AddVertices(d, ZMesh::MaxVertices, 0, ZVECTORSWIZZLE_XYZ);
         }},
        {"more normals than vertices",
         [](ZMesh& m, const float* d, const uint16_t*) { return m.SetNormals(d, 4, 0, ZVECTORSWIZZLE_XYZ); }},
        {"coordinates past the last vertex",
         [](ZMesh& m, const float* d, const uint16_t*) { return m.SetUV(d, 2, 2); }},
        {"an index width that is neither 16 nor 32 bits",
         [](ZMesh& m, const float*, const uint16_t* t) {
             return m.AddTriangles(t, 1, static_cast<ZIDXSIZE>(3), 0, false);
         }},
        {"triangles without data",
         [](ZMesh& m, const float*, const uint16_t*) { return m.AddTriangles(nullptr, 1, ZIDXSIZE_16, 0, false); }},
    };
    for (const Case& c : cases) {
        MeshPtr mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2});
        EXPECT_EQ(c.call(*mesh, data, triangle), E_FAIL) << c.what;
        // A refused call leaves the mesh as it was. Vertex 1 is looked at because the rejected
        // data are zeros and its x is 1.
        EXPECT_EQ(mesh->GetVertexCount(), 3u) << c.what;
        EXPECT_EQ(mesh->GetTriangleCount(), 1u) << c.what;
        ExpectVector(ZVector3(1, 0, 0), mesh->GetVertices()[1].position);
    }
    MeshPtr empty(new ZMesh());
    EXPECT_EQ(empty->SetNormals(data, 0, 0, ZVECTORSWIZZLE_XYZ), E_FAIL); // no vertices
}

TEST(ZMeshBuilding, TrianglesKeepTheLow16BitsAndFlipReversesEach)
{
    MeshPtr mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 0, 1}, {});
    // 70000 does not fit in 16 bits and is stored as 70000 - 65536 = 4464. AddTriangles accepts it
    // although the mesh has three vertices; an index is held against the vertex count later, in
    // Weld, CalculateNormals and Upload.
    const uint32_t wide[] = {0, 1, 70000};
    ASSERT_EQ(mesh->AddTriangles(wide, 1, ZIDXSIZE_32, 0, false), 0);
    const uint16_t narrow[] = {0, 1, 2, 0xEEEE, 2, 1, 0, 0xEEEE}; // stride 8: one padding index each
    // The stride counts bytes: 8 bytes are four 16-bit entries, so the second triangle starts at
    // entry 4. Flipping turns (0, 1, 2) into (2, 1, 0) and (2, 1, 0) into (0, 1, 2).
    ASSERT_EQ(mesh->AddTriangles(narrow, 2, ZIDXSIZE_16, 8, true), 0);
    EXPECT_EQ(Indices(*mesh), (std::vector<uint16_t>{0, 1, 70000 % 65536, 2, 1, 0, 0, 1, 2}));
    EXPECT_EQ(mesh->GetTriangleCount(), 3u);
    EXPECT_EQ(mesh->GetPolygonCount(), 3u);
}

TEST(ZMeshBuilding, TextureCoordinatesFromAStartVertex)
{
    MeshPtr mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 0, 1}, {});
    const float uv[] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The arguments are the first vertex and the number of vertices, so the two pairs go to
    // vertices 1 and 2 and vertex 0 keeps its zeros.
    ASSERT_EQ(mesh->SetUV(uv, 1, 2), 0);
    EXPECT_EQ(mesh->GetVertices()[0].uv.x, 0.0f);
    EXPECT_EQ(mesh->GetVertices()[1].uv.x, 0.25f);
    EXPECT_EQ(mesh->GetVertices()[1].uv.y, 0.5f);
    EXPECT_EQ(mesh->GetVertices()[2].uv.x, 0.75f);
    EXPECT_EQ(mesh->GetVertices()[2].uv.y, 1.0f);
}

// ---- Welding and normals -----------------------------------------------------------------------------------

TEST(ZMeshWeld, MergesVerticesEqualInAll32Bytes)
{
    struct Case
    {
        const char* what;
        std::vector<float> uvs; // two per vertex, six vertices
        std::vector<uint16_t> expectedIndices;
        unsigned long expectedVertices;
    };
    // A quad as two triangles of separate corners: corners 3 and 4 repeat corners 0 and 2.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    // In the first case corners 3 and 4 fold into 0 and 2, and corner 5 moves down to place 3. In
    // the second, corner 3 has u = 0.5 instead of 0 and stays, so only corner 4 folds and corner 5
    // lands at 4.
    const Case cases[] = {
        {"two repeated corners", {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3}, 4},
        {"a repeated corner with another texture coordinate",
         {0, 0, 1, 0, 1, 1, 0.5f, 0, 1, 1, 0, 1},
         {0, 1, 2, 3, 2, 4},
         5},
    };
    for (const Case& c : cases) {
        MeshPtr mesh = MakeMesh(positions, {0, 1, 2, 3, 4, 5});
        ASSERT_EQ(mesh->SetUV(c.uvs.data(), 0, 6), 0);
        EXPECT_EQ(mesh->Weld(), 0) << c.what;
        EXPECT_EQ(mesh->GetVertexCount(), c.expectedVertices) << c.what;
        EXPECT_EQ(Indices(*mesh), c.expectedIndices) << c.what;
        // The first occurrences stay, in their order.
        ExpectVector(ZVector3(1, 0, 1), mesh->GetVertices()[2].position);
        EXPECT_EQ(mesh->GetVertices()[c.expectedVertices - 1].uv.y, 1.0f) << c.what;
    }
}

TEST(ZMeshNormals, SmoothNormalsFromTheTriangles)
{
    struct Case
    {
        const char* what;
        std::vector<float> positions;
        std::vector<uint16_t> indices;
        long result;
        std::vector<ZVector3> normals;
    };
    // Half the square root of two: the ridge vertices sum the face normals (0, 1, 0) and (1, 0, 0)
    // to (1, 1, 0), and scaling that to length 1 gives h for x and y.
    const float h = 0.70710678f;
    // Worked for the first triangle: p1 - p2 = (1, 0, -1) and p0 - p1 = (-1, 0, 0), whose cross
    // product is (0, 1, 0). Reversing the indices turns the sign round. Without triangles the
    // normals end as zeros and the call still succeeds.
    const Case cases[] = {
        // (p1 - p2) x (p0 - p1): the triangle faces the side it is clockwise from.
        {"one triangle", {0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2}, 0, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
        {"its other winding", {0, 0, 0, 1, 0, 0, 0, 0, 1}, {2, 1, 0}, 0, {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}}},
        // A roof: a face up and a face towards +x share the ridge (vertices 1 and 2).
        {"two faces meeting at a ridge",
         {0, 0, 0, 1, 0, 0, 1, 0, 1, 1, -1, 0},
         {0, 1, 2, 1, 3, 2},
         0,
         {{0, 1, 0}, {h, h, 0}, {h, h, 0}, {1, 0, 0}}},
        {"no triangles", {0, 0, 0, 1, 0, 0}, {}, 0, {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        MeshPtr mesh = MakeMesh(c.positions, c.indices);
        // Puts a leftover normal on vertex 0, so a calculation that added to old normals instead
        // of starting from zero would be caught.
        const float stale[] = {5, 5, 5};
        mesh->SetNormals(stale, 1, 0, ZVECTORSWIZZLE_XYZ);
        EXPECT_EQ(mesh->CalculateNormals(0, 0.0f), c.result) << c.what;
        for (size_t i = 0; i < c.normals.size(); ++i) {
            SCOPED_TRACE(std::string(c.what) + ", vertex " + std::to_string(i));
            ExpectVector(c.normals[i], mesh->GetVertices()[i].normal);
        }
    }
    MeshPtr empty(new ZMesh());
    EXPECT_EQ(empty->CalculateNormals(0, 0.0f), E_FAIL);
    MeshPtr stray = MakeMesh({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 7}); // an index that names no vertex
    EXPECT_EQ(stray->CalculateNormals(0, 0.0f), E_FAIL);
    EXPECT_EQ(stray->Weld(), E_FAIL);
}

// ---- Queries -----------------------------------------------------------------------------------------------

TEST(ZMeshQueries, RayPicksTheFirstTriangleInIndexOrderNotTheNearest)
{
    // Two triangles over each other: the far one (y = 0) comes first, the near one (y = 1) second.
    MeshPtr mesh = MakeMesh({-1, 0, -1, 1, 0, -1, 0, 0, 1, -1, 1, -1, 1, 1, -1, 0, 1, 1}, {0, 1, 2, 3, 4, 5});
    ZVector3 hit;
    float distance = 0.0f;
    // Straight down from y = 5, the ray passes y = 1 after 4 units and y = 0 after 5. A distance
    // of 5 shows that the search stopped at the first triangle of the index list.
    ASSERT_TRUE(mesh->IntersectRay(ZVector3(0, 5, 0), ZVector3(0, -1, 0), hit, distance));
    ExpectVector(ZVector3(0, 0, 0), hit);
    EXPECT_NEAR(distance, 5.0f, 1e-5f);
    EXPECT_FALSE(mesh->IntersectRay(ZVector3(5, 5, 5), ZVector3(0, -1, 0), hit, distance)); // misses the box
    MeshPtr bare(new ZMesh());
    EXPECT_FALSE(bare->IntersectRay(ZVector3(0, 5, 0), ZVector3(0, -1, 0), hit, distance)); // no box

    // Moving the vertices leaves the box where it was.
    ASSERT_EQ(mesh->TranslateAbsolute(0, 10, 0), 0);
    ExpectVector(ZVector3(0, 10, 1), mesh->GetVertices()[2].position);
    ExpectVector(ZVector3(1, 1, 1), Box(*mesh)->CornerMax(false));
}

// ---- Upload and drawing ------------------------------------------------------------------------------------

std::string SourceFile(const std::string& relative)
{
    std::ifstream in(std::string(ZAVEX_TEST_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets up what a mesh needs to draw: the demo Mesh effect, one texture without alpha and one with,
// a sun and a scene. Much of the drawing state is static, in the driver, the device and ZEntity,
// so the flags and burn values a test sets there are put back in TearDown for the next one.
class ZMeshDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Rig.Write("Shaders", "Mesh20.fx", SourceFile("Data/Shaders/Mesh20.fx"));
        m_Rig.WriteTexture("opaque.dds", 8, 8, false);
        m_Rig.WriteTexture("clear.dds", 8, 8, true);
        m_Shader = Get<ZShader>(ZShader::ClassID, "Mesh");
        m_Opaque = Get<ZTexture>(ZTexture::ClassID, "opaque.dds");
        m_Clear = Get<ZTexture>(ZTexture::ClassID, "clear.dds");
        // A fatal failure here skips the test's body but not TearDown, which is why the releases
        // there check for null.
        ASSERT_NE(m_Shader, nullptr);
        ASSERT_NE(m_Shader->GetHandle(), nullptr);
        ASSERT_TRUE(m_Opaque && !m_Opaque->CheckFlag(ZTexture::FlagAlpha));
        ASSERT_TRUE(m_Clear && m_Clear->CheckFlag(ZTexture::FlagAlpha));
        // The morpher is given the address of a member of this fixture, so TearDown must clear it
        // before the fixture is destroyed.
        ZSunMorpher::SetSun(&m_Sun);
        ZRenderDriver::RenderAlphaBlended = false; // the opaque pass
        ZSceneManager::GetInstance();              // a scene without a map: no fog of war
    }

    void TearDown() override
    {
        ZSceneManager::DeleteInstance();
        ZSunMorpher::SetSun(nullptr);
        ZRenderDriver::RenderAlphaBlended = m_AlphaBlended;
        ZRenderDevice::ShadowMappingInProgress = 0;
        ZEntity::RenderBurned = false;
        ZEntity::BurnedTexture = nullptr;
        ZEntity::BlinkFactor = 0.0f;
        ZEntity::BurnLevel = 0.5f;
        for (ZObject* object :
             {static_cast<ZObject*>(m_Shader), static_cast<ZObject*>(m_Opaque), static_cast<ZObject*>(m_Clear)}) {
            if (object)
                object->Release();
        }
    }

    // The farm hands out a reference, released in TearDown. An object of another class comes back
    // as null from the cast.
    template <class T> T* Get(ZTCLSID classId, const char* name)
    {
        return dynamic_cast<T*>(ZClassFarm::GetInstance().GetObjectA(classId, name));
    }

    // A triangle with the shader and the diffuse texture (none: null).
    MeshPtr TexturedMesh(ZTexture* diffuse)
    {
        MeshPtr mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2});
        auto* material = new ZMaterial();
        material->SetShader(m_Shader);
        if (diffuse)
            material->SetTexture(ZTT_DIFFUSE, diffuse);
        mesh->SetMaterial(material);
        return mesh;
    }

    ID3DXEffect& Effect() { return *static_cast<ID3DXEffect*>(m_Shader->GetHandle()); }

    ResourceTestRig m_Rig;
    ZShader* m_Shader = nullptr;
    ZTexture* m_Opaque = nullptr;
    ZTexture* m_Clear = nullptr;
    ZSun m_Sun;
    // Read while the fixture is constructed, before SetUp changes the flag.
    const bool m_AlphaBlended = ZRenderDriver::RenderAlphaBlended;
};

TEST_F(ZMeshDrawing, UploadFillsStaticBuffersThatTheMeshGivesBack)
{
    MeshPtr mesh = TexturedMesh(m_Opaque);
    ZRenderDevice& device = m_Rig.Device();
    ASSERT_EQ(mesh->Render(&device, nullptr), 0); // not uploaded: drawn from memory
    ASSERT_EQ(mesh->Upload(), 0);
    ASSERT_TRUE(mesh->IsUploaded());
    ASSERT_EQ(mesh->Upload(), 0); // a second upload replaces the buffers
    EXPECT_EQ(m_Rig.Driver().GetLog()->Count("ReleaseVertexBuffer"), 1u);
    EXPECT_NE(mesh->GetVertexBuffer(), nullptr);
    ASSERT_EQ(mesh->Render(&device, nullptr), 0);

    const std::vector<ZD3DDrawCall> draws = m_Rig.Raw().GetDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].Kind, ZD3DCallKind::DrawIndexedPrimitiveUP);
    EXPECT_EQ(draws[1].Kind, ZD3DCallKind::DrawIndexedPrimitive);
    // Both paths must hand the device the same data: one triangle, three vertices of 32 bytes each
    // and 16-bit indices. Only the source differs, memory for the UP call and buffers for the
    // other.
    for (const ZD3DDrawCall& draw : draws) {
        EXPECT_EQ(draw.Type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(draw.PrimitiveCount, 1u);
        EXPECT_EQ(draw.Stride, 32u);
        EXPECT_EQ(draw.IndexSize, 2u);
        ASSERT_EQ(draw.Vertices.size(), 3 * sizeof(ZVERTEXSTD));
        EXPECT_EQ(std::memcmp(draw.Vertices.data(), mesh->GetVertices(), draw.Vertices.size()), 0);
        EXPECT_EQ(draw.Index(2), 2u);
    }
    EXPECT_EQ(draws[1].State.Streams[0].Buffer, mesh->GetVertexBuffer());
    EXPECT_EQ(draws[1].State.Indices, mesh->GetIndexBuffer());

    // Destroying the mesh gives back the second pair of buffers; the first pair went with the
    // second Upload, hence two releases of each kind.
    mesh.reset();
    EXPECT_EQ(m_Rig.Driver().GetLog()->Count("ReleaseVertexBuffer"), 2u);
    EXPECT_EQ(m_Rig.Driver().GetLog()->Count("ReleaseIndexBuffer"), 2u);
}

TEST_F(ZMeshDrawing, NothingIsDrawnWithoutMaterialOrWithStrayIndices)
{
    ZRenderDevice& device = m_Rig.Device();
    MeshPtr bare = MakeMesh({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2});
    EXPECT_EQ(bare->Render(&device, nullptr), E_FAIL);
    MeshPtr stray = TexturedMesh(m_Opaque);
    // Index 9 names no vertex of the three. AddTriangles takes it all the same, so Upload and
    // Render have to look through the indices before anything reaches the device.
    const uint16_t far[] = {0, 1, 9};
    ASSERT_EQ(stray->AddTriangles(far, 1, ZIDXSIZE_16, 0, false), 0);
    EXPECT_EQ(stray->Upload(), E_FAIL);
    EXPECT_FALSE(stray->IsUploaded());
    EXPECT_EQ(stray->Render(&device, nullptr), E_FAIL);
    EXPECT_EQ(m_Rig.Raw().GetDrawCount(), 0u);
}

TEST_F(ZMeshDrawing, TheTechniqueFollowsAlphaBurnAndShadowPass)
{
    enum Diffuse
    {
        None,
        Opaque,
        Clear
    };
    struct Case
    {
        Diffuse diffuse;
        bool alphaPass;
        bool shadowPass;
        bool burned;
        const char* technique; // null: not drawn
    };
    // Opaque meshes are drawn in the opaque pass only, clear ones in the alpha pass only, and
    // untextured ones in both, by the same techniques as clear ones. The shadow pass and burning
    // move the choice: opaque goes from 0 to 1 or 4, clear from 2 to 3 or 4, and to 5 with both.
    const Case cases[] = {
        {Opaque, false, false, false, "Technique0"}, {Opaque, true, false, false, nullptr},
        {Opaque, false, true, false, "Technique1"},  {Opaque, false, false, true, "Technique4"},
        {Clear, false, false, false, nullptr},       {Clear, true, false, false, "Technique2"},
        {Clear, true, true, false, "Technique3"},    {Clear, true, false, true, "Technique4"},
        {Clear, true, true, true, "Technique5"},     {None, false, false, false, "Technique2"},
        {None, true, false, false, "Technique2"},    {None, false, true, false, "Technique3"},
    };
    ZRenderDevice& device = m_Rig.Device();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("diffuse ") + std::to_string(c.diffuse) + (c.alphaPass ? ", alpha pass" : "") +
                     (c.shadowPass ? ", shadow pass" : "") + (c.burned ? ", burned" : ""));
        MeshPtr mesh = TexturedMesh(c.diffuse == None ? nullptr : c.diffuse == Opaque ? m_Opaque : m_Clear);
        ZRenderDriver::RenderAlphaBlended = c.alphaPass;
        ZRenderDevice::ShadowMappingInProgress = c.shadowPass ? 1 : 0;
        ZEntity::RenderBurned = c.burned;
        const size_t drawsBefore = m_Rig.Raw().GetDrawCount();
        const size_t mark = EffectCallCount(Effect());
        // Skipping a mesh that belongs to the other pass counts as success, so the return value
        // cannot tell whether it was drawn.
        EXPECT_EQ(mesh->Render(&device, nullptr), 0);
        const std::vector<EffectDraw> draws = EffectDraws(Effect(), mark);
        if (!c.technique) {
            EXPECT_TRUE(draws.empty());
            EXPECT_EQ(m_Rig.Raw().GetDrawCount(), drawsBefore);
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].Technique, c.technique);
        EXPECT_GE(draws[0].Passes, 1u);
        EXPECT_EQ(m_Rig.Raw().GetDrawCount(), drawsBefore + draws[0].Passes);
        // A textured mesh hands its texture to the effect; an untextured one leaves the previous one.
        EXPECT_EQ(draws[0].Textures.count("DiffuseTexture"), c.diffuse == None ? 0u : 1u);
        EXPECT_EQ(draws[0].Has("BurnFactor"), c.burned);
    }
}

TEST_F(ZMeshDrawing, EffectValuesOfADraw)
{
    // The pass: a camera's matrices, the sun, a burned and blinking entity, a shadow map the driver lets
    // drawers bind.
    ZMatrix4 projectionView;
    projectionView.SetPerspective(60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    ZMatrix4 view;
    view.SetTranslation(0, 0, -20);
    // Matrices apply from right to left: a point goes through the view first, then the projection.
    // The world matrix below follows the same order, with the mesh's own matrix first and the
    // parent's after it.
    ZRenderDriver::ProjectionView = projectionView * view;
    ZRenderDriver::ShadowProjectionView.SetScale(0.5f);
    ZRenderDriver::ShadowBiasProjectionView.SetTranslation(0.5f, 0.5f, 0);
    ZRenderDriver::ZBias = 0.003f;
    m_Sun.GetDirectionPtr()->Set(0, 0, 1);
    m_Sun.GetAmbientPtr()->Set(0.1f, 0.2f, 0.3f);
    m_Sun.GetDiffusePtr()->Set(0.9f, 0.8f, 0.7f);
    m_Sun.GetCloudsUVShiftPtr()->Set(0.25f, 0.5f, 0, 0);
    ZEntity::RenderBurned = true;
    ZEntity::BurnedTexture = m_Opaque;
    ZEntity::BurnLevel = 0.75f;
    ZEntity::BlinkFactor = 0.5f;
    ASSERT_TRUE(m_Rig.Device().CreateShadowMap(64));
    // Render finds the driver through the Global pointer. The record is a local, so Global is
    // cleared once the last of the three draws is done.
    ZGlobal record;
    record.RenderDriver = &m_Rig.Driver();
    Global = &record;
    m_Rig.Driver().ShadowMappingUsable = 1;

    MeshPtr mesh = TexturedMesh(m_Opaque);
    mesh->SetPosition(ZVector3(1, 2, 3));
    ZMatrix4 parent;
    parent.SetRotateY(1.5707963f);
    // Marks the start of a pass. The first Render after it sends the per-pass values and clears
    // the mark, so the next drawer sends only its own.
    m_Shader->SetFirstRender(true);
    const size_t mark = EffectCallCount(Effect());
    ASSERT_EQ(mesh->Render(&m_Rig.Device(), &parent), 0);
    ASSERT_EQ(mesh->Render(&m_Rig.Device(), nullptr), 0); // a later drawer of the pass
    m_Rig.Driver().ShadowMappingUsable = 0;
    m_Shader->SetFirstRender(true);
    ASSERT_EQ(mesh->Render(&m_Rig.Device(), nullptr), 0); // a new pass whose driver keeps the map
    Global = nullptr;
    record.RenderDriver = nullptr;

    // Draw 0 is the first drawer, with a parent; draw 1 is a later drawer of the same pass without
    // one; draw 2 is the first drawer of a pass that may not bind the shadow map.
    const std::vector<EffectDraw> draws = EffectDraws(Effect(), mark);
    ASSERT_EQ(draws.size(), 3u);
    const EffectDraw& first = draws[0];
    const ZMatrix4 world = parent * mesh->GetTransformationM();
    // The size is asserted before the loop indexes the sixteen values. A failed ASSERT leaves only
    // the lambda, so the other matrices are still checked.
    auto expectMatrix = [&first](const char* name, const ZMatrix4& expected) {
        const std::vector<float> value = first.Floats(name);
        ASSERT_EQ(value.size(), 16u) << name;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(value[i], expected[i], 1e-5f) << name << " element " << i;
    };
    expectMatrix("WorldViewProjection", ZRenderDriver::ProjectionView * world);
    expectMatrix("ShadowViewProjection", ZRenderDriver::ShadowProjectionView * world);
    expectMatrix("TextureMatrix", ZRenderDriver::ShadowBiasProjectionView * world);
    expectMatrix("WorldMatrix", world);
    // The sun's direction turned into the mesh's own frame (a quarter turn about y).
    const std::vector<float> light = first.Floats("LightDirection");
    ASSERT_EQ(light.size(), 3u);
    ExpectVector(world.InverseRotateVector(ZVector3(0, 0, 1)), ZVector3(light[0], light[1], light[2]));
    EXPECT_EQ(first.Floats("Ambient"), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(first.Floats("SunColor"), (std::vector<float>{0.9f, 0.8f, 0.7f}));
    EXPECT_EQ(first.Floats("CloudUVShift"), (std::vector<float>{0.25f, 0.5f, 0, 0}));
    // The bias travels in the fourth component with zeros before it, while burn and blink repeat
    // one number in all four.
    EXPECT_EQ(first.Floats("ZBias"), (std::vector<float>{0, 0, 0, 0.003f}));
    EXPECT_EQ(first.Floats("BurnFactor"), (std::vector<float>{0.75f, 0.75f, 0.75f, 0.75f}));
    EXPECT_EQ(first.Floats("BlinkFactor"), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    // No shadow-map size is configured: the texel offset is 0, not a division by zero.
    EXPECT_EQ(first.Floats("ShadowOffset"), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(first.Textures.at("BurnedTexture"), m_Opaque->GetCustomData());
    EXPECT_EQ(first.Textures.at("DiffuseTexture"), m_Opaque->GetCustomData());
    EXPECT_EQ(first.Textures.at("ShadowTexture"), ZRenderDevice::ShadowMap->GetCustomData());
    EXPECT_FALSE(m_Shader->GetFirstRender());

    // Per-pass values are written by the first drawer only; per-object values by every drawer.
    for (const char* perPass : {"Ambient", "SunColor", "ZBias", "ShadowOffset", "CloudUVShift", "ShadowTexture"})
        EXPECT_FALSE(draws[1].Has(perPass)) << perPass;
    for (const char* perObject : {"WorldViewProjection", "WorldMatrix", "LightDirection", "BlinkFactor"})
        EXPECT_TRUE(draws[1].Has(perObject)) << perObject;
    // The shadow map is bound only while the driver answers 1.
    EXPECT_TRUE(draws[2].Has("Ambient"));
    EXPECT_FALSE(draws[2].Has("ShadowTexture"));
}

// ---- The mesh factory --------------------------------------------------------------------------------------

// What the test importers saw and do.
struct ImporterScript
{
    std::string accept = ".mvo"; // Detect accepts names containing this text
    bool makeMesh = true;        // Load makes a mesh, or else an object of another class
    std::vector<std::string> detected;
    std::vector<ZTFILESYSPATH> filters;
    // Goes up and down with the life of each NotAMesh, so 0 means none was left behind.
    int nonMeshesAlive = 0;
};

// An engine object that is not a mesh and counts itself. It holds a reference to the counter, so
// the ImporterScript must live longer than the object.
class NotAMesh : public ZObject
{
public:
    explicit NotAMesh(int& alive)
        : m_Alive(alive)
    {
        ++m_Alive;
    }
    ~NotAMesh() override { --m_Alive; }

private:
    int& m_Alive;
};

// Plays the part of a file importer by the rules in its ImporterScript. It never reads the file's
// contents: it notes what it was asked and makes an object.
class ScriptedImporter : public ZGeometryIO
{
public:
    explicit ScriptedImporter(ImporterScript& script)
        : m_Script(script)
    {}
    int Detect(const char* fileName) override
    {
        m_Script.detected.emplace_back(fileName);
        // An empty accept text is found in every name, at position 0, so such an importer takes
        // everything.
        return std::string(fileName).find(m_Script.accept) != std::string::npos ? 1 : 0;
    }
    // Reports success whichever object it makes, so the factory has to check the class of what it
    // receives.
    long Load(ZSceneManager*, ZFile* file, ZRenderDevice*, ZObject** object) override
    {
        m_Script.filters.push_back(file->GetPathFilter());
        if (m_Script.makeMesh)
            *object = new ZMesh();
        else
            *object = new NotAMesh(m_Script.nonMeshesAlive);
        return 0;
    }
    long Save(ZSceneManager*, ZFile*) override { return E_FAIL; }

private:
    ImporterScript& m_Script;
};

class ScriptedDesc : public ZPluginClassDesc
{
public:
    ScriptedDesc(ImporterScript& script, uint32_t id)
        : m_Script(script)
        , m_Id(id)
    {}
    int PublicPlugin() override { return 1; }
    // The cast to ZGeometryIO comes before the conversion to void*, so a receiver that casts back
    // to ZGeometryIO gets the right address. Success is 1 here, while Load and AddPlugin use 0.
    int Create(void** instance) override
    {
        *instance = static_cast<ZGeometryIO*>(new ScriptedImporter(m_Script));
        return 1;
    }
    int CreateDlg(void**) override { return 0; }
    ZPLUGIN_TYPE PluginType() override { return ZPLUGIN_GEOMETRY_IO; }
    uint32_t PluginClassID() override { return m_Id; }
    const char* PluginName() override { return "scripted importer"; }
    const char* AuthorName() override { return "tests"; }

private:
    ImporterScript& m_Script;
    uint32_t m_Id;
};

// The outer shell of an importer: the plug-in describes one class, and that description creates
// the ScriptedImporter. They share the test's ImporterScript by reference, so the test can read
// there what the importer saw.
class ScriptedPlugin : public ZPlugin
{
public:
    ScriptedPlugin(ImporterScript& script, uint32_t id)
        : m_Script(script)
        , m_Id(id)
    {}
    uint32_t PluginVersion() override { return 0x10000; }
    unsigned long ClassCount() override { return 1; }
    ZPluginClassDesc* GetClassDesc(unsigned long) override { return new ScriptedDesc(m_Script, m_Id); }

private:
    ImporterScript& m_Script;
    uint32_t m_Id;
};

// Gives each test a mesh manager known to the class farm, a scene and a plug-in manager without
// geometry importers, so a test decides through AddImporter which ones exist.
class ZMeshFactory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Zavex::DeleteInstance(); // a facade with a plug-in manager of this test's own
        ZClassFarm::GetInstance().RegisterManager(ZMeshManager::GetInstancePtr());
        ZSceneManager::GetInstance(); // the importers' scene; it reports the effect textures it lacks here
        m_Rig.ClearErrors();
    }
    // The importers refer to ImporterScript locals of the test body, which no longer exist at this
    // point, so nothing in here may call Detect or Load.
    void TearDown() override
    {
        ZMeshManager::DeleteInstance();
        ZSceneManager::DeleteInstance();
        Zavex::DeleteInstance();
    }

    // Importers are asked in the order they were added.
    void AddImporter(ImporterScript& script, uint32_t id)
    {
        ASSERT_EQ(Zavex::GetInstance().GetPluginManager()->AddPlugin(new ScriptedPlugin(script, id)), 0);
    }

    ZMesh* Get(const char* name)
    {
        return dynamic_cast<ZMesh*>(ZClassFarm::GetInstance().GetObjectA(ZMesh::ClassID, name));
    }

    ResourceTestRig m_Rig;
};

TEST_F(ZMeshFactory, NamesChooseTheFileAndTheSearchPath)
{
    ImporterScript script;
    script.accept = ""; // every name
    AddImporter(script, 1);
    struct Case
    {
        const char* name;
        const char* file;
        ZTFILESYSPATH filter;
    };
    // A name without an extension gets .mvo. A known extension is kept in its own case and still
    // recognised, as .MVO and .X show, and .X files are looked for in a search path of their own.
    const Case cases[] = {
        {"tank", "tank.mvo", ZFSP_MESHES},
        {"tank.mvo", "tank.mvo", ZFSP_MESHES},
        {"tank.MVO", "tank.MVO", ZFSP_MESHES},
        {"Units\\soldier.X", "Units\\soldier.X", ZFSP_XMESHES},
    };
    for (const Case& c : cases) {
        script.detected.clear();
        script.filters.clear();
        ZObject* mesh = ZMeshManager::GetInstance().LoadObject(c.name);
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_STREQ(mesh->GetName(), c.name);
        EXPECT_EQ(script.detected, std::vector<std::string>{c.file});
        EXPECT_EQ(script.filters, std::vector<ZTFILESYSPATH>{c.filter}) << c.name;
        mesh->Release();
    }
    EXPECT_EQ(ZMeshManager::GetInstance().GetObjectCount(), 0u); // loading alone holds nothing
    EXPECT_TRUE(m_Rig.Errors().empty());
}

TEST_F(ZMeshFactory, PlainMeshesAreSharedAndDirectXMeshesAreNot)
{
    ImporterScript script;
    script.accept = "";
    AddImporter(script, 1);
    struct Case
    {
        const char* name;
        bool shared;
    };
    // On the second Get the manager returns the tank it holds, while soldier.x is read again: one
    // entry in filters against two.
    for (const Case& c : {Case{"tank", true}, Case{"soldier.x", false}}) {
        script.filters.clear();
        ZMesh* first = Get(c.name);
        ZMesh* second = Get(c.name);
        ASSERT_TRUE(first && second) << c.name;
        EXPECT_EQ(first == second, c.shared) << c.name;
        EXPECT_EQ(script.filters.size(), c.shared ? 1u : 2u) << c.name; // a shared mesh is read once
        first->Release();
        second->Release();
    }
    // Names are compared without regard to case: "TANK" is the mesh held as "tank".
    ZMesh* upper = Get("TANK");
    ASSERT_NE(upper, nullptr);
    EXPECT_STREQ(upper->GetName(), "tank");
    upper->Release();
    // The references to tank were released, but the manager still holds it. The soldier.x meshes
    // are not kept there, so the count is 1.
    EXPECT_EQ(ZMeshManager::GetInstance().GetObjectCount(), 1u);
}

TEST_F(ZMeshFactory, AnObjectThatIsNoMeshIsGivenBackAndTheNextImporterAsked)
{
    ImporterScript wrong;
    wrong.makeMesh = false;
    ImporterScript right;
    AddImporter(wrong, 1);
    AddImporter(right, 2);
    // The first importer accepts crate.mvo and returns a NotAMesh. The manager must release that
    // and go on to the second, so each Detect runs once.
    ZMesh* mesh = Get("crate");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(wrong.detected.size(), 1u);
    EXPECT_EQ(right.detected.size(), 1u);
    EXPECT_EQ(wrong.nonMeshesAlive, 0);
    mesh->Release();
}

TEST_F(ZMeshFactory, FailuresAreReportedExceptWhenThereIsNoImporter)
{
    EXPECT_EQ(Get("crate"), nullptr); // no geometry plug-in at all
    EXPECT_TRUE(m_Rig.Errors().empty());

    ImporterScript script;
    script.accept = ".map";
    AddImporter(script, 1);
    EXPECT_EQ(Get("crate"), nullptr);
    EXPECT_TRUE(m_Rig.HasError("Can't load mesh : crate.mvo"));
    m_Rig.ClearErrors();
    EXPECT_EQ(Get("..\\outside"), nullptr); // a name that would leave the search folders
    EXPECT_TRUE(m_Rig.HasError("Can't load mesh : ..\\outside.mvo"));
    // Still the one call for crate: the name that climbs out of the folder was refused before an
    // importer saw it.
    EXPECT_EQ(script.detected.size(), 1u);
}
} // namespace

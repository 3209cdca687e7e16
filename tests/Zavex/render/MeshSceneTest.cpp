// A scene of the demo meshes and materials of Data/, built through the class farm (meshes read by the
// MvoReader plug-in), updated, culled through a camera and drawn in the opaque and the transparent pass on
// the recording device.
#include "render/ZMesh.h"

#include "support/EffectDrawLog.h"
#include "support/FileFixtures.h"
#include "support/ResourceTestRig.h"

#include "ID3DXEffect.h"
#include "ZD3DRecordingDevice.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZBoundAABB.h"
#include "core/ZClassFarm.h"
#include "units/ZEntityManager.h"
#include "core/ZFileSystem.h"
#include "core/ZPluginManager.h"
#include "render/ZCamera.h"
#include "render/ZMaterial.h"
#include "render/ZMeshManager.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "scene/ZSceneManager.h"
#include "render/ZShader.h"
#include "render/ZShaderManager.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "render/ZViewFrustum.h"
#include "units/ZEntity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using fixtures::TempFolder;
using fixtures::ToEngine;

namespace {
namespace fs = std::filesystem;

constexpr long ScreenWidth = 1024;
constexpr long ScreenHeight = 768;

struct Placed
{
    const char* mesh;
    ZVector3 position;
    bool visible;
};

// Around (100, 0, 100), in view of the camera, and one crate far off at (400, 0, 400).
const Placed Scene[] = {
    {"pad", {100, 0, 100}, true},   {"crate", {102, 0, 101}, true},  {"barrel", {97, 0, 99}, true},
    {"marker", {101, 0, 96}, true}, {"crate", {400, 0, 400}, false},
};

class MeshSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The demo data: its search folders, its start-up script (CreateObject for object files) and the
        // mesh reader.
        const fs::path data = fs::path(ZAVEX_TEST_SOURCE_DIR) / "Data";
        const std::pair<const char*, ZTFILESYSPATH> folders[] = {{"Textures", ZFSP_TEXTURES},
                                                                 {"Shaders", ZFSP_SHADERS},
                                                                 {"Materials", ZFSP_MATERIALS},
                                                                 {"Meshes", ZFSP_MESHES}};
        for (const auto& [folder, kind] : folders) {
            m_Paths.push_back(ToEngine((data / folder).string()) + "\\");
            ZFileSystem::GetInstance().AddPath(m_Paths.back().c_str(), kind);
        }
        std::string init = ToEngine((data / "Scripts" / "init.zls").string());
        ASSERT_EQ(ZavexScriptProcessFile(init.data(), ZFSP_ASGIVEN), 0);
        fs::copy_file(fs::path(ZAVEX_TEST_PLUGIN_DIR) / "MvoReader.zp", m_Plugins / "MvoReader.zp");
        Zavex::DeleteInstance();
        Zavex::GetInstance().GetPluginManager()->LoadPlugins(m_Plugins.EnginePath().c_str());
        ZClassFarm& farm = ZClassFarm::GetInstance();
        farm.RegisterManager(ZMeshManager::GetInstancePtr());
        farm.RegisterManager(ZEntityManager::GetInstancePtr());
        ZSunMorpher::SetSun(&m_Sun);

        // The window and the camera: looking down at (100, 0, 100) from the south, 40 units up.
        ASSERT_EQ(m_Rig.Driver().CreateRenderWindow(1, &m_Window), 0);
        m_Window->AttachDevice(&m_Rig.Device());
        m_Rig.Driver().SetRenderWindow(m_Window);
        m_Camera.SetAspect(static_cast<float>(ScreenWidth) / ScreenHeight);
        m_Camera.SetPosition(ZVector3(100, 40, 140));
        m_Camera.SetLookAt(ZVector3(100, 0, 100));

        ZSceneManager& scene = ZSceneManager::GetInstance();
        for (const Placed& placed : Scene) {
            auto* entity = dynamic_cast<ZEntity*>(farm.ForbidenCreateObject(22, 0));
            ASSERT_NE(entity, nullptr);
            auto* mesh = dynamic_cast<ZMesh*>(farm.GetObjectA(ZMesh::ClassID, placed.mesh));
            ASSERT_NE(mesh, nullptr) << placed.mesh;
            entity->AddChildren(mesh); // the entity takes its own reference
            mesh->Release();
            entity->SetPosition(placed.position);
            scene.AddObject(entity);
            m_Entities.push_back(entity); // borrowed: the scene holds it
            entity->Release();
        }
    }

    void TearDown() override
    {
        ZSceneManager::DeleteInstance();
        ZEntityManager::DeleteInstance();
        ZMeshManager::DeleteInstance();
        Zavex::DeleteInstance();
        ZSunMorpher::SetSun(nullptr);
        for (const std::string& path : m_Paths)
            ZFileSystem::GetInstance().RemovePath(path.c_str());
        if (m_Window)
            m_Window->Release();
        ZRenderDriver::RenderAlphaBlended = m_AlphaBlended;
    }

    // One frame as the facade draws the nodes: the camera, the first-render sweep, the opaque pass, the
    // transparent pass. The cull goes through the view outline on the ground (y = 0).
    void Frame()
    {
        ZSceneManager& scene = ZSceneManager::GetInstance();
        scene.Update(0.04f);
        m_Camera.Update(0.04f, nullptr);
        ASSERT_EQ(m_Rig.Device().SetCamera(&m_Camera, false), 0);
        ZViewFrustum outline;
        outline.Build(
            ScreenWidth, ScreenHeight, 100, 75,
            [this](float x, float y, ZVector3& origin, ZVector3& direction) {
                m_Window->Unproject(x, y, origin, direction);
            },
            [](const ZVector3& origin, const ZVector3& direction, ZVector3& point) {
                if (direction.y >= 0.0f)
                    return false;
                point = origin + direction * (-origin.y / direction.y);
                return true;
            });
        scene.CullGeometry(outline);
        ZShaderManager::GetInstance().SetFirstRenderAll();
        ZRenderDriver::RenderAlphaBlended = false;
        scene.RenderNodes();
        ZRenderDriver::RenderAlphaBlended = true;
        scene.RenderNodes();
        ZRenderDriver::RenderAlphaBlended = false;
    }

    ZMesh* MeshOf(size_t i) const { return dynamic_cast<ZMesh*>(m_Entities[i]->GetChild(0)); }

    ResourceTestRig m_Rig;
    TempFolder m_Plugins;
    std::vector<std::string> m_Paths;
    ZSun m_Sun;
    ZCamera m_Camera;
    ZRenderWindow* m_Window = nullptr;
    std::vector<ZEntity*> m_Entities;
    const bool m_AlphaBlended = ZRenderDriver::RenderAlphaBlended;
};

TEST_F(MeshSceneTest, TheDemoMeshesLoadWithTheirMaterials)
{
    struct Expected
    {
        const char* mesh;
        unsigned long vertices;
        unsigned long triangles;
        const char* material;
        bool alpha;
    };
    const Expected expected[] = {
        {"pad", 25, 32, "ground", false}, // written as separate corners: welded on loading
        {"crate", 24, 12, "crate", false},
        {"barrel", 51, 48, "crate", false},
        {"marker", 16, 8, "marker", true},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        ZMesh* mesh = MeshOf(i);
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->GetName(), e.mesh);
        EXPECT_EQ(mesh->GetVertexCount(), e.vertices) << e.mesh;
        EXPECT_EQ(mesh->GetTriangleCount(), e.triangles) << e.mesh;
        EXPECT_TRUE(mesh->IsUploaded()) << e.mesh;
        ASSERT_NE(mesh->GetMaterial(), nullptr) << e.mesh;
        EXPECT_STREQ(mesh->GetMaterial()->GetName(), e.material);
        ASSERT_NE(mesh->GetMaterial()->GetShader(), nullptr) << e.mesh;
        ZTexture* diffuse = mesh->GetMaterial()->GetTexture(ZTT_DIFFUSE);
        ASSERT_NE(diffuse, nullptr) << e.mesh;
        EXPECT_EQ(diffuse->CheckFlag(ZTexture::FlagAlpha), e.alpha) << e.mesh;
        // Every normal is a unit vector (written, or computed for the pad: straight up).
        for (unsigned long v = 0; v < mesh->GetVertexCount(); ++v)
            EXPECT_NEAR(mesh->GetVertices()[v].normal.Length(), 1.0f, 1e-5f) << e.mesh << " vertex " << v;
    }
    EXPECT_EQ(MeshOf(4), MeshOf(1)); // one crate mesh, shared by both crates
    EXPECT_EQ(MeshOf(0)->GetVertices()[7].normal, ZVector3(0, 1, 0));
}

TEST_F(MeshSceneTest, AFrameDrawsWhatTheCameraSeesOpaqueBeforeTransparent)
{
    auto& effect = *static_cast<ID3DXEffect*>(MeshOf(0)->GetMaterial()->GetShader()->GetHandle());
    const size_t mark = EffectCallCount(effect);
    m_Rig.Raw().ClearRecords();
    Frame();

    // The cull kept the four nodes around the look-at point, not the far crate.
    ZSceneManager& scene = ZSceneManager::GetInstance();
    ASSERT_EQ(scene.VisibleNodeCount(), 4);
    for (long i = 0; i < scene.VisibleNodeCount(); ++i)
        EXPECT_NE(scene.GetQuadNode(i), m_Entities[4]);

    const std::vector<EffectDraw> draws = EffectDraws(effect, mark);
    const std::vector<ZD3DDrawCall> raw = m_Rig.Raw().GetDraws();
    ASSERT_EQ(draws.size(), 4u);
    ASSERT_EQ(raw.size(), 4u);
    std::vector<bool> drawn(std::size(Scene), false);
    for (size_t d = 0; d < draws.size(); ++d) {
        SCOPED_TRACE("draw " + std::to_string(d));
        // Which entity: the world matrix is its placement (the meshes sit at their entity's origin).
        const std::vector<float> world = draws[d].Floats("WorldMatrix");
        ASSERT_EQ(world.size(), 16u);
        size_t which = std::size(Scene);
        for (size_t i = 0; i < std::size(Scene); ++i) {
            if (ZVector3(world[12], world[13], world[14]) == Scene[i].position)
                which = i;
        }
        ASSERT_LT(which, std::size(Scene));
        ASSERT_TRUE(Scene[which].visible) << Scene[which].mesh << " is outside the view";
        drawn[which] = true;
        ZMesh* mesh = MeshOf(which);
        const bool transparent = std::strcmp(Scene[which].mesh, "marker") == 0;

        // Opaque meshes first with technique 0, then the transparent one with technique 2.
        EXPECT_EQ(draws[d].Technique, transparent ? "Technique2" : "Technique0");
        EXPECT_EQ(transparent, d == 3);

        // The values the mesh effects read, by their shader-parameter names.
        const ZMatrix4 placement = m_Entities[which]->GetTransformationM() * mesh->GetTransformationM();
        const std::vector<float> wvp = draws[d].Floats("WorldViewProjection");
        ASSERT_EQ(wvp.size(), 16u);
        const ZMatrix4 expected = ZRenderDriver::ProjectionView * placement;
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(wvp[k], expected[k], 1e-4f) << "element " << k;
        EXPECT_EQ(draws[d].Floats("LightDirection").size(), 3u);
        EXPECT_EQ(draws[d].Floats("BlinkFactor"), (std::vector<float>{0, 0, 0, 0}));
        EXPECT_TRUE(draws[d].Has("ShadowViewProjection"));
        EXPECT_TRUE(draws[d].Has("TextureMatrix"));
        EXPECT_EQ(draws[d].Textures.at("DiffuseTexture"),
                  mesh->GetMaterial()->GetTexture(ZTT_DIFFUSE)->GetCustomData());
        // The pass's values come with the first draw of the shader only.
        for (const char* perPass : {"Ambient", "SunColor", "ZBias", "ShadowOffset", "CloudUVShift"})
            EXPECT_EQ(draws[d].Has(perPass), d == 0) << perPass;

        // The device draw: the mesh's own buffers, a triangle list of 32-byte vertices and 16-bit indices.
        const ZD3DDrawCall& call = raw[d];
        EXPECT_EQ(call.Kind, ZD3DCallKind::DrawIndexedPrimitive);
        EXPECT_EQ(call.Type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(call.PrimitiveCount, mesh->GetTriangleCount());
        EXPECT_EQ(call.Stride, 32u);
        EXPECT_EQ(call.IndexSize, 2u);
        EXPECT_EQ(call.State.Streams[0].Buffer, mesh->GetVertexBuffer());
        EXPECT_EQ(call.State.Indices, mesh->GetIndexBuffer());
        ASSERT_EQ(call.Vertices.size(), mesh->GetVertexCount() * sizeof(ZVERTEXSTD));
        EXPECT_EQ(std::memcmp(call.Vertices.data(), mesh->GetVertices(), call.Vertices.size()), 0);
    }
    EXPECT_EQ(drawn, (std::vector<bool>{true, true, true, true, false}));

    // Turned away from the scene, the camera sees none of it.
    m_Camera.SetLookAt(ZVector3(300, 0, 300));
    m_Camera.SetPosition(ZVector3(300, 40, 340));
    m_Rig.Raw().ClearRecords();
    Frame();
    EXPECT_EQ(scene.VisibleNodeCount(), 0);
    EXPECT_EQ(m_Rig.Raw().GetDrawCount(), 0u);
}
} // namespace

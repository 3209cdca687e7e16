// Scene rendering: a level of 5,000 mesh nodes (the demo meshes of Data/, each on an entity of its own, read
// through the class farm and the MvoReader plug-in) culled through a camera and drawn in the opaque and the
// transparent pass on the render stand-in's recording device (ZRender.zp, loaded as the engine loads it).
// Each iteration is one frame: camera, view outline, cull, first-render sweep, both node passes. The
// argument is the camera's height above the ground: 60 sees a few hundred nodes, 400 nearly all of them.
//
// Runs from the build tree: the program is <build>/bench/SceneRenderBench, the data <build>/Data and the
// plug-ins <build>/Bin/ELN/Plugins.
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "units/ZEntityManager.h"
#include "core/ZFileSystem.h"
#include "core/ZPluginManager.h"
#include "core/ZScript.h"
#include "render/ZCamera.h"
#include "render/ZMaterial.h"
#include "render/ZMaterialManager.h"
#include "render/ZMesh.h"
#include "render/ZMeshManager.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "scene/ZSceneManager.h"
#include "render/ZShader.h"
#include "render/ZShaderManager.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZTextureManager.h"
#include "render/ZViewFrustum.h"
#include "units/ZEntity.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr long ScreenWidth = 1024;
constexpr long ScreenHeight = 768;
constexpr int Columns = 100;
constexpr int Rows = 50;
constexpr int NodeCount = Columns * Rows;
static_assert(NodeCount == 5000);

// The engine brought up for drawing, once per run (never taken down: the process ends with the run).
class BenchScene
{
public:
    BenchScene()
    {
        const fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
        ZFileSystem::SetRoot((build.string() + "/").c_str());
        new ZScript(true); // runs Data/Scripts/init.zls; becomes ZScript::Script
        std::string addPath = "Data\\Scripts\\addpath.zls";
        ZavexScriptProcessFile(addPath.data(), ZFSP_ROOT);

        ZPluginManager& plugins = *Zavex::GetInstance().GetPluginManager();
        plugins.LoadPlugins((build / "Bin" / "ELN" / "Plugins").string().c_str());
        m_Driver = static_cast<ZRenderDriver*>(plugins.CreateInstanceIndexed(0, ZPLUGIN_RENDER));
        if (!m_Driver || m_Driver->Initialize(1, false) != 0)
            return;
        ZRenderDevice* device = nullptr;
        m_Driver->CreateDevice(&device);
        if (!device || m_Driver->CreateRenderWindow(1, &m_Window) != 0)
            return;
        m_Window->AttachDevice(device);
        m_Driver->SetRenderWindow(m_Window);

        ZClassFarm& farm = ZClassFarm::GetInstance();
        farm.RegisterManager(ZTextureManager::GetInstancePtr());
        farm.RegisterManager(ZShaderManager::GetInstancePtr());
        farm.RegisterManager(ZMaterialManager::GetInstancePtr());
        farm.RegisterManager(ZMeshManager::GetInstancePtr());
        farm.RegisterManager(ZEntityManager::GetInstancePtr());
        ZSunMorpher::SetSun(&m_Sun);

        // A regular field of crates, barrels and translucent markers over the whole map, with a ground pad
        // under every tenth node.
        const char* const meshes[] = {"crate", "barrel", "marker", "crate", "barrel",
                                      "crate", "barrel", "marker", "crate", "pad"};
        ZSceneManager& scene = ZSceneManager::GetInstance();
        for (int n = 0; n < NodeCount; ++n) {
            ZObject* made = farm.ForbidenCreateObject(22, 0);
            auto* entity = dynamic_cast<ZEntity*>(made);
            auto* mesh = dynamic_cast<ZMesh*>(farm.GetObjectA(ZMesh::ClassID, meshes[n % 10]));
            if (!entity || !mesh) {
                std::fprintf(stderr, "SceneRenderBench: cannot build node %d (is Data/ there?)\n", n);
                return;
            }
            entity->AddChildren(mesh);
            mesh->Release();
            entity->SetPosition(ZVector3(6.0f + 5.0f * static_cast<float>(n % Columns), 0.0f,
                                         6.0f + 10.0f * static_cast<float>(n / Columns)));
            scene.AddObject(entity);
            entity->Release();
            if (!m_Shader)
                m_Shader = mesh->GetMaterial() ? mesh->GetMaterial()->GetShader() : nullptr;
        }
        m_Ready = m_Shader != nullptr;
    }

    bool IsReady() const { return m_Ready; }

    // One frame seen from `height` above the centre of the map; returns the number of nodes drawn.
    long Frame(float height)
    {
        m_Camera.SetLookAt(ZVector3(256, 0, 256));
        m_Camera.SetPosition(ZVector3(256, height, 256 + height));
        ZRenderDriver::RenderDevice->SetCamera(&m_Camera, false);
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
        ZSceneManager& scene = ZSceneManager::GetInstance();
        scene.CullGeometry(outline);
        ZShaderManager::GetInstance().SetFirstRenderAll();
        ZRenderDriver::RenderAlphaBlended = false;
        scene.RenderNodes();
        ZRenderDriver::RenderAlphaBlended = true;
        scene.RenderNodes();
        return scene.VisibleNodeCount();
    }

    // The stand-in effect keeps every call it is given: a fresh effect between frames keeps memory flat.
    void RenewEffect() { m_Shader->Upload(); }

private:
    bool m_Ready = false;
    ZRenderDriver* m_Driver = nullptr;
    ZRenderWindow* m_Window = nullptr;
    ZShader* m_Shader = nullptr; // borrowed: the demo materials' one shader
    ZSun m_Sun;
    ZCamera m_Camera;
};

BenchScene* Scene()
{
    static BenchScene* scene = new BenchScene();
    return scene;
}

void BM_CullAndRenderScene(benchmark::State& state)
{
    BenchScene* scene = Scene();
    if (!scene->IsReady()) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    const float height = static_cast<float>(state.range(0));
    long visible = 0;
    for (auto _ : state) {
        visible = scene->Frame(height);
        state.PauseTiming();
        scene->RenewEffect();
        state.ResumeTiming();
    }
    state.counters["nodes"] = NodeCount;
    state.counters["visible"] = static_cast<double>(visible);
}
BENCHMARK(BM_CullAndRenderScene)->Arg(60)->Arg(400)->Unit(benchmark::kMillisecond);
} // namespace

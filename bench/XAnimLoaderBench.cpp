// Animated meshes: 200 demo soldiers (Data/Meshes/soldier.x, read once through the XAnimLoader plug-in and
// shared) each playing its own animation, walking, shooting, idling or dying at its own phase. Each
// iteration is one frame: every soldier is updated and drawn (pose, CPU skinning, one draw) on the render
// stand-in's device (ZRender.zp), so the figure is mostly the plug-in's own cost per frame.
//
// Runs from the build tree: the program is <build>/bench/XAnimLoaderBench, the data <build>/Data and the
// plug-ins <build>/Bin/ELN/Plugins.
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZPluginManager.h"
#include "core/ZScript.h"
#include "render/ZMesh.h"
#include "render/ZMeshManager.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "render/ZShaderManager.h"
#include "render/ZTextureManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr int Soldiers = 200;

class BenchSoldiers
{
public:
    BenchSoldiers()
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
        m_Driver->CreateDevice(&m_Device);
        if (!m_Device)
            return;
        ZClassFarm& farm = ZClassFarm::GetInstance();
        farm.RegisterManager(ZTextureManager::GetInstancePtr());
        farm.RegisterManager(ZShaderManager::GetInstancePtr());
        farm.RegisterManager(ZMeshManager::GetInstancePtr());
        Zavex::GetInstance().SetPlaying(true);

        const char* const animations[] = {"Move_Rifleman_Stand", "Shoot_Rifleman_Stand", "Idle01_Rifleman_Stand",
                                          "Death01_Bullet_Stand"};
        for (int i = 0; i < Soldiers; ++i) {
            auto* mesh = dynamic_cast<ZMesh*>(farm.GetObjectA(ZMesh::ClassID, "soldier.x"));
            if (!mesh) {
                std::fprintf(stderr, "XAnimLoaderBench: cannot load soldier.x (is Data/ there?)\n");
                return;
            }
            mesh->TransAnimate(mesh->GetAnimIndex(animations[i % 4]));
            mesh->Update(0.01f * static_cast<float>(i), nullptr); // each at its own phase
            mesh->SetPosition(ZVector3(static_cast<float>(i % 20) * 2.0f, 0.0f, static_cast<float>(i / 20) * 2.0f));
            m_Meshes.push_back(mesh);
        }
        m_Ready = true;
    }

    bool IsReady() const { return m_Ready; }

    void Frame()
    {
        ZRenderDriver::RenderAlphaBlended = false;
        for (ZMesh* mesh : m_Meshes) {
            mesh->Update(1.0f / 60.0f, nullptr);
            mesh->Render(m_Device, nullptr);
        }
    }

private:
    bool m_Ready = false;
    ZRenderDriver* m_Driver = nullptr;
    ZRenderDevice* m_Device = nullptr;
    std::vector<ZMesh*> m_Meshes;
};

BenchSoldiers* Scene()
{
    static BenchSoldiers* scene = new BenchSoldiers();
    return scene;
}

void BM_AnimatedSoldiersFrame(benchmark::State& state)
{
    BenchSoldiers* scene = Scene();
    if (!scene->IsReady()) {
        state.SkipWithError("the soldiers could not be loaded");
        return;
    }
    for (auto _ : state)
        scene->Frame();
    state.counters["instances"] = Soldiers;
    state.counters["per instance us"] =
        benchmark::Counter(static_cast<double>(Soldiers) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatedSoldiersFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

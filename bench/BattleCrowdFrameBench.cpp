// Frames of the battle ground with a crowd of soldiers in view, at 1024 x 768 over OpenGL in a window of SDL's
// offscreen driver (Mesa's llvmpipe where there is no GPU), each frame finished by the GL before the next.
// The argument is the number of soldiers: 0 is the empty level the other runs compare with, then 8, 50, 100
// and 200 riflemen of one side standing still in a block in the middle of the view (no enemy: nobody fights,
// moves or dies), each with its animated mesh and its health bar.
//
// Real time per frame gives the frames per second (counter fps); the benchmark's CPU time is that of the
// main thread alone, the thread that walks the scene and feeds the driver (llvmpipe's rasterising threads
// are not in it). units_drawn is what the scene counted as drawn in the last frame, draws the draw calls that
// reached OpenGL per frame.
//
// The level is written into the build tree (Data/Levels/crowd.*): the battle level's ground and a map script
// of the soldiers. The program writes a cfg.dat beside itself (1024 x 768, shadow map 1024) when there is none.
#include "ZRenderPluginDriver.h"
#include "ZGLDevice.h"
#include "ZDynamicLibrary.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "core/ZMessageServer.h"
#include "scene/ZSceneManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;
const std::string BuildDir = ZAVEX_BENCH_BUILD_DIR;

void WriteConfiguration()
{
    const fs::path file = fs::read_symlink("/proc/self/exe").parent_path() / "cfg.dat";
    if (fs::exists(file))
        return;
    // Width, height, shadow-map size, texture detail 400 (level 0), refresh, track rendering, bit depth code 1
    // (32), shadow-map filtering on, no forced 1.1 shaders.
    const uint32_t fields[9] = {1024, 768, 1024, 400, 60, 0, 1, 1, 0};
    std::ofstream out(file, std::ios::binary);
    for (uint32_t field : fields) {
        const char bytes[4] = {static_cast<char>(field & 0xFF), static_cast<char>((field >> 8) & 0xFF),
                               static_cast<char>((field >> 16) & 0xFF), static_cast<char>((field >> 24) & 0xFF)};
        out.write(bytes, 4);
    }
}

// The battle ground under another name, with a map script of its camera and the crowd: rows of 20 soldiers
// 1.5 apart about the point the camera looks at.
std::string WriteLevel(int soldiers)
{
    const fs::path levels = fs::path(BuildDir) / "Data" / "Levels";
    fs::copy_file(levels / "battle.map", levels / "crowd.map", fs::copy_options::overwrite_existing);
    fs::copy_file(levels / "battle.mapb", levels / "crowd.mapb", fs::copy_options::overwrite_existing);
    std::ofstream script(levels / "crowd.mapent");
    script << "Z_AddTerrainType(\"Meadow\", \"Data\\\\Textures\\\\ground.dds\")\n"
              "Z_AddTerrainTexture(\"Grass\", \"Data\\\\Textures\\\\ground.dds\", \"tankmove\")\n"
              "Z_AddCameraRange(2, 2, 62, 62)\n"
              "Z_AddCameraPosition(32, 54, 66, 32, 8, 36)\n"
              "Z_AddWeather(\"Sun\")\n";
    constexpr int Columns = 20;
    for (int i = 0; i < soldiers; ++i) {
        const float x = 32.0f + (static_cast<float>(i % Columns) - 9.5f) * 1.5f;
        const float z = 36.0f + (static_cast<float>(i / Columns) - 4.5f) * 1.5f;
        script << "Z_AddEntity(" << x << ", 8, " << z
               << ", \"America\", \"soldier\", \"1 0 0 0 0 1 0 0 0 0 1 0\", 0)\n";
    }
    return (levels / "crowd.map").string();
}

void BM_BattleCrowdFrameOpenGL(benchmark::State& state)
{
    static ZDynamicLibrary renderModule;
    WriteConfiguration();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ZAVEX_RENDER_DEVICE", "opengl", 1);
    ZFileSystem::SetRoot((BuildDir + "/").c_str());
    if (!renderModule.IsLoaded())
        renderModule.Load((BuildDir + "/Bin/ELN/Plugins/ZRender.zp").c_str());
    if (ZavexEngineInit(0, 1, nullptr, false) != 0) {
        state.SkipWithError("the engine did not start");
        ZavexEngineRelease();
        return;
    }
    auto* driver = static_cast<ZRenderPluginDriver*>(Global->RenderDriver);
    if (!driver->IsOpenGL()) {
        state.SkipWithError("no OpenGL window could be made");
        ZavexEngineRelease();
        return;
    }
    if (!driver->GetDevice()->GetShadowMap())
        driver->GetDevice()->CreateShadowMap(1024);
    std::string level = WriteLevel(static_cast<int>(state.range(0)));
    ZavexEngineLoadLevel(level.data());
    ZGLDevice* gl = driver->GetDevice()->GetGLDevice();
    ZSceneManager& scene = ZSceneManager::GetInstance();
    // The demo's frame: messages, the scene stepped (the soldiers' idle animation), then drawn.
    auto frame = [&] {
        ZMessageServer::GetInstance().Update(1.0f / 30.0f);
        scene.Update(1.0f / 30.0f);
        ZavexEngineRender(true, nullptr);
        gl->Finish();
    };
    for (int i = 0; i < 10; ++i) // the first frames make the GL copies of textures and meshes
        frame();
    const uint64_t drawsBefore = gl->GetDrawCount();
    for (auto _ : state)
        frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = static_cast<double>(gl->GetDrawCount() - drawsBefore) /
                              static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["units_drawn"] = static_cast<double>(scene.DrawnUnitCount());
    ZavexEngineRelease();
}
BENCHMARK(BM_BattleCrowdFrameOpenGL)
    ->Arg(0)
    ->Arg(8)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
} // namespace

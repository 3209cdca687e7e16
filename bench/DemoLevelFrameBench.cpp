// Frames of the demo level at 1024 x 768, as a player sees them: over OpenGL in a window of SDL's offscreen
// driver (Mesa's llvmpipe where there is no GPU), each frame finished by the GL before the next; real time
// per frame gives the frames per second. The same frames on the recording device (nothing drawn, its records
// off) measure the engine's own work per frame apart from the device's, as CPU time.
//
// The program writes a cfg.dat beside itself (1024 x 768, shadow map 1024) when there is none.
#include "ZRenderPluginDriver.h"
#include "ZGLDevice.h"
#include "ZDynamicLibrary.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
const std::string BuildDir = ZAVEX_BENCH_BUILD_DIR;

void WriteConfiguration()
{
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "cfg.dat";
    if (std::filesystem::exists(file))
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

// Starts the engine with the device the setting names and loads the demo level; false when it cannot.
bool Start(const char* device, benchmark::State& state)
{
    static ZDynamicLibrary renderModule;
    WriteConfiguration();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ZAVEX_RENDER_DEVICE", device, 1);
    ZFileSystem::SetRoot((BuildDir + "/").c_str());
    if (!renderModule.IsLoaded())
        renderModule.Load((BuildDir + "/Bin/ELN/Plugins/ZRender.zp").c_str());
    if (ZavexEngineInit(0, 1, nullptr, false) != 0) {
        state.SkipWithError("the engine did not start");
        return false;
    }
    auto* driver = static_cast<ZRenderPluginDriver*>(Global->RenderDriver);
    if ((std::string(device) == "opengl") != driver->IsOpenGL()) {
        state.SkipWithError("no OpenGL window could be made");
        return false;
    }
    if (!driver->GetDevice()->GetShadowMap())
        driver->GetDevice()->CreateShadowMap(1024);
    const std::string level = BuildDir + "/Data/Levels/main.map";
    ZavexEngineLoadLevel(const_cast<char*>(level.c_str()));
    if (ZSun* sun = ZSunMorpher::GetSun()) {
        sun->GetDiffusePtr()->Set(0.95f, 0.9f, 0.8f);
        sun->GetAmbientPtr()->Set(0.45f, 0.45f, 0.5f);
    }
    state.counters["width"] = static_cast<double>(ZavexGetScreenWidth());
    state.counters["height"] = static_cast<double>(ZavexGetScreenHeight());
    return true;
}

void BM_DemoLevelFrameOpenGL(benchmark::State& state)
{
    if (!Start("opengl", state)) {
        ZavexEngineRelease();
        return;
    }
    auto* driver = static_cast<ZRenderPluginDriver*>(Global->RenderDriver);
    ZGLDevice* gl = driver->GetDevice()->GetGLDevice();
    for (auto _ : state) {
        ZavexEngineRender(true, nullptr);
        gl->Finish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ZavexEngineRelease();
}
BENCHMARK(BM_DemoLevelFrameOpenGL)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_DemoLevelFrameEngineOnly(benchmark::State& state)
{
    if (!Start("recording", state)) {
        ZavexEngineRelease();
        return;
    }
    for (auto _ : state)
        ZavexEngineRender(true, nullptr);
    ZavexEngineRelease();
}
BENCHMARK(BM_DemoLevelFrameEngineOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
} // namespace

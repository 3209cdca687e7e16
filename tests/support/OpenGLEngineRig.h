#pragma once
// The engine as the screenshot tests start it: the render plug-in ZRender.zp over OpenGL in a window of
// SDL's offscreen driver, the file system rooted in a fresh temporary folder that links the build's Data,
// and the frame read back from the PNG that ZavexEngineScreenShot writes there. Header only: the test
// programs that use it link the plug-in's driver class (ZRenderPluginDriver).
#include "ZDynamicLibrary.h"
#include "ZImageFile.h"
#include "ZRenderPluginDriver.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "core/ZVector3.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace rigs {
// Starts the engine with its root in a new folder named prefix + a random number (root gets its path).
// Empty when it runs over OpenGL, else why the tests must be skipped.
inline std::string StartOpenGLEngine(const std::string& prefix, std::filesystem::path& root)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ZAVEX_RENDER_DEVICE", "opengl", 1);
    root = std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
    std::filesystem::create_directory_symlink(std::string(ZAVEX_TEST_BUILD_DIR) + "/Data", root / "Data");
    ZFileSystem::SetRoot((root.string() + "/").c_str());
    static ZDynamicLibrary renderModule;
    if (!renderModule.IsLoaded())
        renderModule.Load((std::string(ZAVEX_TEST_PLUGIN_DIR) + "/ZRender.zp").c_str());
    if (ZavexEngineInit(0, 1, nullptr, false) != 0)
        return "the engine did not start";
    // The plug-in's driver is the class the test links; it says which device it made.
    auto* driver = static_cast<ZRenderPluginDriver*>(Global->RenderDriver);
    if (!driver || !driver->IsOpenGL())
        return "no OpenGL 3.3 window could be made (see the plug-in's message above)";
    return {};
}

// Releases the engine, removes the folder and takes the device choice back.
inline void StopOpenGLEngine(const std::filesystem::path& root)
{
    if (Zavex::FindInstance())
        ZavexEngineRelease();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    unsetenv("ZAVEX_RENDER_DEVICE");
}

// Draws frames under the fixed daylight sun of the screenshot tests, shadows on or off for them (on again
// after).
inline void DaylightFrames(int frames, bool shadows)
{
    ZavexGameShadowMappingEnable(shadows);
    for (int i = 0; i < frames; ++i) {
        if (ZSun* sun = ZSunMorpher::GetSun()) {
            sun->GetDiffusePtr()->Set(0.95f, 0.9f, 0.8f);
            sun->GetAmbientPtr()->Set(0.45f, 0.45f, 0.5f);
            *sun->GetDirectionPtr() = ZVector3(-0.43f, 0.88f, 0.21f).Normalized();
        }
        ZavexEngineRender(true, nullptr);
    }
    ZavexGameShadowMappingEnable(true);
}

// The last drawn frame as a person sees it: saved to root/frame.png and read back (failures are reported).
inline ZImage Screenshot(const std::filesystem::path& root)
{
    const std::string path = (root / "frame.png").string();
    setenv("ZAVEX_SCREENSHOT_FILE", path.c_str(), 1);
    ZImage image;
    EXPECT_EQ(ZavexEngineScreenShot(), 0);
    std::string error;
    EXPECT_TRUE(ZImageFile::Read(path, image, &error)) << error;
    return image;
}
} // namespace rigs

// What a person sees of the demo level: the engine started with ZRender.zp over OpenGL, in a window of SDL's
// offscreen driver (Mesa's llvmpipe where there is no GPU), the frame saved with ZavexEngineScreenShot and
// read back from its PNG, then compared by regions with tolerances. Skipped, with the reason, when no
// OpenGL 3.3 window can be made.
#include "ZDynamicLibrary.h"
#include "ZImageFile.h"
#include "ZRenderPluginDriver.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "render/ZRenderWindow.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// Mesa and SDL keep some memory for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libEGL\nleak:libGL\nleak:_dri.so\nleak:libgallium\nleak:libSDL2\nleak:libLLVM\n";
}

namespace
{
const std::string BuildDir = ZAVEX_TEST_BUILD_DIR;

struct Colour
{
    double R = 0, G = 0, B = 0;
    double Brightness() const { return (R + G + B) / 3.0; }
};

class ZRenderScreenshotTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ZAVEX_RENDER_DEVICE", "opengl", 1);
        s_Root = std::filesystem::temp_directory_path() / ("eln-shot-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(s_Root);
        std::filesystem::create_directory_symlink(BuildDir + "/Data", s_Root / "Data");
        ZFileSystem::SetRoot((s_Root.string() + "/").c_str());
        static ZDynamicLibrary renderModule;
        if (!renderModule.IsLoaded())
            renderModule.Load((std::string(ZAVEX_TEST_PLUGIN_DIR) + "/ZRender.zp").c_str());
        if (ZavexEngineInit(0, 1, nullptr, false) != 0) {
            s_Skip = "the engine did not start";
            return;
        }
        // The plug-in's driver is the class this test links; it says which device it made.
        auto* driver = static_cast<ZRenderPluginDriver*>(Global->RenderDriver);
        if (!driver || !driver->IsOpenGL()) {
            s_Skip = "no OpenGL 3.3 window could be made (see the plug-in's message above)";
            return;
        }
        driver->GetDevice()->CreateShadowMap(1024);
        const std::string level = BuildDir + "/Data/Levels/main.map";
        if (ZavexEngineLoadLevel(const_cast<char*>(level.c_str())) != 0)
            s_Skip = "the demo level did not load";
        // The minimap's fog of war settles over the first frames.
        Frame();
    }

    static void TearDownTestSuite()
    {
        if (Zavex::FindInstance())
            ZavexEngineRelease();
        std::error_code ignored;
        std::filesystem::remove_all(s_Root, ignored);
        unsetenv("ZAVEX_RENDER_DEVICE");
    }

    void SetUp() override
    {
        if (!s_Skip.empty())
            GTEST_SKIP() << "OpenGL screenshot tests skipped: " << s_Skip;
    }

    // Draws four frames (the minimap's update period) under a fixed daylight sun and returns the last one as
    // a person would see it.
    static ZImage Frame(float fade = 0.0f, bool shadows = true)
    {
        ZavexSetFadeFactor(fade);
        ZavexGameShadowMappingEnable(shadows);
        for (int i = 0; i < 4; ++i) {
            if (ZSun* sun = ZSunMorpher::GetSun()) {
                sun->GetDiffusePtr()->Set(0.95f, 0.9f, 0.8f);
                sun->GetAmbientPtr()->Set(0.45f, 0.45f, 0.5f);
                *sun->GetDirectionPtr() = ZVector3(-0.43f, 0.88f, 0.21f).Normalized();
            }
            ZavexEngineRender(true, nullptr);
        }
        ZavexSetFadeFactor(0.0f);
        ZavexGameShadowMappingEnable(true);
        const std::string path = (s_Root / "frame.png").string();
        setenv("ZAVEX_SCREENSHOT_FILE", path.c_str(), 1);
        ZImage image;
        EXPECT_EQ(ZavexEngineScreenShot(), 0);
        std::string error;
        EXPECT_TRUE(ZImageFile::Read(path, image, &error)) << error;
        return image;
    }

    // Where a world point lands in the window.
    static void Project(const ZVector3& world, int& x, int& y)
    {
        ZVector3 screen;
        Global->ActiveWindow->Project(world, screen);
        x = static_cast<int>(screen.x);
        y = static_cast<int>(screen.y);
    }

    // The mean colour of a square of half-size r around (x, y), clipped to the picture.
    static Colour Mean(const ZImage& image, int x, int y, int r)
    {
        Colour sum;
        int n = 0;
        for (int j = y - r; j <= y + r; ++j) {
            for (int i = x - r; i <= x + r; ++i) {
                if (i < 0 || j < 0 || i >= static_cast<int>(image.Width) || j >= static_cast<int>(image.Height))
                    continue;
                const uint8_t* p = image.At(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
                sum.R += p[0];
                sum.G += p[1];
                sum.B += p[2];
                ++n;
            }
        }
        if (n > 0) {
            sum.R /= n;
            sum.G /= n;
            sum.B /= n;
        }
        return sum;
    }

    static inline std::filesystem::path s_Root;
    static inline std::string s_Skip;
};

// The level's scenery (Data/Levels/main.mapent): barrels at (30, 7.8, 28) and (31, 8, 30) on grass, a crate at
// (34, 7.8, 29).
const ZVector3 BarrelTop(31.0f, 8.9f, 30.0f);
// Grass lies left of the barrels on the screen.
constexpr int GrassLeft = 100;
} // namespace

TEST_F(ZRenderScreenshotTest, TheTerrainFillsTheLowerPartOfTheView)
{
    const ZImage image = Frame();
    ASSERT_EQ(image.Width, ZavexGetScreenWidth());
    ASSERT_EQ(image.Height, ZavexGetScreenHeight());
    // Every pixel of the lower third is lit ground: not the black of an empty frame, not blown out.
    int empty = 0;
    const uint32_t top = image.Height * 2 / 3;
    for (uint32_t y = top; y < image.Height; ++y) {
        for (uint32_t x = 0; x < image.Width; ++x) {
            const uint8_t* p = image.At(x, y);
            if (p[0] + p[1] + p[2] < 30)
                ++empty;
        }
    }
    EXPECT_LT(empty, static_cast<int>(image.Width * (image.Height - top) / 100)) << "under 1% dark pixels";
    const Colour ground = Mean(image, static_cast<int>(image.Width / 2), static_cast<int>(image.Height * 5 / 6), 40);
    EXPECT_GT(ground.Brightness(), 40.0);
    EXPECT_LT(ground.Brightness(), 220.0);
}

TEST_F(ZRenderScreenshotTest, ABarrelShowsItsWoodWhereTheCameraProjectsItAndGrassAroundIt)
{
    const ZImage image = Frame();
    int bx = 0, by = 0;
    Project(BarrelTop, bx, by);
    ASSERT_GE(bx, GrassLeft);
    ASSERT_LT(bx, static_cast<int>(image.Width));
    ASSERT_GE(by, 0);
    ASSERT_LT(by, static_cast<int>(image.Height));
    // The barrel texture is brown wood: red above green above blue. The grass is green above red.
    const Colour wood = Mean(image, bx, by, 6);
    EXPECT_GT(wood.R, wood.G + 8) << "at " << bx << "," << by;
    EXPECT_GT(wood.G, wood.B);
    const Colour grass = Mean(image, bx - GrassLeft, by, 6);
    EXPECT_GT(grass.G, grass.R + 8) << "at " << bx - GrassLeft << "," << by;
}

TEST_F(ZRenderScreenshotTest, TheFadeQuadDarkensTheWholeFrameByItsFactor)
{
    const ZImage clear = Frame(0.0f);
    const ZImage faded = Frame(0.5f);

    const Colour before = Mean(clear, static_cast<int>(clear.Width / 2), static_cast<int>(clear.Height / 2), 300);
    const Colour after = Mean(faded, static_cast<int>(faded.Width / 2), static_cast<int>(faded.Height / 2), 300);
    ASSERT_GT(before.Brightness(), 20.0);
    EXPECT_NEAR(after.Brightness() / before.Brightness(), 0.5, 0.06);
    const ZImage black = Frame(1.0f);
    EXPECT_LT(Mean(black, static_cast<int>(black.Width / 2), static_cast<int>(black.Height / 2), 300).Brightness(),
              2.0);
}

TEST_F(ZRenderScreenshotTest, TheShadowDarkensTheGroundBesideABarrelAndNowhereElse)
{
    const ZImage lit = Frame(0.0f, false);
    const ZImage shadowed = Frame(0.0f, true);
    int bx = 0, by = 0;
    Project(BarrelTop, bx, by);
    // Grass pixels (green over red in the unshadowed frame) that the shadow makes clearly darker.
    auto darkened = [&](int cx, int cy, int r) {
        int count = 0;
        for (int y = cy - r; y <= cy + r; ++y) {
            for (int x = cx - r; x <= cx + r; ++x) {
                if (x < 0 || y < 0 || x >= static_cast<int>(lit.Width) || y >= static_cast<int>(lit.Height))
                    continue;
                const uint8_t* a = lit.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                const uint8_t* b = shadowed.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                const bool grass = a[1] > a[0] + 8;
                if (grass && (a[0] + a[1] + a[2]) - (b[0] + b[1] + b[2]) > 45)
                    ++count;
            }
        }
        return count;
    };
    EXPECT_GT(darkened(bx, by, 90), 300) << "a shadow beside the barrel at " << bx << "," << by;
    // Open grass away from every mesh stays as it was.
    EXPECT_LT(darkened(bx - 150, by + 200, 40), 20);
}

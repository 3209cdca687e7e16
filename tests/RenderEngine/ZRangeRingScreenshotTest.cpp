// What a person sees of the weapon-range ring at the map's edge: the battle ground under another name with one
// rifleman of the local side a few tiles from the west edge, loaded by the engine with ZRender.zp over OpenGL in
// a window of SDL's offscreen driver, the rifleman the lone selected unit. His ring (radius 12) reaches past the
// edge; it must lie on the ground there too, not stand up as red walls into the sky.
#include "support/OpenGLEngineRig.h"

#include "ZImageFile.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZGlobal.h"
#include "render/ZCamera.h"
#include "render/ZRangeDecal.h"
#include "render/ZRenderWindow.h"
#include "scene/ISceneGUI.h"
#include "scene/ZSceneManager.h"
#include "units/ZEntity.h"
#include "units/ZMovableEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libEGL\nleak:libGL\nleak:_dri.so\nleak:libgallium\nleak:libSDL2\nleak:libLLVM\n";
}

namespace {
namespace fs = std::filesystem;
const std::string BuildDir = ZAVEX_TEST_BUILD_DIR;

// The rifleman's place: 5 tiles from the west edge, in the middle of the edge's length.
constexpr float SoldierX = 5.5f;
constexpr float SoldierZ = 32.5f;

// The selection panel's answer the ring follows: the one unit the test selects.
class LoneSelection : public ISceneGUI
{
public:
    ZMovableEntity* Unit = nullptr;
    ZMovableEntity* GetLoneSelectedUnit() override { return Unit; }
};

// The red pixels of a frame that are not red in the background frame: their count and bounding box.
struct RedPixels
{
    int Count = 0;
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
};

std::ostream& operator<<(std::ostream& out, const RedPixels& r)
{
    return out << r.Count << " pixels in x " << r.Left << ".." << r.Right << ", y " << r.Top << ".." << r.Bottom;
}

bool IsRed(const uint8_t* p)
{
    return p[0] > 140 && p[1] < 90 && p[2] < 90;
}

RedPixels NewRed(const ZImage& background, const ZImage& frame)
{
    RedPixels r;
    for (uint32_t y = 0; y < frame.Height; ++y) {
        for (uint32_t x = 0; x < frame.Width; ++x) {
            if (!IsRed(frame.At(x, y)) || IsRed(background.At(x, y)))
                continue;
            ++r.Count;
            r.Left = std::min(r.Left, static_cast<int>(x));
            r.Right = std::max(r.Right, static_cast<int>(x));
            r.Top = std::min(r.Top, static_cast<int>(y));
            r.Bottom = std::max(r.Bottom, static_cast<int>(y));
        }
    }
    return r;
}

class ZRangeRingScreenshotTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Skip = rigs::StartOpenGLEngine("eln-ring-", s_Root);
        if (!s_Skip.empty())
            return;
        // The battle ground beside the rig's Data link, with a map script of its own.
        const fs::path levels = fs::path(BuildDir) / "Data" / "Levels";
        fs::copy_file(levels / "battle.map", s_Root / "edge.map");
        fs::copy_file(levels / "battle.mapb", s_Root / "edge.mapb");
        std::ofstream script(s_Root / "edge.mapent");
        script << "Z_AddTerrainType(\"Meadow\", \"Data\\\\Textures\\\\ground.dds\")\n"
                  "Z_AddTerrainTexture(\"Grass\", \"Data\\\\Textures\\\\ground.dds\", \"tankmove\")\n"
                  "Z_AddCameraRange(2, 2, 62, 62)\n"
                  "Z_AddCameraPosition(32, 54, 66, 32, 8, 36)\n"
                  "Z_AddWeather(\"Sun\")\n"
                  "Z_AddEntity("
               << SoldierX << ", 8, " << SoldierZ << ", \"America\", \"soldier\", \"1 0 0 0 0 1 0 0 0 0 1 0\", 0)\n";
        script.close();
        const std::string level = (s_Root / "edge.map").string();
        if (ZavexEngineLoadLevel(const_cast<char*>(level.c_str())) != 0)
            s_Skip = "the level did not load";
    }

    static void TearDownTestSuite() { rigs::StopOpenGLEngine(s_Root); }

    void SetUp() override
    {
        if (!s_Skip.empty())
            GTEST_SKIP() << "OpenGL screenshot tests skipped: " << s_Skip;
    }

    // Four frames under the daylight sun without shadows; the last one as a person sees it.
    static ZImage Frame()
    {
        rigs::DaylightFrames(4, false);
        return rigs::Screenshot(s_Root);
    }

    static void Project(const ZVector3& world, float& x, float& y)
    {
        ZVector3 screen;
        Global->ActiveWindow->Project(world, screen);
        x = screen.x;
        y = screen.y;
    }

    static inline fs::path s_Root;
    static inline std::string s_Skip;
};

// Seen from inside the map, looking west over the rifleman at the edge: the ring's red pixels all lie within
// the picture of a circle of its radius laid on the ground about him (with a band for the terrain's rise and
// the band's width), none above it where walls past the edge would stand.
TEST_F(ZRangeRingScreenshotTest, TheRingPastTheMapsEdgeLiesOnTheGround)
{
    ZSceneManager& scene = ZSceneManager::GetInstance();
    ZMovableEntity* soldier = nullptr;
    for (long p = 0; p < scene.GetNumPlayers() && !soldier; ++p)
        for (long i = 0; i < scene.GetPlayerUnitCount(p) && !soldier; ++i)
            soldier = dynamic_cast<ZMovableEntity*>(scene.GetPlayerUnit(p, i));
    ASSERT_NE(soldier, nullptr) << "the rifleman of the map script is not in the scene";
    const float radius = soldier->GetMinMaxWeaponRange().y;
    ASSERT_GT(radius, SoldierX + 2.0f) << "the ring must reach past the edge";

    ZCamera* camera = Global->ActiveCamera;
    ASSERT_NE(camera, nullptr);
    // High above the map, looking down west at the rifleman: from that far the view keeps its place (the
    // camera's push back onto the map leaves an axis alone whose both margin points are off the map).
    camera->SetPosition(ZVector3(SoldierX + 30.0f, 60.0f, SoldierZ));
    camera->SetLookAt(ZVector3(SoldierX, 8.0f, SoldierZ));

    LoneSelection selection;
    ISceneGUI& previous = ZGetSceneGUI();
    ZSetSceneGUI(&selection);
    const ZImage background = Frame();
    selection.Unit = soldier;
    const ZImage ringed = Frame();
    ZSetSceneGUI(&previous);
    ASSERT_TRUE(scene.GetRangeDecalEffect()->IsVisible());

    // The circle on the ground about the rifleman: the screen box of its points at the ground's height there,
    // a tile below and two above.
    const float ground = ZavexEngineGetMapHeight(SoldierX, SoldierZ);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (int i = 0; i < 72; ++i) {
        const float angle = static_cast<float>(i) * 6.283185f / 72.0f;
        for (float lift : {-1.0f, 2.0f}) {
            float x = 0.0f, y = 0.0f;
            Project(ZVector3(SoldierX + std::sin(angle) * radius, ground + lift, SoldierZ + std::cos(angle) * radius),
                    x, y);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const RedPixels red = NewRed(background, ringed);
    constexpr int Margin = 8;
    EXPECT_GT(red.Count, 300) << red << ": the ring is not drawn";
    EXPECT_GE(red.Top, static_cast<int>(top) - Margin) << red << "; the ground circle's top is at y " << top;
    EXPECT_LE(red.Bottom, static_cast<int>(bottom) + Margin) << red << "; its bottom at y " << bottom;
    EXPECT_GE(red.Left, static_cast<int>(left) - Margin) << red << "; its left at x " << left;
    EXPECT_LE(red.Right, static_cast<int>(right) + Margin) << red << "; its right at x " << right;
    // Past the edge, where the walls stood, the ring is still drawn: red pixels reach the circle's far side.
    float farX = 0.0f, farY = 0.0f;
    Project(ZVector3(SoldierX - radius, ground, SoldierZ), farX, farY);
    EXPECT_LE(red.Top, static_cast<int>(farY) + Margin) << red << "; the far side projects to y " << farY;
}
} // namespace

// What a person sees of the demo level: the engine started with ZRender.zp over OpenGL, in a window of SDL's
// offscreen driver (Mesa's llvmpipe where there is no GPU), the frame saved with ZavexEngineScreenShot and
// read back from its PNG, then compared by regions with tolerances. Skipped, with the reason, when no
// OpenGL 3.3 window can be made.
#include "support/OpenGLEngineRig.h"

#include "ZDynamicLibrary.h"
#include "ZImageFile.h"
#include "ZRenderPluginDriver.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZBoundAABB.h"
#include "core/ZBoundVolume.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "core/ZMatrix4.h"
#include "core/ZObject.h"
#include "core/ZTCLSID.h"
#include "render/ZCamera.h"
#include "render/ZMesh.h"
#include "scene/ZSceneManager.h"
#include "render/ZRenderWindow.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "units/ZEntity.h"
#include "units/ZHumanEntity.h"
#include "units/ZUnitTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Mesa and SDL keep some memory for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libEGL\nleak:libGL\nleak:_dri.so\nleak:libgallium\nleak:libSDL2\nleak:libLLVM\n";
}

namespace {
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
        s_Skip = rigs::StartOpenGLEngine("eln-shot-", s_Root);
        if (!s_Skip.empty())
            return;
        static_cast<ZRenderPluginDriver*>(Global->RenderDriver)->GetDevice()->CreateShadowMap(1024);
        const std::string level = BuildDir + "/Data/Levels/main.map";
        if (ZavexEngineLoadLevel(const_cast<char*>(level.c_str())) != 0)
            s_Skip = "the demo level did not load";
        // The minimap's fog of war settles over the first frames.
        Frame();
    }

    static void TearDownTestSuite() { rigs::StopOpenGLEngine(s_Root); }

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
        return rigs::Screenshot(s_Root);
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

// The pixels where two frames clearly differ: their count, bounding box and the pixels themselves.
struct Silhouette
{
    int Count = 0;
    int Left = 0, Top = 0, Right = -1, Bottom = -1;
    std::vector<std::pair<int, int>> Pixels;

    bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
    // Whether (x, y) lies in the bounding box grown by margin pixels on every side.
    bool Near(int x, int y, int margin) const
    {
        return x >= Left - margin && x <= Right + margin && y >= Top - margin && y <= Bottom + margin;
    }
    // How far the pixels reach along the screen direction (dx, dy), in pixels.
    double Extent(double dx, double dy) const
    {
        const double length = std::hypot(dx, dy);
        if (Pixels.empty() || length == 0.0)
            return 0.0;
        double low = 1e9, high = -1e9;
        for (const auto& [x, y] : Pixels) {
            const double along = (x * dx + y * dy) / length;
            low = std::min(low, along);
            high = std::max(high, along);
        }
        return high - low;
    }
};

Silhouette Difference(const ZImage& background, const ZImage& frame)
{
    Silhouette s;
    s.Left = static_cast<int>(frame.Width);
    s.Top = static_cast<int>(frame.Height);
    for (uint32_t y = 0; y < frame.Height; ++y) {
        for (uint32_t x = 0; x < frame.Width; ++x) {
            const uint8_t* a = background.At(x, y);
            const uint8_t* b = frame.At(x, y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 48)
                continue;
            ++s.Count;
            s.Pixels.emplace_back(static_cast<int>(x), static_cast<int>(y));
            s.Left = std::min(s.Left, static_cast<int>(x));
            s.Right = std::max(s.Right, static_cast<int>(x));
            s.Top = std::min(s.Top, static_cast<int>(y));
            s.Bottom = std::max(s.Bottom, static_cast<int>(y));
        }
    }
    return s;
}

std::ostream& operator<<(std::ostream& out, const Silhouette& s)
{
    return out << s.Count << " pixels in x " << s.Left << ".." << s.Right << ", y " << s.Top << ".." << s.Bottom;
}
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

// The demo soldier (Data/Meshes/soldier.x, about 1.9 m tall, drawn by XAnimLoader.zp with the MultiAnimation
// effect's OpenGL programs) stands on the grass before the barrels, turned half away from the camera; each
// pose is compared with the same frame without it. The camera looks at it from behind and above, as in a
// game (the level's own camera sits so low that the drawing camera, moved forward near the ground, looks
// almost straight down): standing, its pixels reach from where the camera projects its feet to where it
// projects its head; at the end of its death it lies on the ground, a much lower silhouette.
TEST_F(ZRenderScreenshotTest, TheSoldierStandsWhereTheCameraProjectsItAndLiesLowAfterItsDeath)
{
    ZCamera* camera = Global->ActiveCamera;
    ASSERT_NE(camera, nullptr);
    // The level's view comes back whatever happens below.
    struct CameraRestore
    {
        ZCamera* Camera;
        ZVector3 Position, LookAt;
        ~CameraRestore()
        {
            Camera->SetPosition(Position);
            Camera->SetLookAt(LookAt);
        }
    } restore{camera, camera->GetPosition(), camera->GetLookAt()};
    camera->SetPosition(ZVector3(30.0f, 30.0f, 75.0f));
    camera->SetLookAt(ZVector3(30.0f, 8.0f, 32.0f));

    const ZImage background = Frame(0.0f, false);

    constexpr ZTCLSID MeshClassID = 15;
    constexpr ZTCLSID EntityClassID = 22;
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ZObject* created = farm.ForbidenCreateObject(EntityClassID, ENTID_ANIMATED);
    auto* entity = dynamic_cast<ZEntity*>(created);
    ASSERT_NE(entity, nullptr);
    ZObject* meshObject = farm.GetObjectA(MeshClassID, "soldier.x");
    auto* mesh = dynamic_cast<ZMesh*>(meshObject);
    if (!mesh) {
        if (meshObject)
            meshObject->Release();
        entity->Release();
        FAIL() << "soldier.x did not load as a mesh (is XAnimLoader.zp in the plug-ins?)";
    }
    entity->AddChildren(mesh);
    meshObject->Release();
    const ZBoundAABB* box = dynamic_cast<ZBoundAABB*>(mesh->GetBoundingVolume());
    if (ZBoundVolume* volume = entity->GetBoundingVolume(); box && volume) {
        ZVector3 corners[] = {box->CornerMin(true), box->CornerMax(true)};
        volume->AddPoint(corners[0]);
        volume->AddPoint(corners[1]);
    }
    // On open grass, in view.
    const ZVector3 feet(30.0f, ZavexEngineGetMapHeight(30.0f, 32.0f), 32.0f);
    ZMatrix4 place;
    place.SetRotateY(0.7853982f);
    place.SetOnlyTranslation(feet);
    entity->SetTransformation(place);
    ZSceneManager::GetInstance().AddObject(entity);
    // The game's update places the entity's bounding volume in the world; this test runs no game.
    entity->Update(0.0f, nullptr);
    entity->Release();

    // Plays a set from its start for the given seconds of animation and draws the frame.
    auto pose = [&](const char* set, float seconds) {
        const int index = mesh->GetAnimIndex(set);
        EXPECT_GE(index, 0) << set;
        mesh->TransAnimate(index);
        ZavexEnginePlayingStatus(true);
        mesh->Update(seconds / 0.66f, &place);
        const ZImage image = Frame(0.0f, false);
        ZavexEnginePlayingStatus(false);
        return std::make_pair(image, Difference(background, image));
    };
    const auto [standingFrame, standing] = pose("Idle01_Rifleman_Stand", 0.5f);
    const auto [lyingFrame, lying] = pose("Death01_Bullet_Stand", 2.0f);
    // Out of the way of the other tests: far off the map, outside the view.
    place.SetOnlyTranslation(-1000.0f, -1000.0f, -1000.0f);
    entity->SetTransformation(place);
    entity->Update(0.0f, nullptr);

    int fx = 0, fy = 0, hx = 0, hy = 0, cx = 0, cy = 0;
    Project(feet, fx, fy);
    Project(feet + ZVector3(0.0f, 1.87f, 0.0f), hx, hy);
    Project(feet + ZVector3(0.0f, 1.0f, 0.0f), cx, cy);
    const double tall = std::hypot(hx - fx, hy - fy);
    ASSERT_GT(tall, 20.0) << "the soldier's projected height in pixels";
    const int margin = static_cast<int>(tall / 6.0) + 3;

    // Standing: a figure of its projected size, from the feet to the head, around the hips.
    EXPECT_GT(standing.Count, tall * tall / 16) << standing;
    EXPECT_TRUE(standing.Contains(cx, cy)) << standing << "; hips projected at " << cx << "," << cy;
    EXPECT_TRUE(standing.Near(fx, fy, margin)) << standing << "; feet projected at " << fx << "," << fy;
    EXPECT_TRUE(standing.Near(hx, hy, margin)) << standing << "; head projected at " << hx << "," << hy;
    EXPECT_NEAR(standing.Extent(hx - fx, hy - fy), tall, tall / 4) << standing;

    // Fallen: a body on the ground, under half the standing height, where it stood.
    EXPECT_GT(lying.Count, tall * tall / 16) << lying;
    EXPECT_TRUE(lying.Near(fx, fy, margin)) << lying << "; feet projected at " << fx << "," << fy;
    EXPECT_LT(lying.Extent(hx - fx, hy - fy), standing.Extent(hx - fx, hy - fy) / 2) << lying;
    // Two visibly different shapes: many pixels change between the poses.
    const Silhouette change = Difference(standingFrame, lyingFrame);
    EXPECT_GT(change.Count, std::min(standing.Count, lying.Count) / 2) << change;
}

// Three soldiers of the demo description (infantry with the textured soldier model), side by side on the
// grass and seen from the side: one stands, one kneels and one lies, by their stance commands alone. Each
// one's pixels (those that differ from the empty view, given to the nearest soldier) reach as high as its
// pose: the kneeling one lower than the standing one, the lying one lowest; their texture shows both the
// dark helmet and boots and the lighter uniform.
TEST_F(ZRenderScreenshotTest, SoldiersStandKneelAndLieAsTheirStancesSay)
{
    ZCamera* camera = Global->ActiveCamera;
    ASSERT_NE(camera, nullptr);
    struct CameraRestore
    {
        ZCamera* Camera;
        ZVector3 Position, LookAt;
        ~CameraRestore()
        {
            Camera->SetPosition(Position);
            Camera->SetLookAt(LookAt);
        }
    } restore{camera, camera->GetPosition(), camera->GetLookAt()};
    camera->SetPosition(ZVector3(30.0f, 30.0f, 75.0f));
    camera->SetLookAt(ZVector3(30.0f, 8.0f, 32.0f));
    const ZImage background = Frame(0.0f, false);

    constexpr ZTCLSID EntityClassID = 22;
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ZObject* description = farm.GetObjectA(EntityClassID, "soldier");
    ASSERT_NE(description, nullptr) << "Data/Entities/soldier.ent did not load";
    const ZUNITCOMMANDS stances[] = {ZUC_STAND, ZUC_KNEEL, ZUC_LAYDOWN};
    std::vector<ZHumanEntity*> soldiers;
    std::vector<ZVector3> feet;
    for (int i = 0; i < 3; ++i) {
        auto* soldier = dynamic_cast<ZHumanEntity*>(farm.CloneObject(description, nullptr));
        ASSERT_NE(soldier, nullptr);
        ASSERT_NE(soldier->GetAnimation().GetMesh(0), nullptr) << "the body's mesh joined its animation";
        const float x = 27.5f + 2.5f * static_cast<float>(i);
        feet.push_back(ZVector3(x, ZavexEngineGetMapHeight(x, 32.0f), 32.0f));
        soldier->SetPO(feet.back(), ZVector3(0.94f, 0.0f, -0.34f).Normalized());
        soldier->FlagEnable(0x300); // seen and in sight of the local side
        soldier->ProcessCommand(stances[i]);
        ZSceneManager::GetInstance().AddObject(soldier);
        soldiers.push_back(soldier);
    }
    description->Release();
    for (size_t i = 1; i < soldiers.size(); ++i)
        EXPECT_NE(soldiers[i]->GetAnimation().GetMesh(0), soldiers[0]->GetAnimation().GetMesh(0))
            << "each soldier has a body of its own";
    // Less than a second of game: the idle animation of each stance settles and nobody wanders off.
    ZavexEnginePlayingStatus(true);
    for (int step = 0; step < 8; ++step)
        for (ZHumanEntity* soldier : soldiers)
            soldier->Update(0.1f, nullptr);
    const ZImage poses = Frame(0.0f, false);
    ZavexEnginePlayingStatus(false);
    if (const char* keep = std::getenv("ELN_KEEP_SOLDIERS_SHOT"))
        ZImageFile::WritePNG(keep, poses);
    // Out of the way of the other tests: far off the map, outside the view (the scene keeps them).
    for (ZHumanEntity* soldier : soldiers) {
        soldier->SetPO(ZVector3(-1000.0f, -1000.0f, -1000.0f), ZVector3(0.0f, 0.0f, 1.0f));
        soldier->Update(0.0f, nullptr);
        soldier->Release();
    }

    const Silhouette all = Difference(background, poses);
    int footX[3], footY[3];
    double reach[3] = {0, 0, 0};
    int dark[3] = {0, 0, 0}, light[3] = {0, 0, 0}, count[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        Project(feet[static_cast<size_t>(i)], footX[i], footY[i]);
    for (const auto& [x, y] : all.Pixels) {
        int nearest = 0;
        for (int i = 1; i < 3; ++i)
            if (std::abs(x - footX[i]) < std::abs(x - footX[nearest]))
                nearest = i;
        ++count[nearest];
        reach[nearest] = std::max(reach[nearest], static_cast<double>(footY[nearest] - y));
        const uint8_t* p = poses.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        const double brightness = (p[0] + p[1] + p[2]) / 3.0;
        (brightness < 60.0 ? dark : light)[nearest] += brightness < 60.0 || brightness > 80.0;
    }
    int hx = 0, hy = 0;
    Project(feet[0] + ZVector3(0.0f, 1.87f, 0.0f), hx, hy);
    const double tall = footY[0] - hy;
    ASSERT_GT(tall, 20.0) << "the standing soldier's projected height in pixels";
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(count[i], tall * tall / 40) << "soldier " << i << " is drawn";
    EXPECT_NEAR(reach[0], tall, tall / 5) << "standing";
    EXPECT_LT(reach[1], reach[0] * 0.85) << "kneeling is lower than standing";
    EXPECT_GT(reach[1], reach[0] * 0.55) << "kneeling is higher than lying";
    EXPECT_LT(reach[2], reach[0] * 0.4) << "lying";
    EXPECT_GT(dark[0], count[0] / 20) << "helmet and boots";
    EXPECT_GT(light[0], count[0] / 8) << "uniform";
}

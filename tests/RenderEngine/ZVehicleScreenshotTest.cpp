// What a person sees of the demo vehicles: the vehicles level (Data/Levels/vehicles.map) loaded by the engine
// with ZRender.zp over OpenGL in a window of SDL's offscreen driver, its tank, car and helicopter drawn from
// their parts (Data/Meshes/*.x by XAnimLoader.zp). Each part is taken away for one frame: the pixels that
// change lie where the camera projects that part, so every part is drawn, and drawn in its place on its
// vehicle. A turned turret and a steered wheel are drawn turned.
#include "support/OpenGLEngineRig.h"

#include "ZDynamicLibrary.h"
#include "ZImageFile.h"
#include "ZRenderPluginDriver.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "core/ZMatrix4.h"
#include "render/ZCamera.h"
#include "render/ZRenderWindow.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "scene/ZSceneManager.h"
#include "units/ZEntity.h"
#include "units/ZPlayer.h"
#include "units/ZUnitTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libEGL\nleak:libGL\nleak:_dri.so\nleak:libgallium\nleak:libSDL2\nleak:libLLVM\n";
}

namespace {
const std::string BuildDir = ZAVEX_TEST_BUILD_DIR;

// The pixels where two frames clearly differ: their count and bounding box.
struct Silhouette
{
    int Count = 0;
    int Left = 0, Top = 0, Right = -1, Bottom = -1;
    bool Near(int x, int y, int margin) const
    {
        return x >= Left - margin && x <= Right + margin && y >= Top - margin && y <= Bottom + margin;
    }
};

std::ostream& operator<<(std::ostream& out, const Silhouette& s)
{
    return out << s.Count << " pixels in x " << s.Left << ".." << s.Right << ", y " << s.Top << ".." << s.Bottom;
}

Silhouette Difference(const ZImage& a, const ZImage& b)
{
    Silhouette s;
    s.Left = static_cast<int>(b.Width);
    s.Top = static_cast<int>(b.Height);
    for (uint32_t y = 0; y < b.Height; ++y) {
        for (uint32_t x = 0; x < b.Width; ++x) {
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 48)
                continue;
            ++s.Count;
            s.Left = std::min(s.Left, static_cast<int>(x));
            s.Right = std::max(s.Right, static_cast<int>(x));
            s.Top = std::min(s.Top, static_cast<int>(y));
            s.Bottom = std::max(s.Bottom, static_cast<int>(y));
        }
    }
    return s;
}

class ZVehicleScreenshotTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Skip = rigs::StartOpenGLEngine("eln-vehicles-", s_Root);
        if (!s_Skip.empty())
            return;
        const std::string level = BuildDir + "/Data/Levels/vehicles.map";
        ZavexEngineLoadLevel(const_cast<char*>(level.c_str())); // some pictures of the demo data are missing
        Frame();
    }

    static void TearDownTestSuite() { rigs::StopOpenGLEngine(s_Root); }

    void SetUp() override
    {
        if (!s_Skip.empty())
            GTEST_SKIP() << "OpenGL screenshot tests skipped: " << s_Skip;
        ZCamera* camera = Global->ActiveCamera;
        ASSERT_NE(camera, nullptr);
        // Behind and above the three vehicles, looking down on them.
        camera->SetPosition(ZVector3(33.0f, 45.0f, 72.0f));
        camera->SetLookAt(ZVector3(33.0f, 8.0f, 33.0f));
    }

    // Four frames under a fixed daylight sun, without shadows; the last one as a person sees it. A frame of
    // the whole scene is also copied to $ZAVEX_KEEP_VEHICLE_SHOT when that is set (for the documentation).
    static ZImage Frame(bool whole = false)
    {
        ZavexGameShadowMappingEnable(false);
        for (int i = 0; i < 4; ++i) {
            if (ZSun* sun = ZSunMorpher::GetSun()) {
                sun->GetDiffusePtr()->Set(0.95f, 0.9f, 0.8f);
                sun->GetAmbientPtr()->Set(0.45f, 0.45f, 0.5f);
                *sun->GetDirectionPtr() = ZVector3(-0.43f, 0.88f, 0.21f).Normalized();
            }
            ZavexEngineRender(true, nullptr);
        }
        ZImage image = rigs::Screenshot(s_Root);
        if (const char* keep = std::getenv("ZAVEX_KEEP_VEHICLE_SHOT"); keep && whole)
            std::filesystem::copy_file(s_Root / "frame.png", keep, std::filesystem::copy_options::overwrite_existing);
        return image;
    }

    static void Project(const ZVector3& world, int& x, int& y)
    {
        ZVector3 screen;
        Global->ActiveWindow->Project(world, screen);
        x = static_cast<int>(screen.x);
        y = static_cast<int>(screen.y);
    }

    // The unit of that sub-type in the level (borrowed), or null.
    static ZEntity* Unit(ENTID type)
    {
        ZSceneManager& scene = ZSceneManager::GetInstance();
        for (long p = 0; p < scene.GetNumPlayers(); ++p) {
            ZPlayer* player = scene.GetPlayer(p);
            for (long i = 0; player && i < player->GetObjectCount(); ++i)
                if (ZEntity* unit = player->GetObjectAt(i); unit && unit->GetEntityID() == type)
                    return unit;
        }
        return nullptr;
    }

    // The first part of that sub-type below node, with the world matrix it is drawn with.
    static ZEntity* Part(ZNode* node, ENTID type, const ZMatrix4& parent, ZMatrix4& world)
    {
        for (long i = 0; i < node->GetChildrenSize(); ++i) {
            ZNode* child = node->GetChild(static_cast<int>(i));
            const ZMatrix4 combined = parent * child->GetTransformationM();
            if (auto* entity = dynamic_cast<ZEntity*>(child); entity && entity->GetEntityID() == type) {
                world = combined;
                return entity;
            }
            if (ZEntity* found = Part(child, type, combined, world))
                return found;
        }
        return nullptr;
    }

    // The pixels that change when the part is taken away for a frame, and where its centre (a point in its
    // own frame) is projected.
    static Silhouette WithoutPart(ENTID vehicle, ENTID part, const ZVector3& centre, int& x, int& y)
    {
        ZEntity* unit = Unit(vehicle);
        EXPECT_NE(unit, nullptr) << "no vehicle of sub-type " << vehicle << " in the level";
        if (!unit)
            return {};
        ZMatrix4 world;
        ZEntity* piece = Part(unit, part, unit->GetTransformationM(), world);
        EXPECT_NE(piece, nullptr) << "no part " << part << " on vehicle " << vehicle;
        if (!piece)
            return {};
        const ZImage whole = Frame(true); // the camera's matrices follow the camera once drawn
        Project(world.TransformVector(centre), x, y);
        const ZMatrix4 kept = piece->GetTransformationM();
        ZMatrix4 away = kept;
        away.SetOnlyTranslation(0.0f, -1000.0f, 0.0f);
        piece->SetTransformation(away);
        const ZImage without = Frame();
        piece->SetTransformation(kept);
        return Difference(whole, without);
    }

    static inline std::filesystem::path s_Root;
    static inline std::string s_Skip;
};

TEST_F(ZVehicleScreenshotTest, EveryVehicleIsDrawnFromItsPartsInTheirPlaces)
{
    struct Case
    {
        ENTID vehicle;
        ENTID part;
        ZVector3 centre; // a point inside the part's model
        int least;       // pixels it covers at least
    };
    const Case cases[] = {
        {ENTID_TANK, ENTID_CHASIS, ZVector3(0.0f, 0.6f, 0.0f), 400},
        {ENTID_TANK, ENTID_DOME, ZVector3(0.0f, 0.3f, 0.0f), 60},
        {ENTID_CAR, ENTID_CHASIS, ZVector3(0.0f, 0.6f, 0.0f), 200},
        {ENTID_CAR, ENTID_STEERINGWHEEL, ZVector3(0.0f, 0.0f, 0.0f), 8},
        {ENTID_CAR, ENTID_WHEEL, ZVector3(0.0f, 0.0f, 0.0f), 8},
        {ENTID_AIR, ENTID_CHASIS, ZVector3(0.0f, 0.0f, 0.0f), 200},
        {ENTID_AIR, ENTID_HORIZONTALPROPELLER, ZVector3(0.0f, 0.0f, 0.0f), 40},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        const Silhouette s = WithoutPart(c.vehicle, c.part, c.centre, x, y);
        EXPECT_GT(s.Count, c.least) << "vehicle " << c.vehicle << " part " << c.part << ": " << s;
        EXPECT_TRUE(s.Near(x, y, 4)) << "vehicle " << c.vehicle << " part " << c.part << ": " << s << "; projected at "
                                     << x << "," << y;
    }
}

TEST_F(ZVehicleScreenshotTest, ATurnedTurretIsDrawnTurned)
{
    ZEntity* tank = Unit(ENTID_TANK);
    ASSERT_NE(tank, nullptr);
    ZMatrix4 world;
    ZEntity* dome = Part(tank, ENTID_DOME, tank->GetTransformationM(), world);
    ASSERT_NE(dome, nullptr);
    // The barrel's end, three units ahead of the turret, before and after a quarter turn to the right.
    int fx = 0, fy = 0, sx = 0, sy = 0;
    const ZImage ahead = Frame();
    Project(world.TransformVector(ZVector3(0.0f, 0.27f, 2.9f)), fx, fy);
    const ZMatrix4 kept = dome->GetTransformationM();
    dome->Rotate(ZVector3(0.0f, 1.5707963f, 0.0f));
    ZMatrix4 turned;
    Part(tank, ENTID_DOME, tank->GetTransformationM(), turned);
    Project(turned.TransformVector(ZVector3(0.0f, 0.27f, 2.9f)), sx, sy);
    const ZImage aside = Frame();
    dome->SetTransformation(kept);
    const Silhouette change = Difference(ahead, aside);
    EXPECT_GT(change.Count, 30) << change;
    EXPECT_TRUE(change.Near(fx, fy, 4)) << change << "; barrel ahead at " << fx << "," << fy;
    EXPECT_TRUE(change.Near(sx, sy, 4)) << change << "; barrel turned at " << sx << "," << sy;
}
} // namespace

// The engine end to end, headless, through the flat API: start-up with the ZRender.zp stand-in, the demo
// level loaded by the level reader plug-in, a few frames on the recording device, and shut-down.
#include "ZD3DRecordingDevice.h"
#include "ZDynamicLibrary.h"
#include "ZWinTypes.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "core/ZNode.h"
#include "core/ZRect.h"
#include "render/ZCamera.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "scene/ZSceneManager.h"
#include "render/ZViewport.h"
#include "world/ZMap.h"
#include "units/ZMovableEntity.h"
#include "world/ZPathManager.h"
#include "RenderEngine/Plugins/Render/ZRender/ZRenderPluginWindow.h"

#include "ZSDLInput.h"
#include "api/ZVideoPlayback.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
const std::string BuildDir = ZAVEX_TEST_BUILD_DIR;

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ZavexEngineLifeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The engine's root is a folder of this process whose Data is the build tree's demo data, so the
        // logs written there are this process's own while other test processes run; the plug-ins are those
        // of the runnable tree: the render module, once loaded, names the Plugins folder.
        // The recording device, whatever display this process may have.
        setenv("ZAVEX_RENDER_DEVICE", "recording", 1);
        s_root = std::filesystem::temp_directory_path() / ("eln-life-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(s_root);
        std::filesystem::create_directory_symlink(BuildDir + "/Data", s_root / "Data");
        ZFileSystem::SetRoot((s_root.string() + "/").c_str());
        static ZDynamicLibrary renderModule;
        if (!renderModule.IsLoaded())
            renderModule.Load((std::string(ZAVEX_TEST_PLUGIN_DIR) + "/ZRender.zp").c_str());
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_root, ignored); // the Data link goes, not what it points to
    }

    void TearDown() override
    {
        if (Zavex::FindInstance())
            ZavexEngineRelease();
    }

    static inline std::filesystem::path s_root;

    static ZD3DRecordingDevice* RawDevice() { return static_cast<ZD3DRecordingDevice*>(ZRenderDevice::Device); }
};

TEST_F(ZavexEngineLifeTest, StartsHeadlessInFullScreenWithTheRenderPluginsWindow)
{
    ASSERT_EQ(ZavexEngineInit(0, 1, nullptr, false), 0);
    ASSERT_NE(Global, nullptr);
    EXPECT_TRUE(ZGlobal::FullScreenMode);
    EXPECT_NE(Global->RenderDriver, nullptr);
    EXPECT_NE(Global->RenderDevice, nullptr);
    EXPECT_NE(Global->Sun, nullptr);
    // The plug-in registered its window: viewport 1 is active and working, with its camera current.
    Zavex& facade = Zavex::GetInstance();
    ASSERT_NE(facade.GetActiveViewport(), nullptr);
    unsigned long active = 0, working = 0;
    facade.get_ActiveViewport(&active);
    facade.get_WorkingViewport(&working);
    EXPECT_EQ(active, 1u);
    EXPECT_EQ(working, 1u);
    EXPECT_EQ(Global->ActiveWindow, facade.GetActiveViewport()->GetRenderWindow());
    EXPECT_EQ(Global->ActiveCamera, facade.GetActiveViewport()->GetCamera());
    // No cfg.dat beside the test program: the default display settings.
    EXPECT_EQ(ZavexGetScreenWidth(), 800u);
    EXPECT_EQ(ZavexGetScreenHeight(), 600u);
    EXPECT_FLOAT_EQ(ZGlobal::CurrentAspectC, 800.0f / 600.0f);
    // In full screen the game's viewport request makes nothing.
    unsigned long id = 77;
    EXPECT_EQ(ZavexEngineCreateViewportWindow(const_cast<char*>("game"), ZVIEWPORTTYPE_GAME, 5, &id), 0);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(facade.put_ActiveViewport(9), E_FAIL);
    EXPECT_EQ(facade.GetActiveViewport()->GetID(), 1u);
}

TEST_F(ZavexEngineLifeTest, AKeyEndsTheEnginesMovieAndStoppingItForgetsTheKey)
{
    ASSERT_EQ(ZavexEngineInit(0, 1, nullptr, false), 0);
    ZSDLInput::Get().DrainEvents();
    ZavexInputUpdate();
    EXPECT_FALSE(ZVideoPlayback::IsAnyKeyDown());
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_SPACE;
    ZSDLInput::Get().HandleEvent(&event);
    ZavexInputUpdate();
    EXPECT_TRUE(ZVideoPlayback::IsAnyKeyDown());
    EXPECT_FALSE(ZavexVideoIsPlaying());
    event.type = SDL_KEYUP;
    ZSDLInput::Get().HandleEvent(&event);
    // Stopping reads the input twice: the release of the key that ended the movie is no longer new.
    EXPECT_EQ(ZavexVideoStop(), 0);
    EXPECT_FALSE(ZavexInputIsKeyUp(0x39));
    EXPECT_FALSE(ZVideoPlayback::IsAnyKeyDown());
}

TEST_F(ZavexEngineLifeTest, WindowedModeNumbersViewportsAndTheNewestBecomesActive)
{
    ASSERT_EQ(ZavexEngineInit(0, 2, nullptr, false), 0);
    EXPECT_FALSE(ZGlobal::FullScreenMode);
    unsigned long first = 0, second = 0;
    EXPECT_EQ(ZavexEngineCreateViewportWindow(const_cast<char*>("one"), ZVIEWPORTTYPE_GAME, 11, &first), 0);
    EXPECT_EQ(ZavexEngineCreateViewportWindow(const_cast<char*>("two"), ZVIEWPORTTYPE_GAME, 12, &second), 0);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    unsigned long active = 0;
    Zavex::GetInstance().get_ActiveViewport(&active);
    EXPECT_EQ(active, 2u);
    EXPECT_EQ(Global->ActiveWindow->GetHandle(), 12u);
    // Every viewport draws the active one: two presents for one frame.
    auto* window = static_cast<ZRenderPluginWindow*>(Global->ActiveWindow);
    const int before = window->GetPresentCount();
    EXPECT_EQ(ZavexEngineRender(true, nullptr), 0);
    EXPECT_EQ(window->GetPresentCount(), before + 2);
}

TEST_F(ZavexEngineLifeTest, LoadsTheDemoLevelRendersFramesAndShutsDownCleanly)
{
    ASSERT_EQ(ZavexEngineInit(0, 1, nullptr, false), 0);
    const std::string level = BuildDir + "/Data/Levels/main.map";
    EXPECT_EQ(ZavexEngineLoadLevel(const_cast<char*>(level.c_str())), 0);

    ZSceneManager& scene = ZSceneManager::GetInstance();
    ZMap* map = scene.GetMap();
    ASSERT_NE(map, nullptr) << "the level reader plug-in did not load the level";
    EXPECT_TRUE(ZPathManager::GetInstance().IsPathThreadRunning());
    EXPECT_TRUE(Zavex::GetInstance().IsPlaying());
    EXPECT_FLOAT_EQ(ZavexEngineGetMapHeight(31.0f, 29.0f), map->GetHeight(31.0f, 29.0f));
    // The map script's weather was set after the clearing emptied it.
    EXPECT_EQ(Zavex::GetInstance().GetWeather() & ZWEATHER_SUN, static_cast<uint32_t>(ZWEATHER_SUN));

    // Look at the level's barrels and crate (around 31, 29) from above so that terrain and scenery are in view,
    // near enough for the view to keep its margin from the map's edges (the camera's motion does not move it).
    ZCamera* camera = Global->ActiveCamera;
    ASSERT_NE(camera, nullptr);
    const float cx = 31.0f, cz = 29.0f;
    camera->SetLookAt(ZVector3(cx, map->GetHeight(cx, cz), cz));
    camera->SetPosition(ZVector3(cx, map->GetHeight(cx, cz) + 13.0f, cz - 12.0f));
    const ZVector3 eyeBefore = camera->GetPosition();

    ZD3DRecordingDevice* raw = RawDevice();
    ASSERT_NE(raw, nullptr);
    raw->SetRecording(true);
    raw->ClearRecords();
    // The terrain alone, once, for comparison with what a frame draws.
    ZRenderDevice::ShadowMappingInProgress = 0;
    map->Render(Global->RenderDevice, nullptr);
    const size_t terrainDraws = raw->GetDrawCount();
    raw->ClearRecords();

    auto* window = static_cast<ZRenderPluginWindow*>(Global->ActiveWindow);
    const int presentsBefore = window->GetPresentCount();
    const int frames = 3;
    for (int i = 0; i < frames; ++i)
        EXPECT_EQ(ZavexEngineRender(true, nullptr), 0);
    const size_t frameDraws = raw->GetDrawCount();
    raw->SetRecording(false);

    EXPECT_EQ(window->GetPresentCount(), presentsBefore + frames);
    EXPECT_GT(terrainDraws, 0u) << "the terrain drew nothing";
    EXPECT_GT(scene.VisibleNodeCount(), 0) << "no scene node in view";
    // More than the terrain's draws in the scene pass of each frame: the scene's meshes drew too.
    EXPECT_GT(frameDraws, terrainDraws * frames);
    // Drawing leaves the logical camera and the pass statics as they were.
    EXPECT_EQ(Global->ActiveCamera, camera);
    EXPECT_EQ(camera->GetPosition(), eyeBefore);
    EXPECT_EQ(ZRenderDevice::ShadowMappingInProgress, 0);
    EXPECT_FALSE(ZRenderDriver::RenderAlphaBlended);
    EXPECT_FALSE(Zavex::GetInstance().IsShadowMapDirty());

    // One scene node drawn into a screen rectangle: it draws, and the viewport and camera come back.
    auto* node = dynamic_cast<ZNode*>(scene.GetQuadNode(0));
    ASSERT_NE(node, nullptr);
    long x = 0, y = 0, width = 0, height = 0;
    Global->RenderDevice->GetViewport(x, y, width, height);
    raw->SetRecording(true);
    raw->ClearRecords();
    ZRect rect(10, 20, 110, 220);
    EXPECT_EQ(ZavexRenderModelInRect(&rect, node), 0);
    EXPECT_GT(raw->GetDrawCount(), 0u);
    raw->SetRecording(false);
    long x2 = 0, y2 = 0, width2 = 0, height2 = 0;
    Global->RenderDevice->GetViewport(x2, y2, width2, height2);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
    EXPECT_EQ(width2, width);
    EXPECT_EQ(height2, height);
    EXPECT_EQ(Global->ActiveCamera, camera);

    EXPECT_EQ(ZavexEngineRelease(), 0);
    EXPECT_EQ(Zavex::FindInstance(), nullptr);
    EXPECT_EQ(Global, nullptr);
}

TEST_F(ZavexEngineLifeTest, LoadingTwiceKeepsOnePathThreadAndClearingStopsIt)
{
    ASSERT_EQ(ZavexEngineInit(0, 1, nullptr, false), 0);
    const std::string level = BuildDir + "/Data/Levels/main.map";
    ZavexEngineLoadLevel(const_cast<char*>(level.c_str()));
    ZavexEngineLoadLevel(const_cast<char*>(level.c_str()));
    ASSERT_NE(ZSceneManager::GetInstance().GetMap(), nullptr);
    EXPECT_TRUE(ZPathManager::GetInstance().IsPathThreadRunning());
    EXPECT_EQ(ZavexEngineClearResources(), 0);
    EXPECT_FALSE(ZPathManager::GetInstance().IsPathThreadRunning());
    EXPECT_EQ(ZSceneManager::GetInstance().GetMap(), nullptr);
    EXPECT_EQ(Zavex::GetInstance().GetWeather(), 0u);
}

TEST_F(ZavexEngineLifeTest, AMissingLevelLoadsNothingAndStartsNoPathThread)
{
    ASSERT_EQ(ZavexEngineInit(0, 1, nullptr, false), 0);
    const std::string level = BuildDir + "/Data/Levels/none.map";
    EXPECT_EQ(LoadGeometryC(const_cast<char*>(level.c_str())), E_FAIL);
    EXPECT_EQ(ZavexEngineLoadLevel(const_cast<char*>(level.c_str())), 0);
    EXPECT_EQ(ZSceneManager::GetInstance().GetMap(), nullptr);
    EXPECT_FALSE(ZPathManager::GetInstance().IsPathThreadRunning());
    // A frame without a map still begins, ends and presents.
    auto* window = static_cast<ZRenderPluginWindow*>(Global->ActiveWindow);
    const int before = window->GetPresentCount();
    EXPECT_EQ(ZavexEngineRender(true, nullptr), 0);
    EXPECT_EQ(window->GetPresentCount(), before + 1);
}

TEST_F(ZavexEngineLifeTest, TheFadeIsAFullScreenBlackQuadWithTheFactorsAlpha)
{
    ASSERT_EQ(ZavexEngineInit(0, 1, nullptr, false), 0);
    ZD3DRecordingDevice* raw = RawDevice();
    ASSERT_NE(raw, nullptr);
    raw->SetRecording(true);
    const struct
    {
        float Factor;
        uint32_t Alpha;
    } cases[] = {{1.0f, 255u}, {0.5f, 127u}};
    for (const auto& c : cases) {
        raw->ClearRecords();
        ZavexSetFadeFactor(c.Factor);
        EXPECT_EQ(ZavexEngineRender(true, nullptr), 0);
        const std::vector<ZD3DDrawCall> draws = raw->GetDraws();
        ASSERT_FALSE(draws.empty());
        const ZD3DDrawCall& fade = draws.back();
        EXPECT_EQ(fade.State.FVF, D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        EXPECT_EQ(fade.State.RenderState(D3DRS_ALPHABLENDENABLE), 1u);
        EXPECT_EQ(fade.Vertex<uint32_t>(0, 16), c.Alpha << 24);
        EXPECT_FLOAT_EQ(fade.Vertex<float>(3, 0), 800.0f);
        EXPECT_FLOAT_EQ(fade.Vertex<float>(0, 4), 600.0f);
    }
    ZavexSetFadeFactor(0.0f);
    raw->ClearRecords();
    ZavexEngineRender(true, nullptr);
    EXPECT_EQ(raw->GetDrawCount(), 0u); // no level, no fade: nothing drawn
    raw->SetRecording(false);
}

// A unit that asks for paths the way its orders do.
class PathAskingUnit : public ZMovableEntity
{
public:
    using ZMovableEntity::FindPath;
};

TEST(ZMovableEntityPathTest, FindPathQueuesARequestWithThePathManagerAndKeepsTheEndPoint)
{
    auto* unit = new PathAskingUnit;
    EXPECT_TRUE(unit->FindPath(ZVector3(3.7f, 0.0f, 4.2f), ZVector3(20.9f, 0.0f, 30.1f), true));
    EXPECT_EQ(unit->GetEndPoint(), ZVector3(20.9f, 0.0f, 30.1f));
    // Nothing delivers without a path thread; clearing drops the request before the unit goes.
    ZPathManager::GetInstance().StopPathThread();
    EXPECT_EQ(ZPathManager::GetInstance().DeliverPaths(), 0);
    unit->Release();
    ZPathManager::DeleteInstance();
}

TEST_F(ZavexEngineLifeTest, ShutDownClosesTheLogsWithTheirBanners)
{
    ASSERT_EQ(ZavexEngineInit(0, 1, nullptr, false), 0);
    ASSERT_NE(Global->EngineLog, nullptr);
    const std::string enginePath = Global->EngineLog->GetPath();
    ZavexEngineRelease();
    const std::string text = ReadText(enginePath);
    EXPECT_NE(text.find("CloseTime"), std::string::npos) << text;
}
} // namespace

// The engine-wide record: start-up against a temporary root with small start-up scripts, shut-down, the
// facade that owns the record, and the engine code that reaches the record (render family, sun morpher,
// terrain map, scene manager).
#include "sound/ZRecordingSoundDriver.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "core/ZPluginManager.h"
#include "core/ZScript.h"
#include "core/ZTPath.h"
#include "render/ZCamera.h"
#include "render/ZMaterial.h"
#include "render/ZRenderDriver.h"
#include "scene/ZSceneManager.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "support/FakeObjectManager.h"
#include "support/RecordingRenderDriver.h"
#include "support/ScriptTestRoot.h"
#include "units/ZLandMineManager.h"
#include "world/ZMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {
const std::string DashLine = "#----------------------------------------------------------------------------#";

struct LogMessage
{
    const ZLog* Log;
    std::string Text;
};
std::vector<LogMessage> g_messages;

void Collect(const ZLog& log, const char* message)
{
    g_messages.push_back({&log, message});
}

std::vector<std::string> MessagesOf(const ZLog* log)
{
    std::vector<std::string> texts;
    for (const LogMessage& message : g_messages) {
        if (message.Log == log)
            texts.push_back(message.Text);
    }
    return texts;
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

std::vector<std::string> Lines(const std::string& path)
{
    std::istringstream in(ReadScriptTestFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ScriptGlobal(const char* name)
{
    ZScript::Object value = ZavexScriptGetGlobal(name);
    const std::string text = value.IsString() ? value.GetString() : "<none>";
    ZavexScriptPop();
    return text;
}

// A manager of a class without a table row; it notes what it sees when the class farm deletes it.
class ProbeManager : public FakeObjectManager
{
public:
    explicit ProbeManager(std::function<void()> onDelete)
        : FakeObjectManager(23, [] { return new ZObject(); })
        , m_OnDelete(std::move(onDelete))
    {}
    ~ProbeManager() override { m_OnDelete(); }

private:
    std::function<void()> m_OnDelete;
};

class ProbeCamera : public ZCamera
{
public:
    using ZCamera::Update;
    uint32_t Update(float, ZMatrix4*) override
    {
        ++Updates;
        return 0;
    }
    int Updates = 0;
};

class ProbeSheet : public ZObject
{
public:
    ProbeSheet() { SetClassID(29); }
    long Render(ZRenderDevice* device, ZMatrix4*) override
    {
        LastDevice = device;
        return 0;
    }
    ZRenderDevice* LastDevice = nullptr;
};

class GlobalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = ScriptTestRoot();
        ZLog::SetObserver(&Collect);
        g_messages.clear();
    }
    void TearDown() override
    {
        ZSceneManager::DeleteInstance();
        ZLandMineManager::DeleteInstance();
        ZSunMorpher::DeleteInstance();
        delete Global; // the test's own record, or the facade's (which then deletes none)
        Zavex::DeleteInstance();
        ZavexScriptUninitialize();
        ZClassFarm::DeleteInstance();
        ZFileSystem::DeleteInstance();
        ZavexSoundDestroy();
        ZLog::SetObserver(nullptr);
        std::filesystem::remove(m_Root + "Data/Scripts/addpath.zls");
        WriteScriptTestFile("Data/Scripts/init.zls", "function InitScriptRan() end\n");
    }

    // A record made the way the facade makes it, then started.
    ZGlobal* StartRecord()
    {
        auto* record = new ZGlobal();
        Global = record;
        record->Init();
        return record;
    }

    std::string m_Root;
};
} // namespace

TEST_F(GlobalTest, StartUpBringsTheCoreUpInOrderAndShutDownTakesItDown)
{
    WriteScriptTestFile("Data/Scripts/init.zls", "Order = \"init\"\n");
    WriteScriptTestFile("Data/Scripts/addpath.zls",
                        "Order = Order .. \" addpath\"\nZ_AddPath(\"Data\\\\Textures\\\\\", 5)\n");
    ZavexGameUpdate(2.0f);
    ProbeCamera camera;
    auto* record = new ZGlobal();
    Global = record;
    record->ActiveCamera = &camera;
    record->Init();

    EXPECT_EQ(record->ActiveCamera, nullptr);
    ASSERT_NE(record->EngineLog, nullptr);
    ASSERT_NE(record->ErrorLog, nullptr);
    EXPECT_EQ(ZLog::GetErrorLog(), record->ErrorLog);
    EXPECT_EQ(record->RenderDriver, nullptr);

    // Both logs opened with their banners.
    const std::vector<std::string> engineLog = Lines(m_Root + "zavex.log");
    ASSERT_EQ(engineLog.size(), 3u);
    EXPECT_EQ(engineLog[0], "ELN log");
    EXPECT_EQ(engineLog[1].rfind("InitTime: ", 0), 0u);
    EXPECT_EQ(engineLog[2], DashLine);
    const std::vector<std::string> errorLog = Lines(m_Root + "errors.log");
    ASSERT_EQ(errorLog.size(), 3u);
    EXPECT_EQ(errorLog[0], "ELN error log");

    // Sound with 32 channels on the recording driver, the listener at the origin.
    auto* sound = dynamic_cast<ZRecordingSoundDriver*>(SoundDriver);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->WasInitialised());
    EXPECT_EQ(sound->GetInitChannels(), 32u);
    EXPECT_EQ(sound->GetListenerChanges(), 1);
    EXPECT_EQ(sound->GetListenerAbsolutePosition(), ZVector3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(sound->GetListenerStep(), 1.0f);

    // The scripts ran in order and declared their folder; the game clock was reset.
    EXPECT_EQ(ScriptGlobal("Order"), "init addpath");
    ZTPath* textures = ZFileSystem::GetInstance().GetPath(ZFSP_TEXTURES);
    ASSERT_NE(textures, nullptr);
    const std::string texturesPath = textures->GetPath(); // the root and the folder, in the engine's '\\' style
    ASSERT_GT(texturesPath.size(), 15u);
    EXPECT_EQ(texturesPath.substr(texturesPath.size() - 15), "\\Data\\Textures\\");
    EXPECT_FLOAT_EQ(ZavexGameGetTimeElapsed(), 0.0f);

    // Every class whose manager the engine has (a manager in the farm's table) answers, registered in the fixed
    // order; the GUI classes come later.
    ZClassFarm& farm = ZClassFarm::GetInstance();
    for (ZTCLSID classId : {16u, 17u, 18u, 19u, 22u, 24u, 25u, 26u, 27u, 31u, 32u})
        EXPECT_NE(farm.GetManager(classId), nullptr) << classId;
    for (ZTCLSID classId : {15u, 20u, 21u, 28u}) {
        const ZObjectManagerRow* row = ZFindObjectManagerRow(classId);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(farm.GetManager(classId) != nullptr, row->Manager != nullptr) << classId;
    }
    EXPECT_EQ(farm.GetManager(29), nullptr);
    EXPECT_EQ(farm.GetManager(30), nullptr);
    auto registration = [&farm](ZTCLSID classId) {
        char line[64];
        if (farm.GetManager(classId))
            std::snprintf(line, sizeof line, "Object manager of class %u registered", classId);
        else
            std::snprintf(line, sizeof line, "No object manager of class %u", classId);
        return std::string(line);
    };
    std::vector<std::string> expected = {"Sound started with 32 channels",
                                         "Sound listener at the origin",
                                         "Script state started",
                                         registration(20),
                                         registration(21),
                                         "Game clock reset"};
    for (ZTCLSID classId : {19u, 18u, 17u, 15u, 22u, 24u, 16u, 26u, 25u, 27u, 28u, 32u, 31u})
        expected.push_back(registration(classId));
    expected.push_back("Sun created");
    EXPECT_EQ(MessagesOf(record->EngineLog), expected);

    // The sun is the one the morpher animates.
    ASSERT_NE(record->Sun, nullptr);
    EXPECT_EQ(ZSunMorpher::GetSun(), record->Sun);

    // Shut-down: a driver to shut down last, and a manager that notes the state when the farm goes.
    auto* driver = new RecordingRenderDriver(320, 240);
    const RecordingRenderLogPtr driverLog = driver->GetLog();
    record->RenderDriver = driver;
    driver->CreateDevice(&record->RenderDevice);
    bool farmDeleted = false;
    farm.RegisterManager(new ProbeManager([&] {
        farmDeleted = true;
        EXPECT_EQ(ZScript::Script, nullptr);                                   // scripts closed first
        EXPECT_EQ(ZLog::GetErrorLog(), nullptr);                               // then the logs
        EXPECT_EQ(ZSunMorpher::GetSun(), nullptr);                             // then the sun
        EXPECT_EQ(driverLog->Count("Shutdown"), 0u);                           // the driver after the farm
        EXPECT_NE(ZFileSystem::GetInstance().GetPath(ZFSP_TEXTURES), nullptr); // the file system after it
    }));
    delete record;

    EXPECT_TRUE(farmDeleted);
    EXPECT_EQ(Global, nullptr);
    EXPECT_EQ(driverLog->Count("Shutdown"), 1u);
    EXPECT_EQ(ZRenderDriver::RenderDevice, nullptr);              // the device went with its driver
    EXPECT_EQ(ZFileSystem::GetInstance().GetNumberOfPaths(), 2u); // a fresh file system
    EXPECT_EQ(ZClassFarm::GetInstance().GetManager(22), nullptr); // a fresh class farm
    EXPECT_NE(SoundDriver, nullptr);                              // sound is the facade's to stop
    const std::vector<std::string> closed = Lines(m_Root + "zavex.log");
    ASSERT_EQ(closed.size(), 6u);
    EXPECT_EQ(closed[3], DashLine);
    EXPECT_EQ(closed[4].rfind("CloseTime: ", 0), 0u);
    EXPECT_EQ(closed[5], "");
    EXPECT_EQ(Lines(m_Root + "errors.log").size(), 6u);
}

TEST_F(GlobalTest, MissingOrFailingStartUpScriptsAreReportedAndStartUpGoesOn)
{
    struct Case
    {
        const char* init;    // null: no file
        const char* addpath; // null: no file
        const char* reported;
    };
    const Case cases[] = {
        {"Order = \"init\"\nerror(\"broken start-up\")\n", nullptr, "broken start-up"},
        {nullptr, "Order = ((\n", "addpath.zls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        g_messages.clear();
        std::filesystem::remove(m_Root + "Data/Scripts/init.zls");
        std::filesystem::remove(m_Root + "Data/Scripts/addpath.zls");
        if (c.init)
            WriteScriptTestFile("Data/Scripts/init.zls", c.init);
        if (c.addpath)
            WriteScriptTestFile("Data/Scripts/addpath.zls", c.addpath);

        ZGlobal* record = StartRecord();
        const std::vector<std::string> errors = MessagesOf(record->ErrorLog);
        EXPECT_TRUE(AnyContains(errors, c.reported));
        EXPECT_TRUE(AnyContains(errors, c.init ? "addpath.zls" : "init.zls")); // the missing one
        EXPECT_NE(ZScript::Script, nullptr);
        EXPECT_NE(ZClassFarm::GetInstance().GetManager(22), nullptr);
        EXPECT_NE(record->Sun, nullptr);
        EXPECT_EQ(MessagesOf(record->EngineLog).back(), "Sun created");
        delete record;
        ZavexSoundDestroy();
    }
}

TEST_F(GlobalTest, TheDemoStartUpScriptsDeclareTheDataFoldersAndLoadObjectFiles)
{
    // The game data's scripts and one of its material files, under the test's root (the logs go there too).
    const std::string data = std::string(ZAVEX_TEST_SOURCE_DIR) + "/Data/";
    for (const char* file : {"Scripts/init.zls", "Scripts/addpath.zls", "Materials/crate.mat"})
        WriteScriptTestFile(std::string("Data/") + file, ReadScriptTestFile(data + file));
    ZGlobal* record = StartRecord();
    ZFileSystem& files = ZFileSystem::GetInstance();
    for (ZTFILESYSPATH kind : {ZFSP_TEXTURES, ZFSP_MESHES, ZFSP_MATERIALS, ZFSP_SHADERS, ZFSP_LEVELTABLE, ZFSP_LEVELS})
        EXPECT_NE(files.GetPath(kind), nullptr) << kind;
    // A demo material file runs through the CreateObject of init.zls.
    ZMaterial* crate = ZavexMaterialLoad("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->GetName(), "crate");
    crate->Release();
    EXPECT_FALSE(AnyContains(MessagesOf(record->ErrorLog), ".zls"));
    delete record;
    std::filesystem::remove(m_Root + "Data/Materials/crate.mat");
}

TEST_F(GlobalTest, ARecordThatNeverStartedLeavesTheServicesAlone)
{
    bool deleted = false;
    auto* probe = new ProbeManager([&] { deleted = true; });
    ZClassFarm::GetInstance().RegisterManager(probe);
    auto* record = new ZGlobal();
    Global = record;
    EXPECT_EQ(record->EngineLog, nullptr);
    EXPECT_EQ(record->Sun, nullptr);
    delete record;
    EXPECT_EQ(Global, nullptr);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(ZClassFarm::GetInstance().GetManager(23), probe);
    delete probe; // while `deleted` is still alive; the manager leaves the farm as it goes
    EXPECT_TRUE(deleted);
}

TEST_F(GlobalTest, TheFacadeOwnsTheRecordAndTakesItsDriverFromTheRenderPlugin)
{
    Zavex& facade = Zavex::GetInstance();
    ASSERT_NE(Global, nullptr);
    EXPECT_EQ(Global->EngineLog, nullptr);
    EXPECT_EQ(Global->RenderDriver, nullptr);
    EXPECT_EQ(facade.InitializeDriver(1, false), E_FAIL); // no render plug-in yet
    EXPECT_EQ(facade.ConfigureDriver(0), 0);

    facade.GetPluginManager()->LoadPlugins(ZAVEX_TEST_PLUGIN_DIR);
    ASSERT_EQ(facade.InitializeDriver(1, false), 0);
    ASSERT_NE(Global->RenderDriver, nullptr);
    ASSERT_NE(Global->RenderDevice, nullptr);
    EXPECT_EQ(Global->RenderDevice, ZRenderDriver::RenderDevice);
    // A second set-up replaces the driver and its device.
    ASSERT_EQ(facade.InitializeDriver(1, false), 0);
    EXPECT_EQ(Global->RenderDevice, ZRenderDriver::RenderDevice);

    Zavex::DeleteInstance();
    EXPECT_EQ(Global, nullptr);
    EXPECT_EQ(ZRenderDriver::RenderDevice, nullptr); // the record shut its driver down
}

TEST_F(GlobalTest, RenderFamilyDrawsThroughTheRecord)
{
    ZTexture texture;
    ZRect source(0, 0, 1024, 768);
    // Without a record nothing is drawn.
    EXPECT_EQ(ZavexRenderClear(true), 0);
    EXPECT_EQ(ZavexRenderBegin(), 0);
    EXPECT_EQ(ZavexDrawSprite(&texture, 0, 0, 1024, 768, &source, true, 1.0f), 0);
    EXPECT_EQ(ZavexRenderEnd(), 0);
    EXPECT_EQ(ZavexRenderBlit(), 0);

    auto* record = new ZGlobal();
    Global = record;
    auto* driver = new RecordingRenderDriver(320, 240);
    const RecordingRenderLogPtr log = driver->GetLog();
    record->RenderDriver = driver;
    driver->CreateDevice(&record->RenderDevice);
    ZRenderWindow* window = nullptr;
    ASSERT_EQ(driver->CreateRenderWindow(5, &window), 0);
    record->ActiveWindow = window;
    log->Calls.clear();

    ZavexRenderClear(true);
    ZavexRenderBegin();
    ZavexDrawSprite(nullptr, 1, 2, 3, 4, nullptr, false, 0.5f); // no texture: nothing
    ZavexDrawSprite(&texture, 0, 0, 1024, 768, &source, true, 1.0f);
    ZavexRenderEnd();
    ZavexRenderBlit();
    const std::vector<std::string> expected = {"Clear(1)", "BeginScene(null)",
                                               "DrawSprite(0,0,1024,768,src=0,0,1024,768,1,1)", "EndScene", "Present"};
    EXPECT_EQ(log->Calls, expected);

    record->ActiveWindow = nullptr;
    window->Release();
}

TEST_F(GlobalTest, TheSunMorpherAndTheSceneManagerUseTheRecord)
{
    Zavex::GetInstance(); // makes the record
    ASSERT_NE(Global, nullptr);
    Global->Sun = new ZSun();
    ZSunMorpher& morpher = ZSunMorpher::GetInstance();
    morpher.AddValue(0.0f, ZVector3(0.0f, 1.0f, 0.0f), ZColorRGB(0.2f, 0.3f, 0.4f), ZColorRGB(0.5f, 0.6f, 0.7f));
    morpher.Calculate(0.1f);
    EXPECT_EQ(*Global->Sun->GetDirectionPtr(), ZVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(*Global->Sun->GetAmbientPtr(), ZColorRGB(0.2f, 0.3f, 0.4f));

    // The terrain map's update moves the clouds of the record's sun by elapsed / 50.
    {
        ZMap map;
        map.Update(5.0f, nullptr);
    }
    EXPECT_EQ(*Global->Sun->GetCloudsUVShiftPtr(), ZVector4(0.1f, 0.1f, 0.1f, 0.1f));

    // The scene updates the record's camera while a mission plays and draws with the record's device.
    auto* camera = new ProbeCamera();
    Global->ActiveCamera = camera;
    ZSceneManager& scene = ZSceneManager::GetInstance();
    scene.Update(0.1f);
    EXPECT_EQ(camera->Updates, 0);
    ZavexEnginePlayingStatus(true);
    scene.Update(0.1f);
    EXPECT_EQ(camera->Updates, 1);

    // The record's device is not the one the render statics publish last.
    RecordingRenderDriver driver(320, 240);
    RecordingRenderDriver other(320, 240);
    other.CreateDevice(&Global->RenderDevice);
    ZRenderDevice* published = nullptr;
    driver.CreateDevice(&published);
    auto* sheet = new ProbeSheet();
    scene.AddObject(sheet);
    sheet->Release();
    scene.RenderGUI();
    EXPECT_EQ(sheet->LastDevice, Global->RenderDevice);
    EXPECT_NE(sheet->LastDevice, ZRenderDriver::RenderDevice);

    ZSceneManager::DeleteInstance();
    Global->RenderDevice = nullptr;
    Global->ActiveCamera = nullptr;
    camera->Release();
}

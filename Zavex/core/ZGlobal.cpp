#include "core/ZGlobal.h"

#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZTCLSID.h"
#include "render/ZRenderDriver.h"
#include "render/ZResourceLog.h"
#include "render/ZSun.h"

#include <cstddef>
#include <new>
#include <type_traits>

ZAVEX_API ZGlobal* Global = nullptr;

bool ZGlobal::EditorMode = false;
bool ZGlobal::FullScreenMode = false;
float ZGlobal::CurrentAspectC = 0.0f;

// The game program and the plug-ins read the fields in place.
static_assert(std::is_standard_layout_v<ZGlobal> && sizeof(ZGlobal) == 7 * sizeof(void*),
              "ZGlobal is seven pointers and nothing else");

namespace
{
constexpr unsigned char SoundChannels = 32;
constexpr ZTCLSID TextureClassID = 19;
constexpr ZTCLSID MaterialClassID = 17;
constexpr ZTCLSID PlayerClassID = 31;

// Registration order of the object managers: the particle classes before the game clock is reset, the others
// after it. The GUI classes (29, 30) are registered by the GUI start-up.
constexpr ZTCLSID ParticleManagers[] = {20, 21};
constexpr ZTCLSID Managers[] = {19, 18, 17, 15, 22, 24, 16, 26, 25, 27, 28, 32, 31};

// The record whose Init brought the engine core up; only its destructor takes the core down.
const ZGlobal* g_startedRecord = nullptr;

void Note(ZLog* log, const char* text)
{
    if (log)
        log->Print("%s", text);
}

// Registers the manager of one class with the class farm. Textures, materials and players go through the
// facade's functions, which keep their manager; every other class takes the manager of its row in the
// farm's table, when the engine has that class.
void RegisterClassManager(ZClassFarm& farm, ZTCLSID classId, ZLog* log)
{
    switch (classId) {
    case TextureClassID:
        ZavexTextureInit();
        break;
    case MaterialClassID:
        ZavexMaterialInit();
        break;
    case PlayerClassID:
        ZavexGamePlayerInit();
        break;
    default:
        farm.RegisterManagerOf(classId);
        break;
    }
    if (!log)
        return;
    if (farm.GetManager(classId))
        log->Print("Object manager of class %u registered", static_cast<unsigned>(classId));
    else
        log->Print("No object manager of class %u", static_cast<unsigned>(classId));
}
} // namespace

ZGlobal::ZGlobal()
    : EngineLog(nullptr)
    , ErrorLog(nullptr)
    , Sun(nullptr)
    , RenderDriver(nullptr)
    , RenderDevice(nullptr)
    , ActiveCamera(nullptr)
    , ActiveWindow(nullptr)
{
}

ZGlobal::~ZGlobal()
{
    const bool started = g_startedRecord == this;
    if (started) {
        g_startedRecord = nullptr;
        ZavexScriptUninitialize();
    }

    if (EngineLog)
        ZResourceLogAttach(nullptr);
    delete EngineLog;
    EngineLog = nullptr;
    delete ErrorLog; // leaves the engine's error reporting by itself
    ErrorLog = nullptr;

    if (Sun) {
        ZSun* sun = Sun;
        Sun = nullptr;
        sun->Release();
    }

    if (started) {
        ZClassFarm::DeleteInstance();
        ZFileSystem::DeleteInstance();
    }

    if (RenderDriver) {
        ZRenderDriver* driver = RenderDriver;
        RenderDriver = nullptr;
        driver->Shutdown();
        ZRenderDriver::Release(driver);
    }
    // The device went with its driver; camera and window are borrowed.
    RenderDevice = nullptr;
    ActiveCamera = nullptr;
    ActiveWindow = nullptr;

    if (Global == this)
        Global = nullptr;
}

void ZGlobal::Init()
{
    g_startedRecord = this;
    ActiveCamera = nullptr;

    ZResourceLogAttach(nullptr);
    delete EngineLog;
    delete ErrorLog;
    EngineLog = new (std::nothrow) ZLog("zavex.log", "ELN log\n");
    ErrorLog = new (std::nothrow) ZLog("errors.log", "ELN error log\n");
    ZLog::SetErrorLog(ErrorLog);
    ZResourceLogAttach(EngineLog);

    ZavexSoundInit(SoundChannels);
    Note(EngineLog, "Sound started with 32 channels");
    ZavexSoundSetListenerAbsolutePosition(0.0f, 0.0f, 0.0f, 1.0f);
    Note(EngineLog, "Sound listener at the origin");

    // Runs "Data/Scripts/init.zls" and then "Data/Scripts/addpath.zls" from the root folder.
    ZavexScriptInit();
    Note(EngineLog, "Script state started");

    ZClassFarm& farm = ZClassFarm::GetInstance();
    for (ZTCLSID classId : ParticleManagers)
        RegisterClassManager(farm, classId, EngineLog);
    ZavexGameUpdate(-1.0f);
    Note(EngineLog, "Game clock reset");
    for (ZTCLSID classId : Managers)
        RegisterClassManager(farm, classId, EngineLog);

    if (Sun)
        Sun->Release();
    Sun = new (std::nothrow) ZSun();
    Note(EngineLog, Sun ? "Sun created" : "No sun");
}

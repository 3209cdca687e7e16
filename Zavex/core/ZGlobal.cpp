#include "core/ZGlobal.h"

#include "core/IEngineStartup.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"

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

namespace {
// The record whose Init brought the engine core up; only its destructor takes the core down.
const ZGlobal* g_startedRecord = nullptr;
IEngineStartup* g_startup = nullptr;
} // namespace

void ZGlobal::SetStartup(IEngineStartup* startup)
{
    g_startup = startup;
}

ZGlobal::ZGlobal()
    : EngineLog(nullptr)
    , ErrorLog(nullptr)
    , Sun(nullptr)
    , RenderDriver(nullptr)
    , RenderDevice(nullptr)
    , ActiveCamera(nullptr)
    , ActiveWindow(nullptr)
{}

ZGlobal::~ZGlobal()
{
    const bool started = g_startedRecord == this;
    if (started) {
        g_startedRecord = nullptr;
        if (g_startup)
            g_startup->CloseScripts();
    }

    if (EngineLog && g_startup)
        g_startup->AttachResourceLog(nullptr);
    delete EngineLog;
    EngineLog = nullptr;
    delete ErrorLog; // leaves the engine's error reporting by itself
    ErrorLog = nullptr;

    if (Sun) {
        ZSun* sun = Sun;
        Sun = nullptr;
        if (g_startup)
            g_startup->ReleaseSun(sun);
    }

    if (started) {
        ZClassFarm::DeleteInstance();
        ZFileSystem::DeleteInstance();
    }

    if (RenderDriver) {
        ZRenderDriver* driver = RenderDriver;
        RenderDriver = nullptr;
        if (g_startup)
            g_startup->ReleaseRenderDriver(driver);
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

    if (g_startup)
        g_startup->AttachResourceLog(nullptr);
    delete EngineLog;
    delete ErrorLog;
    EngineLog = new (std::nothrow) ZLog("zavex.log", "ELN log\n");
    ErrorLog = new (std::nothrow) ZLog("errors.log", "ELN error log\n");
    ZLog::SetErrorLog(ErrorLog);
    if (g_startup) {
        g_startup->AttachResourceLog(EngineLog);
        g_startup->Start(*this);
    }
}

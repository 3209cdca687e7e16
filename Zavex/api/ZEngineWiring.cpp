#include "api/ZEngineWiring.h"

#include "api/ZActivePlayer.h"
#include "api/ZGameHost.h"
#include "api/ZMessageRouting.h"
#include "api/ZObjectManagerRows.h"
#include "api/ZavexAPI.h"
#include "core/ZBoundAABB.h"
#include "core/ZClassFarm.h"
#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "core/ZMessageServer.h"
#include "core/ZProfileManager.h"
#include "core/ZTCLSID.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZResourceLog.h"
#include "render/ZSun.h"
#include "units/ZEntity.h"
#include "units/ZPathUnits.h"
#include "units/ZPlayer.h"
#include "world/IPathUnits.h"
#include "core/ZClassIds.h"

#include <new>

namespace
{
constexpr unsigned char SoundChannels = 32;

// Registration order of the object managers: the particle classes before the game clock is reset, the others
// after it. The GUI classes (29, 30) are registered by the GUI start-up.
constexpr ZTCLSID ParticleManagers[] = {20, 21};
constexpr ZTCLSID Managers[] = {19, 18, 17, 15, 22, 24, 16, 26, 25, 27, 28, 32, 31};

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
    case ZCLSID_TEXTURE:
        ZavexTextureInit();
        break;
    case ZCLSID_MATERIAL:
        ZavexMaterialInit();
        break;
    case ZCLSID_PLAYER:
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

void DrawBoundLine(ZRenderDevice* device, const ZLine3* line, uint32_t colour)
{
    device->DrawLines(line, nullptr, colour, 1);
}

bool ActivePlayerID(unsigned long* id)
{
    return ZavexGPGetActivePlayerUniqueID(id) == 0;
}

ZGameHost s_gameHost;
ZPathUnits s_pathUnits;
ZMessageRouting s_messageRouting;
ZEngineWiring s_wiring;
} // namespace

ZEngineWiring::ZEngineWiring()
{
    ZInstallObjectManagerRows();
    ZClassFarm::SetActivePlayerSource(&ActivePlayerID);
    ZBoundAABB::SetLineDrawer(&DrawBoundLine);
    ZGlobal::SetStartup(this);
    ZSetGameHost(&s_gameHost);
    ZSetPathUnits(&s_pathUnits);
    ZMessageServer::SetRouting(&s_messageRouting);
    ZProfileManager::SetEngineFontFunctions(&ZavexFontCreate, &ZavexFontDrawText);
    ZEntity::SetFontFunctions(&ZavexFontCreate, &ZavexFontDrawText);
    ZPlayer::SetDestroyHook(&ZForgetActivePlayer);
}

ZEngineWiring::~ZEngineWiring()
{
    ZPlayer::SetDestroyHook(nullptr);
    ZEntity::SetFontFunctions(nullptr, nullptr);
    ZProfileManager::SetEngineFontFunctions(nullptr, nullptr);
    ZMessageServer::SetRouting(nullptr);
    ZSetPathUnits(nullptr);
    ZSetGameHost(nullptr);
    ZGlobal::SetStartup(nullptr);
    ZClassFarm::SetActivePlayerSource(nullptr);
    ZBoundAABB::SetLineDrawer(nullptr);
    ZSetObjectManagerTable(nullptr, 0);
}

void ZEngineWiring::Start(ZGlobal& global)
{
    ZLog* log = global.EngineLog;
    ZavexSoundInit(SoundChannels);
    Note(log, "Sound started with 32 channels");
    ZavexSoundSetListenerAbsolutePosition(0.0f, 0.0f, 0.0f, 1.0f);
    Note(log, "Sound listener at the origin");

    // Runs "Data/Scripts/init.zls" and then "Data/Scripts/addpath.zls" from the root folder.
    ZavexScriptInit();
    Note(log, "Script state started");

    ZClassFarm& farm = ZClassFarm::GetInstance();
    for (ZTCLSID classId : ParticleManagers)
        RegisterClassManager(farm, classId, log);
    ZavexGameUpdate(-1.0f);
    Note(log, "Game clock reset");
    for (ZTCLSID classId : Managers)
        RegisterClassManager(farm, classId, log);

    if (global.Sun)
        global.Sun->Release();
    global.Sun = new (std::nothrow) ZSun();
    Note(log, global.Sun ? "Sun created" : "No sun");
}

void ZEngineWiring::AttachResourceLog(ZLog* log)
{
    ZResourceLogAttach(log);
}

void ZEngineWiring::CloseScripts()
{
    ZavexScriptUninitialize();
}

void ZEngineWiring::ReleaseSun(ZSun* sun)
{
    sun->Release();
}

void ZEngineWiring::ReleaseRenderDriver(ZRenderDriver* driver)
{
    driver->Shutdown();
    ZRenderDriver::Release(driver);
}

#include "api/ZEngineWiring.h"

#include "api/ZActivePlayer.h"
#include "api/ZGameHost.h"
#include "api/ZMessageRouting.h"
#include "api/ZObjectManagerRows.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZBoundAABB.h"
#include "core/ZClassFarm.h"
#include "core/ZClassIds.h"
#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "core/ZMessageServer.h"
#include "core/ZProfileManager.h"
#include "core/ZRect.h"
#include "core/ZTCLSID.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIFont.h"
#include "gui/ZSceneGUI.h"
#include "render/IMapGround.h"
#include "render/IRenderUnits.h"
#include "scene/ISceneGUI.h"
#include "render/ZGameState.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZResourceLog.h"
#include "render/ZMeshManager.h"
#include "render/ZSun.h"
#include "units/ZEntity.h"
#include "units/ZMapOccupants.h"
#include "scene/ZMapScript.h"
#include "scene/ZMiniMapUnits.h"
#include "scene/ZSceneManager.h"
#include "scene/ZSceneUnitServices.h"
#include "units/ZPathUnits.h"
#include "units/ZPlayer.h"
#include "units/ZRenderUnits.h"
#include "units/ZUnitServices.h"
#include "world/IMapOccupants.h"
#include "world/IMapScript.h"
#include "world/IMiniMapUnits.h"
#include "world/IPathUnits.h"
#include "world/ZMap.h"
#include "world/ZMapGround.h"

#include <algorithm>
#include <new>

namespace {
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

// The GUI's text output on the engine's font table: titles in the control's font (0: the GUI font,
// "Arial Black" 16 x the vertical GUI scale, bold, made on first use), tool tips through the facade.
class EngineGUIFont final : public ZGUIFont
{
public:
    void DrawText(int32_t font, const char* text, const ZRect& rect, uint32_t format, uint32_t colour) override
    {
        const unsigned long id = font > 0 ? static_cast<unsigned long>(font) : DefaultFont();
        if (!id || !text)
            return;
        ZRect area = rect;
        ZavexFontDrawText(id, text, format, colour, &area, -1);
    }

    int32_t CreateFont(int height, int width, int weight) override
    {
        if (!ZRenderDevice::Device)
            return 0;
        return static_cast<int32_t>(ZavexFontCreate(std::max(1, height), static_cast<unsigned int>(std::max(0, width)),
                                                    static_cast<unsigned int>(std::max(0, weight)), false,
                                                    "Arial Black"));
    }

    void MeasureText(int32_t font, const char* text, ZRect& extents) override
    {
        const unsigned long id = font > 0 ? static_cast<unsigned long>(font) : DefaultFont();
        ID3DXFont* object = id ? ZavexFontGetFontPtr(id) : nullptr;
        if (!object || !text || ZavexFontGetTextExtentsF(object, &extents, text) != 0)
            ZGUIFont::MeasureText(font, text, extents);
    }

    void DrawToolTip(const char* text, long x, long y, uint32_t background, uint32_t colour) override
    {
        if (Zavex* facade = Zavex::FindInstance())
            facade->DrawToolTip(text, static_cast<int>(x), static_cast<int>(y), static_cast<int>(background),
                                static_cast<int>(colour));
    }

private:
    // The GUI font: made again after the font table was emptied; not retried on a device that refused it.
    unsigned long DefaultFont()
    {
        if (m_Font && ZavexFontGetFontPtr(m_Font))
            return m_Font;
        m_Font = 0;
        void* device = ZRenderDevice::Device;
        if (!device || device == m_RefusedBy)
            return 0;
        const int height = std::max(1, static_cast<int>(16.0f * GUIScaleY));
        m_Font = ZavexFontCreate(height, 0, 700, false, "Arial Black");
        m_RefusedBy = m_Font ? nullptr : device;
        return m_Font;
    }

    unsigned long m_Font = 0;
    void* m_RefusedBy = nullptr;
};

EngineGUIFont s_guiFont;
// The level's map script, as the terrain map runs it while it loads.
class MapScript final : public IMapScript
{
public:
    void RegisterFunctions() override { ZMapScript::RegisterFunctions(); }
    long Run(const char* scriptName, ProgressSink sink, void* context) override
    {
        return ZMapScript::Run(scriptName, sink, context);
    }
};

// The scene the map files itself with while it is created, and the scene importers are handed.
void FileMapWithScene(ZSceneManager* scene, ZMap* map)
{
    scene->AddObject(map);
}

ZSceneManager* SceneForImporters()
{
    return ZSceneManager::GetInstancePtr();
}

ZGameHost s_gameHost;
ZMapGround s_mapGround;
ZMapOccupants s_mapOccupants;
ZMiniMapUnits s_miniMapUnits;
ZRenderUnits s_renderUnits;
MapScript s_mapScript;
ZPathUnits s_pathUnits;
ZSceneGUI s_sceneGUI;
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
    ZSetMissionHost(&s_gameHost);
    ZSetPathUnits(&s_pathUnits);
    ZSetSceneGUI(&s_sceneGUI);
    ZUnitServices::SetDefault(&ZSceneUnitServices::GetDefault());
    ZMap::SetSceneFiler(&FileMapWithScene);
    ZTypedObjectManager<ZMesh>::SetSceneSource(&SceneForImporters);
    ZSetMapGround(&s_mapGround);
    ZSetMapOccupants(&s_mapOccupants);
    ZSetMiniMapUnits(&s_miniMapUnits);
    ZSetRenderUnits(&s_renderUnits);
    ZSetMapScript(&s_mapScript);
    ZMessageServer::SetRouting(&s_messageRouting);
    ZProfileManager::SetEngineFontFunctions(&ZavexFontCreate, &ZavexFontDrawText);
    ZEntity::SetFontFunctions(&ZavexFontCreate, &ZavexFontDrawText);
    ZPlayer::SetDestroyHook(&ZForgetActivePlayer);
    ZGUI::SetFont(&s_guiFont);
}

ZEngineWiring::~ZEngineWiring()
{
    if (ZGUI::GetFont() == &s_guiFont)
        ZGUI::SetFont(nullptr);
    ZPlayer::SetDestroyHook(nullptr);
    ZEntity::SetFontFunctions(nullptr, nullptr);
    ZProfileManager::SetEngineFontFunctions(nullptr, nullptr);
    ZMessageServer::SetRouting(nullptr);
    ZTypedObjectManager<ZMesh>::SetSceneSource(nullptr);
    ZMap::SetSceneFiler(nullptr);
    ZUnitServices::SetDefault(nullptr);
    ZSetSceneGUI(nullptr);
    ZSetMapScript(nullptr);
    ZSetRenderUnits(nullptr);
    ZSetMiniMapUnits(nullptr);
    ZSetMapOccupants(nullptr);
    ZSetMapGround(nullptr);
    ZSetPathUnits(nullptr);
    ZSetMissionHost(nullptr);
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

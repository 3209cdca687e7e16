// Level loading and clearing: the facade's ClearResources, LoadGeometry and PreloadTextures, and the Engine
// family's level functions.
//
// Clearing tears the level down in a fixed order: the path thread is stopped and joined first (it reads the
// map, the obstacle maps and the units), then the scene, the per-level services and the object managers
// that hold the level's objects. The entity, modificator, mesh, particle, material and shader managers are
// deleted and come back empty; the texture and sound managers stay and are emptied. Start-up ends with a
// clearing, which is how the scene manager and the managers come into being.
//
// Loading clears, hands the file to the first geometry plug-in that detects and loads it, fills the
// obstacle maps and starts the path thread on the level's map. Without a map (no plug-in took the file)
// the obstacle maps and the path thread are skipped. Main thread only.
#include "api/Zavex.h"
#include "api/ZApiFailure.h"
#include "api/ZCameraMotion.h"
#include "api/ZavexAPI.h"

#include "render/ZGameState.h"
#include "sound/ZSound.h"
#include "sound/ZSoundDriver.h"
#include "core/ZClassFarm.h"
#include "units/ZEntityManager.h"
#include "units/ZEntityPropertyModificatorManager.h"
#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZGeometryIO.h"
#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "core/ZMessageServer.h"
#include "core/ZObject.h"
#include "core/ZPLUGIN_TYPE.h"
#include "units/ZPlayerManager.h"
#include "core/ZPluginManager.h"
#include "sound/ZSoundManager.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUISelectionBox.h"
#include "gui/ZGUIProgressBar.h"
#include "render/ZDecalManager.h"
#include "render/ZEffectManager.h"
#include "render/ZMaterialManager.h"
#include "render/ZMeshManager.h"
#include "render/ZParticleEmiterManager.h"
#include "render/ZParticleQueue.h"
#include "render/ZParticleSystemManager.h"
#include "render/ZRenderDevice.h"
#include "scene/ZSceneManager.h"
#include "render/ZShaderManager.h"
#include "render/ZSunMorpher.h"
#include "render/ZTextureManager.h"
#include "units/ZGameServer.h"
#include "units/ZLandMineManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "world/ZRegion.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"
#include "world/ZPathManager.h"
#include "scene/ZSceneObstacleSource.h"
#include "core/ZClassIds.h"

namespace {
// Managers that hold a level's objects: unregistered in this order, registered again in the reverse one.
const ZTCLSID LevelManagerClasses[] = {22, 15, 20, 21, 24, 19, 17, 18, 32};

const char* const PointerTextureNames[3] = {"GUI/Pointer.DDS", "microphone.DDS", "GUI/pause.dds"};

void DropReference(ZObject*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

void DropSound(ZSound*& sound)
{
    if (sound) {
        sound->Release();
        sound = nullptr;
    }
}
} // namespace

long Zavex::ClearResources()
{
    ZGUI::NoteEngineCleared();              // a GUI callback that got here touches nothing more of its sheet
    ZGUIProgressBar::ReleaseExternValues(); // no bar keeps pointing into the level's objects
    DropSound(LevelMusic);
    DropSound(BattleMusic);
    // The path thread reads the map, its obstacle maps and the units: it is joined before any of them goes.
    ZPathManager::GetInstance().StopPathThread();
    ZSceneManager::GetInstance().Clear();
    ZDecalManager::DeleteInstance();
    ZEffectManager::DeleteInstance();
    ZParticleQueue::DeleteInstance();
    if (SelectionBox)
        SelectionBox->ClearSlots();
    ZSceneManager::GetInstance().DeSelect(nullptr);
    if (SoundDriver) {
        SoundDriver->StopPlayingAll();
        SoundDriver->Update();
    }
    ZLandMineManager::DeleteInstance();
    ZPlayerManager::GetInstance().RemoveAllPlayers();

    ZClassFarm& farm = ZClassFarm::GetInstance();
    for (ZTCLSID classId : LevelManagerClasses)
        farm.ReleaseManager(classId);
    ZEntityManager::DeleteInstance();
    ZEntityPropertyModificatorManager::DeleteInstance();
    ZMeshManager::DeleteInstance();
    ZParticleSystemManager::DeleteInstance();
    ZParticleEmiterManager::DeleteInstance();
    ZSoundManager::GetInstance().UnloadAll();
    ZTextureManager::GetInstance().UnloadAll();
    ZMaterialManager::DeleteInstance();
    ZShaderManager::DeleteInstance();
    for (size_t i = sizeof LevelManagerClasses / sizeof LevelManagerClasses[0]; i-- > 0;)
        farm.RegisterManagerOf(LevelManagerClasses[i]);

    m_Weather = 0;
    for (ZObject*& texture : m_PointerTextures)
        DropReference(texture);
    DropReference(m_SelectedObject);
    m_CurrentProperty = nullptr;
    ZShaderManager::GetInstance().RemoveAllShaders();
    return 0;
}

long Zavex::LoadGeometry(char* file)
{
    return LoadGeometryC(file);
}

long Zavex::PreloadTextures()
{
    for (int i = 0; i < 3; ++i)
        m_PointerTextures[i] = ZavexTextureLoad(PointerTextureNames[i], 0, 0);
    return 0;
}

long LoadGeometryC(char* file)
try {
    Zavex* facade = Zavex::FindInstance();
    ZPluginManager* plugins = facade ? facade->GetPluginManager() : nullptr;
    if (!file || !plugins || plugins->TypeCount(ZPLUGIN_GEOMETRY_IO) == 0)
        return E_FAIL;
    ZFileSystem& fileSystem = ZFileSystem::GetInstance();
    ZFile* levelFile = fileSystem.Create();
    if (!levelFile)
        return E_FAIL;
    levelFile->SetPath(ZFSP_ASGIVEN);
    levelFile->SetName(file);

    bool loaded = false;
    ZSceneManager& scene = ZSceneManager::GetInstance();
    for (unsigned long i = 0; !loaded && i < plugins->TypeCount(ZPLUGIN_GEOMETRY_IO); ++i) {
        auto* importer = static_cast<ZGeometryIO*>(plugins->CreateInstanceIndexed(i, ZPLUGIN_GEOMETRY_IO));
        if (!importer)
            continue;
        if (importer->Detect(file) == 1) {
            ZObject* object = nullptr;
            if (importer->Load(&scene, levelFile, Global ? Global->RenderDevice : nullptr, &object) == 0) {
                if (object) {
                    scene.AddObject(object); // the scene takes its own reference
                    object->Release();
                }
                loaded = true;
            }
        }
        delete importer;
    }
    fileSystem.Destroy(levelFile);
    return loaded ? 0 : E_FAIL;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineClearResources()
try {
    ZMessageServer::GetInstance().ResetMessages();
    return Zavex::GetInstance().ClearResources();
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineLoadLevel(char* levelFile)
try {
    Zavex& facade = Zavex::GetInstance();
    facade.SetOutputString("");
    if (SelectionBox)
        SelectionBox->ResetSelection();
    if (ZGUI::pMISSIONDFRAME) {
        ZGUI::pMISSIONDFRAME->Move(0, 0, 0.0f);
        ZGUI::pMISSIONDFRAME->SetCustomData(nullptr);
    }
    facade.SetObjectiveShown(false);
    for (ZGUIControl* button : {ZGUI::SpecForces, ZGUI::Reinforcement})
        if (button)
            button->SetDisabled(true);
    ZavexGameUpdate(-1.0f);
    ZavexEnginePlayingStatus(false);
    ZavexSpecialOptionsDisableAll();
    ZMovableEntity::SelectionSound = nullptr;
    ZMovableEntity::MoveSound = nullptr;
    ZMovableEntity::AttackSound = nullptr;
    ZMovableEntity::GuardSound = nullptr;
    ZMovableEntity::NegativeSound = nullptr;
    ZMovableEntity::DyingSound = nullptr;
    if (Global && Global->RenderDevice)
        Global->RenderDevice->SetViewport(0, 0, static_cast<long>(ZavexGetScreenWidth()),
                                          static_cast<long>(ZavexGetScreenHeight()));
    ZavexEngineClearResources();
    ZavexSetActiveGUI("ingame");
    ZGameServer::LastAttackTime = 0.0f;
    ZSunMorpher::GetInstance().Reset();

    if (facade.LoadGeometry(levelFile) != 0)
        ZLog::ReportError("No geometry plug-in loaded the level \"%s\".\n", levelFile ? levelFile : "(null)");
    facade.PreloadTextures();

    ZSceneManager& scene = ZSceneManager::GetInstance();
    if (ZMap* map = scene.GetMap()) {
        ZSceneObstacleSource source(scene);
        if (ZDynamicMap* ground = map->GetDynamicMap())
            ground->Populate(source, false);
        if (ZDynamicMap* air = map->GetAirDynamicMap())
            air->Populate(source, true);
    }
    if (LevelMusic)
        ZavexSoundPlaySound(LevelMusic, false);
    // One path thread per level, on the level's map, once its obstacle maps are filled.
    if (ZMap* map = scene.GetMap())
        ZPathManager::GetInstance().StartPathThread(map);
    // Start placement: the player "US" stands in the region "USPlayer".
    {
        ZClassFarm& farm = ZClassFarm::GetInstance();
        ZObject* player = farm.GetObjectA(ZCLSID_PLAYER, "US");
        ZObject* region = farm.GetObjectA(ZCLSID_REGION, "USPlayer");
        auto* us = dynamic_cast<ZPlayer*>(player);
        auto* start = dynamic_cast<ZRegion*>(region);
        if (us && start)
            us->PlacePlayerUnits(*start);
        if (player)
            player->Release();
        if (region)
            region->Release();
    }

    ZavexEnginePlayingStatus(true);
    ZSunMorpher::GetInstance().ResetTime();
    ZCameraMotion::Get().StopSpin();
    if (facade.GetWeather() & ZWEATHER_THUNDER)
        ZSunMorpher::GetInstance().AddLightning();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

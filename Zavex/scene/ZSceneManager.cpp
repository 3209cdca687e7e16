/*
 * Keeps the level's objects in lists by kind, filled by AddObject, and runs each frame over those
 * lists. Update advances the objects, CullGeometry asks the grid which of its nodes are in view,
 * and RenderNodes draws that result, so a cull has to come before the draw that relies on it.
 * Player units stay out of the grid: RenderNodes walks the players and tests each position against
 * the bounds of the last cull. Lookups by id go through a one-entry cache, and Clear takes the
 * level apart, dropping borrowed pointers before it releases references.
 */
#include "scene/ZSceneManager.h"
#include "ZCaseCompare.h"
#include "render/IGameHost.h"
#include "scene/IMissionHost.h"
#include "scene/ISceneGUI.h"
#include "render/IMapGround.h"
#include "sound/ZSoundDriver.h"

#include "render/ZGameState.h"
#include "sound/ZSound.h"
#include "core/ZClassIds.h"
#include "core/ZFloatToInt.h"
#include "core/ZGlobal.h"
#include "core/ZNode.h"
#include "core/ZObject.h"
#include "core/ZRect.h"
#include "core/ZVector3.h"
#include "core/ZObjectID.h"
#include "render/ZCamera.h"
#include "render/ZDecalManager.h"
#include "render/ZEffectManager.h"
#include "render/ZDecalBatch.h"
#include "render/ZQuadBatch.h"
#include "render/ZRenderDriver.h"
#include "render/ZSpatialGrid.h"
#include "render/ZSunMorpher.h"
#include "render/ZViewFrustum.h"
#include "units/ZEntity.h"
#include "units/ZGeneralEntity.h"
#include "units/ZLandMineManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "units/ZUnitTypes.h"
#include "units/ZWater.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"
#include "world/ZMapScriptEntity.h"
#include "world/ZPathManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

// Starts null. AddObject compares it with this, so a scene that is not the shared instance files a
// map without publishing it.
template <> ZAVEX_API ZSceneManager* ZSingleton<ZSceneManager>::Instance = nullptr;

namespace {
constexpr float MusicFadeSeconds = 5.0f;
constexpr long FullVolume = 255;

// The device nodes draw with: the engine-wide record's, or the device the render plug-in published while no
// record holds one (a driver used without the facade).
ZRenderDevice* DrawingDevice()
{
    if (Global && Global->RenderDevice)
        return Global->RenderDevice;
    return ZRenderDriver::RenderDevice;
}

int32_t SaturatingRound(float v)
{
    // NaN is caught first because it fails both comparisons below and would reach RoundToInt.
    if (std::isnan(v))
        return 0;
    // 2147483520 is 2^31 - 128, the largest float below 2^31. Floats of this size are whole
    // numbers, so there is nothing left to round, and from 2^31 on they no longer fit an int32_t.
    if (v >= 2147483520.0f || v <= -2147483520.0f)
        return SaturatingTruncate(v);
    return RoundToInt(v);
}

// Linear search that skips null entries. The result is borrowed, and index is written only on a
// hit, so it says nothing after a null result.
template <class T> ZObject* FindByID(const std::vector<T*>& list, uint32_t id, long* index)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->GetObjID() == id) {
            if (index)
                *index = static_cast<long>(i);
            return list[i];
        }
    }
    return nullptr;
}

template <class T> ZObject* FindByName(const std::vector<T*>& list, const char* name)
{
    for (T* object : list) {
        if (object && ZPlatformCaseCompare(object->GetName(), name) == 0)
            return object;
    }
    return nullptr;
}

// Turns a borrowed result into one the caller must release; null passes through, so a failed
// search can be wrapped directly.
ZObject* WithReference(ZObject* object)
{
    if (object)
        object->AddRef();
    return object;
}

// Releases every entry once and empties the list; the list is detached first, so a destructor that reaches
// back into the scene sees it empty.
template <class T> void ReleaseAll(std::vector<T*>& list)
{
    std::vector<T*> entries;
    entries.swap(list);
    for (T* object : entries) {
        if (object)
            object->Release();
    }
}

// Volume of one music track for the cross-fade: below 1 stops it, otherwise it plays at that volume.
void SetTrackVolume(ZSound* track, long volume)
{
    if (!track)
        return;
    if (volume < 1) {
        if (SoundDriver && SoundDriver->IsObjectPlaying(track)) {
            if (SoundDriver)
                SoundDriver->StopPlayingSound(track);
        }
        track->SetVolume(0);
        return;
    }
    // UpdateMusic calls this on each playing frame, so a start is asked for only when the track is
    // not playing. A track that has run out is started again here.
    if (!(SoundDriver && SoundDriver->IsObjectPlaying(track))) {
        if (SoundDriver)
            SoundDriver->PlaySoundA(track, false);
    }
    track->SetVolume(static_cast<unsigned long>(volume));
}
} // namespace

// The visible list gets its full 5000 entries here, since Cull writes straight into its storage.
// The grid's cells are 512 / 64 = 8 units wide.
ZSceneManager::ZSceneManager()
    : m_Grid(new ZSpatialGrid(GridCellsPerSide, 0.0f, 0.0f, GridExtent, GridExtent))
    , m_SelectionChanged(0)
    , m_SelectionChangePending(true)
    , m_Map(nullptr)
    , m_MapObject(nullptr)
    , m_VisibleNodes(MaxVisibleNodes, nullptr)
    , m_SelectionVoice(nullptr)
    , m_ActivePlayerID(1)
    , m_NeutralPlayerID(0)
    , m_VisibleCount(0)
    , m_MissionPoints(0)
    , m_StatusTimer(0.0f)
{}

// Clear leaves the GUI sheets in place, so they are released here, and it still empties the grid's
// cells, so the grid is deleted last.
ZSceneManager::~ZSceneManager()
{
    Clear();
    ReleaseAll(m_GUIs);
    delete m_Grid;
    m_Grid = nullptr;
}

// ---- Registry ----------------------------------------------------------------------------------------------

long ZSceneManager::AddObject(ZObject* object)
{
    if (!object)
        return 0;
    // The lookup returns a reference of its own, which must be given back. For an id of the map
    // class it finds the filed map whatever the rest of the id, so a second map is refused until
    // Clear.
    if (ZObject* present = GetObjectA(object->GetObjID())) {
        present->Release();
        return 0;
    }
    object->AddRef();
    ZDynamicMap* groundMap = m_Map ? m_Map->GetDynamicMap() : nullptr;
    switch (object->GetClassID()) {
    case ZCLSID_TRIGGER:
        m_Triggers.push_back(object);
        break;
    case ZCLSID_PARTICLE_SYSTEM:
        m_Grid->Insert(object, groundMap);
        m_UpdatableEntities.push_back(object);
        break;
    case ZCLSID_ENTITY:
        // A player's unit skips the grid and the scene's own lists; lookups and RenderNodes reach
        // it through its player.
        if (object->IsFlagSet(FlagPlayerUnit)) {
            // The player takes over the reference; without its player the unit stays filed nowhere.
            const uint32_t owner = ZObjectID::PlayerOf(object->GetObjID());
            for (ZPlayer* player : m_Players) {
                if (player->GetUniqueID() == owner) {
                    player->AddObject(object);
                    break;
                }
            }
        } else {
            // Scenery (no entity, or one of the plain kind) is only drawn.
            auto* entity = dynamic_cast<ZEntity*>(object);
            if (!entity || entity->GetEntityID() == ENTID_ENTITY) {
                m_PlainEntities.push_back(object);
            } else {
                object->FlagEnable(FlagUpdatable);
                entity->ApplyModificator(ZEM_ENTERSCENE);
                m_UpdatableEntities.push_back(object);
            }
            m_Grid->Insert(object, groundMap);
        }
        break;
    case ZCLSID_MAP:
        if (auto* map = dynamic_cast<ZMap*>(object)) {
            m_Map = map;
            m_MapObject = object;
            if (Instance == this)
                ZSetSceneMap(map);
        }
        break;
    case ZCLSID_GUI:
        m_GUIs.push_back(object);
        break;
    case ZCLSID_PLAYER:
        if (auto* player = dynamic_cast<ZPlayer*>(object))
            m_Players.push_back(player);
        break;
    default:
        break;
    }
    return 0;
}

void ZSceneManager::StoreCache(uint32_t id, ZObject* object, CacheSource source, long list, long index)
{
    m_Cache.ID = id;
    m_Cache.Object = object;
    m_Cache.Source = source;
    m_Cache.List = list;
    m_Cache.Index = index;
}

// Reads the remembered place anew instead of relying on the stored pointer, which may belong to a
// destroyed object. If unit 3 of a player leaves and another moves into place 3, the pointers
// differ, the answer is null and GetObjectA searches in full. The result is borrowed.
ZObject* ZSceneManager::CachedObject(uint32_t id) const
{
    if (m_Cache.Source == CacheSource::None || m_Cache.ID != id || m_Cache.Index < 0)
        return nullptr;
    const auto index = static_cast<size_t>(m_Cache.Index);
    ZObject* live = nullptr;
    switch (m_Cache.Source) {
    case CacheSource::Player:
        live = index < m_Players.size() ? m_Players[index] : nullptr;
        break;
    case CacheSource::PlayerUnit:
        if (m_Cache.List >= 0 && static_cast<size_t>(m_Cache.List) < m_Players.size()) {
            ZPlayer* player = m_Players[static_cast<size_t>(m_Cache.List)];
            if (player && m_Cache.Index < player->GetObjectCount())
                live = player->GetObjectAt(m_Cache.Index);
        }
        break;
    case CacheSource::Updatable:
        live = index < m_UpdatableEntities.size() ? m_UpdatableEntities[index] : nullptr;
        break;
    case CacheSource::Plain:
        live = index < m_PlainEntities.size() ? m_PlainEntities[index] : nullptr;
        break;
    case CacheSource::LandMine:
        if (ZLandMineManager* mines = ZLandMineManager::FindInstance())
            live = index < mines->GetMineCount() ? mines->GetMineIndexed(index) : nullptr;
        break;
    case CacheSource::None:
        break;
    }
    // The id is read from the live object and must match as well, because a new object could sit
    // at the address of the old one.
    if (live && live == m_Cache.Object && live->GetObjID() == id)
        return live;
    return nullptr;
}

// Tries the cache, then searches the lists that belong to the class held in the id. A hit in a
// cacheable list is stored with its place, so repeated lookups of one id skip the search; a miss
// leaves the cache as it was.
ZObject* ZSceneManager::GetObjectA(uint32_t id)
{
    if (ZObject* cached = CachedObject(id))
        return WithReference(cached);

    long index = 0;
    switch (ZObjectID::ClassOf(id)) {
    case ZCLSID_PLAYER:
        if (ZObject* player = FindByID(m_Players, id, &index)) {
            StoreCache(id, player, CacheSource::Player, 0, index);
            return WithReference(player);
        }
        return nullptr;
    case ZCLSID_ENTITY: {
        for (size_t p = 0; p < m_Players.size(); ++p) {
            ZPlayer* player = m_Players[p];
            ZObject* unit = player ? player->GetObjectByID(id) : nullptr;
            if (!unit)
                continue;
            unit->Release(); // the player keeps its own reference
            // The unit's place is looked up only for the cache. Should it not turn up in this
            // loop, the unit is still returned, just not cached.
            for (long i = 0; i < player->GetObjectCount(); ++i) {
                if (static_cast<ZObject*>(player->GetObjectAt(i)) == unit) {
                    StoreCache(id, unit, CacheSource::PlayerUnit, static_cast<long>(p), i);
                    break;
                }
            }
            return WithReference(unit);
        }
        if (ZObject* entity = FindByID(m_UpdatableEntities, id, &index)) {
            StoreCache(id, entity, CacheSource::Updatable, 0, index);
            return WithReference(entity);
        }
        if (ZObject* entity = FindByID(m_PlainEntities, id, &index)) {
            StoreCache(id, entity, CacheSource::Plain, 0, index);
            return WithReference(entity);
        }
        ZLandMineManager* mines = ZLandMineManager::FindInstance();
        for (unsigned long i = 0; mines && i < mines->GetMineCount(); ++i) {
            ZNode* mine = mines->GetMineIndexed(i);
            if (mine && mine->GetObjID() == id) {
                StoreCache(id, mine, CacheSource::LandMine, 0, static_cast<long>(i));
                return WithReference(mine);
            }
        }
        return WithReference(FindByID(m_SpecialOptionEntities, id, nullptr));
    }
    case ZCLSID_MAP:
        return WithReference(m_MapObject);
    case ZCLSID_GUI:
        return WithReference(FindByID(m_GUIs, id, nullptr));
    case ZCLSID_TRIGGER:
        return WithReference(FindByID(m_Triggers, id, nullptr));
    default:
        return nullptr;
    }
}

ZObject* ZSceneManager::GetObjectA(ZTCLSID classId, const char* name)
{
    if (!name)
        return nullptr;
    switch (classId) {
    case ZCLSID_TRIGGER:
        return WithReference(FindByName(m_Triggers, name));
    case ZCLSID_ENTITY:
        for (ZPlayer* player : m_Players) {
            if (ZObject* unit = player ? player->GetObjectByName(name) : nullptr)
                return unit; // the player's lookup hands over one reference
        }
        if (ZObject* entity = FindByName(m_UpdatableEntities, name))
            return WithReference(entity);
        return WithReference(FindByName(m_PlainEntities, name));
    case ZCLSID_MAP:
        return WithReference(m_MapObject);
    case ZCLSID_GUI:
        return WithReference(FindByName(m_GUIs, name));
    case ZCLSID_PLAYER:
        return WithReference(FindByName(m_Players, name));
    default:
        return nullptr;
    }
}

// Runs in a fixed order: first whatever still dereferences or borrows objects, then the
// references, then the map. A destructor run on the way may call back into the scene, so lists and
// slots are emptied before their objects go.
void ZSceneManager::Clear()
{
    LastAddedEntity = nullptr;
    // Clears the selected flag on live objects, so it must run before any list is released.
    DeSelect(nullptr);
    m_MissionPoints = 0;
    ClearMissionGoals();
    m_SelectionVoice = nullptr;
    ResetCache();
    for (std::vector<ZObject*>& group : m_Groups)
        group.clear();

    // Borrowed pointers go before the references that keep their objects alive.
    std::fill(m_VisibleNodes.begin(), m_VisibleNodes.end(), nullptr);
    m_VisibleCount = 0;
    m_Grid->ClearCells();

    ReleaseAll(m_SpecialOptionEntities);
    ReleaseAll(m_Players);
    ReleaseAll(m_Reinforcements);
    ReleaseAll(m_UpdatableEntities);
    ReleaseAll(m_Triggers);
    ReleaseAll(m_PlainEntities);
    // The level's decals go with it; the next use makes an empty manager with its clock at 0.
    ZDecalManager::DeleteInstance();
    if (m_MapObject) {
        ZObject* map = m_MapObject;
        if (ZGetSceneMap() == m_Map)
            ZSetSceneMap(nullptr);
        // Both slots are nulled before the delete, so code reached from the map's destructor sees
        // a scene without a map.
        m_Map = nullptr;
        m_MapObject = nullptr;
        delete map;
    }
    // A lookup made by a destructor above may have filled the cache again.
    ResetCache();
}

void ZSceneManager::ObjectKilled(ZObject* object, bool remove)
{
    // With remove false, or for another class, grid and visible list keep the object. The
    // reference held by its list or player is not touched in either case.
    if (!object || !remove || object->GetClassID() != ZCLSID_ENTITY)
        return;
    m_Grid->Remove(object, m_Map ? m_Map->GetDynamicMap() : nullptr);
    // Not drawn by a pass that follows before the next cull either.
    auto visibleEnd = m_VisibleNodes.begin() + m_VisibleCount;
    // Compacts the used part and keeps its order: A, B, C with B killed becomes A, C, null and the
    // count drops from 3 to 2. An object that is not listed changes nothing.
    auto kept = std::remove(m_VisibleNodes.begin(), visibleEnd, object);
    std::fill(kept, visibleEnd, nullptr);
    m_VisibleCount = static_cast<int32_t>(kept - m_VisibleNodes.begin());
}

// ---- Frame -------------------------------------------------------------------------------------------------

void ZSceneManager::UpdateObject(ZObject* object, float dt)
{
    if (!object)
        return;
    object->AddRef(); // an update may reach a Clear that releases the lists
    object->Update(dt, nullptr);
    object->Release();
}

// Fades from level to battle music over 5 seconds, the two volumes adding up to 255. At t = 2.5, f
// is 0.5 and 127.5 is cut to 127, leaving 128 for the level track; from t = 5 on the level track
// gets 0 and is stopped.
void ZSceneManager::UpdateMusic()
{
    const float t = ZGetMissionHost().GetBattleModeStart();
    const float f = t <= MusicFadeSeconds ? t / MusicFadeSeconds : 1.0f;
    const long battleVolume = static_cast<long>(f * static_cast<float>(FullVolume));
    SetTrackVolume(BattleMusic, battleVolume);
    SetTrackVolume(LevelMusic, FullVolume - battleVolume);
}

unsigned long ZSceneManager::Update(float dt)
{
    m_StatusTimer += dt;
    // Keeps a change visible until the second update. SelectionChange leaves pending true and
    // changed 0; the first Update sets changed to 1, the second sets it back to 0 and drops
    // pending.
    if (m_SelectionChanged == 0 && m_SelectionChangePending) {
        m_SelectionChanged = 1;
    } else if (m_SelectionChangePending) {
        m_SelectionChanged = 0;
        m_SelectionChangePending = false;
    }

    if (ZGetMissionHost().IsPlaying()) {
        if (ZEffectManager* effects = ZEffectManager::FindInstance())
            effects->Update(dt);
        UpdateMusic();
        ZGetMissionHost().UpdateGame(dt);
        ZDecalManager::GetInstance().Update(dt);
        if (ZSunMorpher* sun = ZSunMorpher::GetInstancePtr())
            sun->Calculate(dt);
        if (ZLandMineManager* mines = ZLandMineManager::FindInstance())
            mines->Update(dt);

        // Paths found by the path thread reach their units here, on the main thread, before the units move.
        ZPathManager::GetInstance().DeliverPaths();

        // Index loops: an update may file new objects (and a Clear may empty the lists).
        for (size_t i = 0; i < m_Players.size(); ++i)
            UpdateObject(m_Players[i], dt);
        for (size_t i = 0; i < m_UpdatableEntities.size(); ++i)
            UpdateObject(m_UpdatableEntities[i], dt);
        for (size_t i = 0; i < m_SpecialOptionEntities.size(); ++i)
            UpdateObject(m_SpecialOptionEntities[i], dt);
        // The engine's current camera: the engine-wide record's.
        if (Global)
            UpdateObject(Global->ActiveCamera, dt);
        UpdateObject(m_MapObject, dt);
        if (ZGetGameHost().GetWeather() & ZWEATHER_RAIN)
            m_Rain.Update(dt, ZGetGameHost().GetActiveViewport(), m_Map);
        m_TracerManager.Update(dt);
    }
    UpdateGui(dt);
    return 0;
}

unsigned long ZSceneManager::UpdateGui(float dt)
{
    for (size_t i = 0; i < m_GUIs.size(); ++i)
        UpdateObject(m_GUIs[i], dt);
    return 0;
}

void ZSceneManager::CullGeometry(ZCamera*)
{
    ZViewFrustum frustum;
    frustum.Build();
    CullGeometry(frustum);
}

void ZSceneManager::CullGeometry(const ZViewFrustum& frustum)
{
    // The count before this cull marks how far old entries reach. With 120 nodes before and 80
    // now, entries 80 to 119 are nulled, so no borrowed pointer of an earlier cull lingers past
    // the count.
    const int32_t previous = m_VisibleCount;
    m_VisibleCount = m_Grid->Cull(frustum, m_VisibleNodes.data(), MaxVisibleNodes);
    for (int32_t i = m_VisibleCount; i < previous; ++i)
        m_VisibleNodes[static_cast<size_t>(i)] = nullptr;
    ZMap::FrustumMin = frustum.GetMin();
    ZMap::FrustumMax = frustum.GetMax();
}

// Draws three groups in turn: culled grid nodes, player units, special-option entities. The view
// bounds come from the last CullGeometry, so after an old cull the units are tested against an old
// view.
void ZSceneManager::RenderNodes()
{
    ZRenderDevice* device = DrawingDevice();
    // The units' health bars go to the device together when the nodes are drawn, their selection rings too.
    const ZQuadBatch::Gather bars(ZQuadBatch::SceneQuads(), device);
    const ZDecalBatch::Gather rings(ZDecalBatch::SceneDecals());
    for (int32_t i = 0; i < m_VisibleCount; ++i) {
        if (ZObject* node = m_VisibleNodes[static_cast<size_t>(i)]) {
            node->Render(device, nullptr);
            node->FlagDisable(ZSpatialGrid::CulledFlag);
        }
    }

    // Only x and z count, giving a flat rectangle on the ground. Its corners are truncated and
    // unit positions rounded to whole numbers: a unit at x 50.6 is tested as 51.
    const ZVector3 viewMin = ZMap::FrustumMin;
    const ZVector3 viewMax = ZMap::FrustumMax;
    const ZRect view(SaturatingTruncate(viewMin.x), SaturatingTruncate(viewMin.z), SaturatingTruncate(viewMax.x),
                     SaturatingTruncate(viewMax.z));
    const bool menu = ZGetGameHost().IsMenuActive();
    long drawn = 0;
    for (size_t p = 0; p < m_Players.size(); ++p) {
        ZPlayer* player = m_Players[p];
        if (!player || !player->IsActive())
            continue;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZEntity* unit = player->GetObjectAt(i);
            if (!unit)
                continue;
            const ZVector3& position = unit->GetPosition();
            auto* movable = dynamic_cast<ZMovableEntity*>(unit);
            const bool draw = view.IsInside(SaturatingRound(position.x), SaturatingRound(position.z)) ||
                              (movable && movable->IsRocketLaunched()) || unit->IsDead() || unit->IsDisabled() ||
                              unit->IsFlagSet(FlagInSight) || menu;
            if (draw) {
                unit->Render(device, nullptr);
                ++drawn;
            }
        }
    }
    // Counts units handed to Render, so also those outside the view that another test let through.
    // Grid nodes and special options do not count, so on their own they ask for no shadow map.
    m_DrawnUnits = static_cast<int32_t>(drawn);
    for (size_t i = 0; i < m_SpecialOptionEntities.size(); ++i) {
        if (ZObject* entity = m_SpecialOptionEntities[i])
            entity->Render(device, nullptr);
    }
    if (drawn > 0)
        ZGetGameHost().UpdateShadowMap();
}

void ZSceneManager::RenderGUI()
{
    ZRenderDevice* device = DrawingDevice();
    for (size_t i = 0; i < m_GUIs.size(); ++i)
        m_GUIs[i]->Render(device, nullptr);
}

void ZSceneManager::RenderRain()
{
    m_Rain.Render();
}

void ZSceneManager::RenderTracers()
{
    m_TracerManager.Render();
}

// ---- Selection state ---------------------------------------------------------------------------------------

void ZSceneManager::DeSelect(ZObject* object)
{
    // An object that is not selected returns early, without a change report or a GUI refresh.
    // Flags are cleared through borrowed pointers, so an object must leave the selection before it
    // is destroyed.
    if (object) {
        auto entry = std::find(m_Selection.begin(), m_Selection.end(), object);
        if (entry == m_Selection.end())
            return;
        (*entry)->FlagDisable(FlagSelected);
        m_Selection.erase(entry);
    } else {
        for (ZObject* selected : m_Selection)
            selected->FlagDisable(FlagSelected);
        m_Selection.clear();
    }
    SelectionChange();
    ZGetSceneGUI().RefreshSelectionBox();
}

// Setting changed back to 0 restarts the count in Update, so a change reported while another is
// pending again lasts until the second update.
void ZSceneManager::SelectionChange()
{
    m_SelectionChangePending = true;
    m_SelectionChanged = 0;
}

// ---- Accessors ---------------------------------------------------------------------------------------------

ZPlayer* ZSceneManager::GetPlayer(long index) const
{
    return m_Players[static_cast<size_t>(index)];
}

ZEntity* ZSceneManager::GetUpdEnt(long index) const
{
    return dynamic_cast<ZEntity*>(m_UpdatableEntities[static_cast<size_t>(index)]);
}

void ZSceneManager::SetConcatenateMatrix(const float* elements)
{
    // Null leaves the present matrix as it is; otherwise elements must hold at least 16 floats.
    if (!elements)
        return;
    for (int i = 0; i < 16; ++i)
        m_ConcatenateMatrix[i] = elements[i];
}

// player is the place in the scene's list, not the unique id by which AddObject matches units to
// players.
long ZSceneManager::GetPlayerUnitCount(long player) const
{
    const ZPlayer* p = m_Players[static_cast<size_t>(player)];
    return p ? p->GetObjectCount() : 0;
}

ZEntity* ZSceneManager::GetPlayerUnit(long player, long index) const
{
    const ZPlayer* p = m_Players[static_cast<size_t>(player)];
    return p ? p->GetObjectAt(index) : nullptr;
}

bool ZSceneManager::PushWater(ZEntity* entity)
{
    // Water records its own footprint on the ground map; it is never pushed as an ordinary obstacle.
    auto* general = dynamic_cast<ZGeneralEntity*>(entity);
    // A null entity fails the cast and answers false, like any entity that is not water.
    if (!general || general->IsWater() == 0)
        return false;
    if (auto* water = dynamic_cast<ZWater*>(general))
        water->Push();
    return true;
}

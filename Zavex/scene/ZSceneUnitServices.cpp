/*
 * Answers what units ask of the engine by looking up the scene or the responsible manager afresh
 * on each call, so no scene pointer is held that could go stale when a level ends. Calls that need
 * the scene have a neutral result when there is none: null, zero, a free line, or no action.
 * Paths, messages, effects and decals go to their own managers without asking for a scene. The
 * only state kept here is the battle mode handler.
 */
#include "scene/ZSceneUnitServices.h"

#include "core/ZMessage.h"
#include "core/ZMessageServer.h"
#include "render/ZCamera.h"
#include "render/ZDecalManager.h"
#include "render/ZEffectManager.h"
#include "render/ZParticleSystem.h"
#include "scene/ZSceneManager.h"
#include "render/ZTexture.h"
#include "render/ZTracerManager.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "units/ZUnitTypes.h"
#include "world/ZMap.h"
#include "world/ZPathManager.h"
#include "world/ZTerrainPoint.h"

namespace {
// Both the scene and its map may be absent, so callers test the one result for null instead of
// checking two steps.
ZMap* SceneMap()
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    return scene ? scene->GetMap() : nullptr;
}
} // namespace

ZSceneUnitServices& ZSceneUnitServices::GetDefault()
{
    // Built on the first call and shared from then on; a handler installed through one caller is
    // therefore seen by all users of this instance.
    static ZSceneUnitServices services;
    return services;
}

ZDynamicMap* ZSceneUnitServices::GetDynamicMap(bool air)
{
    ZMap* map = SceneMap();
    if (!map)
        return nullptr;
    return air ? map->GetAirDynamicMap() : map->GetDynamicMap();
}

float ZSceneUnitServices::GetGroundHeight(float x, float z)
{
    ZMap* map = SceneMap();
    // Without a map the ground counts as flat at height 0, so a caller can't tell a missing map
    // from real ground at that height.
    return map ? map->GetHeight(x, z) : 0.0f;
}

void ZSceneUnitServices::GetRange(float& xMin, float& xMax, float& zMin, float& zMax)
{
    // These are static camera values, so the range can be read even while no scene exists.
    xMin = ZCamera::RangeXMin;
    xMax = ZCamera::RangeXMax;
    zMin = ZCamera::RangeZMin;
    zMax = ZCamera::RangeZMax;
}

bool ZSceneUnitServices::RequestPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit)
{
    // Only PM_OK counts as success; every other result of the path manager is folded into false.
    // Both points go in as modifiable references, so a caller should not count on them being
    // unchanged afterwards.
    return ZPathManager::GetInstance().FindPath(start, goal, unit) == PM_OK;
}

void ZSceneUnitServices::PostUnitMessage(ZObject* sender, ZObject* receiver, const ZMessage& message,
                                         const _ZEUnitCommandData* data)
{
    // The server gets a local copy, which leaves the caller's const message untouched whatever
    // happens to the one that is posted.
    ZMessage copy = message;
    ZMessageServer& server = ZMessageServer::GetInstance();
    if (data)
        server.PostLocalMessage(copy, sender, receiver, 0.0f, ZMP_LOW, *data);
    else
        server.PostLocalMessage(copy, sender, receiver, 0.0f, ZMP_LOW, nullptr, 0);
}

long ZSceneUnitServices::GetPlayerCount()
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    return scene ? scene->GetNumPlayers() : 0;
}

ZPlayer* ZSceneUnitServices::GetPlayerAt(long index)
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    // The index is checked before the scene is asked: with 3 players, 0 to 2 reach GetPlayer,
    // while -1 and 3 give null.
    if (!scene || index < 0 || index >= scene->GetNumPlayers())
        return nullptr;
    return scene->GetPlayer(index);
}

ZObject* ZSceneUnitServices::FindObject(uint32_t objectId)
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    if (!scene)
        return nullptr;
    ZObject* object = scene->GetObjectA(objectId);
    // The lookup hands out a reference, which is given back at once. The caller therefore gets a
    // borrowed pointer: it must not release it, and must take its own reference to keep the object
    // beyond the scene's.
    if (object)
        object->Release(); // the scene keeps its own reference
    return object;
}

void ZSceneUnitServices::PostHitReport(ZObject* sender, uint32_t weaponId, const _ZEUnitCommandData& record,
                                       float delay)
{
    // The weapon travels in the message itself and the details in the record; no receiver is
    // named, unlike in PostUnitMessage.
    ZMessage message{ZUM_HITREPORT, weaponId, 0};
    ZMessageServer::GetInstance().PostGlobalMessage(message, sender, delay, ZMP_LOW, record);
}

void ZSceneUnitServices::StartBattleMode()
{
    if (m_BattleModeHandler)
        m_BattleModeHandler();
}

bool ZSceneUnitServices::IsLineFree(const ZVector3& from, const ZVector3& to, ZEntity** blocker)
{
    // Cleared first, so that the caller never reads a stale blocker when there is no scene and the
    // line is reported free.
    if (blocker)
        *blocker = nullptr;
    ZSceneManager* scene = ZSceneManager::FindInstance();
    return scene ? scene->Visible(from, to, blocker) : true;
}

void ZSceneUnitServices::AddTracer(const ZVector3& muzzle, const ZVector3& impact, float flightTime,
                                   unsigned long colour)
{
    if (ZSceneManager* scene = ZSceneManager::FindInstance())
        scene->GetTracerManager()->AddTracer(muzzle, impact, flightTime, colour, 8.0f);
}

uint32_t ZSceneUnitServices::GetNeutralPlayer()
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    // The mask keeps the result within 0 to 7, so it can index a table of eight: an ID of 9 would
    // come back as 1. Without a scene the answer is 0, which is also a valid player number.
    return scene ? scene->GetNeutralPlayerID() & 7u : 0;
}

uint32_t ZSceneUnitServices::GetLocalPlayer()
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    return scene ? scene->GetActivePlayerID() & 7u : 0;
}

void ZSceneUnitServices::Deselect(ZObject* unit)
{
    if (ZSceneManager* scene = ZSceneManager::FindInstance())
        scene->DeSelect(unit);
}

void ZSceneUnitServices::Select(ZObject* unit, bool voice)
{
    if (ZSceneManager* scene = ZSceneManager::FindInstance())
        scene->Select(unit, voice);
}

void ZSceneUnitServices::SelectionChange()
{
    if (ZSceneManager* scene = ZSceneManager::FindInstance())
        scene->SelectionChange();
}

void ZSceneUnitServices::FireEffect(ZObject* particleSystem, const ZVector3& at)
{
    // Callers hold the effect as a plain ZObject. A null pointer or an object of another type
    // fails the cast, and the call then does nothing.
    auto* system = dynamic_cast<ZParticleSystem*>(particleSystem);
    if (!system)
        return;
    // Fire is given a local copy, so the caller's const position can't be altered through it.
    ZVector3 position = at;
    ZEffectManager::GetInstance().Fire(system, position);
}

void ZSceneUnitServices::AddDecal(float x, float z, float radius, ZObject* texture, unsigned long lifeMs, bool last)
{
    // A texture object of the wrong type turns into null in the cast and is passed on as null; the
    // decal is still requested, unlike in FireEffect, which gives up.
    ZDecalManager::GetInstance().AddDecal(x, z, radius, dynamic_cast<ZTexture*>(texture), 0.0f, 1.0f, true, 1.0f,
                                          lifeMs, last);
}

void ZSceneUnitServices::AddTrackPrint(float x1, float z1, float x2, float z2, float width, ZObject* texture)
{
    ZDecalManager::GetInstance().AddDecal(x1, z1, x2, z2, width, dynamic_cast<ZTexture*>(texture), 11000, false);
}

ZDecal* ZSceneUnitServices::CreateMarkerDecal(float x, float z, float radius, ZObject* texture)
{
    return ZDecalManager::GetInstance().CreateDecal(x, z, radius, dynamic_cast<ZTexture*>(texture), 0.0f, 1.0f, true,
                                                    1.0f);
}

ZDecal* ZSceneUnitServices::CreateSelectionDecal(float x, float z, float radius, ZObject* texture)
{
    // Differs from the marker decal in two arguments only: 1.0f in place of 0.0f after the
    // texture, and false in place of true. Keep the two calls in step when the shared ones change.
    return ZDecalManager::GetInstance().CreateDecal(x, z, radius, dynamic_cast<ZTexture*>(texture), 1.0f, 1.0f, false,
                                                    1.0f);
}

/*
 * Answers the minimap's questions by asking the scene and the land-mine manager afresh on each
 * call; the class keeps no state of its own. The list methods clear the caller's vector and fill
 * it with snapshots, which age as the units move. A listed unit also carries its borrowed entity
 * pointer, which the caller can hand back to the flag, visibility and alert methods to act on the
 * live unit.
 */
#include "scene/ZMiniMapUnits.h"

#include "scene/ZSceneManager.h"
#include "units/ZEntity.h"
#include "units/ZLandMine.h"
#include "units/ZLandMineManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "units/ZWeaponEntity.h"

void ZMiniMapUnits::GetPlayerIDs(uint32_t& human, uint32_t& neutral) const
{
    const ZSceneManager& scene = ZSceneManager::GetInstance();
    human = scene.GetActivePlayerID();
    neutral = scene.GetNeutralPlayerID();
}

// Hands out the scene's own list of success goals by reference, so it changes when goals are added
// or cleared.
const std::vector<ZMISSIONGOAL>& ZMiniMapUnits::GetMissionGoals() const
{
    return ZSceneManager::GetInstance().GetMissionGoals();
}

ZEntity* ZMiniMapUnits::GetSpecialOption(int option) const
{
    return ZSceneManager::GetInstance().GetSpecialOption(option);
}

void ZMiniMapUnits::GetUnits(std::vector<Unit>& out) const
{
    out.clear();
    const ZSceneManager& scene = ZSceneManager::GetInstance();
    const long players = scene.GetNumPlayers();
    for (long p = 0; p < players; ++p) {
        ZPlayer* player = scene.GetPlayer(p);
        if (!player)
            continue;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZEntity* entity = player->GetObjectAt(i);
            if (!entity)
                continue;
            Unit unit;
            unit.entity = entity;
            unit.player = player->GetUniqueID();
            unit.playerActive = player->IsActive();
            // Null for entities of another type, for which inVehicle comes out false.
            auto* movable = dynamic_cast<ZMovableEntity*>(entity);
            unit.inVehicle = movable && movable->InVehicle();
            unit.dead = entity->IsDead();
            unit.disabled = entity->IsDisabled();
            // Entities that are no movable units keep their viewing range in the entity part.
            unit.viewingRange = movable ? movable->GetViewingRange() : entity->GetViewingRangeRef();
            unit.position = entity->GetPosition();
            unit.alert = entity->IsAlert();
            unit.alertTime = entity->GetAlertTime();
            out.push_back(unit);
        }
    }
}

bool ZMiniMapUnits::IsFlagSet(const ZEntity& unit, uint32_t mask) const
{
    return unit.IsFlagSet(mask);
}

void ZMiniMapUnits::FlagEnable(ZEntity& unit, uint32_t mask) const
{
    unit.FlagEnable(mask);
}

void ZMiniMapUnits::ClearUnitVisibility(ZEntity& unit) const
{
    unit.ClearUnitVisibility();
}

void ZMiniMapUnits::SetAlert(ZEntity& unit, bool alert) const
{
    unit.SetAlert(alert);
}

void ZMiniMapUnits::GetMines(bool intelligence, std::vector<ZVector3>& out) const
{
    // Cleared before the manager is looked up, so without a manager the caller gets an empty list.
    out.clear();
    ZLandMineManager* mines = ZLandMineManager::FindInstance();
    if (!mines)
        return;
    for (unsigned long i = 0; i < mines->GetMineCount(); ++i) {
        auto* mine = dynamic_cast<ZLandMine*>(mines->GetMineIndexed(i));
        // A hidden mine is listed with intelligence true and skipped with false; a removed one is
        // skipped in both cases.
        if (!mine || mine->IsRemoved() || !(mine->IsVisible() || intelligence))
            continue;
        out.push_back(mine->GetPosition());
    }
}

bool ZMiniMapUnits::GetStrikeTarget(ZEntity& entity, bool rocket, ZVector3& at) const
{
    // Written first, so at holds the entity's own position even when the answer is false because
    // the entity is not movable or has no weapon 0.
    at = entity.GetPosition();
    if (!rocket)
        return true;
    auto* carrier = dynamic_cast<ZMovableEntity*>(&entity);
    ZWeaponEntity* weapon = carrier ? carrier->GetWeapon(0) : nullptr;
    return weapon && weapon->GetRocketPosition(0, at);
}

#pragma once
// IMiniMapUnits: what the minimap asks of the units it shows: every player's units with what sight and dots
// need of each, their visibility flags and alert, the land mines, and where a strike in flight is headed.
// The units are opaque to this folder (borrowed pointers it never looks inside); the units folder answers and
// the facade installs the answers when the library loads (ZSetMiniMapUnits). ZGetMiniMapUnits never fails:
// without installed answers this base class knows no unit, no mine and no target. Main thread only.
#include "ZExport.h"
#include "core/ZVector3.h"

#include <cstdint>
#include <vector>

class ZEntity;
class ZSceneManager;

class ZAVEX_API IMiniMapUnits
{
public:
    // One unit of a player, read when the minimap's update starts.
    struct Unit
    {
        ZEntity* entity = nullptr; // borrowed
        uint32_t player = 0;       // the player's unique id
        bool playerActive = false;
        bool inVehicle = false;
        bool dead = false;
        bool disabled = false;
        float viewingRange = 0.0f;
        ZVector3 position;
        bool alert = false;
        float alertTime = 0.0f;
    };

    virtual ~IMiniMapUnits();

    // The units of every player of the scene, players and units in the scene's order (replaces out).
    virtual void GetUnits(ZSceneManager& scene, std::vector<Unit>& out) const;
    // The unit's object flags (ZObject::IsFlagSet, ZObject::FlagEnable).
    virtual bool IsFlagSet(const ZEntity& unit, uint32_t mask) const;
    virtual void FlagEnable(ZEntity& unit, uint32_t mask) const;
    // Forgets who saw the unit (ZEntity::ClearUnitVisibility).
    virtual void ClearUnitVisibility(ZEntity& unit) const;
    virtual void SetAlert(ZEntity& unit, bool alert) const;
    // Where the land mines lie that are not removed and are visible (every one with intelligence), in the
    // mine manager's order (replaces out).
    virtual void GetMines(bool intelligence, std::vector<ZVector3>& out) const;
    // The target of a strike: the entity's own place, or with rocket the place of its first weapon's first
    // rocket; false when there is none.
    virtual bool GetStrikeTarget(ZEntity& entity, bool rocket, ZVector3& at) const;
};

// Installs the units' answers (borrowed; null: the default answers again).
ZAVEX_API void ZSetMiniMapUnits(IMiniMapUnits* units);
// The installed answers, or the default ones. Borrowed.
ZAVEX_API const IMiniMapUnits& ZGetMiniMapUnits();

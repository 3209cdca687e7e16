#pragma once
// IMiniMapUnits: what the minimap asks of the scene and the units it shows: the human and the neutral
// player, every player's units with what sight and dots need of each, their visibility flags and alert, the
// land mines, the mission goals, the special options' entities and where a strike in flight is headed.
// The units are opaque to this folder (borrowed pointers it never looks inside); the scene's folder answers
// and the facade installs the answers when the library loads (ZSetMiniMapUnits). ZGetMiniMapUnits never
// fails: without installed answers this base class knows no player, unit, mine, goal or target. Main thread
// only.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "render/ZMISSIONGOAL.h"

#include <cstdint>
#include <vector>

class ZEntity;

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

    // The unique ids of the human (active) and the neutral player; both 0 without a scene.
    virtual void GetPlayerIDs(uint32_t& human, uint32_t& neutral) const;
    // The units of every player of the scene, players and units in the scene's order (replaces out).
    virtual void GetUnits(std::vector<Unit>& out) const;
    // The scene's success goals (empty without a scene).
    virtual const std::vector<ZMISSIONGOAL>& GetMissionGoals() const;
    // The entity standing for the special option, or null.
    virtual ZEntity* GetSpecialOption(int option) const;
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

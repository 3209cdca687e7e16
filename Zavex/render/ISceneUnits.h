#pragma once
// ISceneUnits: what the scene asks of the units and players part of the level. The scene files players, units
// and land mines as plain objects and nodes; this says which object is a player or an entity, which units a
// player has, and answers the questions the scene's update, drawing, selection, picking and mission rules ask
// about them. An object that is not of the kind a question is about gets the "nothing" answer (no player,
// no entity, not dead, not disabled, cannot move, no voices, no passengers).
//
// The units folder implements it and the facade installs that implementation when the library loads
// (ZSetSceneUnits). ZGetSceneUnits never returns null: without an installed implementation it answers with
// this base class, which knows no player, entity or mine and whose requests do nothing. Every pointer handed
// in or out is borrowed. Main thread only.
#include "ZExport.h"
#include "core/ZObjectArray.h"

#include <cstdint>

class ZEntity;
class ZMovableEntity;
class ZNode;
class ZObject;
class ZPlayer;
class ZVector3;
enum ENTID : int32_t;

class ZAVEX_API ISceneUnits
{
public:
    virtual ~ISceneUnits();

    // ---- Players ----------------------------------------------------------------------------------------
    // The object as a player; null when it is none.
    virtual ZPlayer* AsPlayer(ZObject* object);
    virtual uint32_t GetUniqueID(ZObject* player);
    virtual bool IsActive(ZObject* player);
    // Files unit with the player, which takes over one reference from the caller.
    virtual void AddUnit(ZObject* player, ZObject* unit);
    // The player's units in its order; an entry may be null.
    virtual long GetUnitCount(ZObject* player);
    virtual ZNode* GetUnit(ZObject* player, long index);
    // The player's unit with that object id, or with exactly that name; null when none.
    virtual ZObject* FindUnit(ZObject* player, uint32_t id);
    virtual ZObject* FindUnitByName(ZObject* player, const char* name);

    // ---- Entities ---------------------------------------------------------------------------------------
    // The object as an entity (null when it is none), and an entity or a movable unit as a node.
    virtual ZEntity* AsEntity(ZObject* object);
    virtual ZNode* AsNode(ZEntity* entity);
    virtual ZNode* AsNode(ZMovableEntity* unit);
    // True for an object that is no entity or an entity of the plain kind (ENTID_ENTITY): scenery that the
    // scene only draws.
    virtual bool IsScenery(ZObject* object);
    // True for an entity of that kind.
    virtual bool IsKind(ZObject* object, ENTID kind);
    // Applies the enter-scene modificator.
    virtual void EnterScene(ZObject* entity);
    virtual bool IsDead(ZObject* entity);
    virtual bool IsDisabled(ZObject* entity);
    // A movable unit whose moving is not disabled (its own state; dead or disabled are asked apart).
    virtual bool CanMove(ZObject* unit);
    // A movable unit whose rocket is in flight.
    virtual bool IsRocketLaunched(ZObject* unit);
    // The damage a movable unit's weapons do (0 for anything else), and an entity's armour.
    virtual float GetDamage(ZObject* unit);
    virtual uint32_t GetArmor(ZObject* entity);
    // Whether bullets pass the entity.
    virtual bool GetBulletPass(ZObject* entity);
    virtual void SetGroupNumber(ZObject* entity, int32_t group);
    // The voices of that kind of a movable unit; null for anything else.
    virtual const ZObjectArray* GetVoices(ZObject* unit, int kind);
    // The passengers of a movable unit; an entry may be null.
    virtual long GetPassengerCount(ZObject* unit);
    virtual ZNode* GetPassenger(ZObject* unit, long index);
    // Scales the unit's viewing range, maximum speed and every weapon's accuracy by factor, through the
    // properties of those names.
    virtual void ScaleForWeather(ZMovableEntity* unit, float factor);
    // The longest range of the unit's weapons.
    virtual float GetLongestWeaponRange(ZMovableEntity* unit);
    // Orders the unit to move to target (a move order of priority 2, posted at once, low band).
    virtual void PostMoveOrder(ZObject* unit, const ZVector3& target);
    // Hands scenery that is water to the water's own recording on the ground map and returns true; false
    // for every other entity.
    virtual bool PushWater(ZEntity* entity);

    // ---- Land mines -------------------------------------------------------------------------------------
    // The mines of the level, when the level has its mine manager (none is made for these); an entry may be
    // null.
    virtual unsigned long GetMineCount();
    virtual ZNode* GetMine(unsigned long index);
    // Runs the mines' per-frame update, when there is a mine manager.
    virtual void UpdateMines(float dt);
    // A mine still in place and shown that stands exactly at (x, z) on the ground; null when none. Asking
    // brings the level's mine manager into being.
    virtual ZNode* FindShownMineAt(float x, float z);
};

// Installs the implementation (borrowed; null: the default answers again).
ZAVEX_API void ZSetSceneUnits(ISceneUnits* units);
// The installed implementation, or the default one. Borrowed.
ZAVEX_API ISceneUnits& ZGetSceneUnits();

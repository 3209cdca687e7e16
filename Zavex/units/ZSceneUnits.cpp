/*
 * Answers questions about plain ZObject pointers by casting them to the unit class that knows the
 * answer and forwarding the call. Three small helpers do the casts and give null for a null
 * pointer or a foreign type, so such an object gets a neutral answer such as 0, false or null. The
 * mine methods go to the level's ZLandMineManager instead. Objects handed out are borrowed from
 * the player, unit or manager that holds them, and no state is kept here between calls.
 */
#include "units/ZSceneUnits.h"

#include "core/ZMessage.h"
#include "core/ZMessageServer.h"
#include "core/ZVector2.h"
#include "core/ZVector3.h"
#include "units/ZWater.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntity.h"
#include "units/ZGeneralEntity.h"
#include "units/ZLandMine.h"
#include "units/ZLandMineManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "units/ZUnitTypes.h"
#include "units/ZWeaponEntity.h"

namespace {
constexpr uint32_t MoveOrderPriority = 2;

// The cast checks the real type at run time, so callers may pass null or an object of another kind
// and need only test the result.
ZPlayer* Player(ZObject* object)
{
    return dynamic_cast<ZPlayer*>(object);
}

ZEntity* Entity(ZObject* object)
{
    return dynamic_cast<ZEntity*>(object);
}

ZMovableEntity* Movable(ZObject* object)
{
    return dynamic_cast<ZMovableEntity*>(object);
}
} // namespace

// ---- Players -----------------------------------------------------------------------------------------------

ZPlayer* ZSceneUnits::AsPlayer(ZObject* object)
{
    return Player(object);
}

// The 0 for a non-player means no player and should not be compared as if it were an id.
uint32_t ZSceneUnits::GetUniqueID(ZObject* player)
{
    ZPlayer* p = Player(player);
    return p ? p->GetUniqueID() : 0;
}

bool ZSceneUnits::IsActive(ZObject* player)
{
    ZPlayer* p = Player(player);
    return p && p->IsActive();
}

void ZSceneUnits::AddUnit(ZObject* player, ZObject* unit)
{
    if (ZPlayer* p = Player(player))
        p->AddObject(unit);
}

long ZSceneUnits::GetUnitCount(ZObject* player)
{
    ZPlayer* p = Player(player);
    return p ? p->GetObjectCount() : 0;
}

// The index goes to the player unchecked; only the player pointer is tested here.
ZNode* ZSceneUnits::GetUnit(ZObject* player, long index)
{
    ZPlayer* p = Player(player);
    return p ? p->GetObjectAt(index) : nullptr;
}

// The lookup hands over a reference of its own, which is given back at once. The caller must not
// release the result, and may use it only while the player still holds the unit.
ZObject* ZSceneUnits::FindUnit(ZObject* player, uint32_t id)
{
    ZPlayer* p = Player(player);
    ZObject* unit = p ? p->GetObjectByID(id) : nullptr;
    if (unit)
        unit->Release(); // the player keeps its own reference
    return unit;
}

// Follows the same borrowing rule as FindUnit.
ZObject* ZSceneUnits::FindUnitByName(ZObject* player, const char* name)
{
    ZPlayer* p = Player(player);
    ZObject* unit = p ? p->GetObjectByName(name) : nullptr;
    if (unit)
        unit->Release(); // the player keeps its own reference
    return unit;
}

// ---- Entities ----------------------------------------------------------------------------------------------

ZEntity* ZSceneUnits::AsEntity(ZObject* object)
{
    return Entity(object);
}

// The conversion to the base class needs the full class definition, which this file includes;
// callers can make do with a forward declaration.
ZNode* ZSceneUnits::AsNode(ZEntity* entity)
{
    return entity;
}

ZNode* ZSceneUnits::AsNode(ZMovableEntity* unit)
{
    return unit;
}

// Null and objects that are not entities count as scenery too, so true does not promise that there
// is an entity to work with.
bool ZSceneUnits::IsScenery(ZObject* object)
{
    ZEntity* entity = Entity(object);
    return !entity || entity->GetEntityID() == ENTID_ENTITY;
}

bool ZSceneUnits::IsKind(ZObject* object, ENTID kind)
{
    ZEntity* entity = Entity(object);
    return entity && entity->GetEntityID() == kind;
}

void ZSceneUnits::EnterScene(ZObject* entity)
{
    if (ZEntity* e = Entity(entity))
        e->ApplyModificator(ZEM_ENTERSCENE);
}

// False also covers null and non-entities, so it does not prove that the object is a living unit.
bool ZSceneUnits::IsDead(ZObject* entity)
{
    ZEntity* e = Entity(entity);
    return e && e->IsDead();
}

bool ZSceneUnits::IsDisabled(ZObject* entity)
{
    ZEntity* e = Entity(entity);
    return e && e->IsDisabled();
}

// Here the default leans the other way from IsDead: whatever is not a movable unit cannot move.
bool ZSceneUnits::CanMove(ZObject* unit)
{
    ZMovableEntity* movable = Movable(unit);
    return movable && !movable->IsMoveDisabled();
}

bool ZSceneUnits::IsRocketLaunched(ZObject* unit)
{
    ZMovableEntity* movable = Movable(unit);
    return movable && movable->IsRocketLaunched();
}

float ZSceneUnits::GetDamage(ZObject* unit)
{
    ZMovableEntity* movable = Movable(unit);
    return movable ? movable->GetDamage() : 0.0f;
}

uint32_t ZSceneUnits::GetArmor(ZObject* entity)
{
    ZEntity* e = Entity(entity);
    return e ? e->GetArmor() : 0;
}

bool ZSceneUnits::GetBulletPass(ZObject* entity)
{
    ZEntity* e = Entity(entity);
    return e && e->GetBulletPass();
}

void ZSceneUnits::SetGroupNumber(ZObject* entity, int32_t group)
{
    if (ZEntity* e = Entity(entity))
        e->SetGroupNumber(group);
}

// Points at the unit's own list, so the result must not outlive the unit. Null means the object is
// not a movable unit, which differs from a unit with an empty list.
const ZObjectArray* ZSceneUnits::GetVoices(ZObject* unit, int kind)
{
    ZMovableEntity* movable = Movable(unit);
    return movable ? &movable->GetVoices(kind) : nullptr;
}

long ZSceneUnits::GetPassengerCount(ZObject* unit)
{
    ZMovableEntity* movable = Movable(unit);
    return movable ? movable->GetPassengersCount() : 0;
}

ZNode* ZSceneUnits::GetPassenger(ZObject* unit, long index)
{
    ZMovableEntity* movable = Movable(unit);
    return movable ? movable->GetPassenger(index) : nullptr;
}

// Scales the values the unit reports now, not stored base values, so repeated calls build up: a
// viewing range of 40 scaled by 0.5 twice goes to 20 and then 10. Undoing a change takes the
// inverse factor, here 2, and a factor of 0 cannot be undone.
void ZSceneUnits::ScaleForWeather(ZMovableEntity* unit, float factor)
{
    if (!unit)
        return;
    float viewingRange = factor * unit->GetViewingRange();
    unit->SetProperty("ViewingRange", &viewingRange);
    float maxSpeed = factor * unit->GetMaxSpeed();
    unit->SetProperty("MaxSpeed", &maxSpeed);
    for (long i = 0; i < unit->GetWeaponsCount(); ++i) {
        ZWeaponEntity* weapon = unit->GetWeapon(i);
        // Empty weapon slots are passed over, so a gap does not stop the later weapons from being
        // scaled.
        if (!weapon)
            continue;
        float accuracy = factor * weapon->GetAccuracy();
        weapon->SetProperty("Accuracy", &accuracy);
    }
}

// The pair holds the minimum in x and the maximum in y.
float ZSceneUnits::GetLongestWeaponRange(ZMovableEntity* unit)
{
    return unit ? unit->GetMinMaxWeaponRange().y : 0.0f;
}

// The unit posts the order to itself, with a ground position and no target object.
void ZSceneUnits::PostMoveOrder(ZObject* unit, const ZVector3& target)
{
    _ZEUnitCommandData order(nullptr, target);
    ZMessage move = {ZUM_MOVE, 0, MoveOrderPriority};
    // The order travels as raw bytes with its size, so the receiver has to read them back as the
    // same _ZEUnitCommandData layout.
    ZMessageServer::GetInstance().PostLocalMessage(move, unit, unit, 0.0f, ZMP_LOW,
                                                   reinterpret_cast<const unsigned char*>(&order), sizeof(order));
}

// The result tells the caller whether the entity was water and so needs no ordinary push.
bool ZSceneUnits::PushWater(ZEntity* entity)
{
    // Water records its own footprint on the ground map; it is never pushed as an ordinary obstacle.
    auto* general = dynamic_cast<ZGeneralEntity*>(entity);
    if (!general || general->IsWater() == 0)
        return false;
    // True is returned even if this cast fails: something that reports itself as water is still
    // kept from being pushed as an obstacle.
    if (auto* water = dynamic_cast<ZWater*>(general))
        water->Push();
    return true;
}

// ---- Land mines --------------------------------------------------------------------------------------------

unsigned long ZSceneUnits::GetMineCount()
{
    // The manager may not exist, for which this lookup gives null; the level then simply has no
    // mines.
    ZLandMineManager* mines = ZLandMineManager::FindInstance();
    return mines ? mines->GetMineCount() : 0;
}

ZNode* ZSceneUnits::GetMine(unsigned long index)
{
    ZLandMineManager* mines = ZLandMineManager::FindInstance();
    // The index is checked before the manager is asked, so one past the end gives null.
    return mines && index < mines->GetMineCount() ? mines->GetMineIndexed(index) : nullptr;
}

void ZSceneUnits::UpdateMines(float dt)
{
    if (ZLandMineManager* mines = ZLandMineManager::FindInstance())
        mines->Update(dt);
}

// Compares x and z exactly and ignores height, so the caller must pass a mine's own coordinates:
// 10.001 does not find a mine at 10. Of several mines on one spot, the first in the manager's
// order that is visible and not removed is returned.
ZNode* ZSceneUnits::FindShownMineAt(float x, float z)
{
    ZLandMineManager& mines = ZLandMineManager::GetInstance();
    for (unsigned long i = 0; i < mines.GetMineCount(); ++i) {
        auto* mine = dynamic_cast<ZLandMine*>(mines.GetMineIndexed(i));
        if (!mine || mine->IsRemoved() || !mine->IsVisible())
            continue;
        const ZVector3& position = mine->GetPosition();
        if (position.x == x && position.z == z)
            return mine;
    }
    return nullptr;
}

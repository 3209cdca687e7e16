/*
 * Turns an entity sub-type into an object of the matching class, copies existing entities and
 * lists the sub-types with their display names. Creation and cloning share one path: a switch
 * picks the class, the sub-type is stored in the new object, and cloning reads that stored
 * sub-type back to make the same class again before assigning the values. The name list is a
 * separate table, so a new sub-type needs an entry there as well as a case in the switch.
 */
#include "units/ZEntityFactory.h"

#include "units/ZAirEntity.h"
#include "units/ZCarEntity.h"
#include "units/ZControllEntity.h"
#include "units/ZEntity.h"
#include "units/ZGeneralEntity.h"
#include "units/ZGunEntity.h"
#include "units/ZHumanEntity.h"
#include "units/ZLandMine.h"
#include "units/ZRocketLauncher.h"
#include "units/ZTankEntity.h"
#include "units/ZWater.h"

#include <cstdint>
#include <cstdio>
#include <new>

namespace {
struct EntityTypeName
{
    int32_t SubType;
    const char* Name;
};

// The sub-type list in its published order, ended by sub-type -1.
const EntityTypeName EntityTypeNames[] = {
    {ENTID_ENTITY, "Entity"},
    {ENTID_TANK, "Tank entity"},
    {ENTID_HUMAN, "Human entity"},
    {ENTID_AIR, "Air entity"},
    {ENTID_CAR, "Car entity"},
    {ENTID_WHEEL, "Wheel entity"},
    {ENTID_STEERINGWHEEL, "Steering wheel"},
    {ENTID_CATERPILLAR, "Caterpillar entity"},
    {ENTID_CHASIS, "Chasis entity"},
    {ENTID_DOME, "Dome entity"},
    {ENTID_GUN, "Gun entity"},
    {ENTID_LANDMINE, "Land mine entity"},
    {ENTID_CANNON, "Cannon entity"},
    {ENTID_VERTICALPROPELLER, "Vertical propeller entity"},
    {ENTID_HORIZONTALPROPELLER, "Horizontal propeller entity"},
    {ENTID_ROCKETLAUNCHER, "Rocket entity"},
    {ENTID_ANIMATED, "Animated entity"},
    {-1, nullptr},
};

// Shared by all clones with a generated name; a clone given a name does not use up a number.
uint32_t g_cloneCounter = 0;

ZEntity* MakeEntityOfClass(ENTID subType)
{
    switch (subType) {
    case ENTID_HUMAN:
        return new (std::nothrow) ZHumanEntity();
    case ENTID_CAR:
        return new (std::nothrow) ZCarEntity();
    case ENTID_TANK:
        return new (std::nothrow) ZTankEntity();
    case ENTID_AIR:
        return new (std::nothrow) ZAirEntity();
    case ENTID_WHEEL:
    case ENTID_STEERINGWHEEL:
    case ENTID_CATERPILLAR:
    case ENTID_CHASIS:
    case ENTID_DOME:
    case ENTID_VERTICALPROPELLER:
    case ENTID_HORIZONTALPROPELLER:
        return new (std::nothrow) ZControllEntity();
    case ENTID_GUN:
    case ENTID_CANNON:
        return new (std::nothrow) ZGunEntity();
    case ENTID_ROCKETLAUNCHER:
        return new (std::nothrow) ZRocketLauncher();
    case ENTID_LANDMINE:
        return new (std::nothrow) ZLandMine();
    case ENTID_GENERAL:
        return new (std::nothrow) ZGeneralEntity();
    case ENTID_WATER: // destructible scenery with its own surface
        return new (std::nothrow) ZWater();
    default:
        return new (std::nothrow) ZEntity();
    }
}
} // namespace

ZEntity* CreateEntityByType(ENTID subType)
{
    ZEntity* entity = MakeEntityOfClass(subType);
    // Several sub-types share one class, for example wheel and dome, so the stored id is what
    // still tells them apart and what a later clone goes by.
    if (entity)
        entity->SetEntityID(subType);
    return entity;
}

ZEntity* CloneEntity(ZEntity* source, const char* name)
{
    if (!source)
        return nullptr;
    ZEntity* clone = CreateEntityByType(source->GetEntityID());
    if (!clone)
        return nullptr;
    *clone = *source;
    if (name) {
        clone->SetName(name);
    } else {
        // Read after the assignment, which has brought over the source's description link. A copy
        // of a copy is therefore named after the common description, and a source without one
        // lends its own name.
        const ZObject* description = clone->GetDescriptionPtr() ? clone->GetDescriptionPtr() : source;
        // The 16 extra bytes hold "_EID", up to ten digits and the terminator. Counter 7 on "Tank"
        // gives "Tank_EID000007".
        char generated[ZObject::NameSize + 16]; // SetName keeps the first 63 characters
        std::snprintf(generated, sizeof(generated), "%s_EID%6.6u", description->GetName(), ++g_cloneCounter);
        clone->SetName(generated);
    }
    return clone;
}

bool GetEntityTypeInfo(int position, int* subType, char** name)
{
    if (position < 0)
        return false;
    // Walks from the start instead of indexing directly, so a position far past the end stops at
    // the terminator: 17 and 1000 both return false at i = 17.
    for (int i = 0; i <= position; ++i) {
        if (EntityTypeNames[i].SubType == -1)
            return false;
    }
    *subType = EntityTypeNames[position].SubType;
    *name = const_cast<char*>(EntityTypeNames[position].Name);
    return true;
}

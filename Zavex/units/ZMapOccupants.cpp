/*
 * Forwards each question of the obstacle maps to the entity passed in, so that they can work
 * through the interface alone. It keeps no state, and every call reads the entity's current value.
 */
#include "units/ZMapOccupants.h"

#include "units/ZEntity.h"

bool ZMapOccupants::IsPlain(const ZEntity& entity) const
{
    // The three kind tests compare for one exact sub-type, so at most one of them is true for an
    // entity, and for infantry (ENTID_HUMAN) none is.
    return entity.GetEntityID() == ENTID_ENTITY;
}

bool ZMapOccupants::IsScenery(const ZEntity& entity) const
{
    return entity.GetEntityID() == ENTID_GENERAL;
}

bool ZMapOccupants::IsAircraft(const ZEntity& entity) const
{
    return entity.GetEntityID() == ENTID_AIR;
}

float ZMapOccupants::GetWidth(ZEntity& entity) const
{
    return entity.GetWidth();
}

float ZMapOccupants::GetLength(ZEntity& entity) const
{
    return entity.GetLength();
}

ZVector3 ZMapOccupants::GetPosition(ZEntity& entity) const
{
    return entity.GetPosition();
}

ZVector3 ZMapOccupants::GetOrientation(ZEntity& entity) const
{
    return entity.GetOrientation();
}

ZBoundVolume* ZMapOccupants::GetBoundingVolume(ZEntity& entity) const
{
    return entity.GetBoundingVolume();
}

uint32_t ZMapOccupants::GetObjID(const ZEntity& entity) const
{
    return entity.GetObjID();
}

uint32_t ZMapOccupants::GetInfoWord(const ZEntity& entity) const
{
    return entity.GetInfo().GetWord();
}

unsigned long ZMapOccupants::GetStrength(const ZEntity& entity) const
{
    return entity.GetStrength();
}

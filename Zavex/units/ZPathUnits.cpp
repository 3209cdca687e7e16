/*
 * Passes each path finding question on to the unit itself and keeps no state; a null unit is
 * accepted throughout and gives 0, false or no action.
 */
#include "units/ZPathUnits.h"

#include "units/ZMovableEntity.h"

unsigned long ZPathUnits::GetObjID(const ZMovableEntity* unit) const
{
    return unit ? unit->GetObjID() : 0;
}

unsigned long ZPathUnits::GetObjID(const ZEntity* entity) const
{
    return entity ? entity->GetObjID() : 0;
}

float ZPathUnits::GetWidth(ZMovableEntity* unit) const
{
    return unit ? unit->GetWidth() : 0.0f;
}

bool ZPathUnits::IsAircraft(const ZMovableEntity* unit) const
{
    return unit && unit->GetEntityID() == ENTID_AIR;
}

uint32_t ZPathUnits::GetStrength(const ZMovableEntity* unit) const
{
    return unit ? static_cast<uint32_t>(unit->GetStrength()) : 0;
}

bool ZPathUnits::GoingClose(const ZMovableEntity* unit) const
{
    return unit && unit->GoingClose();
}

void ZPathUnits::HandOver(ZMovableEntity* unit, ZPath* path)
{
    if (!unit)
        return;
    // A null path is how a search without a result arrives, so it is not treated as an error here.
    if (path)
        unit->AttachPath(path);
    else
        unit->PathNotFound();
}

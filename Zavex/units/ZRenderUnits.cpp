/*
 * Forwards render requests to the unit or the obstacle map, taking a null unit as nothing to do,
 * not dead, or a zero vector.
 */
#include "units/ZRenderUnits.h"

#include "units/ZEntity.h"
#include "units/ZMovableEntity.h"
#include "world/ZDynamicMap.h"

void ZRenderUnits::AddRef(ZMovableEntity* unit)
{
    if (unit)
        unit->AddRef();
}

void ZRenderUnits::Release(ZMovableEntity* unit)
{
    if (unit)
        unit->Release();
}

bool ZRenderUnits::IsDead(ZMovableEntity* unit)
{
    // Null counts as not dead, so this answer alone does not prove that there is a unit.
    return unit && unit->IsDead();
}

ZVector3 ZRenderUnits::GetPosition(ZMovableEntity* unit)
{
    return unit ? unit->GetPosition() : ZVector3(0.0f, 0.0f, 0.0f);
}

ZVector3 ZRenderUnits::GetOrientation(ZMovableEntity* unit)
{
    return unit ? unit->GetOrientation() : ZVector3(0.0f, 0.0f, 0.0f);
}

void ZRenderUnits::PushObstacle(ZDynamicMap& map, ZObject* object)
{
    // Objects that are no entity, null included, are ignored.
    if (auto* entity = dynamic_cast<ZEntity*>(object))
        map.Push(entity);
}

void ZRenderUnits::PopObstacle(ZDynamicMap& map, ZObject* object)
{
    if (auto* entity = dynamic_cast<ZEntity*>(object))
        map.Pop(*entity, nullptr);
}

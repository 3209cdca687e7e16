/*
 * Keeps the borrowed units implementation and defines the answers given while there is none. These
 * answers agree with each other: no object converts to a player or an entity, counts are zero
 * wherever an indexed getter returns null, and requests change nothing. Loops over units,
 * passengers or mines therefore end before their first step.
 */
#include "render/ISceneUnits.h"

namespace {
ISceneUnits* s_units = nullptr;
} // namespace

ISceneUnits::~ISceneUnits() = default;

ZPlayer* ISceneUnits::AsPlayer(ZObject*)
{
    return nullptr;
}

uint32_t ISceneUnits::GetUniqueID(ZObject*)
{
    return 0;
}

bool ISceneUnits::IsActive(ZObject*)
{
    return false;
}

void ISceneUnits::AddUnit(ZObject*, ZObject*) {}

long ISceneUnits::GetUnitCount(ZObject*)
{
    return 0;
}

ZNode* ISceneUnits::GetUnit(ZObject*, long)
{
    return nullptr;
}

ZObject* ISceneUnits::FindUnit(ZObject*, uint32_t)
{
    return nullptr;
}

ZObject* ISceneUnits::FindUnitByName(ZObject*, const char*)
{
    return nullptr;
}

ZEntity* ISceneUnits::AsEntity(ZObject*)
{
    return nullptr;
}

ZNode* ISceneUnits::AsNode(ZEntity*)
{
    return nullptr;
}

ZNode* ISceneUnits::AsNode(ZMovableEntity*)
{
    return nullptr;
}

bool ISceneUnits::IsScenery(ZObject*)
{
    // The one answer here that is true: AsEntity returns null for every object, and an object that
    // is no entity counts as scenery.
    return true;
}

bool ISceneUnits::IsKind(ZObject*, ENTID)
{
    return false;
}

void ISceneUnits::EnterScene(ZObject*) {}

bool ISceneUnits::IsDead(ZObject*)
{
    return false;
}

bool ISceneUnits::IsDisabled(ZObject*)
{
    return false;
}

bool ISceneUnits::CanMove(ZObject*)
{
    // Unlike in IsDead and IsDisabled, false is the restrictive answer here: a unit the fallback
    // calls alive still cannot move.
    return false;
}

bool ISceneUnits::IsRocketLaunched(ZObject*)
{
    return false;
}

float ISceneUnits::GetDamage(ZObject*)
{
    return 0.0f;
}

uint32_t ISceneUnits::GetArmor(ZObject*)
{
    return 0;
}

bool ISceneUnits::GetBulletPass(ZObject*)
{
    return false;
}

void ISceneUnits::SetGroupNumber(ZObject*, int32_t) {}

const ZObjectArray* ISceneUnits::GetVoices(ZObject*, int)
{
    return nullptr;
}

long ISceneUnits::GetPassengerCount(ZObject*)
{
    return 0;
}

ZNode* ISceneUnits::GetPassenger(ZObject*, long)
{
    return nullptr;
}

void ISceneUnits::ScaleForWeather(ZMovableEntity*, float) {}

float ISceneUnits::GetLongestWeaponRange(ZMovableEntity*)
{
    return 0.0f;
}

void ISceneUnits::PostMoveOrder(ZObject*, const ZVector3&) {}

bool ISceneUnits::PushWater(ZEntity*)
{
    return false;
}

unsigned long ISceneUnits::GetMineCount()
{
    return 0;
}

ZNode* ISceneUnits::GetMine(unsigned long)
{
    return nullptr;
}

void ISceneUnits::UpdateMines(float) {}

ZNode* ISceneUnits::FindShownMineAt(float, float)
{
    return nullptr;
}

void ZSetSceneUnits(ISceneUnits* units)
{
    // Only the pointer is stored, so the implementation must stay alive until another one or null
    // is set.
    s_units = units;
}

ISceneUnits& ZGetSceneUnits()
{
    static ISceneUnits none;
    return s_units ? *s_units : none;
}

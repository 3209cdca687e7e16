/*
 * Keeps the borrowed units implementation and a fallback whose AddRef and Release are both empty.
 * Install the implementation before a reference is taken, so that both halves of a pair reach the
 * same object.
 */
#include "render/IRenderUnits.h"

namespace {
IRenderUnits* s_units = nullptr;
} // namespace

IRenderUnits::~IRenderUnits() = default;

void IRenderUnits::AddRef(ZMovableEntity*) {}

void IRenderUnits::Release(ZMovableEntity*) {}

bool IRenderUnits::IsDead(ZMovableEntity*)
{
    return false;
}

ZVector3 IRenderUnits::GetPosition(ZMovableEntity*)
{
    return ZVector3(0.0f, 0.0f, 0.0f);
}

ZVector3 IRenderUnits::GetOrientation(ZMovableEntity*)
{
    return ZVector3(0.0f, 0.0f, 0.0f);
}

void IRenderUnits::PushObstacle(ZDynamicMap&, ZObject*) {}

void IRenderUnits::PopObstacle(ZDynamicMap&, ZObject*) {}

void ZSetRenderUnits(IRenderUnits* units)
{
    s_units = units;
}

IRenderUnits& ZGetRenderUnits()
{
    static IRenderUnits none;
    return s_units ? *s_units : none;
}

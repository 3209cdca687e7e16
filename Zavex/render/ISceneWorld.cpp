/*
 * Keeps the borrowed world implementation and defines the answers given while there is none. AsMap
 * and GetGroundMap return null and the other methods accept that null, so their results can be
 * passed straight on. Output parameters are filled even when the answer is false.
 */
#include "render/ISceneWorld.h"

#include "core/ZVector3.h"

namespace {
ISceneWorld* s_world = nullptr;
} // namespace

ISceneWorld::~ISceneWorld() = default;

ZMap* ISceneWorld::AsMap(ZObject*)
{
    return nullptr;
}

ZDynamicMap* ISceneWorld::GetGroundMap(ZMap*)
{
    return nullptr;
}

float ISceneWorld::GetHeight(ZMap*, float, float)
{
    return 0.0f;
}

uint32_t ISceneWorld::GetMapWidth(ZMap*)
{
    return 0;
}

uint32_t ISceneWorld::GetMapHeight(ZMap*)
{
    return 0;
}

float ISceneWorld::GetTileTop(ZMap*, long, long)
{
    return 0.0f;
}

bool ISceneWorld::IntersectRayTile(ZMap*, const ZVector3&, const ZVector3&, long& tileX, long& tileZ, ZVector3& point)
{
    tileX = 0;
    tileZ = 0;
    point = ZVector3();
    return false;
}

bool ISceneWorld::GetObstacle(ZDynamicMap*, long, long, ZEntity** occupant)
{
    // The caller may pass null when it needs only the flag; otherwise an old entity pointer is
    // cleared.
    if (occupant)
        *occupant = nullptr;
    return false;
}

void ISceneWorld::PushObstacle(ZDynamicMap*, ZEntity*) {}

void ISceneWorld::SetViewBounds(const ZVector3&, const ZVector3&) {}

void ISceneWorld::GetViewBounds(ZVector3& min, ZVector3& max)
{
    // SetViewBounds stores nothing in the fallback, so bounds set through it do not come back
    // here.
    min = ZVector3();
    max = ZVector3();
}

void ISceneWorld::DeliverPaths() {}

ZEntity* ISceneWorld::GetScriptEntity()
{
    return nullptr;
}

void ISceneWorld::ForgetScriptEntity() {}

void ZSetSceneWorld(ISceneWorld* world)
{
    s_world = world;
}

ISceneWorld& ZGetSceneWorld()
{
    static ISceneWorld none;
    return s_world ? *s_world : none;
}

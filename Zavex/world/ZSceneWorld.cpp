/*
 * Passes the scene's questions about the terrain on to the map, its ground obstacle map, the path
 * manager and the script code. A missing map answers null or zero, except that ray and obstacle
 * queries fall back to the base class. Nothing is stored here: the view bounds live in class-wide
 * ZMap fields, which ZTerrainRender reads to choose its blocks, so one pair of bounds serves
 * whichever map is drawn.
 */
#include "world/ZSceneWorld.h"

#include "core/ZVector3.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"
#include "world/ZMapScriptEntity.h"
#include "world/ZPathManager.h"

namespace {
// The pick ray searches the nearest squares first.
constexpr int NearestFirst = 1;
} // namespace

ZMap* ZSceneWorld::AsMap(ZObject* object)
{
    // dynamic_cast gives null for a null object or one that is not a ZMap, and the other queries
    // accept that null.
    return dynamic_cast<ZMap*>(object);
}

ZDynamicMap* ZSceneWorld::GetGroundMap(ZMap* map)
{
    return map ? map->GetDynamicMap() : nullptr;
}

float ZSceneWorld::GetHeight(ZMap* map, float x, float z)
{
    return map ? map->GetHeight(x, z) : 0.0f;
}

uint32_t ZSceneWorld::GetMapWidth(ZMap* map)
{
    return map ? map->GetMapWidth() : 0;
}

uint32_t ZSceneWorld::GetMapHeight(ZMap* map)
{
    return map ? map->GetMapHeight() : 0;
}

float ZSceneWorld::GetTileTop(ZMap* map, long x, long z)
{
    return map ? static_cast<float>(map->GetTileHeight(x, z)) * ZMap::HeightScale : 0.0f;
}

bool ZSceneWorld::IntersectRayTile(ZMap* map, const ZVector3& origin, const ZVector3& direction, long& tileX,
                                   long& tileZ, ZVector3& point)
{
    if (!map)
        return ISceneWorld::IntersectRayTile(map, origin, direction, tileX, tileZ, point);
    return map->IntersectRayTile(origin, direction, tileX, tileZ, point, NearestFirst);
}

bool ZSceneWorld::GetObstacle(ZDynamicMap* ground, long x, long z, ZEntity** occupant)
{
    if (!ground)
        return ISceneWorld::GetObstacle(ground, x, z, occupant);
    return ground->GetObstacle(x, z, occupant);
}

void ZSceneWorld::PushObstacle(ZDynamicMap* ground, ZEntity* entity)
{
    if (ground)
        ground->Push(entity);
}

void ZSceneWorld::SetViewBounds(const ZVector3& min, const ZVector3& max)
{
    ZMap::FrustumMin = min;
    ZMap::FrustumMax = max;
}

void ZSceneWorld::GetViewBounds(ZVector3& min, ZVector3& max)
{
    min = ZMap::FrustumMin;
    max = ZMap::FrustumMax;
}

void ZSceneWorld::DeliverPaths()
{
    ZPathManager::GetInstance().DeliverPaths();
}

ZEntity* ZSceneWorld::GetScriptEntity()
{
    return LastAddedEntity;
}

void ZSceneWorld::ForgetScriptEntity()
{
    // Only the pointer is cleared; the entity itself is not destroyed.
    LastAddedEntity = nullptr;
}

/*
 * Passes render code's questions about the ground on to the map given in each call and keeps no
 * state of its own, so limits and fallbacks are those of ZMap's queries.
 */
#include "world/ZMapGround.h"

#include "core/ZVector3.h"
#include "world/ZMap.h"
#include "world/ZMiniMap.h"
#include "world/ZVERTEXMAP.h"

float ZMapGround::GetHeight(const ZMap& map, float x, float z) const
{
    return map.GetHeight(x, z);
}

bool ZMapGround::IntersectRayTile(ZMap& map, const ZVector3& origin, const ZVector3& direction, long& tileX,
                                  long& tileY, ZVector3& point, int order) const
{
    return map.IntersectRayTile(origin, direction, tileX, tileY, point, order);
}

uint32_t ZMapGround::GetMapWidth(const ZMap& map) const
{
    return map.GetMapWidth();
}

uint32_t ZMapGround::GetMapHeight(const ZMap& map) const
{
    return map.GetMapHeight();
}

// On false, position and normal keep the caller's old values.
bool ZMapGround::GetTileVertex(const ZMap& map, long x, long y, ZVector3& position, ZVector3& normal) const
{
    const ZVERTEXMAP* vertex = map.GetTileVertex(x, y);
    if (!vertex)
        return false;
    position = vertex->position;
    normal = vertex->normal;
    return true;
}

// Null for a map without a minimap, so callers must cope without fog.
ZTexture* ZMapGround::GetFogTexture(const ZMap& map) const
{
    const ZMiniMap* miniMap = map.GetMiniMap();
    return miniMap ? miniMap->GetFogTexture() : nullptr;
}

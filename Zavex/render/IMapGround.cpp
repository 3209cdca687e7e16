/*
 * Keeps two independent borrowed pointers, the installed terrain answers and the scene's current
 * map, and defines the answers used while no terrain is installed.
 */
#include "render/IMapGround.h"

#include "core/ZVector3.h"

namespace {
IMapGround* s_ground = nullptr;
ZMap* s_sceneMap = nullptr;
} // namespace

IMapGround::~IMapGround() = default;

float IMapGround::GetHeight(const ZMap&, float, float) const
{
    return 0.0f;
}

bool IMapGround::IntersectRayTile(ZMap&, const ZVector3&, const ZVector3&, long& tileX, long& tileY, ZVector3& point,
                                  int) const
{
    // The outputs are written on a miss too, so they never stay unset; tile (0, 0) alone is
    // therefore no proof of a hit.
    tileX = 0;
    tileY = 0;
    point = ZVector3(0.0f, 0.0f, 0.0f);
    return false;
}

uint32_t IMapGround::GetMapWidth(const ZMap&) const
{
    return 0;
}

uint32_t IMapGround::GetMapHeight(const ZMap&) const
{
    return 0;
}

bool IMapGround::GetTileVertex(const ZMap&, long, long, ZVector3&, ZVector3&) const
{
    return false;
}

ZTexture* IMapGround::GetFogTexture(const ZMap&) const
{
    return nullptr;
}

void ZSetMapGround(IMapGround* ground)
{
    s_ground = ground;
}

IMapGround& ZGetMapGround()
{
    static IMapGround none;
    return s_ground ? *s_ground : none;
}

void ZSetSceneMap(ZMap* map)
{
    s_sceneMap = map;
}

ZMap* ZGetSceneMap()
{
    return s_sceneMap;
}

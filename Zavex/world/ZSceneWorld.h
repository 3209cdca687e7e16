#pragma once
// ZSceneWorld: the world folder's answers to the scene (ISceneWorld): the terrain map is a ZMap, its ground
// obstacle map a ZDynamicMap, the view bounds are ZMap's class-wide FrustumMin and FrustumMax, paths come
// from ZPathManager and the script entity is the map script's LastAddedEntity. Stateless; the facade
// installs one.
#include "render/ISceneWorld.h"

class ZSceneWorld : public ISceneWorld
{
public:
    ZMap* AsMap(ZObject* object) override;
    ZDynamicMap* GetGroundMap(ZMap* map) override;
    float GetHeight(ZMap* map, float x, float z) override;
    uint32_t GetMapWidth(ZMap* map) override;
    uint32_t GetMapHeight(ZMap* map) override;
    float GetTileTop(ZMap* map, long x, long z) override;
    bool IntersectRayTile(ZMap* map, const ZVector3& origin, const ZVector3& direction, long& tileX, long& tileZ,
                          ZVector3& point) override;

    bool GetObstacle(ZDynamicMap* ground, long x, long z, ZEntity** occupant) override;
    void PushObstacle(ZDynamicMap* ground, ZEntity* entity) override;

    void SetViewBounds(const ZVector3& min, const ZVector3& max) override;
    void GetViewBounds(ZVector3& min, ZVector3& max) override;
    void DeliverPaths() override;
    ZEntity* GetScriptEntity() override;
    void ForgetScriptEntity() override;
};

#pragma once
// ISceneWorld: what the scene asks of the map part of the level: which filed object is the terrain map, its
// heights, tiles and pick ray, its ground obstacle map, the ground bounds of the last view cull that the map
// and its neighbours read, the hand-over of found paths to their units, and the entity the map script placed
// last (the target of a mission goal declared after it).
//
// The world folder implements it and the facade installs that implementation when the library loads
// (ZSetSceneWorld). ZGetSceneWorld never returns null: without an installed implementation it answers with
// this base class, which knows no map (no obstacle map, heights 0, a pick ray that meets nothing, view bounds
// at the origin, no script entity) and whose requests do nothing. Every pointer handed in or out is
// borrowed. Main thread only.
#include "ZExport.h"

#include <cstdint>

class ZDynamicMap;
class ZEntity;
class ZMap;
class ZObject;
class ZVector3;

class ZAVEX_API ISceneWorld
{
public:
    virtual ~ISceneWorld();

    // ---- The terrain map (every map argument may be null: the "nothing" answer) --------------------------
    // The object as a terrain map; null when it is none.
    virtual ZMap* AsMap(ZObject* object);
    // The map's ground obstacle map, or null.
    virtual ZDynamicMap* GetGroundMap(ZMap* map);
    // The terrain height at world (x, z).
    virtual float GetHeight(ZMap* map, float x, float z);
    // The map's size in tiles along world x and world z.
    virtual uint32_t GetMapWidth(ZMap* map);
    virtual uint32_t GetMapHeight(ZMap* map);
    // The height of tile (x, z) in world units (its height steps times the map's height scale).
    virtual float GetTileTop(ZMap* map, long x, long z);
    // The tile where the ray meets the terrain (nearest squares searched first) and the meeting point; false
    // for a miss.
    virtual bool IntersectRayTile(ZMap* map, const ZVector3& origin, const ZVector3& direction, long& tileX,
                                  long& tileZ, ZVector3& point);

    // ---- The ground obstacle map -------------------------------------------------------------------------
    // Whether tile (x, z) holds an obstacle; occupant receives the entity standing there, or null.
    virtual bool GetObstacle(ZDynamicMap* ground, long x, long z, ZEntity** occupant);
    // Records the entity as an obstacle.
    virtual void PushObstacle(ZDynamicMap* ground, ZEntity* entity);

    // ---- View bounds, paths and the map script -----------------------------------------------------------
    // The ground bounds (x, 0, z) of the last view cull, as the map and the minimap read them.
    virtual void SetViewBounds(const ZVector3& min, const ZVector3& max);
    virtual void GetViewBounds(ZVector3& min, ZVector3& max);
    // Hands the paths the path thread found to their units.
    virtual void DeliverPaths();
    // The entity the map script placed last, or null; Forget clears it.
    virtual ZEntity* GetScriptEntity();
    virtual void ForgetScriptEntity();
};

// Installs the implementation (borrowed; null: the default answers again).
ZAVEX_API void ZSetSceneWorld(ISceneWorld* world);
// The installed implementation, or the default one. Borrowed.
ZAVEX_API ISceneWorld& ZGetSceneWorld();

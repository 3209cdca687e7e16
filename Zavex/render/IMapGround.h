#pragma once
// IMapGround: what render code asks of the scene's terrain map: ground heights, where a ray meets the
// ground, the terrain's grid of vertices and the fog-of-war texture of its minimap. The map is opaque to this
// folder (a borrowed pointer it never looks inside); the terrain folder answers the questions and the facade
// installs that answer when the library loads (ZSetMapGround). ZGetMapGround never returns null: without an
// installed answer this base class answers "no ground" (height 0, every ray misses, an empty grid, no fog).
// Which map the running scene holds is published here by the scene itself (ZSetSceneMap), so render code
// finds the ground without reaching up to the scene. Main thread only.
#include "ZExport.h"

#include <cstdint>

class ZMap;
class ZTexture;
class ZVector3;

class ZAVEX_API IMapGround
{
public:
    virtual ~IMapGround();

    // Terrain height at world (x, z) (ZMap::GetHeight).
    virtual float GetHeight(const ZMap& map, float x, float z) const;
    // Where the ray meets the terrain (ZMap::IntersectRayTile with that search order).
    virtual bool IntersectRayTile(ZMap& map, const ZVector3& origin, const ZVector3& direction, long& tileX,
                                  long& tileY, ZVector3& point, int order) const;
    // Tiles along world x and z; 0 before the map is made.
    virtual uint32_t GetMapWidth(const ZMap& map) const;
    virtual uint32_t GetMapHeight(const ZMap& map) const;
    // The position and normal of the vertex of tile (x, y); false outside the map.
    virtual bool GetTileVertex(const ZMap& map, long x, long y, ZVector3& position, ZVector3& normal) const;
    // The fog-of-war texture of the map's minimap; null without a minimap. Borrowed.
    virtual ZTexture* GetFogTexture(const ZMap& map) const;
};

// Installs the terrain's answers (borrowed; null: the default answers again).
ZAVEX_API void ZSetMapGround(IMapGround* ground);
// The installed answers, or the default ones. Borrowed.
ZAVEX_API IMapGround& ZGetMapGround();
// The terrain map of the running scene (borrowed; null: none). The scene sets it when it files a map and
// clears it when the map goes.
ZAVEX_API void ZSetSceneMap(ZMap* map);
ZAVEX_API ZMap* ZGetSceneMap();

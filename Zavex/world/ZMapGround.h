#pragma once
// ZMapGround: the terrain map's answers to what render code asks of the ground (IMapGround), read from the
// map itself and its minimap. Installed by the facade when the library loads. Main thread only.
#include "ZExport.h"
#include "render/IMapGround.h"

class ZAVEX_API ZMapGround : public IMapGround
{
public:
    float GetHeight(const ZMap& map, float x, float z) const override;
    bool IntersectRayTile(ZMap& map, const ZVector3& origin, const ZVector3& direction, long& tileX, long& tileY,
                          ZVector3& point, int order) const override;
    uint32_t GetMapWidth(const ZMap& map) const override;
    uint32_t GetMapHeight(const ZMap& map) const override;
    bool GetTileVertex(const ZMap& map, long x, long y, ZVector3& position, ZVector3& normal) const override;
    ZTexture* GetFogTexture(const ZMap& map) const override;
};

#pragma once
// ZPathMapSource: what the path manager reads of the level's terrain when it builds its navigation data
// (ZPathManager::LoadFromPMap): the map size, each tile's height and blocked flag, and the two dynamic
// obstacle maps with their breakable scenery. The terrain map is read through it; tests implement it over
// small grids. Everything here is read on the path thread while the level's map exists.
#include "ZExport.h"

class ZDynamicMap;

class ZAVEX_API ZPathMapSource
{
public:
    /* 0 */ virtual ~ZPathMapSource() = default;

    // Size of the map in tiles.
    /* 1 */ virtual long GetWidth() = 0;
    /* 2 */ virtual long GetHeight() = 0;
    // The tile's height byte (0..255); 255 outside the map.
    /* 3 */ virtual unsigned char GetTileHeight(long x, long y) = 0;
    // False outside the map; otherwise true with blocked set to the tile's blocked flag.
    /* 4 */ virtual bool GetTile(long x, long y, bool& blocked) = 0;
    // The ground and the air obstacle maps (borrowed; null when the map has none).
    /* 5 */ virtual ZDynamicMap* GetDynamicMap() = 0;
    /* 6 */ virtual ZDynamicMap* GetAirDynamicMap() = 0;
};

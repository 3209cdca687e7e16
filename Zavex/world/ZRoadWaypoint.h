#pragma once
// ZRoadWaypoint: one record of a road-map route. A route alternates walks inside an area (even records)
// with one-step crossings between sectors (odd records): walk to the first gate, gate, walk, ..., walk to
// the goal. Tiles are map tiles (x, y).
#include <cstdint>

struct ZRoadWaypoint
{
    enum : int32_t
    {
        Walk = 0,  // from and to lie in the same area
        Gate = 1,  // one step across a sector border, from the near tile to the far tile
        Bridge = 2 // a step onto or off a bridge
    };

    int32_t fromX = 0;
    int32_t fromY = 0;
    int32_t toX = 0;
    int32_t toY = 0;
    int32_t kind = Walk;
};

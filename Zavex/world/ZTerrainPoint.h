#pragma once
// ZTerrainPoint: a tile position (x, y) = world (x, z), one tile per world unit, as the path finders write it
// and the units follow it. Besides x and y the path code reads and writes only `length` (the distance from
// the previous point of its path, 0 for the first); the other fields belong to the units and are copied along.
#include "ZExport.h"

#include <cstdint>

class ZAVEX_API ZTerrainPoint
{
public:
    ZTerrainPoint() = default;
    ZTerrainPoint(int32_t px, int32_t py)
        : x(px)
        , y(py)
    {}
    ZTerrainPoint(const ZTerrainPoint&) = default;
    ZTerrainPoint& operator=(const ZTerrainPoint&) = default;

    // Equality is by position only.
    bool operator==(const ZTerrainPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const ZTerrainPoint& other) const { return !(*this == other); }
    // True when both coordinates are smaller (a partial order, not a sort key).
    bool operator<(const ZTerrainPoint& other) const { return x < other.x && y < other.y; }

    int32_t x = 0;
    int32_t y = 0;
    uint32_t word0 = 0;  // unit data, copied along
    float length = 0.0f; // distance from the previous point of the path; 0 for the first
    uint32_t word1 = 0;  // unit data, copied along
    uint8_t stop = 0;    // the unit waits at this point
    uint8_t byte1 = 0;   // unit data, copied along
};

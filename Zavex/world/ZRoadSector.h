#pragma once
// ZRoadSector and its records: the areas (tiles connected inside one 32 x 32 sector) and the links between
// areas of neighbouring sectors that a road map keeps per sector.
#include <cstdint>

struct ZRoadArea
{
    enum : int32_t
    {
        Open = 0,
        Closed = 1,
        New = 2
    };

    int32_t seedX = 0; // the area's first tile in scan order
    int32_t seedY = 0;
    int32_t parentSector = -1; // route search back pointer; -1, -1 at the start area
    int32_t parentArea = -1;
    int32_t state = New;
    int32_t cost = 0; // route search g
};

struct ZRoadLink
{
    enum : int32_t
    {
        Neighbour = 1,
        Bridge = 2
    };

    int32_t fromArea = 0; // label in this sector
    int32_t x1 = 0;       // tile in this sector
    int32_t y1 = 0;
    int32_t toSector = 0;
    int32_t toArea = 0;
    int32_t x2 = 0; // tile in the other sector
    int32_t y2 = 0;
    int32_t kind = Neighbour;
};

struct ZRoadSector
{
    // A sector keeps at most this many areas and links; the road map drops what does not fit.
    static constexpr int MaxAreas = 32;
    static constexpr int MaxLinks = 32;

    uint8_t areaCount = 0;
    ZRoadArea areas[MaxAreas];
    uint8_t linkCount = 0;
    ZRoadLink links[MaxLinks];
};

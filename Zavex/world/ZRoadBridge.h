#pragma once
// ZRoadBridge: a bridge a road map links across, kept in a singly linked list. p1 and p4 are the banks,
// p2 and p3 points on the bridge (p2 beside p1, p3 beside p4).
#include "world/ZTerrainPoint.h"

struct ZRoadBridge
{
    ZTerrainPoint p1;
    ZTerrainPoint p2;
    ZTerrainPoint p3;
    ZTerrainPoint p4;
    ZRoadBridge* next = nullptr;
};

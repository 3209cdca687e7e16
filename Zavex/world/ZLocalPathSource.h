#pragma once
// ZLocalPathSource: what a road-map path finder asks of the path service for each leg of its route: one
// local search between two tiles for a unit. The path manager implements it.
#include "ZExport.h"
#include "world/ZPMRV.h"

class ZMovableEntity;
class ZPath;
class ZTerrainPoint;

class ZAVEX_API ZLocalPathSource
{
public:
    /* 0 */ virtual ~ZLocalPathSource() = default;

    // PM_OK with *out the found path (borrowed scratch path, valid until the service's next search) or null
    // when nothing useful was found; PM_FAIL with *out null when the search could not run. goingClose makes
    // a ground unit search with footprint 0 (it may step onto its target's tiles).
    /* 1 */ virtual ZPMRV FindLocalPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit, ZPath** out,
                                        bool goingClose) = 0;
};

#pragma once
// ZPMRV: results of the path service.
#include <cstdint>

enum ZPMRV : int32_t
{
    PM_OK = 0,
    PM_FAIL = 1,       // no request slot, finder or path, or the search failed
    PM_NOT_LOADED = 2, // no map loaded
    PM_BLOCKED_END = 5 // an end point lies off the map or in an obstacle
};

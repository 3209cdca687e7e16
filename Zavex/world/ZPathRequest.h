#pragma once
// ZPathRequest: one of the path manager's 512 request slots. The main thread fills a free slot in
// ZPathManager::FindPath and the path thread takes it in ZPathManager::Update.
//
// The used byte is the hand-over: 0 free, 2 claimed by a writer that is filling the fields, 1 queued. A
// writer claims a free slot with a compare-and-set (0 -> 2), so two writers never fill the same slot, and
// publishes it with a release store of 1; the path thread reads 1 with acquire order, copies the fields and
// frees the slot with a release store of 0. Nobody writes the fields of a slot it has not claimed.
//
// Besides start, goal and unit the slot carries what the search needs to know of the unit, read on the
// main thread when the request is made (its object id, size class, kind, strength and whether it only has to
// come close), so that the path thread reads neither the unit's changing fields nor the installed IPathUnits.
#include "world/ZTerrainPoint.h"

#include <atomic>
#include <cstdint>

class ZMovableEntity;

struct ZPathRequest
{
    enum : uint8_t
    {
        Free = 0,
        Queued = 1,
        Claimed = 2
    };

    ZTerrainPoint start;
    ZTerrainPoint goal;
    ZMovableEntity* unit = nullptr; // borrowed; lives until the path thread is joined
    uint8_t widthClass = 0;         // 0..3, before the aircraft rule
    bool aircraft = false;          // entity sub-type 4
    uint32_t strength = 0;
    unsigned long unitId = 0;
    bool goingClose = false;
    std::atomic<uint8_t> used{Free};
};

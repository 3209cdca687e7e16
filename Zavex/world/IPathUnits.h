#pragma once
// IPathUnits: what path finding asks of the units it finds paths for, and how it hands a result over. The
// units are opaque to this folder (borrowed pointers it never looks inside); the units folder implements the
// questions and the facade installs that implementation when the library loads (ZSetPathUnits).
//
// Threads: the queries (ids, size, kind, strength, going-close) are also asked on the path thread and must
// read only what the unit keeps safe for that; HandOver is called on the main thread only.
#include "ZExport.h"

#include <cstdint>

class ZEntity;
class ZMovableEntity;
class ZPath;

class IPathUnits
{
public:
    /* 0 */ virtual ~IPathUnits() = default;

    // The unit's object id (0 for null).
    /* 1 */ virtual unsigned long GetObjID(const ZMovableEntity* unit) const = 0;
    /* 2 */ virtual unsigned long GetObjID(const ZEntity* entity) const = 0;
    /* 3 */ virtual float GetWidth(ZMovableEntity* unit) const = 0;
    /* 4 */ virtual bool IsAircraft(const ZMovableEntity* unit) const = 0;
    /* 5 */ virtual uint32_t GetStrength(const ZMovableEntity* unit) const = 0;
    // Whether the unit only has to come close to its goal.
    /* 6 */ virtual bool GoingClose(const ZMovableEntity* unit) const = 0;
    // Hands a found path to the unit (path non-null), or tells it none was found (path null).
    /* 7 */ virtual void HandOver(ZMovableEntity* unit, ZPath* path) = 0;
};

// Installs the units' implementation (borrowed; null removes it: then ids read 0, units have no size, kind
// or strength, and hand-overs are dropped).
ZAVEX_API void ZSetPathUnits(IPathUnits* units);
// The installed implementation, or null.
ZAVEX_API IPathUnits* ZGetPathUnits();

#pragma once
// IRenderUnits: what render code asks of the units it follows and files. The units are opaque to this folder
// (borrowed pointers it never looks inside); the units folder implements the questions and the facade
// installs that implementation when the library loads (ZSetRenderUnits). ZGetRenderUnits never returns
// null: without an installed implementation this base class does nothing (no reference is taken or given
// back, a followed unit stays alive at the origin, nothing reaches an obstacle map). Main thread only.
#include "ZExport.h"
#include "core/ZVector3.h"

class ZDynamicMap;
class ZMovableEntity;
class ZObject;

class ZAVEX_API IRenderUnits
{
public:
    virtual ~IRenderUnits();

    // Takes / gives back one reference on a unit (AddRef / Release of the unit; null is ignored).
    virtual void AddRef(ZMovableEntity* unit);
    virtual void Release(ZMovableEntity* unit);
    // Whether the unit is dead, and where it stands and looks (ZNode::GetPosition, ZNode::GetOrientation).
    // The default: alive at the origin, looking nowhere.
    virtual bool IsDead(ZMovableEntity* unit);
    virtual ZVector3 GetPosition(ZMovableEntity* unit);
    virtual ZVector3 GetOrientation(ZMovableEntity* unit);
    // Pushes the object into the obstacle map (ZDynamicMap::Push), or takes it out (ZDynamicMap::Pop with no
    // position), when it is an entity; any other object is left alone.
    virtual void PushObstacle(ZDynamicMap& map, ZObject* object);
    virtual void PopObstacle(ZDynamicMap& map, ZObject* object);
};

// Installs the units' implementation (borrowed; null: the default does nothing again).
ZAVEX_API void ZSetRenderUnits(IRenderUnits* units);
// The installed implementation, or the default one. Borrowed.
ZAVEX_API IRenderUnits& ZGetRenderUnits();

#pragma once
// The map script's current entity: the entity that the last entity-placing map-script call placed, or null
// when that call placed none. The next map-script calls (patrol route, weapon, property) and the scene's
// mission goals refer to it; the scene's Clear sets it to null. Borrowed: the scene holds the entity.
// Main thread only.
#include "ZExport.h"

class ZEntity;

extern ZAVEX_API ZEntity* LastAddedEntity;

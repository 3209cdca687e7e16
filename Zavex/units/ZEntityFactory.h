#pragma once
// The entity manager's hooks (class id 22): one class id covers the whole entity class tree, so the
// manager turns a sub-type (ENTID) into the right class, clones an entity from its description under a
// generated name, and lists the sub-types with display names for tools.
#include "ZExport.h"
#include "units/ZUnitTypes.h"

class ZEntity;

// A new entity of the class of that sub-type, with the sub-type stored in it and one reference for the
// caller; sub-types without a class of their own make a plain ZEntity. Null when allocation fails.
ZAVEX_API ZEntity* CreateEntityByType(ENTID subType);

// A new entity of the source's sub-type carrying the source's property values and description link, with
// one reference for the caller. Named `name` when given, else "<description>_EID<counter>" from a run-wide
// counter (incremented before use, never reset). Null for a null source or a failed allocation.
ZAVEX_API ZEntity* CloneEntity(ZEntity* source, const char* name);

// The sub-type list entry at that position (17 entries): writes the sub-type and its display name and
// returns true; false, leaving the outputs unchanged, at or past the end or for a negative position.
ZAVEX_API bool GetEntityTypeInfo(int position, int* subType, char** name);

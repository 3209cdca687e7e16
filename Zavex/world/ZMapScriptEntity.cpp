/*
 * Gives the engine-wide entity pointer its storage, null at start.
 */
#include "world/ZMapScriptEntity.h"

ZAVEX_API ZEntity* LastAddedEntity = nullptr;

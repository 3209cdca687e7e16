#pragma once
// ZDynamicMapScene: what a dynamic obstacle map reads of the scene when it is filled at level load
// (ZDynamicMap::Populate). The scene manager implements it over its players, their units and its
// updatable entities; tests implement it over plain lists.
#include "ZExport.h"

#include <cstdint>

class ZEntity;

class ZAVEX_API ZDynamicMapScene
{
public:
    /* 0 */ virtual ~ZDynamicMapScene() = default;

    // The players of the scene and the units of each, in the scene's order (borrowed).
    /* 1 */ virtual long GetNumPlayers() = 0;
    /* 2 */ virtual long GetPlayerUnitCount(long player) = 0;
    /* 3 */ virtual ZEntity* GetPlayerUnit(long player, long index) = 0;

    // The updatable entities of the scene (borrowed); null for an entry that is no entity (a particle system).
    /* 4 */ virtual long GetNumUpdEnt() = 0;
    /* 5 */ virtual ZEntity* GetUpdEnt(long index) = 0;

    // Hands destructible scenery that is water to the water's own recording on the ground map and returns
    // true; false for every other entity, which the map then pushes itself.
    /* 6 */ virtual bool PushWater(ZEntity* entity) = 0;

    // Player index (object id bits 9-11) of the local human player.
    /* 7 */ virtual uint32_t GetLocalPlayerIndex() = 0;
};

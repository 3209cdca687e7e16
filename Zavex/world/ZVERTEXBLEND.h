#pragma once
// ZVERTEXBLEND: one vertex of the terrain's blend layer, 40 bytes (vertex format 0x85): the terrain vertex
// (position, normal, texture coordinate) and the coordinate into the blend-mask atlas.
#include "core/ZVector2.h"
#include "core/ZVector3.h"

struct ZVERTEXBLEND
{
    ZVector3 position;
    ZVector3 normal;
    ZVector2 uv;
    ZVector2 mask;
};

static_assert(sizeof(ZVERTEXBLEND) == 40);

#pragma once
// ZVERTEXSKIN: one skinned vertex, 44 bytes: position, normal, texture coordinate and three 32-bit skinning
// values. The engine itself neither creates nor reads such vertices; the animated-mesh plug-in does.
#include "core/ZVector2.h"
#include "core/ZVector3.h"

#include <cstdint>

struct ZVERTEXSKIN
{
    ZVector3 position;
    ZVector3 normal;
    ZVector2 uv;
    uint32_t skin[3];
};

static_assert(sizeof(ZVERTEXSKIN) == 44);

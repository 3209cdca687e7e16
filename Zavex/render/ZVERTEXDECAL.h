#pragma once
// ZVERTEXDECAL: one decal vertex, the layout of ZVERTEXSTD (32 bytes: position, normal, texture coordinate).
#include "core/ZVector2.h"
#include "core/ZVector3.h"

struct ZVERTEXDECAL
{
    ZVector3 position;
    ZVector3 normal;
    ZVector2 uv;
};

static_assert(sizeof(ZVERTEXDECAL) == 32);

#pragma once
// ZVERTEXSTD: one mesh vertex, 32 bytes: position, normal, texture coordinate. Meshes upload it with the
// engine's vertex-format code 0x45 (ZVertexUtil::SizeFromFVF(0x45) == 32).
#include "core/ZVector2.h"
#include "core/ZVector3.h"

struct ZVERTEXSTD
{
    ZVector3 position;
    ZVector3 normal;
    ZVector2 uv;
};

static_assert(sizeof(ZVERTEXSTD) == 32);

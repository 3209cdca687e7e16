#pragma once
// ZVERTEXMAP: one terrain vertex, 32 bytes with the layout of the decal and mesh vertices: position, normal,
// texture coordinate. The terrain's vertex of tile (x, y) sits at (x, height * 0.2, y) with the texture
// coordinate (x / 16, y / 16), so terrain textures repeat every 16 tiles.
#include "core/ZVector2.h"
#include "core/ZVector3.h"

struct ZVERTEXMAP
{
    ZVector3 position;
    ZVector3 normal;
    ZVector2 uv;
};

static_assert(sizeof(ZVERTEXMAP) == 32);

#pragma once
// ZVERTEXPARTICLE: the vertex particle emitters write into their shared vertex buffer, 24 bytes: position,
// a D3DCOLOR (alpha in bits 24-31, then red, green, blue) and one texture coordinate. The default
// constructor leaves the colour unset.
#include "core/ZVector2.h"
#include "core/ZVector3.h"

#include <cstddef>
#include <cstdint>

struct ZVERTEXPARTICLE
{
    ZVector3 Position;
    uint32_t Color;
    ZVector2 TexCoord;

    ZVERTEXPARTICLE()
        : Position()
        , TexCoord()
    {}
    ZVERTEXPARTICLE(const ZVERTEXPARTICLE& other) = default;
    ZVERTEXPARTICLE& operator=(const ZVERTEXPARTICLE& other) = default;
};

static_assert(sizeof(ZVERTEXPARTICLE) == 24);
static_assert(offsetof(ZVERTEXPARTICLE, Color) == 12);
static_assert(offsetof(ZVERTEXPARTICLE, TexCoord) == 16);

// The device vertex format of ZVERTEXPARTICLE: position, diffuse colour, one texture coordinate.
constexpr uint32_t ZVERTEXPARTICLE_FVF = 0x142;

#pragma once
// ZVERTEXBIL: one vertex of an entity's health bar: a position and one texture coordinate (20 bytes,
// vertex format position plus one texture coordinate), drawn from memory as a triangle strip.
#include "core/ZVector2.h"
#include "core/ZVector3.h"

struct ZVERTEXBIL
{
    ZVERTEXBIL() = default;
    ZVERTEXBIL(const ZVector3& at, const ZVector2& texture)
        : position(at)
        , uv(texture)
    {}
    ZVERTEXBIL(const ZVERTEXBIL& other) = default;
    ZVERTEXBIL& operator=(const ZVERTEXBIL& other) = default;

    ZVector3 position;
    ZVector2 uv;
};

static_assert(sizeof(ZVERTEXBIL) == 20);

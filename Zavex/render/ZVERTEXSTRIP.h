#pragma once
// ZVERTEXSTRIP: one vertex of the camera-facing effect strips (tracers, rain, range ring) and of particles,
// 24 bytes in the device's vertex format 0x142 (position, diffuse colour, one texture coordinate).
#include <cstdint>

struct ZVERTEXSTRIP
{
    float x, y, z;
    uint32_t colour; // D3DCOLOR: alpha in the top byte, then red, green, blue
    float u, v;
};

static_assert(sizeof(ZVERTEXSTRIP) == 24);

// The device vertex format of ZVERTEXSTRIP: D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1.
constexpr uint32_t ZVERTEXSTRIP_FVF = 0x142;

#pragma once
// ZVertexUtil: the byte size of a vertex described by the engine's own vertex-format bits. These are not
// the device's vertex format codes (D3DFVF_*): the engine's mesh code 0x45 is 32 bytes (ZVERTEXSTD) and 0x85 is 40
// (the terrain's stride). Each bit adds a fixed count: 0x1 to 0x10 twelve bytes each, 0x20 and 0x40 eight,
// 0x80 sixteen, 0x100 24, 0x200 32, 0x400 40, 0x800 48, 0x1000 56; other bits add nothing.
#include "ZExport.h"

#include <cstdint>

// The engine's vertex-format codes.
constexpr unsigned long ZVF_MESH = 0x45;    // 32-byte vertices (position, normal, texture coordinate)
constexpr unsigned long ZVF_TERRAIN = 0x85; // 40-byte vertices

class ZAVEX_API ZVertexUtil
{
public:
    static unsigned long SizeFromFVF(unsigned long format);
};

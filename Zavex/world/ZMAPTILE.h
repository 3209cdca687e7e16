#pragma once
// ZMAPTILE: one terrain tile as the terrain files store it, two bytes. Byte 0 is the height (0 to 255; the
// world height is the value times 0.2, so 0 to 51.0 units). Byte 1 holds the texture index in bits 0 to 6
// (terrain type index >> 3, texture index & 7 within the type) and the blocked flag (a static obstacle) in
// bit 7.
#include <cstdint>

struct ZMAPTILE
{
    static constexpr uint8_t BlockedBit = 0x80;
    static constexpr uint8_t TextureMask = 0x7F;

    uint8_t height;
    uint8_t attributes;

    uint8_t GetTextureIndex() const { return attributes & TextureMask; }
    bool IsBlocked() const { return (attributes & BlockedBit) != 0; }
};

static_assert(sizeof(ZMAPTILE) == 2);

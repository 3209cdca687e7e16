#pragma once
// The GUI's small geometry helpers, shared by the controls' sources: a message's packed pointer position
// (x in the low 16 bits, y in the high, each signed), rectangles moved and scaled to the screen, and one
// part of a texture drawn as a sprite. Free functions without state (the position's inline, for the
// input's senders too); main thread only (drawing).
#include "core/ZRect.h"

#include <cstdint>

class ZTexture;

namespace ZGUIGeometry {
// The signed x and y of a packed position.
constexpr int32_t PositionX(uint32_t position)
{
    return static_cast<int16_t>(position & 0xFFFF);
}
constexpr int32_t PositionY(uint32_t position)
{
    return static_cast<int16_t>(position >> 16);
}
// The packed position of (x, y), each kept to its low 16 bits.
constexpr uint32_t PackedPosition(int32_t x, int32_t y)
{
    return static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x);
}
// The position moved by (-dx, -dy), each 16-bit half on its own.
uint32_t Relative(uint32_t position, int32_t dx, int32_t dy);
// The rectangle moved by (x, y).
ZRect Moved(const ZRect& r, long x, long y);
// The rectangle scaled by the GUI's scale factors, each edge rounded.
ZRect Scaled(const ZRect& r);
// The part of the texture drawn into where through the GUI's draw device; nothing without a device or
// texture.
void DrawPart(ZTexture* texture, const ZRect& where, const ZRect& part);
} // namespace ZGUIGeometry

#pragma once
// One read of the mouse: relative movement x, y and wheel z since the read before, then eight button bytes
// (bit 7 set while the button is down; 0 left, 1 right, 2 middle, 3 and 4 the side buttons). 20 bytes, laid
// out as the engine keeps it. The wheel counts 120 per notch, positive away from the user.
#include <cstdint>

struct ZMouseState
{
    int32_t X;
    int32_t Y;
    int32_t Z;
    uint8_t Buttons[8];
};
static_assert(sizeof(ZMouseState) == 20, "a mouse state is 20 bytes");

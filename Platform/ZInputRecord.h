#pragma once
// One buffered input change, in the order the changes happened. Offset: for the keyboard the key code; for
// the mouse the byte offset of the changed field in ZMouseState (0 x, 4 y, 8 wheel, 12 + n button n). Data:
// 0x80 pressed or 0 released for keys and buttons, the signed movement for an axis. Sequence grows by one
// with each change of either device.
#include <cstdint>

struct ZInputRecord
{
    uint32_t Offset;
    uint32_t Data;
    uint32_t Sequence;
};

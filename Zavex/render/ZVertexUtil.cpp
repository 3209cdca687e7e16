/*
 * Sums the byte counts of the set bits in a format code from one constant table.
 */
#include "render/ZVertexUtil.h"

namespace {
struct FormatBit
{
    unsigned long Bit;
    unsigned long Bytes;
};

constexpr FormatBit FormatBits[] = {
    {0x1, 12},  {0x2, 12},   {0x4, 12},   {0x8, 12},   {0x10, 12},  {0x20, 8},    {0x40, 8},
    {0x80, 16}, {0x100, 24}, {0x200, 32}, {0x400, 40}, {0x800, 48}, {0x1000, 56},
};
} // namespace

unsigned long ZVertexUtil::SizeFromFVF(unsigned long format)
{
    unsigned long size = 0;
    // 0x45 sets 0x1, 0x4 and 0x40: 12 + 12 + 8 = 32.
    for (const FormatBit& row : FormatBits) {
        if (format & row.Bit)
            size += row.Bytes;
    }
    return size;
}

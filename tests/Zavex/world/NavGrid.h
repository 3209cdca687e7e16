#pragma once
// ASCII grids for the navigation tests: one string per row y, one character per column x; '#' is blocked,
// anything else free. Grids may be drawn smaller than the map: the rest is filled with `fill`.
#include "core/ZBitArray.h"

#include <string>
#include <vector>

namespace navtest {
using Grid = std::vector<std::string>;

inline bool BlockedAt(const Grid& grid, int x, int y, bool fill)
{
    if (y < 0 || y >= static_cast<int>(grid.size()) || x < 0 || x >= static_cast<int>(grid[y].size()))
        return fill;
    return grid[y][x] == '#';
}

// Obstacle bits of a width x height map, bit height * x + y (the road map's and the grid finder's layout).
inline ZBitArray MakeBits(const Grid& grid, int width, int height, bool fill = false)
{
    ZBitArray bits(width * height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (BlockedAt(grid, x, y, fill))
                bits.Enable(height * x + y);
    return bits;
}

// A grid of the given size with every tile free.
inline Grid Open(int width, int height)
{
    return Grid(height, std::string(width, '.'));
}

// Draws a blocked rectangle (inclusive bounds), growing the grid as needed.
inline void Block(Grid& grid, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y) {
        if (y >= static_cast<int>(grid.size()))
            grid.resize(y + 1);
        for (int x = x0; x <= x1; ++x) {
            if (x >= static_cast<int>(grid[y].size()))
                grid[y].resize(x + 1, '.');
            grid[y][x] = '#';
        }
    }
}
} // namespace navtest

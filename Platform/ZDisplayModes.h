#pragma once
// The display modes the screen offers, from the window system (SDL2's list for the first display). Where no
// display can be asked (no X server, no video driver), a fixed list of common modes stands in. Modes come
// largest first, as the window system lists them; the fixed list does too.
#include "ZExport.h"

#include <cstdint>
#include <vector>

struct ZDisplayMode
{
    int32_t Width;
    int32_t Height;
    int32_t RefreshRate; // Hz, 0 when unknown
};

// True when the modes came from a display; false when the fixed list was given.
ZAVEX_API bool ZPlatformDisplayModes(std::vector<ZDisplayMode>& modes);
// The fixed list alone.
ZAVEX_API std::vector<ZDisplayMode> ZPlatformCommonDisplayModes();

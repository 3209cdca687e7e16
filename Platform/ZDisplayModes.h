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

// True when the modes came from a display; false when the fixed list was given. A query that had to start
// SDL's video to ask keeps it started until ZPlatformReleaseDisplay: an X server whose last client leaves
// resets itself and refuses connections meanwhile, so a window made just after a query that closed its
// connection could find no display (a server with no window manager, as under xvfb-run). Main thread only.
ZAVEX_API bool ZPlatformDisplayModes(std::vector<ZDisplayMode>& modes);
// Lets go of the video start a query kept, if any. The engine's start-up calls it once its render driver has
// made the window (whose own start of SDL's video then holds the connection) or drawn headless instead; a
// program that only asks the modes calls it after asking.
ZAVEX_API void ZPlatformReleaseDisplay();
// The fixed list alone.
ZAVEX_API std::vector<ZDisplayMode> ZPlatformCommonDisplayModes();

#include "ZDisplayModes.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace {
// Whether the last query started SDL's video and still holds it.
bool s_HeldVideo = false;

// Whether a display can be asked at all: an X or Wayland display, or a video driver chosen by the caller.
bool DisplayNamed()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}
} // namespace

std::vector<ZDisplayMode> ZPlatformCommonDisplayModes()
{
    return {
        {1920, 1080, 60}, {1680, 1050, 60}, {1600, 900, 60}, {1440, 900, 60}, {1366, 768, 60}, {1280, 1024, 60},
        {1280, 800, 60},  {1280, 720, 60},  {1024, 768, 60}, {800, 600, 60},  {640, 480, 60},
    };
}

bool ZPlatformDisplayModes(std::vector<ZDisplayMode>& modes)
{
    modes.clear();
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (started && (!DisplayNamed() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)) {
        modes = ZPlatformCommonDisplayModes();
        return false;
    }
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
            modes.push_back(ZDisplayMode{mode.w, mode.h, mode.refresh_rate});
    }
    if (started)
        s_HeldVideo = true;
    if (modes.empty()) {
        modes = ZPlatformCommonDisplayModes();
        return false;
    }
    return true;
}

void ZPlatformReleaseDisplay()
{
    if (!s_HeldVideo)
        return;
    s_HeldVideo = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

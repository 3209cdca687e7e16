#pragma once
// The engine's key codes: the PC keyboard's set-1 scan codes, extended keys with bit 7 set (right Ctrl 157,
// right Alt 184, the arrow keys 200/203/205/208 ...), one byte each. ZPlatformKeyFromSDL maps the window
// system's scan codes (SDL_Scancode numbers, which follow the key's position, not its label) to them; keys
// without a code give 0.
#include "ZExport.h"

#include <cstdint>

ZAVEX_API uint8_t ZPlatformKeyFromSDL(int sdlScancode);

#pragma once
// The keys the game reads, by the engine's key codes (ZScanCodes.h: the keyboard's set-1 scan codes,
// extended keys with bit 7 set). The one table of them in the game.
#include <cstdint>

enum GameKey : uint8_t
{
    KeyEscape = 0x01,
    KeyOne = 0x02, // the main row's 1 to 0 are 0x02 to 0x0B
    KeyTab = 0x0F,
    KeyE = 0x12,
    KeyT = 0x14,
    KeyLeftCtrl = 0x1D,
    KeyA = 0x1E,
    KeyS = 0x1F,
    KeyLeftShift = 0x2A,
    KeyC = 0x2E,
    KeyV = 0x2F,
    KeyM = 0x32,
    KeyComma = 0x33,
    KeyPeriod = 0x34,
    KeyRightShift = 0x36,
    KeyLeftAlt = 0x38,
    KeySpace = 0x39,
    KeyF6 = 0x40,
    KeyF10 = 0x44,
    KeyRightCtrl = 0x9D,
    KeyRightAlt = 0xB8,
    KeyPause = 0xC5,
    KeyUp = 0xC8,
    KeyLeft = 0xCB,
    KeyRight = 0xCD,
    KeyDown = 0xD0,
};

#pragma once
// The window's own messages as the program's window procedure takes them: button presses and releases
// (a second press in quick succession is a double click instead of a press), typed characters, close,
// activation and the new client size. Keys and mouse movement are no window messages: they are read from
// the input devices.
#include <cstdint>

enum class ZWindowEventKind : uint32_t
{
    LeftButtonDown,
    LeftButtonUp,
    LeftDoubleClick,
    RightButtonDown,
    RightButtonUp,
    RightDoubleClick,
    MiddleButtonDown,
    MiddleButtonUp,
    Character, // Value: the character's code point
    Close,
    Activate, // Value: 1 the window has the keyboard focus, 0 it lost it
    Size,     // Width, Height: the client size in pixels
};

struct ZWindowEvent
{
    ZWindowEventKind Kind;
    uint32_t Value;
    int32_t Width;
    int32_t Height;
};

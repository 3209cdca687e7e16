#pragma once
// ZInputDevice: the keyboard and the mouse, polled once per frame. Update keeps the previous read of both
// beside the current one, so "released" and "changed" mean "since the previous Update": the caller updates
// exactly once per frame. Keys are indexed by the engine's key codes (ZScanCodes.h): bit 7 of a key's byte
// is set while it is down. Mouse movement is relative to the previous read; the wheel counts 120 per notch.
//
// The devices come from the platform's event-fed input (ZSDLInput). A read that fails (the keyboard while
// the window lacks the focus, a device that was never made) tries to acquire the device again and reads
// once more, and the device-lost callback, when given, is told each time. After a failed keyboard read
// every key reads as up (nothing stays held while the window is in the background) and the mouse is not
// read that frame (its state stays cleared).
//
// One instance, held by the engine library: Create makes it (replacing an older one), Find borrows it,
// Destroy deletes it. Main thread only.
#include "ZExport.h"
#include "ZMouseState.h"

#include <cstdint>

class ZSDLInput;

class ZAVEX_API ZInputDevice
{
public:
    using LostCallback = void (*)();

    // Modifier bits of GetKeyPressed and the keys that give them.
    static constexpr uint8_t KeyLeftShift = 42;
    static constexpr uint8_t KeyRightShift = 54;
    static constexpr uint8_t KeyLeftCtrl = 29;
    static constexpr uint8_t KeyRightCtrl = 157;
    static constexpr uint8_t KeyLeftAlt = 56;
    static constexpr uint8_t KeyRightAlt = 184;

    // Makes the one instance for the window and sets it up; a failed set-up step leaves the devices made
    // so far (later reads of a missing device fail). Borrowed result, never null.
    static ZInputDevice* Create(LostCallback callback, uint64_t window);
    static ZInputDevice* Find();
    static void Destroy();

    void Update();

    bool IsKey(uint8_t code) const;
    bool IsKeyUp(uint8_t code) const;
    bool IsAnyKeyDown() const;
    // The highest pressed key that is no modifier times 65536, plus the modifier bits (1 left Shift,
    // 2 right Shift, 4 left Ctrl, 8 right Ctrl, 16 left Alt, 32 right Alt).
    long GetKeyPressed() const;

    bool IsMouse(uint8_t button) const;
    bool IsMButtonChanged(uint8_t button) const;
    bool IsWheel() const;
    bool IsWheelUp() const;
    bool IsWheelDown() const;
    long GetMouseX() const;
    long GetMouseY() const;
    long GetMouseZ() const;
    // The window the devices were made for.
    uint64_t GetWindow() const { return m_Window; }

private:
    ZInputDevice(LostCallback callback, uint64_t window);
    ~ZInputDevice();
    ZInputDevice(const ZInputDevice&) = delete;
    ZInputDevice& operator=(const ZInputDevice&) = delete;

    void SetUp();
    bool ReadKeyboard();
    bool ReadMouse();

    LostCallback m_LostCallback;
    ZMouseState m_PreviousMouse = {};
    ZMouseState m_CurrentMouse = {};
    uint64_t m_Window;
    ZSDLInput* m_Input = nullptr;    // the platform's input, once opened
    ZSDLInput* m_Keyboard = nullptr; // the keyboard device, once made
    ZSDLInput* m_Mouse = nullptr;    // the mouse device, once made
    uint8_t m_CurrentKeys[256] = {};
    uint8_t m_PreviousKeys[256] = {};
    int32_t m_ButtonsSwapped = 0;
};

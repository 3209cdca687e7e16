#pragma once
// ZSDLInput: the keyboard and the mouse as two devices fed by the window system's events (SDL2). The
// window's event pump hands every event to OnEvent (the signature of the pump's raw-event listener); where
// no window pumps, DrainEvents takes SDL's queue itself. Tests may feed events the same way.
//
// Reads, as the input object expects them:
// - immediate: ReadKeyboard gives the 256-byte key table as it stands now (bit 7 set while down, indexed by
//   the codes of ZScanCodes.h), so a key pressed and released between two reads is never seen down;
//   ReadMouse gives the movement gathered since the previous mouse read and the buttons as they stand.
// - buffered: ReadBufferedKeyboard / ReadBufferedMouse hand out the changes in the order they happened and
//   forget them; each device keeps at most its buffer size (32 unless set), the oldest are dropped first.
// Acquisition: the keyboard is a foreground device: when the window loses the focus it is lost, every key
//   reads as up and reads fail until it is acquired again, which works only while the window has the focus.
//   The mouse is a background device, but its buttons are released on focus loss too, so nothing stays held.
// The window's own events become ZWindowEvent messages for the handler set with SetWindowHandler.
//
// One instance per process (Get). Every member is guarded by one lock, so a pump on another thread does not
// race with the reader.
#include "ZExport.h"
#include "ZInputRecord.h"
#include "ZMouseState.h"
#include "ZWindowEvent.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

class ZAVEX_API ZSDLInput
{
public:
    using WindowHandler = void (*)(const ZWindowEvent& message, void* context);
    static constexpr size_t DefaultBufferSize = 32;

    static ZSDLInput& Get();

    // The pump's listener: event is an SDL_Event, valid during the call; context is unused.
    static void OnEvent(const void* event, void* context);
    void HandleEvent(const void* event);
    // Takes every event waiting in SDL's queue (when SDL's event part runs) and handles it.
    void DrainEvents();

    // Forgets every state, buffer and handler; both devices unacquired, the window focused.
    void Reset();

    bool AcquireKeyboard();
    bool AcquireMouse();
    void UnacquireKeyboard();
    void UnacquireMouse();
    void SetBufferSize(size_t records);

    // False when the device is not acquired (the output is left untouched).
    bool ReadKeyboard(uint8_t keys[256]);
    bool ReadMouse(ZMouseState& state);
    // The number of records written (at most max), or -1 when the device is not acquired.
    long ReadBufferedKeyboard(ZInputRecord* records, size_t max);
    long ReadBufferedMouse(ZInputRecord* records, size_t max);

    // The system's swapped-buttons setting: this platform reports buttons as pressed, so never swapped.
    bool ButtonsSwapped() const { return false; }

    void SetWindowHandler(WindowHandler handler, void* context);

private:
    ZSDLInput() = default;

    void PushKey(uint8_t code, bool down);
    void PushMouse(uint32_t offset, uint32_t data);
    void Post(const ZWindowEvent& message);
    void LoseFocus();

    mutable std::mutex m_Guard;
    uint8_t m_Keys[256] = {};
    ZMouseState m_Mouse = {};
    std::deque<ZInputRecord> m_KeyBuffer;
    std::deque<ZInputRecord> m_MouseBuffer;
    size_t m_BufferSize = DefaultBufferSize;
    uint32_t m_Sequence = 0;
    bool m_Focused = true;
    bool m_KeyboardAcquired = false;
    bool m_MouseAcquired = false;
    WindowHandler m_Handler = nullptr;
    void* m_HandlerContext = nullptr;
};

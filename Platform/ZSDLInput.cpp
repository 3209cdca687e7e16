/*
 * Turns SDL events into three outputs: the current key and mouse state, queues of changes, and
 * messages for one window handler. HandleEvent sorts the events, PushKey and PushMouse record
 * them, and the read functions hand them out once the device is acquired. m_Guard covers the
 * shared state and is not recursive, so it must be released before Post, which takes it itself.
 * Both queues draw numbers from m_Sequence, which lets a reader merge them in order.
 */
#include "ZSDLInput.h"

#include "ZScanCodes.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace {
// The pressed mark in the key table, the button table and the buffered records; a release is 0.
constexpr uint8_t Down = 0x80;
constexpr int32_t WheelNotch = 120;

// SDL's button numbers to the engine's: 0 left, 1 right, 2 middle, 3 and 4 the side buttons; -1 otherwise.
int ButtonIndex(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

// Decodes one UTF-8 sequence at text; advances text. Malformed bytes give U+FFFD.
uint32_t NextCodePoint(const unsigned char*& text)
{
    const unsigned char lead = *text++;
    if (lead < 0x80)
        return lead;
    int extra = 0;
    uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        if ((*text & 0xC0) != 0x80)
            return 0xFFFD;
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC. A byte
        // that does not fit is not consumed and starts the next call; the closing zero is such a
        // byte, so a cut sequence stops there.
        code = code << 6 | (*text++ & 0x3F);
    }
    return code;
}

// Chooses the window message for a button; false means that the button has none, as with the side
// buttons. The middle button has no double-click message.
bool ButtonMessage(int index, bool pressed, uint8_t clicks, ZWindowEventKind& kind)
{
    // Presses in a quick series alternate: counts 1 and 3 are plain presses, 2 and 4 are double
    // clicks. The lower bound keeps a count of 0 from passing as even.
    const bool twice = pressed && clicks >= 2 && clicks % 2 == 0;
    switch (index) {
    case 0:
        kind = !pressed ? ZWindowEventKind::LeftButtonUp
                        : (twice ? ZWindowEventKind::LeftDoubleClick : ZWindowEventKind::LeftButtonDown);
        return true;
    case 1:
        kind = !pressed ? ZWindowEventKind::RightButtonUp
                        : (twice ? ZWindowEventKind::RightDoubleClick : ZWindowEventKind::RightButtonDown);
        return true;
    case 2:
        kind = pressed ? ZWindowEventKind::MiddleButtonDown : ZWindowEventKind::MiddleButtonUp;
        return true;
    default:
        return false;
    }
}
} // namespace

ZSDLInput& ZSDLInput::Get()
{
    static ZSDLInput input;
    return input;
}

void ZSDLInput::OnEvent(const void* event, void*)
{
    Get().HandleEvent(event);
}

void ZSDLInput::DrainEvents()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    SDL_PumpEvents();
    SDL_Event event;
    // Polling removes the events from SDL's queue, so another pump would no longer see them.
    while (SDL_PollEvent(&event))
        HandleEvent(&event);
}

void ZSDLInput::Reset()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    std::memset(m_Keys, 0, sizeof m_Keys);
    m_Mouse = ZMouseState{};
    m_KeyBuffer.clear();
    m_MouseBuffer.clear();
    m_BufferSize = DefaultBufferSize;
    // Numbering starts again, so the next record gets 1 and cannot be ordered against records read
    // before the reset.
    m_Sequence = 0;
    m_Focused = true;
    m_KeyboardAcquired = false;
    m_MouseAcquired = false;
    m_Handler = nullptr;
    m_HandlerContext = nullptr;
}

void ZSDLInput::HandleEvent(const void* raw)
{
    if (!raw)
        return;
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const uint8_t code = ZPlatformKeyFromSDL(event.key.keysym.scancode);
        // A scan code that maps to 0 is ignored.
        if (code != 0)
            PushKey(code, event.type == SDL_KEYDOWN);
        break;
    }
    case SDL_MOUSEMOTION: {
        std::lock_guard<std::mutex> lock(m_Guard);
        // Movement adds up whether or not the mouse is acquired, until ReadMouse takes it.
        m_Mouse.X += event.motion.xrel;
        m_Mouse.Y += event.motion.yrel;
        // Records name their source by number: 0 for X, 4 for Y, 8 for Z and 12 plus the index for
        // a button. A movement of -3 is stored as 0xFFFFFFFD and must be cast back to a signed
        // number.
        if (event.motion.xrel != 0)
            PushMouse(0, static_cast<uint32_t>(event.motion.xrel));
        if (event.motion.yrel != 0)
            PushMouse(4, static_cast<uint32_t>(event.motion.yrel));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int32_t notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0)
            break;
        std::lock_guard<std::mutex> lock(m_Guard);
        // Two notches add 240 here, and the buffered record carries the same amount.
        m_Mouse.Z += notches * WheelNotch;
        PushMouse(8, static_cast<uint32_t>(notches * WheelNotch));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int index = ButtonIndex(event.button.button);
        if (index < 0)
            break;
        const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
        {
            // This block ends before Post below, which would otherwise wait forever for the lock
            // held here.
            std::lock_guard<std::mutex> lock(m_Guard);
            m_Mouse.Buttons[index] = pressed ? Down : 0;
            PushMouse(12 + static_cast<uint32_t>(index), pressed ? Down : 0);
        }
        ZWindowEventKind kind;
        if (ButtonMessage(index, pressed, event.button.clicks, kind))
            Post(ZWindowEvent{kind, 0, 0, 0});
        break;
    }
    case SDL_TEXTINPUT: {
        const auto* text = reinterpret_cast<const unsigned char*>(event.text.text);
        const unsigned char* end = text + strnlen(event.text.text, sizeof event.text.text);
        // One text event may hold several characters; each is posted as a message of its own.
        while (text < end)
            Post(ZWindowEvent{ZWindowEventKind::Character, NextCodePoint(text), 0, 0});
        break;
    }
    case SDL_QUIT:
        Post(ZWindowEvent{ZWindowEventKind::Close, 0, 0, 0});
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Post(ZWindowEvent{ZWindowEventKind::Close, 0, 0, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
            std::lock_guard<std::mutex> lock(m_Guard);
            // Focus alone does not bring the keyboard back; AcquireKeyboard must be called again.
            m_Focused = true;
        }
            Post(ZWindowEvent{ZWindowEventKind::Activate, 1, 0, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Runs before the message is posted, so a handler that reads the state already finds
            // the keys and buttons released.
            LoseFocus();
            Post(ZWindowEvent{ZWindowEventKind::Activate, 0, 0, 0});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Post(ZWindowEvent{ZWindowEventKind::Size, 0, event.window.data1, event.window.data2});
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void ZSDLInput::LoseFocus()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Focused = false;
    m_KeyboardAcquired = false;
    for (int code = 0; code < 256; ++code) {
        if (m_Keys[code] != 0) {
            m_Keys[code] = 0;
            // Written directly because PushKey would take the held lock again and drops keys while
            // unfocused. The release records stay queued until the keyboard is acquired again.
            m_KeyBuffer.push_back(ZInputRecord{static_cast<uint32_t>(code), 0, ++m_Sequence});
        }
    }
    for (uint32_t button = 0; button < 8; ++button) {
        if (m_Mouse.Buttons[button] != 0) {
            m_Mouse.Buttons[button] = 0;
            PushMouse(12 + button, 0);
        }
    }
    // PushMouse trims its own queue; the key records added above are trimmed here in one go.
    while (m_KeyBuffer.size() > m_BufferSize)
        m_KeyBuffer.pop_front();
}

void ZSDLInput::PushKey(uint8_t code, bool down)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // A key event reaches only a focused window; an injected one while unfocused is dropped as well.
    if (!m_Focused)
        return;
    // Also drops a release whose key already reads as up, such as one let go after LoseFocus had
    // cleared it.
    if (((m_Keys[code] & Down) != 0) == down)
        return; // key repeat
    m_Keys[code] = down ? Down : 0;
    m_KeyBuffer.push_back(ZInputRecord{code, down ? Down : 0u, ++m_Sequence});
    while (m_KeyBuffer.size() > m_BufferSize)
        m_KeyBuffer.pop_front();
}

// The caller holds the lock.
void ZSDLInput::PushMouse(uint32_t offset, uint32_t data)
{
    m_MouseBuffer.push_back(ZInputRecord{offset, data, ++m_Sequence});
    while (m_MouseBuffer.size() > m_BufferSize)
        m_MouseBuffer.pop_front();
}

// Handler and context are copied together under the lock, so a change on another thread cannot mix
// two pairs. The call is made without the lock, which lets the handler use this object's members.
void ZSDLInput::Post(const ZWindowEvent& message)
{
    WindowHandler handler;
    void* context;
    {
        std::lock_guard<std::mutex> lock(m_Guard);
        handler = m_Handler;
        context = m_HandlerContext;
    }
    if (handler)
        handler(message, context);
}

bool ZSDLInput::AcquireKeyboard()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    if (m_Focused)
        m_KeyboardAcquired = true;
    // Without the focus this is false, because LoseFocus cleared the flag.
    return m_KeyboardAcquired;
}

bool ZSDLInput::AcquireMouse()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_MouseAcquired = true;
    return true;
}

void ZSDLInput::UnacquireKeyboard()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_KeyboardAcquired = false;
}

void ZSDLInput::UnacquireMouse()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_MouseAcquired = false;
}

// Shrinking drops the oldest records at once. With a size of 0 no record is kept, while the
// immediate reads still work.
void ZSDLInput::SetBufferSize(size_t records)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_BufferSize = records;
    while (m_KeyBuffer.size() > m_BufferSize)
        m_KeyBuffer.pop_front();
    while (m_MouseBuffer.size() > m_BufferSize)
        m_MouseBuffer.pop_front();
}

bool ZSDLInput::ReadKeyboard(uint8_t keys[256])
{
    std::lock_guard<std::mutex> lock(m_Guard);
    if (!m_KeyboardAcquired)
        return false;
    std::memcpy(keys, m_Keys, sizeof m_Keys);
    return true;
}

bool ZSDLInput::ReadMouse(ZMouseState& state)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    if (!m_MouseAcquired)
        return false;
    state = m_Mouse;
    // Only the movement is used up; the buttons keep their state, and the buffered records are
    // untouched.
    m_Mouse.X = 0;
    m_Mouse.Y = 0;
    m_Mouse.Z = 0;
    return true;
}

namespace {
// Hands out the oldest records first and leaves those beyond max for the next call. The caller
// must hold the lock.
long TakeRecords(std::deque<ZInputRecord>& buffer, ZInputRecord* records, size_t max)
{
    size_t taken = 0;
    while (taken < max && !buffer.empty()) {
        records[taken++] = buffer.front();
        buffer.pop_front();
    }
    return static_cast<long>(taken);
}
} // namespace

long ZSDLInput::ReadBufferedKeyboard(ZInputRecord* records, size_t max)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // -1 tells a device that is not acquired from one with nothing new, which gives 0; the queue
    // is left as it is.
    if (!m_KeyboardAcquired)
        return -1;
    return TakeRecords(m_KeyBuffer, records, max);
}

long ZSDLInput::ReadBufferedMouse(ZInputRecord* records, size_t max)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    if (!m_MouseAcquired)
        return -1;
    return TakeRecords(m_MouseBuffer, records, max);
}

// The context is only stored and passed back, so it must stay valid for as long as the handler can
// be called. A null handler turns the messages off.
void ZSDLInput::SetWindowHandler(WindowHandler handler, void* context)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Handler = handler;
    m_HandlerContext = context;
}

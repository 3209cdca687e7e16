#pragma once
// ZWindowMessageQueue: the game window's own messages (close, activate, size), as the window's event pump
// posts them, for the program's message loop to take in order. A close request posts the quit message.
// The pump also hands every raw window-system event to one registered listener (the input layer hooks in
// there); the event is an SDL_Event passed as an opaque pointer, valid during the call only.
//
// One queue per process (Get). Posting and taking are guarded, so a pump on one thread and a loop on
// another do not race; the listener runs on the pump's thread.
#include "ZExport.h"

#include <cstdint>
#include <deque>
#include <mutex>

enum class ZWindowMessageKind : uint32_t
{
    Quit,     // the window was closed; Code is the exit code (0)
    Activate, // Active: 1 the window has the keyboard focus, 0 it lost it
    Size,     // Width, Height: the window's new client size in pixels
};

struct ZWindowMessage
{
    ZWindowMessageKind Kind;
    int32_t Code;
    int32_t Active;
    int32_t Width;
    int32_t Height;
};

class ZAVEX_API ZWindowMessageQueue
{
public:
    using EventListener = void (*)(const void* event, void* context);
    using Pump = void (*)(void* context);

    static ZWindowMessageQueue& Get();

    void Post(const ZWindowMessage& message);
    // Takes the oldest message; false when there is none. A quit message stays in the queue (Peek sees it
    // again), as the message loop expects.
    bool Take(ZWindowMessage& message);
    bool Peek(ZWindowMessage& message) const;
    bool HasQuit() const;
    // Forgets every message (a new window).
    void Clear();

    // The raw-event listener; null removes it.
    void SetEventListener(EventListener listener, void* context);
    void DispatchEvent(const void* event);

    // The window's pump: RunPump reads the window system's events now (the render window registers it).
    void SetPump(Pump pump, void* context);
    void RunPump();

private:
    ZWindowMessageQueue() = default;

    mutable std::mutex m_Guard;
    std::deque<ZWindowMessage> m_Messages;
    EventListener m_Listener = nullptr;
    void* m_ListenerContext = nullptr;
    Pump m_Pump = nullptr;
    void* m_PumpContext = nullptr;
};

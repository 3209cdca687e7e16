#pragma once
// ZSDLWindow: the game's window and its OpenGL 3.3 core context (depth 24, stencil 8, double-buffered),
// over SDL2. Where no display is available SDL_VIDEODRIVER=offscreen gives a context without one (Mesa's
// EGL); the window is then never seen.
//
// Its event pump (PumpEvents) reads SDL's events: each one goes first to the raw-event listener of
// ZWindowMessageQueue (the input layer's hook), then the window's own events become window messages:
// close posts the quit message, focus gained or lost posts Activate, a new size posts Size and the window's
// size follows. One window per process; SDL's video part lives as long as the window.
// On X, a window destroyed by another client (no window manager to ask it to close) ends as a close does:
// its destruction, or the first request that fails on it, posts the quit message, and the window's later
// requests fail quietly instead of ending the process.
#include <cstdint>
#include <string>

struct SDL_Window;

class ZSDLWindow
{
public:
    // Opens a window of width x height pixels (shown when visible) with its context current. Null, with
    // the reason in error, when SDL or the context cannot be had.
    static ZSDLWindow* Create(int width, int height, const char* title, bool visible, std::string* error);
    ~ZSDLWindow();
    ZSDLWindow(const ZSDLWindow&) = delete;
    ZSDLWindow& operator=(const ZSDLWindow&) = delete;

    void MakeCurrent();
    void Swap();
    void PumpEvents();
    // The window system's events for a close request, a focus change and a new size, queued for the next
    // PumpEvents as SDL would queue them (tests).
    void InjectClose();
    void InjectFocus(bool gained);
    void InjectResize(int width, int height);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // A number that stands for the window in the engine's window handles.
    uint64_t GetHandle() const;
    bool IsActive() const { return m_Active; }
    const char* GetVideoDriver() const;

    // Whether a display is there to show a window on ($DISPLAY or $WAYLAND_DISPLAY, or SDL_VIDEODRIVER set
    // by the caller).
    static bool DisplayAvailable();

private:
    ZSDLWindow() = default;

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    bool m_Active = true;
};

#include "ZSDLWindow.h"

#include "ZWindowMessageQueue.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <atomic>
#include <cstdlib>

namespace {
void PumpWindow(void* context)
{
    static_cast<ZSDLWindow*>(context)->PumpEvents();
}

#if defined(SDL_VIDEO_DRIVER_X11)
// The X window under the one window of this process (0: none, or not on X), and whether another client
// destroyed it (a session without a window manager: xkill's neighbours, a script).
std::atomic<unsigned long> s_XWindow{0};
std::atomic<bool> s_XWindowGone{false};
Display* s_XDisplay = nullptr;
XErrorHandler s_PreviousXHandler = nullptr;

// A request on the window after another client destroyed it fails naming it (BadWindow, GLXBadDrawable
// from the swap): the window is gone, which ends it as a close does, instead of Xlib's default handler
// ending the process. Any other error goes to the handler that was there before.
int OnXError(Display* display, XErrorEvent* error)
{
    const unsigned long window = s_XWindow.load();
    if (window != 0 && error->resourceid == window) {
        s_XWindowGone.store(true);
        return 0;
    }
    return s_PreviousXHandler ? s_PreviousXHandler(display, error) : 0;
}

// Watches the window's X window: its destruction by another client is seen in the event pump and its
// failing requests are taken by OnXError.
void WatchXWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    s_XWindowGone.store(false);
    s_XWindow.store(info.info.x11.window);
    s_XDisplay = info.info.x11.display;
    s_PreviousXHandler = XSetErrorHandler(OnXError);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// After the window is destroyed: the answers to its last requests are read while OnXError still takes them.
void UnwatchXWindow()
{
    if (s_XWindow.load() == 0)
        return;
    XSync(s_XDisplay, False);
    s_XDisplay = nullptr;
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    XSetErrorHandler(s_PreviousXHandler);
    s_PreviousXHandler = nullptr;
    s_XWindow.store(0);
}

bool XWindowGone(const SDL_Event& event)
{
    if (event.type == SDL_SYSWMEVENT && event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == s_XWindow.load())
            s_XWindowGone.store(true);
    }
    return s_XWindowGone.load();
}

bool XWindowGone()
{
    return s_XWindowGone.load();
}
#else
void WatchXWindow(SDL_Window*) {}
void UnwatchXWindow() {}
bool XWindowGone(const SDL_Event&)
{
    return false;
}
bool XWindowGone()
{
    return false;
}
#endif
} // namespace

bool ZSDLWindow::DisplayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (display && *display) || (wayland && *wayland) || (driver && *driver);
}

ZSDLWindow* ZSDLWindow::Create(int width, int height, const char* title, bool visible, std::string* error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* window = SDL_CreateWindow(title ? title : "Ember Line", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, flags);
    if (!window) {
        if (error)
            *error = std::string("SDL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        if (error)
            *error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    auto* made = new ZSDLWindow;
    made->m_Window = window;
    made->m_Context = context;
    made->m_Width = width;
    made->m_Height = height;
    WatchXWindow(window);
    ZWindowMessageQueue::Get().Clear();
    ZWindowMessageQueue::Get().SetPump(PumpWindow, made);
    return made;
}

ZSDLWindow::~ZSDLWindow()
{
    ZWindowMessageQueue::Get().SetPump(nullptr, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
    SDL_DestroyWindow(m_Window);
    UnwatchXWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void ZSDLWindow::MakeCurrent()
{
    SDL_GL_MakeCurrent(m_Window, static_cast<SDL_GLContext>(m_Context));
}

void ZSDLWindow::Swap()
{
    if (!XWindowGone())
        SDL_GL_SwapWindow(m_Window);
}

uint64_t ZSDLWindow::GetHandle() const
{
    return SDL_GetWindowID(m_Window);
}

const char* ZSDLWindow::GetVideoDriver() const
{
    return SDL_GetCurrentVideoDriver();
}

void ZSDLWindow::PumpEvents()
{
    ZWindowMessageQueue& queue = ZWindowMessageQueue::Get();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        queue.DispatchEvent(&event);
        if (event.type == SDL_QUIT || XWindowGone(event)) {
            if (!queue.HasQuit())
                queue.Post(ZWindowMessage{ZWindowMessageKind::Quit, 0, 0, 0, 0});
            continue;
        }
        if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(m_Window))
            continue;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (!queue.HasQuit())
                queue.Post(ZWindowMessage{ZWindowMessageKind::Quit, 0, 0, 0, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_Active = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            queue.Post(ZWindowMessage{ZWindowMessageKind::Activate, 0, m_Active ? 1 : 0, 0, 0});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m_Width = event.window.data1;
            m_Height = event.window.data2;
            queue.Post(ZWindowMessage{ZWindowMessageKind::Size, 0, 0, m_Width, m_Height});
            break;
        default:
            break;
        }
    }
    // A window another client destroyed while no event told it (a failing request did) ends as closed.
    if (XWindowGone() && !queue.HasQuit())
        queue.Post(ZWindowMessage{ZWindowMessageKind::Quit, 0, 0, 0, 0});
}

namespace {
void PushWindowEvent(SDL_Window* window, Uint8 kind, int data1, int data2)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
}
} // namespace

void ZSDLWindow::InjectClose()
{
    PushWindowEvent(m_Window, SDL_WINDOWEVENT_CLOSE, 0, 0);
}

void ZSDLWindow::InjectFocus(bool gained)
{
    PushWindowEvent(m_Window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST, 0, 0);
}

void ZSDLWindow::InjectResize(int width, int height)
{
    PushWindowEvent(m_Window, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
}

// XDestroyWindow NAME: another X client's way to end a window. Waits (up to 30 seconds) for a top-level
// window of the display whose name holds NAME, destroys it as a script or a crashed window manager would,
// and exits 0; exits 1 when no such window came, 2 without a display.
// XDestroyWindow --probe: exits 0 when the display can be opened, 2 when not.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Destroys the top-level windows named with text; how many.
int DestroyNamed(Display* display, const char* text)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    int destroyed = 0;
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strstr(name, text)) {
                XDestroyWindow(display, children[i]);
                ++destroyed;
            }
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    XSync(display, False);
    return destroyed;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: XDestroyWindow NAME\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("XDestroyWindow: no X display\n", stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--probe") == 0) {
        XCloseDisplay(display);
        return 0;
    }
    int destroyed = 0;
    for (int tries = 0; tries < 600 && destroyed == 0; ++tries) {
        destroyed = DestroyNamed(display, argv[1]);
        if (destroyed == 0)
            usleep(50000);
    }
    XCloseDisplay(display);
    if (destroyed == 0)
        std::fprintf(stderr, "XDestroyWindow: no window named \"%s\" came\n", argv[1]);
    return destroyed > 0 ? 0 : 1;
}

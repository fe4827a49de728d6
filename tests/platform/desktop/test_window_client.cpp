// A small X11 application for tests: one top-level window with a caption and _NET_WM_PID of its
// own process, optionally a child window with a caption of its own. Prints
// "<top> <child>\n" once both are mapped (child 0 when there is none) and runs until its
// standard input closes.
//
//   orvane_test_window X Y CAPTION [CHILD_CAPTION]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

void SetCaption(Display *d, Window w, const char *Caption)
{
    XStoreName(d, w, Caption);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False),
                    XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(Caption), int(std::strlen(Caption)));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 3;
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const Window top = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, 240, 160, 0, 0, 0);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition; // a window manager keeps the position asked for
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(d, top, &hints);
    SetCaption(d, top, argv[3]);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(d, top, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    Window child = 0;
    if (argc > 4) {
        child = XCreateSimpleWindow(d, top, 10, 10, 120, 90, 0, 0, 0);
        SetCaption(d, child, argv[4]);
        XMapWindow(d, child);
    }
    XSelectInput(d, top, StructureNotifyMask | PropertyChangeMask);
    XMapWindow(d, top);
    for (;;) { // a window manager maps it later than we ask
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.window == top)
            break;
    }
    // The manager places and decorates it in steps: report once it has been left alone a while.
    pollfd xp{ConnectionNumber(d), POLLIN, 0};
    for (;;) {
        XSync(d, False);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        xp.revents = 0;
        if (poll(&xp, 1, 300) == 0)
            break;
    }
    std::printf("%lu %lu\n", top, child);
    std::fflush(stdout);
    pollfd in{0, POLLIN, 0};
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        in.revents = 0;
        if (poll(&in, 1, 50) > 0) {
            char c;
            if (read(0, &c, 1) <= 0)
                break;
        }
    }
    XCloseDisplay(d);
    return 0;
}

// A captioned top-level window of the calling process, for the test programs that stand in for
// an editor: _NET_WM_PID names the process, the position asked for is kept by a window manager,
// and an optional child window has a caption of its own.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace orvane::testing {

inline void SetCaption(Display *d, Window w, const char *Caption)
{
    XStoreName(d, w, Caption);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False),
                    XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(Caption), int(std::strlen(Caption)));
}

struct CaptionedWindow {
    Window Top = 0, Child = 0;
};

// Maps the window and returns once the window manager has placed it and left it alone a while.
inline CaptionedWindow MakeCaptionedWindow(Display *d, int X, int Y, const char *Caption,
                                           const char *ChildCaption = nullptr)
{
    CaptionedWindow w;
    w.Top = XCreateSimpleWindow(d, DefaultRootWindow(d), X, Y, 240, 160, 0, 0, 0);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition; // a window manager keeps the position asked for
    hints.x = X;
    hints.y = Y;
    XSetWMNormalHints(d, w.Top, &hints);
    SetCaption(d, w.Top, Caption);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(d, w.Top, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    if (ChildCaption) {
        w.Child = XCreateSimpleWindow(d, w.Top, 10, 10, 120, 90, 0, 0, 0);
        SetCaption(d, w.Child, ChildCaption);
        XMapWindow(d, w.Child);
    }
    XSelectInput(d, w.Top, StructureNotifyMask | PropertyChangeMask);
    XMapWindow(d, w.Top);
    for (;;) { // a window manager maps it later than we ask
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.window == w.Top)
            break;
    }
    // The manager places and decorates it in steps.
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
    return w;
}

} // namespace orvane::testing

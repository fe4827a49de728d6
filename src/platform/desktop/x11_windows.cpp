/*
 * Queries and moves other clients' windows through Xlib, with one Display per object. InitOnce,
 * shared by all instances, turns on Xlib's thread support and installs a handler that only counts
 * errors in a thread-local counter. The queries and Move then call Check, which syncs with the
 * server so that errors of their requests have arrived, and which reports the count and resets it.
 * Property reads go through the display-free decoders of x11_property. MoveOrigin builds on the
 * other calls: it reads where the window sits, walks up to its frame, sends a move, and polls
 * until the window has moved.
 */
#include "platform/desktop/x11_windows.h"

#include "platform/desktop/x11_property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace orvane::desktop {

namespace {

// Xlib's error handler is process-wide: it only counts errors, per thread, so that a failed
// request fails its call instead of ending the program.
thread_local int t_errors = 0;

int CountError(Display *, XErrorEvent *)
{
    // Returning 0 lets Xlib carry on; Xlib's default handler would end the process.
    ++t_errors;
    return 0;
}

void InitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // XInitThreads must come before any other Xlib call, which is why it runs here, ahead of
        // XOpenDisplay in the constructor.
        XInitThreads();
        XSetErrorHandler(CountError);
    });
}

Display *D(void *p)
{
    return static_cast<Display *>(p);
}

// Reads a property of 32-bit items (CARDINAL, WINDOW) as longs, at most Max of them.
bool ReadLongs(Display *d, Window w, Atom property, Atom type, std::vector<unsigned long> &out,
               long Max)
{
    Atom actual = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    out.clear();
    // Reads from offset 0 at most Max 32-bit units. A property of another type comes back with its
    // actual type and no items, which XPropertyLongs rejects.
    if (XGetWindowProperty(d, w, property, 0, Max, False, type, &actual, &format, &n, &after,
                           &data) != Success)
        return false;
    // Xlib reports no byte length, so the size is derived from format and count; 32-bit items
    // arrive as longs.
    const bool ok = XPropertyLongs({actual, format, n, data, XPropertyBytes(format, n)}, type,
                                   size_t(Max), out);
    if (data)
        XFree(data);
    return ok;
}

} // namespace

X11Windows::X11Windows(const std::string &DisplayName)
{
    InitOnce();
    display_ = XOpenDisplay(DisplayName.empty() ? nullptr : DisplayName.c_str());
}

X11Windows::~X11Windows()
{
    if (display_)
        XCloseDisplay(D(display_));
}

bool X11Windows::Check()
{
    // XSync waits until the server has answered every request so far, so their errors have reached
    // CountError before the counter is read. Callers test display_ first.
    XSync(D(display_), False);
    const bool ok = t_errors == 0;
    t_errors = 0;
    return ok;
}

void X11Windows::Sync()
{
    if (display_)
        XSync(D(display_), False);
}

std::vector<XWindowId> X11Windows::TopLevelWindows()
{
    std::vector<XWindowId> out;
    if (!display_)
        return out;
    Display *d = D(display_);
    const Window root = DefaultRootWindow(d);
    std::vector<unsigned long> list;
    // EWMH lists the stacking order bottom to top, hence the reversed copy, which gives topmost
    // first. An atom looked up with only_if_exists True is None when no client ever created it.
    for (const char *name : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
        const Atom a = XInternAtom(d, name, True);
        if (a != None && ReadLongs(d, root, a, XA_WINDOW, list, 1 << 16) && !list.empty()) {
            out.assign(list.rbegin(), list.rend());
            Check();
            return out;
        }
    }
    // XQueryTree lists children bottom to top, so they are walked in reverse; windows that are
    // unmapped or bypass the window manager are left out.
    const std::vector<XWindowId> children = Children(root);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const XWindowId w = *it;
        XWindowAttributes attr;
        // A child that vanished fails here and is skipped; the error counted for it is cleared by
        // the Check below, whose result is ignored.
        if (XGetWindowAttributes(d, Window(w), &attr) && attr.map_state == IsViewable &&
            !attr.override_redirect)
            out.push_back(w);
    }
    Check();
    return out;
}

std::vector<XWindowId> X11Windows::Children(XWindowId Window)
{
    std::vector<XWindowId> out;
    if (!display_)
        return out;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(D(display_), ::Window(Window), &root, &parent, &children, &n) && children)
        out.assign(children, children + n);
    if (children)
        XFree(children);
    Check();
    return out;
}

uint32_t X11Windows::ProcessId(XWindowId Window)
{
    if (!display_)
        return 0;
    const Atom a = XInternAtom(D(display_), "_NET_WM_PID", True);
    std::vector<unsigned long> v;
    const bool ok = a != None && ReadLongs(D(display_), ::Window(Window), a, XA_CARDINAL, v, 1);
    // Check is evaluated first, so the counter is reset even when ok is false.
    return Check() && ok && !v.empty() ? uint32_t(v[0]) : 0;
}

bool X11Windows::Caption(XWindowId Window, std::string &Text)
{
    if (!display_)
        return false;
    Display *d = D(display_);
    Text.clear();
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", True);
    if (netName != None && utf8 != None) {
        Atom actual = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char *data = nullptr;
        // At most 4096 32-bit units (16384 bytes) are read, so a longer caption is cut there.
        if (XGetWindowProperty(d, ::Window(Window), netName, 0, 4096, False, utf8, &actual, &format,
                               &n, &after, &data) == Success &&
            XPropertyText({actual, format, n, data, XPropertyBytes(format, n)}, utf8, Text)) {
            XFree(data);
            return Check();
        }
        if (data)
            XFree(data);
    }
    // Fallback to WM_NAME in whatever encoding it has (type 0), with the bytes kept as stored.
    XTextProperty prop{};
    const bool ok = XGetWMName(d, ::Window(Window), &prop) &&
                    XPropertyText({prop.encoding, prop.format, prop.nitems, prop.value,
                                   XPropertyBytes(prop.format, prop.nitems)},
                                  0, Text);
    if (prop.value)
        XFree(prop.value);
    return Check() && ok;
}

XWindowId X11Windows::Parent(XWindowId Window)
{
    if (!display_)
        return 0;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    const bool ok = XQueryTree(D(display_), ::Window(Window), &root, &parent, &children, &n);
    if (children)
        XFree(children);
    // A child of the root reports 0, the same value a failure gives.
    if (!Check() || !ok || parent == root)
        return 0;
    return parent;
}

bool X11Windows::IsTopLevel(XWindowId Window)
{
    if (!display_)
        return false;
    Display *d = D(display_);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    const bool ok = XQueryTree(d, ::Window(Window), &root, &parent, &children, &n);
    if (children)
        XFree(children);
    if (!ok) {
        Check();
        return false;
    }
    if (parent == root)
        return Check();
    const Atom wmState = XInternAtom(d, "WM_STATE", True);
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // A length of 0 only asks whether the property exists: actual is None when it does not.
    const bool has = wmState != None &&
                     XGetWindowProperty(d, ::Window(Window), wmState, 0, 0, False, AnyPropertyType,
                                        &actual, &format, &items, &after, &data) == Success &&
                     actual != None;
    if (data)
        XFree(data);
    return Check() && has;
}

bool X11Windows::ScreenPosition(XWindowId Window, int &X, int &Y)
{
    if (!display_)
        return false;
    Display *d = D(display_);
    ::Window child = 0;
    int x = 0, y = 0;
    const bool ok =
        XTranslateCoordinates(d, ::Window(Window), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    if (!Check() || !ok)
        return false;
    X = x;
    Y = y;
    return true;
}

bool X11Windows::Position(XWindowId Window, int &X, int &Y)
{
    if (!display_)
        return false;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    const bool ok =
        XGetGeometry(D(display_), ::Window(Window), &root, &x, &y, &w, &h, &border, &depth);
    if (!Check() || !ok)
        return false;
    X = x;
    Y = y;
    return true;
}

bool X11Windows::Move(XWindowId Window, int X, int Y)
{
    if (!display_)
        return false;
    XMoveWindow(D(display_), ::Window(Window), X, Y);
    return Check();
}

} // namespace orvane::desktop

namespace orvane::desktop {

bool X11Windows::MoveOrigin(XWindowId Window, int X, int Y, int TimeoutMs)
{
    // cx, cy is the origin in root coordinates and gx, gy is the origin within the parent; their
    // difference is the parent's origin in root coordinates.
    int cx = 0, cy = 0, gx = 0, gy = 0;
    if (!ScreenPosition(Window, cx, cy) || !Position(Window, gx, gy))
        return false;
    if (cx == X && cy == Y)
        return true;
    const bool framed = Parent(Window) != 0 && IsTopLevel(Window);
    // Example: parent at root (100, 50), window at (10, 20) inside it, so cx, cy = 110, 70; target
    // (300, 200) moves it to (200, 150) in the parent.
    if (!framed) // a child of the root or of another window: moves at once, relative to its parent
        return Move(Window, X - (cx - gx), Y - (cy - gy));

    XWindowId frame = Window;
    // Climbs at most 64 levels to the ancestor whose Parent is 0, meaning its parent is the root:
    // the manager's frame.
    for (int depth = 0; depth < 64; ++depth) {
        const XWindowId up = Parent(frame);
        if (!up)
            break;
        frame = up;
    }
    int fx = 0, fy = 0;
    if (!Position(frame, fx, fy)) // the frame's outside corner, in root coordinates
        return false;
    // Example: frame corner at (100, 50) and client origin at (104, 80), an offset of (4, 30);
    // target (300, 200) requests (296, 170).
    int rx = X - (cx - fx), ry = Y - (cy - fy);
    const auto waitMoved = [&](int FromX, int FromY, int &AtX, int &AtY) {
        // Polls every 5 ms until the origin differs from FromX, FromY, or TimeoutMs has passed. A
        // move that leaves the window where it was therefore times out and fails.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        do {
            if (!ScreenPosition(Window, AtX, AtY))
                return false;
            if (AtX != FromX || AtY != FromY)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    };
    // One request, then at most one corrected request.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Move(Window, rx, ry))
            return false;
        int ax = 0, ay = 0;
        if (!waitMoved(cx, cy, ax, ay))
            return false;
        if (ax == X && ay == Y)
            return true;
        // The manager read the request another way (another gravity, its own decorations).
        rx += X - ax;
        ry += Y - ay;
        // The landed position becomes the reference, so the next wait looks for a change away from
        // it.
        cx = ax;
        cy = ay;
    }
    return false;
}

} // namespace orvane::desktop

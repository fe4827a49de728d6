/*
 * Checks whether the platform the toolkit will pick can reach a display before any window is
 * opened. Candidates reads the platform list from QT_QPA_PLATFORM or a "-platform" argument.
 * HaveGraphicalSession tries each name in order: xcb by opening an X connection, any name starting
 * with wayland by looking for a compositor socket, and any other name passes at once. The first
 * candidate that passes ends the search; otherwise each candidate's reason is joined into Why.
 */
#include "platform/desktop/graphical_session.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace orvane::desktop {

namespace {

std::string Env(const char *Name)
{
    const char *v = std::getenv(Name);
    // A null pointer becomes an empty string, so an unset variable and an empty one are treated
    // alike.
    return v ? v : "";
}

bool CanOpenX11Display(std::string &Why, std::unique_ptr<HeldDisplay> *Held)
{
    const std::string display = Env("DISPLAY");
    if (display.empty()) {
        Why = "DISPLAY is not set";
        return false;
    }
    Display *d = XOpenDisplay(display.c_str());
    if (!d) {
        Why = "cannot open the X display " + display;
        return false;
    }
    // With Held, the open connection moves into the caller's HeldDisplay, which closes it when
    // freed; without Held it is closed here.
    if (Held)
        *Held = std::make_unique<HeldDisplay>(d);
    else
        XCloseDisplay(d);
    return true;
}

bool HaveWaylandSocket(std::string &Why)
{
    std::string socket = Env("WAYLAND_DISPLAY");
    if (socket.empty()) {
        Why = "WAYLAND_DISPLAY is not set";
        return false;
    }
    // A relative name lives under XDG_RUNTIME_DIR; for example, wayland-0 with
    // XDG_RUNTIME_DIR=/tmp/r gives /tmp/r/wayland-0.
    if (socket.front() != '/')
        socket = Env("XDG_RUNTIME_DIR") + "/" + socket;
    struct stat st;
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
        Why = "no Wayland compositor at " + socket;
        return false;
    }
    return true;
}

// The candidates the toolkit tries, in order; each without its ":options".
std::vector<std::string> Candidates(const std::vector<std::string> &Args)
{
    std::string spec = Env("QT_QPA_PLATFORM");
    // The last "-platform" pair wins over earlier ones and over the environment; the i + 1 bound
    // ignores a trailing flag with no value.
    for (size_t i = 0; i + 1 < Args.size(); ++i)
        if (Args[i] == "-platform" || Args[i] == "--platform")
            spec = Args[i + 1];
    std::vector<std::string> names;
    size_t at = 0;
    // For example, "wayland:x;;xcb" gives wayland and xcb: options are cut at ':' and empty
    // entries are skipped. Once at passes spec.size(), the loop ends.
    while (at <= spec.size() && !spec.empty()) {
        const size_t end = std::min(spec.find(';', at), spec.size());
        std::string name = spec.substr(at, end - at);
        name = name.substr(0, name.find(':'));
        if (!name.empty())
            names.push_back(name);
        at = end + 1;
    }
    return names;
}

} // namespace

HeldDisplay::~HeldDisplay()
{
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

bool HaveGraphicalSession(const std::vector<std::string> &Args, std::string &Why,
                          std::unique_ptr<HeldDisplay> *Held)
{
    std::vector<std::string> candidates = Candidates(Args);
    // With no named platform, X11 is tried first, then Wayland.
    if (candidates.empty())
        candidates = {"xcb", "wayland"};
    std::string reasons;
    for (const std::string &name : candidates) {
        std::string why;
        bool ok;
        if (name == "xcb")
            ok = CanOpenX11Display(why, Held);
        else if (name.rfind("wayland", 0) == 0)
            ok = HaveWaylandSocket(why);
        else
            return true; // draws without a display of its own
        if (ok)
            return true;
        reasons += (reasons.empty() ? "" : "; ") + why;
    }
    Why = reasons;
    return false;
}

} // namespace orvane::desktop

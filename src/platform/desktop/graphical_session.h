// Whether a program can open windows here, asked before it does anything else: a toolkit that
// finds no display ends the process with an abort, after whatever the program wrote before.
//
// The platform the toolkit will use is the one its "-platform" argument or QT_QPA_PLATFORM
// names (a ';'-separated list of candidates), else X11 or Wayland. X11 needs a display that
// accepts a connection, Wayland a compositor socket; platforms that draw without a display
// (offscreen, minimal, vnc, framebuffers) always do.
//
// An X server whose last client goes away resets itself, and a client that connects meanwhile
// waits for the reset. So the X connection the check opened can be kept until the toolkit has
// its own: closed at once, it would hold up the toolkit's by about as long as a whole start.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace orvane::desktop {

// The X connection the check made, closed when freed.
class HeldDisplay {
public:
    explicit HeldDisplay(_XDisplay *Display) : FDisplay(Display) {}
    ~HeldDisplay();
    HeldDisplay(const HeldDisplay &) = delete;
    HeldDisplay &operator=(const HeldDisplay &) = delete;
    _XDisplay *Display() const { return FDisplay; }

private:
    _XDisplay *FDisplay;
};

// True when the session has what the platform needs; otherwise false with Why saying what is
// missing, in words for a user. With Held, an X display found is left open there.
bool HaveGraphicalSession(const std::vector<std::string> &Args, std::string &Why,
                          std::unique_ptr<HeldDisplay> *Held = nullptr);

} // namespace orvane::desktop

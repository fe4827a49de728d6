// Whether a program can open windows here, asked before it does anything else: a toolkit that
// finds no display ends the process with an abort, after whatever the program wrote before.
//
// The platform the toolkit will use is the one its "-platform" argument or QT_QPA_PLATFORM
// names (a ';'-separated list of candidates), else X11 or Wayland. X11 needs a display that
// accepts a connection, Wayland a compositor socket; platforms that draw without a display
// (offscreen, minimal, vnc, framebuffers) always do.
#pragma once

#include <string>
#include <vector>

namespace orvane::desktop {

// True when the session has what the platform needs; otherwise false with Why saying what is
// missing, in words for a user.
bool HaveGraphicalSession(const std::vector<std::string> &Args, std::string &Why);

} // namespace orvane::desktop

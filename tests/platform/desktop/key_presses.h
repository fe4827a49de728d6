// Key presses through XTEST (the xdotool program) and waiting for what a key grabber receives.
#pragma once

#include "platform/desktop/x11_key_grab.h"

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <string>

namespace orvane::testing {

inline bool HaveXdotool()
{
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// Presses and releases Keys ("ctrl+F12", "Num_Lock") on Display.
inline bool PressKeys(const std::string &Display, const std::string &Keys)
{
    const std::string command = "DISPLAY=" + Display + " xdotool key " + Keys;
    return std::system(command.c_str()) == 0;
}

// Handles the grabber's events for Ms milliseconds, or until Want presses came; returns how many.
inline int CollectPresses(desktop::X11KeyGrabber &Grabber, int Want, int Ms)
{
    int presses = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (presses < Want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd p{Grabber.FileDescriptor(), POLLIN, 0};
        ::poll(&p, 1, int(left));
        presses += Grabber.ProcessPending();
    }
    return presses;
}

} // namespace orvane::testing

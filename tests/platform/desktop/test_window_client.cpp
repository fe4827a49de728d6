// A small X11 application for tests: one top-level window with a caption and _NET_WM_PID of its
// own process, optionally a child window with a caption of its own. Prints
// "<top> <child>\n" once both are mapped (child 0 when there is none) and runs until its
// standard input closes.
//
//   orvane_test_window X Y CAPTION [CHILD_CAPTION]
#include "platform/desktop/captioned_window.h"

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 3;
    const auto [top, child] = orvane::testing::MakeCaptionedWindow(
        d, std::atoi(argv[1]), std::atoi(argv[2]), argv[3], argc > 4 ? argv[4] : nullptr);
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

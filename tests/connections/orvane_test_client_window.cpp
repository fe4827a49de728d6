// The test client's own window, apart from the client's Qt and automation headers, which
// Xlib's macros would break.
#include "platform/desktop/captioned_window.h"

#include <cstdint>
#include <string>

namespace orvane::testing {

uint64_t OpenClientWindow(int X, int Y, const std::string &Caption)
{
    // The connection stays open for the process's life: closing it would destroy the window.
    static Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    return MakeCaptionedWindow(display, X, Y, Caption.c_str()).Top;
}

} // namespace orvane::testing

// The kinds of text on a status line, which decide its colour; the capture pages and the
// panel's pages write them, the window paints them.
#pragma once

#include <cstdint>

namespace orvane {

// The numbers are the system's own (the connections' info line stores them). Any other value
// shows as stOK does.
enum TStatusKind : uint8_t {
    stCustomParams = 0,  // purple: a connection's own parameters in use
    stError = 1,         // red: failures
    stOK = 2,            // green: successes, progress, the cleared line
    stDefaultParams = 4, // the system's button-text colour
};

} // namespace orvane

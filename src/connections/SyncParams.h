// The values that shape how the sync engine follows an editor: the effective connection
// parameters and the rewind-when-stop rule.
#pragma once

#include <cstdint>

namespace orvane {

// The effective connection parameters, written by TConnectionParameters.
struct TSyncParams {
    int32_t SyncOffset = 0;      // frames the picture leads while the editor plays
    int32_t SyncSensitivity = 2; // consecutive next-frame reports that make a stream playing
    int32_t TCComp = 0;          // frames added to every segment start
};

// The rewind-when-stop rule, from the play page's controls.
struct TRewindParams {
    bool RewindWhenStop = false;
    int32_t RewindSkipMax = 1; // reports dropped after a rewind
    int32_t RewindJump = 1;    // frames after the segment start to rewind to
};

} // namespace orvane

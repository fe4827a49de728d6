// What the DV, Ext and Shift timecodes and the sync engine need of the DV player and of the
// play state. The main window implements it over its TDVPlayer and its play state; tests use a
// recording fake. Main thread only.
#pragma once

#include "engine/unOrvane_DSF_Consts.h"

#include <cstdint>

namespace orvane {

class ISyncPlayer {
public:
    // The play state is ready: a file is open for playing.
    virtual bool IsPlayerReady() = 0;
    // The play state's standard; the timecode texts are written and read in it.
    virtual TDVStandard PlayStandard() = 0;

    // The player's operations. The new position comes back later, by message, and reaches
    // the DV time only then.
    virtual void Seek(int32_t Flags, RefTime Position) = 0;
    virtual void StepNext() = 0;
    virtual void StepBy(int32_t N) = 0;
    virtual void SeekTimecode(int32_t H, int32_t M, int32_t S, int32_t F) = 0;
    // The player's position: its last position when ready, else 0.
    virtual RefTime GetPosition() = 0;

protected:
    ~ISyncPlayer() = default;
};

// Absolute positioning, the only seek flag the window uses.
inline constexpr int32_t kSeekAbsolute = 1;

} // namespace orvane

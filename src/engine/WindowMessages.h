// The messages that worker threads post to the main thread's windows, each an event type with
// its own fields under the message's name and number (see platform/desktop/message_loop.h).
#pragma once

#include "engine/unOrvane_DSF_Consts.h"

#include <cstdint>

namespace orvane {

// The terminal's reports to the player.
struct TTermOpened {
    static constexpr uint32_t Msg = WM_TERMOPENED;
    int32_t Result = 0; // an HRESULT; 0: the file is open
    // Where the terminal stood when it posted this; the positions it reports later follow.
    int64_t Position = 0;
};
struct TTermOutput {
    static constexpr uint32_t Msg = WM_TERMOUTPUT;
    int32_t Result = 0; // an HRESULT of the output start or stop
};
struct TTermPosition {
    static constexpr uint32_t Msg = WM_TERMPOSITION;
    int64_t Position = 0; // the frame shown, in 100 ns units
};
struct TTermEnded {
    static constexpr uint32_t Msg = WM_TERMENDED;
};

// The sync engine's request to show a timecode again.
struct TUpdateTimecode {
    static constexpr uint32_t Msg = WM_UPDATETIMECODE;
    int32_t Kind = 0; // a TTimecodeKind; any other value is ignored
};

// A capture's reports to the capture page.
struct TCapturePrepared {
    static constexpr uint32_t Msg = WM_CAPTUREPREPARED;
    int32_t Result = 0; // an HRESULT; 0: ready
};
struct TCaptureFinished {
    static constexpr uint32_t Msg = WM_CAPTUREFINISHED;
    int32_t Dropped = 0;
    bool Captured = false; // a frame reached the file
    int32_t Fault = 0;     // what ended the capture by itself; 0 when it was finished
    friend bool operator==(const TCaptureFinished &, const TCaptureFinished &) = default;
};
struct TDroppedFrames {
    static constexpr uint32_t Msg = WM_DROPPEDFRAMES;
    int32_t Count = 0;        // dropped so far
    bool DiskTooSlow = false; // this one was dropped because the disk did not keep up
};
// The start time of the frame captured now, by the frame's standard.
struct TCaptureTimecodePAL {
    static constexpr uint32_t Msg = WM_CAPTURETIMECODEPAL;
    int64_t Time = 0;
};
struct TCaptureTimecodeNTSC {
    static constexpr uint32_t Msg = WM_CAPTURETIMECODENTSC;
    int64_t Time = 0;
};

// The special-AVI generator's reports to its page.
struct TAVIGenProgress {
    static constexpr uint32_t Msg = WM_AVIGENPROGRESS;
    int32_t Progress = 0; // of the ProgressMax the generator was given
};
struct TAVIGenDone {
    static constexpr uint32_t Msg = WM_AVIGENDONE;
    bool Generated = false;
};

} // namespace orvane

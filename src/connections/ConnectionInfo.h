// The record of one connected client: what it said at its hello, what the system derived from
// that, its reported segment and position, the sync engine's play detection, three timers and
// a lock. One record per row of the connection list; what the list shows of a row beyond the
// record (visibility, activity flashes) is the list's own.
#pragma once

#include "engine/unOrvane_DSF_Consts.h"
#include "platform/automation/timer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace orvane {

struct TConnectionInfo {
    int32_t ID = 0;
    int32_t Number = 0;  // display number, column "N"
    std::string Name;    // the client's Desc; key of its parameter row
    std::string Project; // from the DV file's linked project file
    std::string AVIFile; // the special AVI file the client plays
    std::string DVFile;  // the DV file named in the special AVI file's tag
    RefTime TCStart = 0; // shift stored in the linked project file
    TDVStandard Standard = stdPAL;
    RefTime SegStart = 0;
    RefTime Pos = 0;
    bool Selected = false;
    std::recursive_mutex Lock;  // held around the client's NewSegment and Receive
    uint32_t AliveProbedAt = 0; // tick count of the hello or of the last liveness probe
    bool NewSegmentPending = false;
    std::unique_ptr<automation::Timer> StopTimer;
    bool ExtPlaying = false;
    int32_t PlayCount = 0;
    RefTime LastTime = 0;
    uint32_t LastTick = 0;
    bool AutoSelNew = false;
    bool AutoSelActive = false;
    std::unique_ptr<automation::Timer> IdleTimer;
    uint32_t PID = 0;
    uint64_t VideoWindow = 0; // X11 window id, 0 for none
    // The bus peer (its unique name) that said hello with this ID; only it may act on the
    // connection. Empty for a hello made in-process.
    std::string Peer;
    bool PeerGone = false; // that peer has left the bus
};

// Two frame periods, and thirty, in milliseconds rounded to the nearest integer.
uint32_t StopTimerInterval(TDVStandard Standard);
uint32_t IdleTimerInterval(TDVStandard Standard);

} // namespace orvane

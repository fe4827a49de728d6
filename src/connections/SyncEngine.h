// The sync engine: turns a connected filter's new segments and sample reports into positions
// of its timeline and, for the connection that drives the player, into seeks and steps of the
// DV player. From the rhythm of the reports it judges whether the editor plays; while it
// plays the picture leads by the sync offset, and when it stops the picture goes back by the
// offset or, with the rewind rule, to the segment start.
//
// The connections host owns one TSyncEngine; it is the connection records' sync part, which hand
// it a client's reports (Serve: NewSegment, Receive) with the record's lock held, and whose stop
// and idle timers call ExtStopTimer and ExtIdleTimer. The connection list serves what it needs of
// the rows. Everything runs on the main thread; the engine owns no thread and no timer (the timers
// are the records').
#pragma once

#include <optional>

#include "connections/ConnectionInfo.h"
#include "connections/ConnectionParts.h"
#include "connections/SyncParams.h"
#include "connections/SyncPlayer.h"
#include "connections/Timecodes.h"
#include "platform/automation/timer.h"
#include "platform/desktop/message_loop.h"

#include <cstdint>
#include <string>

namespace orvane {

class TSyncEngine : public IConnectionSync {
public:
    // MainWindow receives WM_UPDATETIMECODE after the Ext time changed.
    TSyncEngine(ISyncPlayer &Player, TTimecodes &Timecodes, ISyncConnections &Connections,
                platform::TimerClock &Clock, HWND MainWindow);

    TSyncParams Params;
    TRewindParams Rewind;
    // Reports dropped since the last rewind, and whether that dropping has ended. Dropping is
    // on from the start, so with the rule on the first reports are dropped as after a rewind.
    int32_t RewindSkipCount = 0;
    bool RewindSkipDone = false;

    // The nearest whole frame: ((Time + FT div 2) div FT) * FT, the division truncating.
    static RefTime RoundExtTimeCode(TDVStandard Standard, RefTime Time);

    // The play state is ready, the Shift locked and the connection selected.
    bool DrivesPlayer(const TConnectionInfo &Info);

    // A client's report, for the record its ID names.
    void Serve(TConnectionInfo &Info, const TSyncCall &Call) override;
    void NewSegment(TConnectionInfo &Info, int64_t Start, int64_t Stop, double Rate);
    void Receive(TConnectionInfo &Info, const std::string &LinkID, int64_t TStart, int64_t TEnd);
    void SetExtStateToStop_AfterNewSegment(TConnectionInfo &Info, RefTime Time);
    // Play detection for one report at absolute time T, with the stop action when playing ends.
    void CheckExtState(TConnectionInfo &Info, RefTime T);

    // Tick handlers of a record's timers; the tag is the connection ID.
    void ExtStopTimer(int32_t ID) override;
    void ExtIdleTimer(int32_t ID) override;

private:
    void StopAction(TConnectionInfo &Info);
    void UpdateExtTime(TConnectionInfo &Info);
    void SeekPlayer(RefTime Target);

    // Where the engine last sent the player; none when it cannot tell (nothing sent yet, or a
    // relative move). The DV time is the player's last report, which trails a request: a step
    // is taken only when the player has reported standing where it was last sent, since a step
    // moves from where the player stands, not from the time shown.
    std::optional<RefTime> FSent;

    ISyncPlayer &FPlayer;
    TTimecodes &FTimecodes;
    ISyncConnections &FConnections;
    platform::TimerClock &FClock;
    HWND FMainWindow;
};

} // namespace orvane

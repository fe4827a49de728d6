// The sync engine: turns a connected filter's new segments and sample reports into positions
// of its timeline and, for the connection that drives the player, into seeks and steps of the
// DV player. From the rhythm of the reports it judges whether the editor plays; while it
// plays the picture leads by the sync offset, and when it stops the picture goes back by the
// offset or, with the rewind rule, to the segment start.
//
// The window owns one TSyncEngine. The connection records call NewSegment and Receive with
// the record's lock held, and the records' stop and idle timers call ExtStopTimer and
// ExtIdleTimer. Everything runs on the main thread; the engine owns no thread and no timer
// (the timers are the records').
#pragma once

#include "connections/ConnectionInfo.h"
#include "connections/SyncParams.h"
#include "connections/SyncPlayer.h"
#include "connections/Timecodes.h"
#include "platform/automation/timer.h"
#include "platform/desktop/message_loop.h"

#include <cstdint>
#include <string>

namespace orvane {

// What the engine needs of the connection list.
class ISyncConnections {
public:
    // The first record with this ID, or null.
    virtual TConnectionInfo *FindConnection(int32_t ID) = 0;
    // The selected connection's ID, -1 for none.
    virtual int32_t ExtConnID() = 0;
    // Lights an activity cell (column 5 Play, 6 Seek); may select the connection.
    virtual void ConnectionActivity(int32_t ID, int32_t Column, uint32_t Interval,
                                    uint32_t Color) = 0;
    // Repaints the record's row (its Time column).
    virtual void RepaintConnection(const TConnectionInfo &Info) = 0;

protected:
    ~ISyncConnections() = default;
};

inline constexpr int32_t kPlayColumn = 5;
inline constexpr int32_t kSeekColumn = 6;
inline constexpr uint32_t kPlayFlashInterval = 80;
inline constexpr uint32_t kSeekFlashInterval = 300;
inline constexpr uint32_t kPlayFlashColor = 0x008000; // green
inline constexpr uint32_t kSeekFlashColor = 0x0000FF; // red (red is the low byte)

class TSyncEngine {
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

    void NewSegment(TConnectionInfo &Info, int64_t Start, int64_t Stop, double Rate);
    void Receive(TConnectionInfo &Info, const std::string &LinkID, int64_t TStart, int64_t TEnd);
    void SetExtStateToStop_AfterNewSegment(TConnectionInfo &Info, RefTime Time);
    // Play detection for one report at absolute time T, with the stop action when playing ends.
    void CheckExtState(TConnectionInfo &Info, RefTime T);

    // Tick handlers of a record's timers; the tag is the connection ID.
    void ExtStopTimer(int32_t ID);
    void ExtIdleTimer(int32_t ID);

private:
    void StopAction(TConnectionInfo &Info);
    void UpdateExtTime(TConnectionInfo &Info);

    ISyncPlayer &FPlayer;
    TTimecodes &FTimecodes;
    ISyncConnections &FConnections;
    platform::TimerClock &FClock;
    HWND FMainWindow;
};

} // namespace orvane

/*
 * Applies the sync rules to one connection record at a time. NewSegment and Receive round a
 * client's times to whole frames and place them on the timeline. CheckExtState judges from the
 * spacing of reports whether the editor plays. The connection that drives the player gets seeks,
 * single steps or a stop action. The record holds the per-connection state and timers; the engine
 * keeps only the rewind skip counters and FSent.
 */
#include "connections/SyncEngine.h"

#include "connections/TimeArith.h"
#include "engine/WindowMessages.h"
#include "engine/unOrvane_DSF_Util_Window.h"

#include <algorithm>

namespace orvane {

namespace {

void Restart(const std::unique_ptr<platform::Timer> &Timer)
{
    if (Timer)
        RestartTimer(*Timer);
}

void Disable(const std::unique_ptr<platform::Timer> &Timer)
{
    if (Timer)
        Timer->SetEnabled(false);
}

} // namespace

TSyncEngine::TSyncEngine(ISyncPlayer &Player, TTimecodes &Timecodes, ISyncConnections &Connections,
                         platform::TimerClock &Clock, HWND MainWindow)
    : FPlayer(Player), FTimecodes(Timecodes), FConnections(Connections), FClock(Clock),
      FMainWindow(MainWindow)
{
}

RefTime TSyncEngine::RoundExtTimeCode(TDVStandard Standard, RefTime Time)
{
    // Example with a frame time of 100: 149 gives (149 + 50) / 100 = 1, so 100; 150 gives 200 /
    // 100 = 2, so 200.
    const int64_t ft = FrameTime(Standard);
    // C++ division truncates toward zero, as the rule wants: -300000 gives 0 on PAL.
    return TimeMul(TimeAdd(Time, ft / 2) / ft, ft);
}

bool TSyncEngine::DrivesPlayer(const TConnectionInfo &Info)
{
    // A connection without a DV file plays nothing: the open file is someone else's.
    return Info.Selected && !Info.DVFile.empty() && FTimecodes.ShiftLocked() &&
           FPlayer.IsPlayerReady();
}

void TSyncEngine::UpdateExtTime(TConnectionInfo &Info)
{
    if (Info.ID != FConnections.ExtConnID())
        return;
    FTimecodes.SetTimecode(tcExt, TimeAdd(Info.SegStart, Info.Pos));
    PostMessage(FMainWindow, TUpdateTimecode{tcExt});
}

void TSyncEngine::Serve(TConnectionInfo &Info, const TSyncCall &Call)
{
    std::visit(
        TCallVisitor{
            [&](const TNewSegmentCall &c) { NewSegment(Info, c.Start, c.Stop, c.Rate); },
            [&](const TReceiveCall &c) { Receive(Info, c.LinkID, c.pTimeStart, c.pTimeEnd); }},
        Call);
}

// Stop and Rate are not used. Example with a frame time of 100 and TCComp 2: Start 149 rounds to
// 100, so the segment starts at 100 + 200 = 300.
void TSyncEngine::NewSegment(TConnectionInfo &Info, int64_t Start, int64_t, double)
{
    Restart(Info.IdleTimer);
    const int64_t ft = FrameTime(Info.Standard);
    const RefTime s = TimeAdd(RoundExtTimeCode(Info.Standard, Start), TimeMul(Params.TCComp, ft));
    Info.NewSegmentPending = true;
    Info.SegStart = s;
    Info.Pos = 0;
    SetExtStateToStop_AfterNewSegment(Info, s);
    if (DrivesPlayer(Info))
        SeekPlayer(TimeAdd(FTimecodes.ShiftTime, s));
    FConnections.ConnectionActivity(Info.ID, colSeek, ActivitySeekInterval, clActivitySeek);
    UpdateExtTime(Info);
}

// Resets play detection without running the stop action, so a new segment ends play silently; the
// next report at Time plus one frame counts as the first next-frame report.
void TSyncEngine::SetExtStateToStop_AfterNewSegment(TConnectionInfo &Info, RefTime Time)
{
    Disable(Info.StopTimer);
    Info.ExtPlaying = false;
    Info.LastTick = FClock.TickCount();
    Info.LastTime = Time;
    Info.PlayCount = 0;
}

void TSyncEngine::Receive(TConnectionInfo &Info, const std::string &, int64_t TStart, int64_t)
{
    // After a rewind the next reports of every connection are dropped: the editor still sends
    // the frames it rendered before it noticed the stop.
    if (Rewind.RewindWhenStop && !RewindSkipDone) {
        // A report at 0 or a full skip count ends the dropping. With RewindSkipMax 1, the first
        // nonzero report is dropped (count 0 to 1) and the second passes.
        RewindSkipDone = TStart == 0;
        if (!RewindSkipDone)
            RewindSkipDone = RewindSkipCount >= Rewind.RewindSkipMax;
        if (!RewindSkipDone) {
            ++RewindSkipCount;
            return;
        }
    }

    Restart(Info.IdleTimer);
    const int64_t ft = FrameTime(Info.Standard);
    const RefTime p = RoundExtTimeCode(Info.Standard, TStart);
    Info.Pos = p;
    CheckExtState(Info, TimeAdd(Info.SegStart, Info.Pos));
    const RefTime lead = Info.ExtPlaying ? TimeMul(Params.SyncOffset, ft) : 0;

    // The first report of a new segment is where NewSegment already sought to.
    if (!(Info.NewSegmentPending && p == 0)) {
        if (DrivesPlayer(Info)) {
            const RefTime target =
                TimeAdd(TimeAdd(TimeAdd(Info.SegStart, Info.Pos), FTimecodes.ShiftTime), lead);
            // Example with a frame time of 100: a DV time of 500 and a target of 600 give one step
            // when FSent is empty or 500. If FSent is 600, the player has not yet reported its
            // last move, so it seeks instead.
            if (target == TimeAdd(FTimecodes.DVTime, ft) &&
                (!FSent || *FSent == FTimecodes.DVTime)) {
                FPlayer.StepNext();
                FSent = target;
            } else {
                SeekPlayer(target);
            }
        }
        FConnections.ConnectionActivity(Info.ID, colPlay, ActivityPlayInterval, clActivityPlay);
    }
    Info.NewSegmentPending = false;
    FConnections.RepaintConnection(Info);
    UpdateExtTime(Info);
}

void TSyncEngine::CheckExtState(TConnectionInfo &Info, RefTime T)
{
    const uint32_t now = FClock.TickCount();
    const bool wasPlaying = Info.ExtPlaying;
    const int64_t ft = FrameTime(Info.Standard);
    // The tick gap is taken in 32 bits, so a counter wrap still gives the small forward distance,
    // then scaled by 10000 to compare with frame times.
    const int64_t elapsed = int64_t(uint32_t(now - Info.LastTick)) * 10000;
    // Playing needs the report exactly one frame after the last and less than two frame times
    // after it: with a frame time of 100, a gap of 150 counts, 250 resets the count.
    if (T == TimeAdd(Info.LastTime, ft) && elapsed - ft < ft) {
        if (Info.PlayCount < Params.SyncSensitivity)
            ++Info.PlayCount;
        // At least, not exactly: a sensitivity lowered while a stream plays must not read as
        // a stop, nor keep the stream from ever counting as playing again.
        Info.ExtPlaying = Info.PlayCount >= Params.SyncSensitivity;
    } else {
        Info.ExtPlaying = false;
        Info.PlayCount = 0;
    }
    Info.LastTick = now;
    Info.LastTime = T;
    // The stop timer is restarted on each playing report, so it fires only when reports cease
    // during play; after a stop found here it is disabled.
    if (wasPlaying && !Info.ExtPlaying) {
        StopAction(Info);
        Disable(Info.StopTimer);
    }
    if (Info.ExtPlaying)
        Restart(Info.StopTimer);
}

void TSyncEngine::SeekPlayer(RefTime Target)
{
    FPlayer.Seek(kSeekAbsolute, Target);
    FSent = Target;
}

void TSyncEngine::StopAction(TConnectionInfo &Info)
{
    if (Info.ID != FConnections.ExtConnID() || !DrivesPlayer(Info))
        return;
    // Rewinding seeks to the segment start plus RewindJump frames on the player's timeline and
    // re-arms the report dropping.
    if (Rewind.RewindWhenStop) {
        const int64_t ft = FrameTime(Info.Standard);
        SeekPlayer(
            TimeAdd(TimeAdd(Info.SegStart, FTimecodes.ShiftTime), TimeMul(Rewind.RewindJump, ft)));
        RewindSkipCount = 0;
        RewindSkipDone = false;
    } else {
        // Takes back the lead that play added (wrapping, so that no stored offset is undefined).
        FPlayer.StepBy(static_cast<int32_t>(0u - static_cast<uint32_t>(Params.SyncOffset)));
        FSent.reset();
    }
}

// Reached when reports stopped arriving during play; the stop action runs only if the record still
// counted as playing.
void TSyncEngine::ExtStopTimer(int32_t ID)
{
    TConnectionInfo *info = FConnections.FindConnection(ID);
    if (!info)
        return;
    Disable(info->StopTimer);
    const bool wasPlaying = info->ExtPlaying;
    info->ExtPlaying = false;
    if (wasPlaying)
        StopAction(*info);
}

// Every NewSegment and Receive restarts the idle timer, so this runs only after a quiet spell; it
// disables the timer and sets AutoSelActive.
void TSyncEngine::ExtIdleTimer(int32_t ID)
{
    TConnectionInfo *info = FConnections.FindConnection(ID);
    if (!info)
        return;
    Disable(info->IdleTimer);
    info->AutoSelActive = true;
}

} // namespace orvane

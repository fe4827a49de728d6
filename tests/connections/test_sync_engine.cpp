#include "sync_fakes.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace orvane::testing;
using Log = std::vector<std::string>;

std::string SeekTo(RefTime Position)
{
    return "seek 1 " + std::to_string(Position);
}

// The window around the engine: a player, the timecodes, the connection list, a clock and the
// window that WM_UPDATETIMECODE is posted to.
class SyncEngineTest : public ::testing::Test {
protected:
    SyncEngineTest()
    {
        player.timecodes = &tc;
        view.timecodes = &tc;
        conns.engine = &engine;
        engine.Params = {3, 2, 0}; // offset 3, sensitivity 2, no compensation
        engine.RewindSkipDone = true;
    }

    // A selected connection with the Shift locked at Shift and a ready player, which stands
    // at Shift (the Ext time is 0 until the first segment).
    TConnectionInfo &Driving(TDVStandard Standard = stdPAL, RefTime Shift = 100 * 400000)
    {
        player.standard = Standard;
        TConnectionInfo &info = conns.Add(7, Standard);
        conns.Select(info);
        tc.SetShift(true, Shift);
        player.Take();
        view.Take();
        return info;
    }
    void Segment(TConnectionInfo &Info, RefTime Start) { engine.NewSegment(Info, Start, 0, 1.0); }
    // A sample report AfterMs after the previous event, with the time of Frame in the segment.
    void Report(TConnectionInfo &Info, int64_t Frame, uint64_t AfterMs = 40)
    {
        clock.Advance(AfterMs);
        engine.Receive(Info, "link", Frame * FrameTime(Info.Standard), 0);
    }
    // Plays frames 0..3 of a segment at S: the stream counts as playing from frame 2 on.
    void PlayToFrame3(TConnectionInfo &Info, RefTime S, uint64_t PeriodMs = 40)
    {
        Segment(Info, S);
        for (int64_t f = 0; f <= 3; ++f)
            Report(Info, f, PeriodMs);
        player.Take();
    }

    JumpClock clock;
    QueuedMessageLoop loop;
    std::vector<int32_t> posted;
    HWND window = loop.CreateWindow([this](const Message &M) {
        if (const auto *update = M.As<TUpdateTimecode>())
            posted.push_back(update->Kind);
    });
    FakePlayer player;
    FakeView view;
    FakeLinkedHost host;
    TLinkedProjectFile linked{host};
    TTimecodes tc{player, view, linked};
    FakeConnections conns{clock};
    TSyncEngine engine{player, tc, conns, clock, window};
};

TEST(RoundExtTimeCode, NearestFrameWithTruncatingDivision)
{
    const struct {
        TDVStandard standard;
        RefTime time, rounded;
    } cases[] = {
        {stdPAL, 0, 0},
        {stdPAL, 199999, 0},
        {stdPAL, 200000, 400000},
        {stdPAL, 1234567, 1200000},
        {stdPAL, -200000, 0},
        {stdPAL, -300000, 0}, // truncated toward zero, not floored
        {stdPAL, -599999, 0},
        {stdPAL, -600000, -400000},
        {stdPAL, -1000000, -800000},
        {stdNTSC, 166833, 0},
        {stdNTSC, 166834, 333667},
        {stdNTSC, 1000000, 1001001},
        {stdNTSC, -500499, 0},
        {stdNTSC, -500500, -333667},
        {stdNTSC, 36000000000LL, 35999999964LL}, // one hour is not a whole number of frames
    };
    for (const auto &c : cases)
        EXPECT_EQ(TSyncEngine::RoundExtTimeCode(c.standard, c.time), c.rounded)
            << int(c.standard) << " " << c.time;
    // Absurd client times give some frame start, never undefined arithmetic.
    for (RefTime t : {INT64_MAX, INT64_MIN, INT64_MAX - 100000})
        EXPECT_EQ(TSyncEngine::RoundExtTimeCode(stdPAL, t) % 400000, 0);
}

TEST_F(SyncEngineTest, NewSegmentRoundsCompensatesAndSeeksTheDrivingConnection)
{
    const struct {
        TDVStandard standard;
        int32_t comp;
        RefTime start, segStart;
    } cases[] = {
        {stdPAL, 2, 1234567, 2000000},
        {stdPAL, 0, -300000, 0},
        {stdNTSC, -1, 1000000, 1001001 - 333667},
    };
    int32_t id = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        player.standard = c.standard;
        engine.Params.TCComp = c.comp;
        TConnectionInfo &info = conns.Add(++id, c.standard);
        conns.Select(info);
        tc.SetShift(true, 4000000);
        player.Take();
        posted.clear();
        conns.activity.clear();
        info.Pos = 5;
        info.ExtPlaying = true;
        info.PlayCount = 2;

        Segment(info, c.start);
        EXPECT_EQ(info.SegStart, c.segStart);
        EXPECT_EQ(info.Pos, 0);
        EXPECT_TRUE(info.NewSegmentPending);
        EXPECT_FALSE(info.ExtPlaying);
        EXPECT_EQ(info.PlayCount, 0);
        EXPECT_EQ(info.LastTime, c.segStart);
        EXPECT_EQ(info.LastTick, clock.TickCount());
        EXPECT_EQ(player.Take(), Log{SeekTo(c.segStart + 4000000)}); // no sync offset here
        EXPECT_EQ(conns.activity,
                  Log{std::to_string(id) + " seek 300 " + std::to_string(0x0000FF)});
        EXPECT_EQ(tc.ExtTime, c.segStart);
        loop.ProcessMessages();
        EXPECT_EQ(posted, std::vector<int32_t>{tcExt});
        EXPECT_TRUE(info.IdleTimer->Enabled());
    }
}

TEST_F(SyncEngineTest, FirstReportAtZeroOfANewSegmentDoesNotMoveThePlayer)
{
    TConnectionInfo &info = Driving();
    const RefTime shift = tc.ShiftTime;
    Segment(info, 4000000);
    player.Take();
    conns.activity.clear();

    Report(info, 0);
    EXPECT_TRUE(player.Take().empty());
    EXPECT_TRUE(conns.activity.empty()); // no Play flash
    EXPECT_FALSE(info.NewSegmentPending);
    EXPECT_EQ(tc.ExtTime, 4000000);
    EXPECT_EQ(conns.repaints, 1);

    // A segment whose first report is one frame in is followed at once.
    Segment(info, 8000000);
    player.Take();
    Report(info, 1);
    EXPECT_EQ(player.Take(), Log{"step"});
    EXPECT_EQ(tc.DVTime, 8000000 + 400000 + shift);
    EXPECT_EQ(conns.activity.back(), "7 play 80 " + std::to_string(0x008000));
}

// The DV time is the player's last report, which trails the engine's requests. A report one
// frame after that stale time, while the player stands elsewhere, is sought to: a step would
// move from where the player stands and show a frame the editor never asked for.
TEST_F(SyncEngineTest, AStepIsTakenOnlyFromWhereThePlayerWasLastSent)
{
    TConnectionInfo &info = Driving(stdPAL, 0);
    Segment(info, 0);
    Report(info, 34); // the player stands at 34 and says so
    player.Take();
    player.lagging = true;
    Report(info, 28); // sent to 28; the DV time still shows 34
    Report(info, 35); // one after the time shown, seven after where the player stands
    EXPECT_EQ(player.Take(), (Log{"seek 1 " + std::to_string(28 * 400000),
                                  "seek 1 " + std::to_string(35 * 400000)}));
    EXPECT_EQ(player.position, 35 * 400000);

    // Once the player has reported where it was sent, the next frame is a step again.
    player.lagging = false;
    player.Report(player.position);
    Report(info, 36);
    EXPECT_EQ(player.Take(), Log{"step"});
    EXPECT_EQ(player.position, 36 * 400000);
}

// A client whose special AVI named no DV file may be selected, but the open file is not its
// own: its segments and reports move nothing, its Ext time still follows it.
TEST_F(SyncEngineTest, ASelectedConnectionWithoutADVFileMovesNothing)
{
    TConnectionInfo &info = Driving();
    info.DVFile.clear();
    Segment(info, 4000000);
    for (int64_t f = 0; f <= 3; ++f)
        Report(info, f);
    clock.Advance(1000); // the stop after the reports
    Segment(info, 8000000);
    Report(info, 1);
    EXPECT_TRUE(player.Take().empty());
    EXPECT_EQ(tc.ExtTime, 8000000 + 400000);
}

// Sensitivity 2, offset 3: the second timely next frame makes the stream playing and the
// picture leads by three frames; silence then takes the lead back.
TEST_F(SyncEngineTest, PlayLeadsBySyncOffsetOnceSensitivityIsReachedPalAndNtsc)
{
    for (TDVStandard standard : {stdPAL, stdNTSC}) {
        SCOPED_TRACE(int(standard));
        conns.rows.clear();
        TConnectionInfo &info = Driving(standard);
        const int64_t ft = FrameTime(standard);
        const uint64_t period = standard == stdPAL ? 40 : 33;
        const RefTime s = 1000 * ft, shift = tc.ShiftTime;
        Segment(info, s);
        EXPECT_EQ(player.Take(), Log{SeekTo(s + shift)});

        const struct {
            int64_t frame;
            Log player;
            bool playing;
        } steps[] = {
            {0, {}, false},      {1, {"step"}, false}, {2, {SeekTo(s + 5 * ft + shift)}, true},
            {3, {"step"}, true}, {4, {"step"}, true},
        };
        for (const auto &step : steps) {
            Report(info, step.frame, period);
            EXPECT_EQ(player.Take(), step.player) << step.frame;
            EXPECT_EQ(info.ExtPlaying, step.playing) << step.frame;
        }
        EXPECT_TRUE(info.StopTimer->Enabled());
        // Two frame periods of silence: the stop timer takes the lead back.
        clock.Advance(StopTimerInterval(standard) - 1);
        EXPECT_TRUE(player.Take().empty());
        clock.Advance(1);
        EXPECT_EQ(player.Take(), Log{"stepby -3"});
        EXPECT_FALSE(info.ExtPlaying);
        EXPECT_EQ(info.PlayCount, 2); // the timer leaves the count
        EXPECT_FALSE(info.StopTimer->Enabled());
        EXPECT_EQ(tc.DVTime, s + 4 * ft + shift);
        clock.Advance(1000);
        EXPECT_TRUE(player.Take().empty());
    }
}

// What ends play, as it comes from the editor: the same frame again (paused), a jump (the user
// moved the cursor), a report that comes late because the loop was busy, or silence.
TEST_F(SyncEngineTest, PlayEndsByRepeatSkipLateReportOrSilence)
{
    const int64_t ft = 400000;
    const RefTime s = 1000 * ft;
    const struct {
        const char *what;
        int64_t frame;
        uint64_t jumpMs, advanceMs;
        Log player;
        bool playing;
    } cases[] = {
        // After frame 3 the player stands at S + 6 frames + Shift.
        {"repeat", 3, 0, 40, {"stepby -3", SeekTo(s + 3 * ft)}, false},
        {"skip", 5, 0, 40, {"stepby -3", SeekTo(s + 5 * ft)}, false},
        {"late", 4, 80, 0, {"stepby -3", "step"}, false},
        {"just in time", 4, 79, 0, {"step"}, true},
        {"silence", -1, 0, 80, {"stepby -3"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        conns.rows.clear();
        TConnectionInfo &info = Driving(stdPAL, 0);
        PlayToFrame3(info, s);
        ASSERT_TRUE(info.ExtPlaying);
        ASSERT_EQ(tc.DVTime, s + 6 * ft);
        clock.Jump(c.jumpMs);
        if (c.frame >= 0)
            Report(info, c.frame, c.advanceMs);
        else
            clock.Advance(c.advanceMs);
        EXPECT_EQ(player.Take(), c.player);
        EXPECT_EQ(info.ExtPlaying, c.playing);
        if (c.frame >= 0) {
            EXPECT_EQ(info.PlayCount, c.playing ? 2 : 0);
        }
        EXPECT_EQ(info.StopTimer->Enabled(), c.playing);
    }
}

TEST_F(SyncEngineTest, NewSegmentWhilePlayingOnlySeeks)
{
    TConnectionInfo &info = Driving(stdPAL, 0);
    PlayToFrame3(info, 400000000);
    for (bool rewind : {false, true}) {
        engine.Rewind.RewindWhenStop = rewind;
        info.ExtPlaying = true;
        Segment(info, 800000000);
        EXPECT_EQ(player.Take(), Log{SeekTo(800000000)}) << rewind;
        EXPECT_FALSE(info.ExtPlaying);
        EXPECT_FALSE(info.StopTimer->Enabled());
        EXPECT_TRUE(engine.RewindSkipDone); // no rewind started
        clock.Advance(1000);
        EXPECT_TRUE(player.Take().empty());
    }
}

// Rewind when stop, jump 1, skip 1: the stop seeks to one frame after the segment start; the
// next report of any connection is dropped unless its time is exactly 0.
TEST_F(SyncEngineTest, RewindOnStopDropsTheNextReports)
{
    const int64_t ft = 400000;
    const RefTime s = 1000 * ft, shift = 40 * ft;
    engine.Rewind = {true, 1, 1};
    const struct {
        const char *what;
        int32_t skipMax;
        std::vector<int64_t> next; // frames reported after the stop, by connection 7
        std::vector<bool> handled;
    } cases[] = {
        {"one dropped", 1, {4, 5}, {false, true}},
        {"time zero ends dropping", 1, {0, 5}, {true, true}},
        {"two dropped", 2, {4, 5, 6}, {false, false, true}},
        {"none dropped", 0, {4}, {true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        conns.rows.clear();
        engine.Rewind.RewindSkipMax = c.skipMax;
        TConnectionInfo &info = Driving(stdPAL, shift);
        PlayToFrame3(info, s);
        ASSERT_TRUE(info.ExtPlaying);
        clock.Advance(80); // silence
        EXPECT_EQ(player.Take(), Log{SeekTo(s + shift + ft)});
        EXPECT_FALSE(engine.RewindSkipDone);
        EXPECT_EQ(engine.RewindSkipCount, 0);
        for (size_t i = 0; i < c.next.size(); ++i) {
            const RefTime pos = info.Pos;
            conns.activity.clear();
            Report(info, c.next[i]);
            EXPECT_EQ(info.Pos != pos || c.next[i] * ft == pos, c.handled[i]) << i;
            EXPECT_EQ(!conns.activity.empty() || c.next[i] == 0, c.handled[i]) << i;
            if (!c.handled[i]) {
                EXPECT_TRUE(player.Take().empty()) << i;
            }
            player.Take();
        }
        EXPECT_TRUE(engine.RewindSkipDone);
    }
}

TEST_F(SyncEngineTest, RewindDroppingCountsReportsOfEveryConnectionAndRunsFromStart)
{
    // The rule on from the start: the first report is dropped as after a rewind.
    engine.RewindSkipDone = false;
    engine.Rewind = {true, 1, 1};
    TConnectionInfo &other = conns.Add(9);
    Report(other, 12);
    EXPECT_EQ(other.Pos, 0);
    EXPECT_EQ(engine.RewindSkipCount, 1);
    Report(other, 12);
    EXPECT_EQ(other.Pos, 12 * 400000);

    // A rewind by the driving connection drops the next report of another one.
    TConnectionInfo &info = Driving(stdPAL, 0);
    PlayToFrame3(info, 0);
    clock.Advance(80);
    EXPECT_EQ(player.Take(), Log{SeekTo(400000)});
    Report(other, 20);
    EXPECT_EQ(other.Pos, 12 * 400000);
    Report(info, 1);
    EXPECT_EQ(info.Pos, 400000);
}

// A stop detected from a report takes its action, and the report is then followed like any
// other: so the rewind is at once replaced by the report's own position.
TEST_F(SyncEngineTest, StopFromAReportRewindsThenFollowsThatReport)
{
    engine.Rewind = {true, 1, 1};
    TConnectionInfo &info = Driving(stdPAL, 0);
    PlayToFrame3(info, 0);
    Report(info, 3);
    EXPECT_EQ(player.Take(), (Log{SeekTo(400000), SeekTo(3 * 400000)}));
    EXPECT_FALSE(engine.RewindSkipDone);
}

// A connection that does not drive the player moves only its own position and displays.
TEST_F(SyncEngineTest, PlayerMovesOnlyForTheSelectedLockedReadyConnection)
{
    const struct {
        const char *what;
        bool selected, locked, ready;
    } cases[] = {
        {"not selected", false, true, true},
        {"shift unlocked", true, false, true},
        {"no file ready", true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        conns.rows.clear();
        conns.ext = -1;
        TConnectionInfo &info = Driving(stdPAL, 0);
        if (!c.selected) {
            TConnectionInfo &other = conns.Add(8);
            conns.Select(other);
        }
        tc.SetShift(c.locked, tc.ShiftTime);
        player.ready = c.ready;
        player.Take();
        posted.clear();
        tc.ExtTime = 0;

        PlayToFrame3(info, 4000000);
        clock.Advance(80);
        Segment(info, 8000000);
        Report(info, 2);
        EXPECT_TRUE(player.Take().empty());
        EXPECT_EQ(info.SegStart, 8000000);
        EXPECT_EQ(info.Pos, 800000);
        EXPECT_EQ(conns.repaints > 0, true);
        loop.ProcessMessages();
        // Only the Ext connection moves the Ext time.
        EXPECT_EQ(tc.ExtTime, c.selected ? 8800000 : 0);
        EXPECT_EQ(posted.empty(), !c.selected);
        player.ready = true;
    }
}

TEST_F(SyncEngineTest, UnlockedShiftFollowsTheExtTime)
{
    TConnectionInfo &info = Driving(stdPAL, 0);
    tc.SetShift(false, 0);
    player.Report(10 * 400000);
    Segment(info, 4 * 400000);
    Report(info, 1);
    EXPECT_TRUE(player.Take().empty());
    EXPECT_EQ(tc.ExtTime, 5 * 400000);
    EXPECT_EQ(tc.ShiftTime, 5 * 400000);
    view.Take();
    loop.ProcessMessages();
    ASSERT_EQ(posted.size(), 2u);
    tc.WMUpdateTimecode({posted.back()});
    EXPECT_EQ(view.Take(), (Log{"show Ext ' 00:00:00.05'", "show Shift ' 00:00:00.05'"}));
}

TEST_F(SyncEngineTest, TargetOnThePlayersOwnPositionIsASeek)
{
    TConnectionInfo &info = Driving(stdPAL, 0);
    Segment(info, 0);
    Report(info, 0);
    player.Report(400000); // the user stepped; the editor reports the frame the player shows
    Report(info, 1);
    EXPECT_EQ(player.Take(), (Log{SeekTo(0), SeekTo(400000)}));
}

TEST_F(SyncEngineTest, SensitivityZeroAndLoweredWhilePlaying)
{
    TConnectionInfo &info = Driving(stdPAL, 0);
    engine.Params.SyncSensitivity = 0;
    Segment(info, 0);
    Report(info, 0);
    Report(info, 1);
    EXPECT_TRUE(info.ExtPlaying);
    EXPECT_EQ(player.Take(), (Log{SeekTo(0), SeekTo(4 * 400000)}));

    // A stream counted as playing with sensitivity 5 is still playing when it is lowered to 2.
    engine.Params.SyncSensitivity = 5;
    Segment(info, 0);
    for (int64_t f = 0; f <= 6; ++f)
        Report(info, f);
    ASSERT_TRUE(info.ExtPlaying);
    player.Take();
    engine.Params.SyncSensitivity = 2;
    Report(info, 7);
    EXPECT_TRUE(info.ExtPlaying);
    EXPECT_EQ(player.Take(), Log{"step"});
}

TEST_F(SyncEngineTest, StopActionOnlyForTheExtConnection)
{
    TConnectionInfo &info = Driving(stdPAL, 0);
    PlayToFrame3(info, 0);
    conns.ext = 99; // selected flag still set, but the list names another connection
    clock.Advance(80);
    EXPECT_TRUE(player.Take().empty());
    EXPECT_FALSE(info.ExtPlaying);
}

TEST_F(SyncEngineTest, IdleTimerLetsTheConnectionBeAutoSelectedAgain)
{
    for (TDVStandard standard : {stdPAL, stdNTSC}) {
        TConnectionInfo &info = conns.Add(20 + standard, standard);
        info.AutoSelActive = false;
        Segment(info, 0);
        Report(info, 1);
        const uint32_t idle = IdleTimerInterval(standard);
        EXPECT_EQ(idle, standard == stdPAL ? 1200u : 1001u);
        clock.Advance(idle - 1);
        EXPECT_FALSE(info.AutoSelActive);
        clock.Advance(1);
        EXPECT_TRUE(info.AutoSelActive);
        EXPECT_FALSE(info.IdleTimer->Enabled());
    }
    // A tick for a record that has gone does nothing.
    engine.ExtIdleTimer(12345);
    engine.ExtStopTimer(12345);
}

} // namespace
} // namespace orvane

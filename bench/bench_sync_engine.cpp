// What the sync engine costs per sample report (every connected editor sends 25 or 29.97 a
// second), and whether a long session keeps its memory flat: one hour, and a second one, of an
// editor that plays a minute, stops, and starts a new segment, at 25 reports a second, against
// a player that answers every seek and step with its position report.
#include "connections/LinkedProjectFile.h"
#include "connections/SyncEngine.h"
#include "connections/Timecodes.h"
#include "engine/unOrvane_DSF_Util.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvane;

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// A player that counts what it is asked and reports the new position at once, as the window
// passes the player's position report to the DV time.
struct CountingPlayer : ISyncPlayer {
    bool IsPlayerReady() override { return true; }
    TDVStandard PlayStandard() override { return stdPAL; }
    void Seek(int32_t, RefTime Position) override
    {
        ++seeks;
        Report(Position);
    }
    void StepNext() override
    {
        ++steps;
        Report(position + 400000);
    }
    void StepBy(int32_t N) override
    {
        ++stepBacks;
        Report(position + N * 400000);
    }
    void SeekTimecode(int32_t, int32_t, int32_t, int32_t) override {}
    RefTime GetPosition() override { return position; }
    void Report(RefTime Position)
    {
        position = Position;
        timecodes->SetTimecode(tcDV, Position);
    }
    TTimecodes *timecodes = nullptr;
    RefTime position = 0;
    int64_t seeks = 0, steps = 0, stepBacks = 0;
};

struct NullView : ITimecodeView {
    void ShowTimecode(TTimecodeKind) override {}
    void ShowPositionBar(RefTime) override {}
    void ShowShiftLock(bool) override {}
    void StopShuttle() override {}
    void LeaveEdit() override {}
};

struct NoLinkedHost : ILinkedProjectHost {
    bool GetSelectedConnection(TSelectedConnection &) override { return false; }
    std::string PlayFile() override { return {}; }
    void SetTCStartForDVFile(const std::string &, RefTime) override {}
};

struct OneConnection : ISyncConnections {
    TConnectionInfo *FindConnection(int32_t ID) override
    {
        return info && info->ID == ID ? info.get() : nullptr;
    }
    int32_t ExtConnID() override { return ext; }
    void ConnectionActivity(int32_t, int32_t, uint32_t, uint32_t) override { ++flashes; }
    void RepaintConnection(const TConnectionInfo &) override {}
    std::unique_ptr<TConnectionInfo> info;
    int32_t ext = -1;
    int64_t flashes = 0;
};

struct Rig {
    explicit Rig(bool Selected)
    {
        player.timecodes = &tc;
        conns.info = std::make_unique<TConnectionInfo>();
        TConnectionInfo &info = *conns.info;
        info.ID = 7;
        info.Standard = stdPAL;
        info.StopTimer = clock.CreateTimer();
        info.StopTimer->SetInterval(80);
        info.StopTimer->SetOnTimer([this] { engine.ExtStopTimer(7); });
        info.IdleTimer = clock.CreateTimer();
        info.IdleTimer->SetInterval(1200);
        info.IdleTimer->SetOnTimer([this] { engine.ExtIdleTimer(7); });
        if (Selected) {
            info.Selected = true;
            conns.ext = 7;
        }
        engine.Params = {3, 2, 0};
        engine.RewindSkipDone = true;
        tc.SetShift(true, 40000000);
    }

    platform::ManualClock clock{1000};
    QueuedMessageLoop loop;
    HWND window = loop.CreateWindow([this](const Message &M) {
        if (const auto *update = M.As<TUpdateTimecode>())
            tc.WMUpdateTimecode(*update);
    });
    CountingPlayer player;
    NullView view;
    NoLinkedHost host;
    TLinkedProjectFile linked{host};
    TTimecodes tc{player, view, linked};
    OneConnection conns;
    TSyncEngine engine{player, tc, conns, clock, window};
};

// One report of a playing editor: play detection, the step of the player, the Ext time and
// the posted display update handled by the loop.
void BM_ReceivePlaying(benchmark::State &state)
{
    Rig rig(state.range(0) != 0);
    TConnectionInfo &info = *rig.conns.info;
    rig.engine.NewSegment(info, 0, 0, 1.0);
    int64_t frame = 0;
    for (auto _ : state) {
        rig.clock.Advance(40);
        rig.engine.Receive(info, "", frame++ * 400000, 0);
        rig.loop.ProcessMessages();
    }
    state.SetLabel(state.range(0) ? "driving the player" : "not selected");
    state.counters["steps"] = double(rig.player.steps);
    state.counters["seeks"] = double(rig.player.seeks);
}
BENCHMARK(BM_ReceivePlaying)->Arg(1)->Arg(0);

// Reports of a standing editor (the same frame again): every one is a seek.
void BM_ReceiveStanding(benchmark::State &state)
{
    Rig rig(true);
    TConnectionInfo &info = *rig.conns.info;
    rig.engine.NewSegment(info, 0, 0, 1.0);
    for (auto _ : state) {
        rig.clock.Advance(40);
        rig.engine.Receive(info, "", 12 * 400000, 0);
        rig.loop.ProcessMessages();
    }
    state.counters["seeks"] = double(rig.player.seeks);
}
BENCHMARK(BM_ReceiveStanding);

// One simulated hour: a minute of play, half a second of silence (the stop timer takes the
// lead back), then a new segment elsewhere. Resident memory before, after one hour and after a
// second one.
void SimulateHour(Rig &rig, int64_t &SegmentIndex)
{
    TConnectionInfo &info = *rig.conns.info;
    for (int minute = 0; minute < 60; ++minute) {
        rig.engine.NewSegment(info, (SegmentIndex++ % 50) * 600000000LL, 0, 1.0);
        for (int64_t frame = 0; frame < 25 * 60; ++frame) {
            rig.clock.Advance(40);
            rig.engine.Receive(info, "", frame * 400000, 0);
            rig.loop.ProcessMessages();
        }
        rig.clock.Advance(500);
    }
}

void BM_OneHourMemory(benchmark::State &state)
{
    for (auto _ : state) {
        Rig rig(true);
        int64_t segment = 0;
        const long before = ResidentKiB();
        SimulateHour(rig, segment);
        const long hour1 = ResidentKiB();
        SimulateHour(rig, segment);
        const long hour2 = ResidentKiB();
        state.counters["rss_before_kib"] = double(before);
        state.counters["rss_1h_kib"] = double(hour1);
        state.counters["rss_2h_kib"] = double(hour2);
        state.counters["reports"] = double(2 * 60 * 25 * 60);
        state.counters["stepbacks"] = double(rig.player.stepBacks);
        state.counters["steps"] = double(rig.player.steps);
        state.counters["seeks"] = double(rig.player.seeks);
    }
}
BENCHMARK(BM_OneHourMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

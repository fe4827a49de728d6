// Segment and sample times come from other processes and may be anything; stored parameters
// may be anything too. Each input record is one event (a segment, a report, time passing, the
// Shift typed or locked, a DV time typed, a player report) with raw 64-bit times; whatever
// comes, the arithmetic stays defined (the sanitizers watch it), a playing stream always has
// its stop timer running, and the rewind dropping never counts past its maximum.
#include "connections/LinkedProjectFile.h"
#include "connections/SyncEngine.h"
#include "connections/TimeArith.h"
#include "connections/TimecodeEdit.h"
#include "connections/Timecodes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace orvane;

namespace {

// A player held in memory: Seek stores the position, each step adds whole frame times of its
// standard, and SeekTimecode leaves the position as it is.
struct Player : ISyncPlayer {
    bool IsPlayerReady() override { return ready; }
    TDVStandard PlayStandard() override { return standard; }
    void Seek(int32_t, RefTime Position) override { position = Position; }
    void StepNext() override { position = TimeAdd(position, FrameTime(standard)); }
    void StepBy(int32_t N) override
    {
        // N comes from the engine and may be large or negative, so the step goes through TimeMul
        // and TimeAdd rather than plain * and +.
        position = TimeAdd(position, TimeMul(N, FrameTime(standard)));
    }
    void SeekTimecode(int32_t, int32_t, int32_t, int32_t) override {}
    RefTime GetPosition() override { return position; }
    bool ready = true;
    TDVStandard standard = stdPAL;
    RefTime position = 0;
};

struct View : ITimecodeView {
    // The text is read back through timecodes, which must be set once the TTimecodes exists and
    // before any timecode is shown.
    void ShowTimecode(TTimecodeKind Kind) override { text = timecodes->TimecodeText(Kind); }
    void ShowPositionBar(RefTime) override {}
    void ShowShiftLock(bool) override {}
    void StopShuttle() override {}
    void LeaveEdit() override {}
    TTimecodes *timecodes = nullptr;
    std::string text;
};

struct Host : ILinkedProjectHost {
    bool GetSelectedConnection(TSelectedConnection &) override { return false; }
    std::string PlayFile() override { return {}; }
    void SetTCStartForDVFile(const std::string &, RefTime) override {}
};

// Each lookup walks both rows and gives nullptr for any ID but those the rows hold (1 and 2 here).
struct Connections : ISyncConnections {
    TConnectionInfo *FindConnection(int32_t ID) override
    {
        for (auto &row : rows)
            if (row->ID == ID)
                return row.get();
        return nullptr;
    }
    int32_t ExtConnID() override { return 1; }
    void ConnectionActivity(int32_t, int32_t, uint32_t, uint32_t) override {}
    void RepaintConnection(const TConnectionInfo &) override {}
    std::unique_ptr<TConnectionInfo> rows[2];
};

// Reads the next sizeof(T) bytes; when fewer remain, only those are copied and the rest of the
// value stays zero, and once the input is used up every value taken is 0.
template <typename T> T Take(const uint8_t *&data, size_t &size)
{
    T value{};
    const size_t n = std::min(size, sizeof(T));
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The clock starts at a time from the input.
    platform::ManualClock clock(Take<uint32_t>(data, size));
    QueuedMessageLoop loop;
    Player player;
    View view;
    Host host;
    TLinkedProjectFile linked(host);
    TTimecodes tc(player, view, linked);
    view.timecodes = &tc;
    // Messages posted to this window reach tc only when they carry a TUpdateTimecode;
    // ProcessMessages delivers them after each event.
    HWND window = loop.CreateWindow([&](const Message &M) {
        if (const auto *update = M.As<TUpdateTimecode>())
            tc.WMUpdateTimecode(*update);
    });
    Connections conns;
    TSyncEngine engine(player, tc, conns, clock, window);
    // Braced lists evaluate left to right, so the fields take the bytes in order; % keeps the
    // sign, so the middle value lies in -15..15 (-17 gives -1).
    engine.Params = {Take<int32_t>(data, size), Take<int32_t>(data, size) % 16,
                     Take<int32_t>(data, size)};
    engine.Rewind = {bool(Take<uint8_t>(data, size) & 1), Take<int8_t>(data, size),
                     Take<int32_t>(data, size)};
    player.standard = Take<uint8_t>(data, size) & 1;
    for (int i = 0; i < 2; ++i) {
        auto info = std::make_unique<TConnectionInfo>();
        info->ID = i + 1;
        info->Selected = i == 0;
        // The two rows get different standards, 0 and 1; only the first is selected.
        info->Standard = TDVStandard(i);
        info->StopTimer = clock.CreateTimer();
        info->StopTimer->SetInterval(StopTimerInterval(info->Standard));
        // Timers fire only as the clock advances, calling the engine with the row's ID.
        info->StopTimer->SetOnTimer([&engine, i] { engine.ExtStopTimer(i + 1); });
        info->IdleTimer = clock.CreateTimer();
        info->IdleTimer->SetInterval(IdleTimerInterval(info->Standard));
        info->IdleTimer->SetOnTimer([&engine, i] { engine.ExtIdleTimer(i + 1); });
        conns.rows[i] = std::move(info);
    }
    // A negative maximum is clamped to 0, so the dropping count may never exceed zero then.
    const int32_t skipMax = std::max<int32_t>(engine.Rewind.RewindSkipMax, 0);

    while (size > 0) {
        const uint8_t op = Take<uint8_t>(data, size);
        // Bit 7 of op picks the row, its low three bits the event, and in case 5 bit 4 gives the
        // lock flag: 0x95 is row 2, case 5, locked.
        TConnectionInfo &info = *conns.rows[op >> 7];
        switch (op % 8) {
        case 0:
            engine.NewSegment(info, Take<int64_t>(data, size), 0, 1.0);
            break;
        case 1: // a report a frame after the previous one, on time
            clock.Advance(40);
            engine.Receive(info, "", TimeAdd(info.Pos, FrameTime(info.Standard)), 0);
            break;
        case 2:
            engine.Receive(info, "", Take<int64_t>(data, size), 0);
            break;
        case 3:
            clock.Advance(Take<uint8_t>(data, size));
            break;
        case 4: {
            // Up to 13 bytes are taken as typed text and fed to both the Shift edit and the DV
            // time edit.
            std::string text(reinterpret_cast<const char *>(data), std::min<size_t>(size, 13));
            data += text.size();
            size -= text.size();
            tc.ApplyShiftFromEdit(TimecodeEditChange(text));
            tc.ApplyDVTimecodeFromEdit(text);
            break;
        }
        case 5:
            tc.SetShift(op & 0x10, Take<int64_t>(data, size));
            break;
        case 6:
            player.position = Take<int64_t>(data, size);
            tc.SetTimecode(tcDV, player.position);
            break;
        case 7:
            player.ready = !player.ready;
            break;
        }
        // Posted updates are handled before the checks, so they see the state after each event.
        loop.ProcessMessages();
        for (const auto &row : conns.rows)
            if (row->ExtPlaying && !row->StopTimer->Enabled())
                std::abort();
        if (engine.RewindSkipCount > skipMax)
            std::abort();
        (void)tc.TimecodeText(tcShift);
    }
    return 0;
}

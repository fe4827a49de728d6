// Recording fakes for the sync engine and the timecodes: a player that answers its seeks and
// steps with a position report (as the window passes it to the DV time), a view, a connection
// list whose records own timers on a test clock, and a clock whose tick count can jump without
// firing timers (a main loop busy elsewhere).
#pragma once

#include "connections/ConnectionRecords.h"
#include "connections/LinkedProjectFile.h"
#include "connections/SyncEngine.h"
#include "connections/Timecodes.h"
#include "engine/unOrvane_DSF_Util.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane::testing {

class JumpClock : public platform::TimerClock {
public:
    std::unique_ptr<platform::Timer> CreateTimer() override { return manual.CreateTimer(); }
    uint32_t TickCount() override { return uint32_t(manual.Now() + skew); }
    // Time passes and due timers fire.
    void Advance(uint64_t ms) { manual.Advance(ms); }
    // Time passes but no timer gets the chance to fire.
    void Jump(uint64_t ms) { skew += ms; }

    platform::ManualClock manual{1000};
    uint64_t skew = 0;
};

class FakePlayer : public ISyncPlayer {
public:
    bool IsPlayerReady() override { return ready; }
    TDVStandard PlayStandard() override { return standard; }
    void Seek(int32_t Flags, RefTime Position) override
    {
        log.push_back("seek " + std::to_string(Flags) + " " + std::to_string(Position));
        Report(Position);
    }
    void StepNext() override
    {
        log.push_back("step");
        Report(position + FrameTime(standard));
    }
    void StepBy(int32_t N) override
    {
        log.push_back("stepby " + std::to_string(N));
        Report(position + N * FrameTime(standard));
    }
    void SeekTimecode(int32_t H, int32_t M, int32_t S, int32_t F) override
    {
        log.push_back("seektc " + std::to_string(H) + ":" + std::to_string(M) + ":" +
                      std::to_string(S) + "." + std::to_string(F));
    }
    RefTime GetPosition() override { return ready ? position : 0; }

    // The player's position report, handled before the next sample report.
    void Report(RefTime Position)
    {
        position = Position;
        if (timecodes && !lagging)
            timecodes->SetTimecode(tcDV, Position);
    }
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    bool ready = true;
    // The player moves, but its report has not reached the DV time yet.
    bool lagging = false;
    TDVStandard standard = stdPAL;
    RefTime position = 0;
    TTimecodes *timecodes = nullptr;
    std::vector<std::string> log;
};

class FakeView : public ITimecodeView {
public:
    void ShowTimecode(TTimecodeKind Kind) override
    {
        static const char *names[] = {"DV", "Ext", "Shift"};
        log.push_back(std::string("show ") + names[Kind] + " '" + timecodes->TimecodeText(Kind) +
                      "'");
    }
    void ShowPositionBar(RefTime DVTime) override
    {
        log.push_back("bar " + std::to_string(DVTime));
    }
    void ShowShiftLock(bool Locked) override { log.push_back(Locked ? "locked" : "unlocked"); }
    void StopShuttle() override { log.push_back("shuttle 0"); }
    void LeaveEdit() override { log.push_back("leave"); }
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    TTimecodes *timecodes = nullptr;
    std::vector<std::string> log;
};

class FakeLinkedHost : public ILinkedProjectHost {
public:
    bool GetSelectedConnection(TSelectedConnection &Selected) override
    {
        if (dvFile.empty())
            return false;
        Selected.DVFile = dvFile;
        Selected.Standard = standard;
        return true;
    }
    std::string PlayFile() override { return dvFile; }
    void SetTCStartForDVFile(const std::string &DVFile, RefTime TCStart) override
    {
        tcStarts.push_back({DVFile, TCStart});
    }

    std::string dvFile;
    TDVStandard standard = stdPAL;
    std::vector<std::pair<std::string, RefTime>> tcStarts;
};

class FakeConnections : public ISyncConnections {
public:
    explicit FakeConnections(platform::TimerClock &Clock) : clock(Clock) {}

    // A record as the connection records make it: its stop and idle timers call the engine.
    TConnectionInfo &Add(int32_t ID, TDVStandard Standard = stdPAL)
    {
        auto info = std::make_unique<TConnectionInfo>();
        info->ID = ID;
        info->Name = "Editor " + std::to_string(ID);
        info->DVFile = "/media/clip" + std::to_string(ID) + ".avi";
        info->Standard = Standard;
        info->AutoSelActive = true;
        info->StopTimer = clock.CreateTimer();
        info->StopTimer->SetInterval(StopTimerInterval(Standard));
        info->StopTimer->SetOnTimer([this, ID] { engine->ExtStopTimer(ID); });
        info->IdleTimer = clock.CreateTimer();
        info->IdleTimer->SetInterval(IdleTimerInterval(Standard));
        info->IdleTimer->SetOnTimer([this, ID] { engine->ExtIdleTimer(ID); });
        rows.push_back(std::move(info));
        return *rows.back();
    }
    void Select(TConnectionInfo &Info)
    {
        for (auto &row : rows)
            row->Selected = false;
        Info.Selected = true;
        ext = Info.ID;
    }

    TConnectionInfo *FindConnection(int32_t ID) override
    {
        for (auto &row : rows)
            if (row->ID == ID)
                return row.get();
        return nullptr;
    }
    int32_t ExtConnID() override { return ext; }
    void ConnectionActivity(int32_t ID, int Column, uint32_t Interval, uint32_t Color) override
    {
        activity.push_back(std::to_string(ID) + (Column == colPlay ? " play " : " seek ") +
                           std::to_string(Interval) + " " + std::to_string(Color));
    }
    void RepaintConnection(const TConnectionInfo &) override { ++repaints; }

    platform::TimerClock &clock;
    TSyncEngine *engine = nullptr;
    std::vector<std::unique_ptr<TConnectionInfo>> rows;
    int32_t ext = -1;
    std::vector<std::string> activity;
    int repaints = 0;
};

} // namespace orvane::testing

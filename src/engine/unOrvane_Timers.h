// Shuttle timers: turn a shuttle speed (-30..30) into periodic steps of the player.
//
//   speed      each tick              period
//   0          nothing (stopped)      -
//   1..9       StepBy(1)              (10 - s) x 2 frame periods
//   10         StepBy(1)              one frame period
//   11..30     StepBy(s - 9)          one frame period
//   -1..-9     StepPrev               (10 - |s|) x 2 frame periods
//   -10..-30   StepBy(s + 9)          one frame period
//
// TSeekTimer ticks on the owner's thread (a window timer, milliseconds); TSeekTimer2 ticks on
// a worker driven by a reference clock's periodic advice (exact 100-ns periods). A stopped run
// never ticks again, and stopping waits for a tick in progress.
#pragma once

#include "engine/unOrvane_DSF_Consts.h"
#include "platform/automation/timer.h"
#include "platform/graph/clock.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane {

// What the shuttle timers step: the player, or a fake in tests.
class IDVStepper {
public:
    virtual ~IDVStepper() = default;
    virtual void StepBy(int32_t N) = 0;
    virtual void StepPrev() = 0;
    // The standard of the current request: the unit of the shuttle periods.
    virtual TDVStandard CurrentStandard() = 0;
};

struct TShuttleRule {
    int32_t StepBy = 0; // frames per tick (negative: back)
    bool UseStepPrev = false;
    int32_t PeriodFrames = 0; // 0: stopped
};

// The rule of a speed; false for a speed outside -30..30.
bool ShuttleRule(int32_t Speed, TShuttleRule &Rule);
// The window timer's interval in milliseconds (halves to even); 0 for speed 0.
uint32_t ShuttleIntervalMs(int32_t Speed, TDVStandard Standard);
// The clock timer's period in 100-ns units; 0 for speed 0.
int64_t ShuttlePeriod(int32_t Speed, TDVStandard Standard);
// One tick of a speed on a player.
void ApplyShuttleRule(int32_t Speed, IDVStepper *Player);

class TSeekTimer {
public:
    explicit TSeekTimer(automation::TimerClock &Clock);
    void SetPlayer(IDVStepper *Player);
    void SetSpeed(int32_t Speed);
    void Stop();
    void DoTimer();

    int32_t Speed() const { return FSpeed; }
    bool Enabled() const { return FTimer->Enabled(); }
    uint32_t Interval() const { return FTimer->Interval(); }

private:
    std::unique_ptr<automation::Timer> FTimer;
    int32_t FSpeed = 0;
    IDVStepper *FPlayer = nullptr;
};

class TSeekTimer2 {
public:
    // Without a clock of its own it makes the system reference clock.
    explicit TSeekTimer2(std::shared_ptr<IReferenceClock> Clock = nullptr);
    // Stops and waits until the worker of the last run has ended.
    ~TSeekTimer2();
    TSeekTimer2(const TSeekTimer2 &) = delete;
    TSeekTimer2 &operator=(const TSeekTimer2 &) = delete;

    void SetPlayer(IDVStepper *Player);
    void SetPeriod(int64_t Period);
    void SetSpeed(int32_t Speed);
    void Start();
    void Stop();

    int32_t Speed() const { return FSpeed.load(); }
    int64_t Period() const { return FPeriod; }
    bool Active();

private:
    struct TRun;
    void Worker(TRun *Run);
    void DoTick(TRun *Run);

    std::shared_ptr<IReferenceClock> FClock;
    std::atomic<int32_t> FSpeed{0};
    std::atomic<IDVStepper *> FPlayer{nullptr};
    int64_t FPeriod = 0;
    std::mutex FRunMutex;
    std::unique_ptr<TRun> FRun;
};

} // namespace orvane

/*
 * Maps a shuttle speed to a step rule and drives a player with it from two kinds of timer.
 * ShuttleRule is the one place a speed is interpreted, and ShuttleIntervalMs, ShuttlePeriod and
 * ApplyShuttleRule all derive from it, so both timers agree on what each speed does. TSeekTimer
 * runs on a window timer whose interval is set again on each accepted speed. TSeekTimer2 holds at
 * most one run (semaphore, clock advice, worker thread) under FRunMutex. Any change of its player,
 * period or speed stops the current run before a new one starts.
 */
#include "engine/unOrvane_Timers.h"

#include "platform/desktop/thread_priority.h"
#include "platform/logging/log.h"

#include <cmath>

namespace orvane {

bool ShuttleRule(int32_t Speed, TShuttleRule &Rule)
{
    // Reset first, so a rejected or zero speed leaves a stopped rule (PeriodFrames 0) rather than
    // the caller's old values.
    Rule = TShuttleRule{};
    const int32_t a = Speed < 0 ? -Speed : Speed;
    if (a > 30)
        return false;
    if (a == 0)
        return true;
    if (a < 10) {
        // Slow speeds step one frame every few frame periods: speed 3 gives (10 - 3) x 2 = 14
        // frame periods, and speed 9 gives 2.
        Rule.PeriodFrames = (10 - a) * 2;
        Rule.StepBy = Speed > 0 ? 1 : -1;
        Rule.UseStepPrev = Speed < 0;
    } else {
        Rule.PeriodFrames = 1;
        // Fast speeds step every frame period by a growing count: 10 gives 1, 11 gives 2 and 30
        // gives 21; -10 gives -1 and -30 gives -21.
        Rule.StepBy = Speed > 0 ? (Speed == 10 ? 1 : Speed - 9) : Speed + 9;
    }
    return true;
}

uint32_t ShuttleIntervalMs(int32_t Speed, TDVStandard Standard)
{
    TShuttleRule rule;
    if (!ShuttleRule(Speed, rule) || rule.PeriodFrames == 0)
        return 0;
    // Any standard other than NTSC uses the PAL rate. std::nearbyint rounds by the current
    // rounding mode, which is half-to-even by default.
    const double fps = DVStandards[Standard == stdNTSC ? stdNTSC : stdPAL].FPS;
    return static_cast<uint32_t>(std::nearbyint(rule.PeriodFrames * 1000.0 / fps));
}

int64_t ShuttlePeriod(int32_t Speed, TDVStandard Standard)
{
    TShuttleRule rule;
    if (!ShuttleRule(Speed, rule))
        return 0;
    // Speed 0 passes here with PeriodFrames 0, so the period is 0, and Start refuses to run on
    // that.
    return rule.PeriodFrames * FrameTime(Standard);
}

void ApplyShuttleRule(int32_t Speed, IDVStepper *Player)
{
    TShuttleRule rule;
    // A null player, an out-of-range speed or speed 0 makes the tick a no-op.
    if (!Player || !ShuttleRule(Speed, rule) || rule.PeriodFrames == 0)
        return;
    if (rule.UseStepPrev)
        Player->StepPrev();
    else
        Player->StepBy(rule.StepBy);
}

// Window timer ------------------------------------------------------------------------------

TSeekTimer::TSeekTimer(automation::TimerClock &Clock) : FTimer(Clock.CreateTimer())
{
    FTimer->SetEnabled(false);
    // Every tick goes through DoTimer, which checks Enabled again before stepping.
    FTimer->SetOnTimer([this] { DoTimer(); });
}

void TSeekTimer::SetPlayer(IDVStepper *Player)
{
    // Stopping first means no tick can step the new player at an interval that was computed from
    // the old player's standard.
    Stop();
    FPlayer = Player;
}

void TSeekTimer::SetSpeed(int32_t Speed)
{
    TShuttleRule rule;
    if (!ShuttleRule(Speed, rule))
        return; // out of range: ignored, the timer keeps its state
    FSpeed = Speed;
    if (rule.PeriodFrames == 0) {
        Stop();
        return;
    }
    // Without a player, the interval is counted in PAL frame periods.
    const TDVStandard standard = FPlayer ? FPlayer->CurrentStandard() : stdPAL;
    // A new interval restarts the period of a running timer.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(ShuttleIntervalMs(Speed, standard));
    FTimer->SetEnabled(true);
}

void TSeekTimer::Stop()
{
    FTimer->SetEnabled(false);
}

void TSeekTimer::DoTimer()
{
    // A tick that was already queued when the timer was disabled is dropped here.
    if (!FTimer->Enabled())
        return;
    ApplyShuttleRule(FSpeed, FPlayer);
}

// Clock timer -------------------------------------------------------------------------------

// One run: its own semaphore, advice and worker, so that nothing of an old run feeds a new one.
struct TSeekTimer2::TRun {
    // The semaphore starts at zero, so the worker waits until the clock's first advice releases
    // it.
    Semaphore Sem{0, 0x7FFFFFFF};
    // AdvisePeriodic fills this in, and Stop hands it back to Unadvise.
    uint32_t Cookie = 0;
    // Stop clears this before it wakes the worker, so both the loop in Worker and DoTick see it
    // and end without stepping.
    std::atomic<bool> Active{false};
    std::thread Thread;
};

TSeekTimer2::TSeekTimer2(std::shared_ptr<IReferenceClock> Clock)
    : FClock(Clock ? std::move(Clock) : std::make_shared<SystemClock>())
{
}

TSeekTimer2::~TSeekTimer2()
{
    Stop();
}

void TSeekTimer2::SetPlayer(IDVStepper *Player)
{
    Stop();
    FPlayer = Player;
}

void TSeekTimer2::SetPeriod(int64_t Period)
{
    // The new period takes effect only at the next Start; SetSpeed calls Start right after this.
    Stop();
    FPeriod = Period;
}

void TSeekTimer2::SetSpeed(int32_t Speed)
{
    TShuttleRule rule;
    if (!ShuttleRule(Speed, rule))
        return; // out of range: ignored
    FSpeed = Speed;
    if (rule.PeriodFrames == 0) {
        Stop();
        return;
    }
    // The atomic is read once, so the null check and CurrentStandard act on the same player.
    IDVStepper *player = FPlayer;
    SetPeriod(ShuttlePeriod(Speed, player ? player->CurrentStandard() : stdPAL));
    Start();
}

void TSeekTimer2::Start()
{
    std::lock_guard<std::mutex> l(FRunMutex);
    // Nothing starts if a run already exists, there is no clock, or the period is zero or
    // negative.
    if (FRun || !FClock || FPeriod <= 0)
        return;
    auto run = std::make_unique<TRun>();
    REFERENCE_TIME now = 0;
    FClock->GetTime(&now);
    // When the advice fails, the run is dropped, FRun stays null and Active reports false.
    if (Failed(FClock->AdvisePeriodic(now, FPeriod, &run->Sem, &run->Cookie)))
        return;
    run->Active = true;
    TRun *r = run.get();
    // A raw pointer is enough because Stop keeps the run alive until after it has joined this
    // thread.
    run->Thread = std::thread([this, r] { Worker(r); });
    // FRun is set only once the thread exists, and all of this happens under the mutex, so Stop
    // sees either no run or a complete one.
    FRun = std::move(run);
}

void TSeekTimer2::Stop()
{
    std::unique_ptr<TRun> run;
    {
        std::lock_guard<std::mutex> l(FRunMutex);
        // The run is taken out under the lock but joined outside it, so Active and Start do not
        // block while the worker finishes.
        run.swap(FRun);
    }
    if (!run)
        return;
    // The order matters: Active is cleared before the wake, so the woken worker's DoTick steps
    // nothing and its loop exits.
    run->Active = false;
    FClock->Unadvise(run->Cookie);
    run->Sem.Release(1); // wakes the worker at once instead of within a period
    run->Thread.join();  // a tick in progress ends first
}

bool TSeekTimer2::Active()
{
    std::lock_guard<std::mutex> l(FRunMutex);
    return FRun && FRun->Active;
}

void TSeekTimer2::Worker(TRun *Run)
{
    desktop::TakeProcessLevel();
    while (Run->Active) {
        Run->Sem.Wait();
        DoTick(Run);
    }
}

void TSeekTimer2::DoTick(TRun *Run)
{
    // The wake that Stop releases arrives here with Active already false.
    if (!Run->Active)
        return;
    // A failing step must not end the shuttle.
    logging::GuardBoundary(
        logging::Category("timers"), "shuttle step", [this] { ApplyShuttleRule(FSpeed, FPlayer); },
        logging::Level::Warning);
}

} // namespace orvane

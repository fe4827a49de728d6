/*
 * Checks the shuttle speed rules and two seek timers that turn a shuttle speed into repeated steps
 * on an IDVStepper. ShuttleRule and its helpers map a speed to a tick interval in milliseconds, a
 * period in 100 ns units and a step size. TSeekTimer ticks from a millisecond ManualClock, while
 * TSeekTimer2 runs its own ticks against a shared 100 ns clock or the system clock. FakeStepper
 * records each step and can hold one in progress, which lets the tests show that Stop waits for a
 * running tick and that ticks never overlap.
 */
#include "engine/unOrvane_Timers.h"
#include "platform/automation/timer.h"
#include "support/wait_until.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane {
namespace {

// Records the steps it is asked for; can hold a step in progress until released.
class FakeStepper : public IDVStepper {
public:
    explicit FakeStepper(TDVStandard standard = stdPAL) : standard_(standard) {}
    // Forward and larger backward steps are recorded as their frame count.
    void StepBy(int32_t N) override { Record(N); }
    // StepPrev is recorded as -1000, the marker that RuleCase uses.
    void StepPrev() override { Record(-1000); }
    TDVStandard CurrentStandard() override { return standard_; }

    std::vector<int> Steps()
    {
        std::lock_guard<std::mutex> l(m_);
        return steps_;
    }
    // True once at least n steps have been recorded before EventDeadline passes.
    bool WaitFor(size_t n)
    {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, testing::EventDeadline, [&] { return steps_.size() >= n; });
    }
    // While held, a step waits inside the stepper until Release.
    void Hold()
    {
        std::lock_guard<std::mutex> l(m_);
        held_ = true;
    }
    // The notify comes after the lock is dropped, so woken waiters can take the mutex at once.
    void Release()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            held_ = false;
        }
        cv_.notify_all();
    }
    // Waits until a step is held inside the stepper.
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, testing::EventDeadline, [&] { return waiting_; });
    }
    // Counts Record calls in progress. concurrent is bumped by each call that finds another
    // already running, so any nonzero value means two ticks overlapped.
    std::atomic<int> inStep{0};
    std::atomic<int> concurrent{0};

private:
    // Marks waiting_ and wakes WaitHeld, then blocks until Release clears held_. A held step is
    // recorded only after it is released, so Steps does not show it while it waits.
    void Record(int n)
    {
        if (++inStep > 1)
            ++concurrent;
        {
            std::unique_lock<std::mutex> l(m_);
            waiting_ = held_;
            cv_.notify_all();
            cv_.wait(l, [&] { return !held_; });
            waiting_ = false;
            steps_.push_back(n);
        }
        cv_.notify_all();
        --inStep;
    }
    bool held_ = false;
    bool waiting_ = false;
    TDVStandard standard_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<int> steps_;
};

// Periods are in 100 ns units, and a step of -1000 stands for StepPrev.
struct RuleCase {
    int speed;
    int step; // -1000: StepPrev
    uint32_t palMs, ntscMs;
    int64_t palPeriod, ntscPeriod;
};

// In these rows speeds 1, 5 and 9 tick every 18, 10 and 2 frames. Speed 1 gives PAL 18*400000 =
// 7200000 and NTSC 18*333667 = 6006006, with NTSC milliseconds rounded (600.6 to 601). From speed
// 10 up each tick steps speed-9 frames (30 to 21). Speeds -1 to -9 use StepPrev, -10 to -30 step
// backward, 0 is valid with zero frames, and ±31 are rejected.
TEST(ShuttleRule, SpeedTable)
{
    const RuleCase cases[] = {
        {1, 1, 720, 601, 7200000, 6006006},  {9, 1, 80, 67, 800000, 667334},
        {10, 1, 40, 33, 400000, 333667},     {11, 2, 40, 33, 400000, 333667},
        {30, 21, 40, 33, 400000, 333667},    {-1, -1000, 720, 601, 7200000, 6006006},
        {-9, -1000, 80, 67, 800000, 667334}, {-10, -1, 40, 33, 400000, 333667},
        {-30, -21, 40, 33, 400000, 333667},  {5, 1, 400, 334, 4000000, 3336670},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShuttleIntervalMs(c.speed, stdPAL), c.palMs) << c.speed;
        EXPECT_EQ(ShuttleIntervalMs(c.speed, stdNTSC), c.ntscMs) << c.speed;
        EXPECT_EQ(ShuttlePeriod(c.speed, stdPAL), c.palPeriod) << c.speed;
        EXPECT_EQ(ShuttlePeriod(c.speed, stdNTSC), c.ntscPeriod) << c.speed;
        FakeStepper p;
        ApplyShuttleRule(c.speed, &p);
        EXPECT_EQ(p.Steps(), std::vector<int>{c.step}) << c.speed;
    }
    TShuttleRule r;
    EXPECT_TRUE(ShuttleRule(0, r));
    EXPECT_EQ(r.PeriodFrames, 0);
    EXPECT_FALSE(ShuttleRule(31, r));
    EXPECT_FALSE(ShuttleRule(-31, r));
}

// At speed 11 on NTSC the interval is 33 ms, so advancing 99 ms gives three ticks of two frames
// each. Speed 45 is out of range and leaves the timer running, speed 0 disables it, and speed -3
// gives 14 NTSC frames, 467 ms, each tick calling StepPrev.
TEST(TSeekTimer, WindowTimerTicksAtTheIntervalAndStopsDead)
{
    automation::ManualClock clock;
    FakeStepper player(stdNTSC);
    TSeekTimer timer(clock);
    timer.SetPlayer(&player);
    timer.SetSpeed(11);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 33u);
    clock.Advance(99);
    EXPECT_EQ(player.Steps(), (std::vector<int>{2, 2, 2}));
    timer.SetSpeed(45); // out of range: ignored, keeps running
    EXPECT_EQ(timer.Speed(), 11);
    EXPECT_TRUE(timer.Enabled());
    timer.SetSpeed(0);
    EXPECT_FALSE(timer.Enabled());
    timer.DoTimer(); // a tick queued before the stop does nothing
    clock.Advance(1000);
    EXPECT_EQ(player.Steps().size(), 3u);
    timer.SetSpeed(-3);
    EXPECT_EQ(timer.Interval(), 467u); // 14 frames of NTSC
    clock.Advance(467);
    EXPECT_EQ(player.Steps().back(), -1000);
}

// The first tick comes as soon as the speed is set, then one per 400000 of clock advance. After
// Stop, ten more periods add nothing, and each of the six steps is 21 frames.
TEST(TSeekTimer2, ClockTimerStepsOncePerPeriod)
{
    auto clock = std::make_shared<ManualClock>(0);
    FakeStepper player;
    TSeekTimer2 timer(clock);
    timer.SetPlayer(&player);
    timer.SetSpeed(30);
    EXPECT_EQ(timer.Period(), 400000);
    ASSERT_TRUE(player.WaitFor(1)); // the first tick comes at once
    for (int i = 0; i < 5; ++i)
        clock->Advance(400000);
    ASSERT_TRUE(player.WaitFor(6));
    timer.Stop();
    clock->Advance(10 * 400000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(player.Steps(), std::vector<int>(6, 21));
    EXPECT_FALSE(timer.Active());
}

// The second SetSpeed starts a new run that ticks once at its start, so the count is 2 before the
// clock moves. Twenty periods then add exactly 20, and concurrent stays 0, so only one run
// remains.
TEST(TSeekTimer2, RestartingLeavesExactlyOneRun)
{
    auto clock = std::make_shared<ManualClock>(0);
    FakeStepper player;
    TSeekTimer2 timer(clock);
    timer.SetPlayer(&player);
    timer.SetSpeed(10);
    // Each run ticks once at its start. Once the first run's tick is in, the count tells the
    // runs' ticks apart; the clock stands, so the restart still comes within one period.
    ASSERT_TRUE(player.WaitFor(1));
    timer.SetSpeed(10); // twice within one period, as the control's events do
    const size_t before = 2;
    ASSERT_TRUE(player.WaitFor(before));
    for (int i = 0; i < 20; ++i)
        clock->Advance(400000);
    ASSERT_TRUE(player.WaitFor(before + 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(player.Steps().size(), before + 20);
    EXPECT_EQ(player.concurrent.load(), 0);
}

// The first tick is held inside the player while another thread calls Stop. Stop must not return
// until Release, after which no step is in progress and only the held step was recorded.
TEST(TSeekTimer2, StopWaitsForATickInProgress)
{
    auto clock = std::make_shared<ManualClock>(0);
    FakeStepper player;
    TSeekTimer2 timer(clock);
    timer.SetPlayer(&player);
    player.Hold();
    timer.SetSpeed(10);
    ASSERT_TRUE(player.WaitHeld()); // the first tick is inside the player

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        timer.Stop();
        stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stopped.load()) << "Stop returned while a tick was still stepping";
    player.Release();
    stopper.join();
    EXPECT_EQ(player.inStep.load(), 0);
    EXPECT_EQ(player.Steps(), std::vector<int>{1});
    clock->Advance(10 * 400000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(player.Steps(), std::vector<int>{1}) << "no tick after Stop";
}

// Uses the default clock and alternates between speeds 30 and -30. The step count must not change
// in the 45 ms after Stop.
TEST(TSeekTimer2, SystemClockStopsPromptlyAndNeverTicksAfter)
{
    FakeStepper player;
    for (int round = 0; round < 20; ++round) {
        TSeekTimer2 timer;
        timer.SetPlayer(&player);
        timer.SetSpeed(round % 2 ? 30 : -30);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        timer.Stop();
        const size_t after = player.Steps().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(45));
        EXPECT_EQ(player.Steps().size(), after);
    }
    EXPECT_EQ(player.concurrent.load(), 0);
}

} // namespace
} // namespace orvane

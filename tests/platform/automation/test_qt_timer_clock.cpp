/*
 * Tests of QtTimerClock's timers on a real Qt event loop: one fires once and may be destroyed by
 * its own handler, a disabled timer stays silent, and TickCount moves on with real time.
 */
#include "platform/automation/qt_timer_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvane::automation {
namespace {

// One QCoreApplication for the whole test process, made on first use; argc and argv are static
// because the application keeps using them.
QCoreApplication &App()
{
    static int argc = 1;
    static char arg0[] = "test";
    static char *argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs Qt events for about ms milliseconds, until a single-shot timer quits the local loop.
void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(QtTimerClock, TimerMayBeDestroyedInsideItsOwnTick)
{
    App();
    QtTimerClock clock;
    std::unique_ptr<Timer> timer = clock.CreateTimer();
    int ticks = 0;
    timer->SetInterval(5);
    timer->SetOnTimer([&] {
        ++ticks;
        timer.reset();
    });
    timer->SetEnabled(true);
    EXPECT_TRUE(timer->Enabled());
    RunEventLoopFor(100);
    EXPECT_EQ(ticks, 1);
    // The handler reset the pointer, so the timer fired exactly once and no destroyed timer fired
    // again.
    EXPECT_EQ(timer, nullptr);
}

TEST(QtTimerClock, DisabledTimersStayQuietAndTicksAdvance)
{
    App();
    QtTimerClock clock;
    auto timer = clock.CreateTimer();
    int ticks = 0;
    timer->SetInterval(5);
    EXPECT_EQ(timer->Interval(), 5u);
    timer->SetOnTimer([&] { ++ticks; });
    timer->SetEnabled(true);
    timer->SetEnabled(false);
    const uint32_t before = clock.TickCount();
    RunEventLoopFor(50);
    EXPECT_EQ(ticks, 0);
    // Unsigned subtraction gives the right difference even if the count wrapped; 40 leaves slack
    // below the 50 ms run.
    EXPECT_GE(uint32_t(clock.TickCount() - before), 40u);
    timer->SetEnabled(true);
    RunEventLoopFor(60);
    // A 5 ms interval over 60 ms should tick many times; two is a loose bound for a busy machine.
    EXPECT_GE(ticks, 2);
}

} // namespace
} // namespace orvane::automation

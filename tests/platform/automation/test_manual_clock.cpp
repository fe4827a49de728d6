#include "platform/automation/timer.h"

#include <gtest/gtest.h>
#include <string>

namespace orvane::automation {
namespace {

TEST(ManualClock, TimersFireInTimeOrderAtTheirDueTimes)
{
    ManualClock clock(1000);
    std::string log;
    auto a = clock.CreateTimer();
    auto b = clock.CreateTimer();
    a->SetInterval(300);
    b->SetInterval(500);
    a->SetOnTimer([&] { log += "a" + std::to_string(clock.Now()) + " "; });
    b->SetOnTimer([&] { log += "b" + std::to_string(clock.Now()) + " "; });
    a->SetEnabled(true);
    clock.Advance(100);
    b->SetEnabled(true); // its period starts now, at 1100
    clock.Advance(1000);
    // Timers due at the same time fire in the order they were made.
    EXPECT_EQ(log, "a1300 a1600 b1600 a1900 b2100 ");
    EXPECT_EQ(clock.Now(), 2100u);
    EXPECT_EQ(clock.TickCount(), 2100u);

    // Enabling an enabled timer keeps its period; disabling and enabling restarts it.
    log.clear();
    a->SetEnabled(true);
    clock.Advance(100); // a due at 2200
    b->SetEnabled(false);
    b->SetEnabled(true); // a new period from 2200: due at 2700
    clock.Advance(600);
    EXPECT_EQ(log, "a2200 a2500 b2700 a2800 ");
}

TEST(ManualClock, HandlerMayDestroyItsOwnTimer)
{
    ManualClock clock;
    std::unique_ptr<Timer> t = clock.CreateTimer();
    int ticks = 0;
    t->SetInterval(2000);
    t->SetOnTimer([&] {
        ++ticks;
        t.reset();
    });
    t->SetEnabled(true);
    clock.Advance(10000);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(clock.TimerCount(), 0u);
}

TEST(ManualClock, TickCountWrapsAt32Bits)
{
    ManualClock clock(0xFFFFFFFFull);
    clock.Advance(2);
    EXPECT_EQ(clock.TickCount(), 1u);
}

} // namespace
} // namespace orvane::automation

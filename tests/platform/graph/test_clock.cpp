/*
 * Checks clock advice against a ManualClock that moves only when the test calls Advance, and
 * against the real SystemClock. Periodic advice releases a semaphore once at the start time and
 * then once for each whole period that passes. One-shot advice sets an event once the base time
 * plus the offset is reached. Unadvise stops further releases.
 */
#include "platform/graph/clock.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ManualClock, PeriodicAdviceReleasesOncePerPeriodPassed)
{
    ManualClock clock(1000);
    Semaphore sem;
    uint32_t cookie = 0;
    ASSERT_EQ(clock.AdvisePeriodic(1000, 400000, &sem, &cookie), S_OK);
    EXPECT_EQ(sem.Count(), 1); // the first release is due at once
    // The first release is due at 1000, the next at 401000; advancing by 399999 reaches 400999,
    // one unit short.
    clock.Advance(399999);
    EXPECT_EQ(sem.Count(), 1);
    clock.Advance(1);
    EXPECT_EQ(sem.Count(), 2);
    clock.Advance(3 * 400000); // a late clock catches up, one release per period
    EXPECT_EQ(sem.Count(), 5);
    ASSERT_EQ(clock.Unadvise(cookie), S_OK);
    clock.Advance(10 * 400000);
    EXPECT_EQ(sem.Count(), 5);
    // A cookie that was already unadvised gives S_FALSE, not an error.
    EXPECT_EQ(clock.Unadvise(cookie), S_FALSE);
    // A zero start and a zero period are refused.
    EXPECT_EQ(clock.AdvisePeriodic(0, 0, &sem, &cookie), E_INVALIDARG);
}

TEST(ManualClock, OneShotAdvice)
{
    ManualClock clock;
    AMEvent ev(true);
    uint32_t cookie = 0;
    ASSERT_EQ(clock.AdviseTime(100, 50, &ev, &cookie), S_OK);
    // The advice is due at 100 + 50 = 150, so the event stays clear at 149 and is set by the step
    // that reaches 150.
    clock.Advance(149);
    EXPECT_FALSE(ev.Check());
    clock.Advance(1);
    EXPECT_TRUE(ev.Check());
}

TEST(SystemClock, TimeIsMonotonicAndPeriodicAdviceKeepsPace)
{
    SystemClock clock;
    REFERENCE_TIME start = 0, later = 0;
    ASSERT_EQ(clock.GetTime(&start), S_OK);
    Semaphore sem;
    uint32_t cookie = 0;
    ASSERT_EQ(clock.AdvisePeriodic(start, 100000, &sem, &cookie), S_OK); // every 10 ms
    for (int tick = 0; tick < 10; ++tick)
        ASSERT_TRUE(sem.Wait(1000)) << "tick " << tick;
    ASSERT_EQ(clock.GetTime(&later), S_OK);
    // Ten releases (the first at once) take at least nine periods.
    EXPECT_GE(later - start, 9 * 100000);
    EXPECT_EQ(clock.Unadvise(cookie), S_OK);

    AMEvent ev(true);
    ASSERT_EQ(clock.GetTime(&start), S_OK);
    ASSERT_EQ(clock.AdviseTime(start, 200000, &ev, &cookie), S_OK);
    EXPECT_TRUE(ev.Wait(1000));
    ASSERT_EQ(clock.GetTime(&later), S_OK);
    EXPECT_GE(later - start, 200000);
}

} // namespace
} // namespace orvane

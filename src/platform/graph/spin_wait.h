// A bounded busy wait for hand-overs between threads that must be quicker than a wake-up.
//
// Waking a thread that sleeps on a condition variable costs tens of microseconds when its core
// has gone idle. Where the waiter knows that what it waits for is likely due within
// microseconds, it polls instead, for a bounded time, and blocks as usual when that time runs
// out: the cost is at most the budget of CPU time per hand-over, never a core burnt while
// nothing is due. The poll does not yield the core: on a busy machine each yield pushes the
// thread's next turn back (measured: waits of milliseconds afterwards); the budget bounds it.
#pragma once

#include <chrono>
#include <thread>

namespace orvane {

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Polls Done until it is true or Budget has passed; returns its last answer.
template <typename Pred> bool SpinUntil(Pred Done, std::chrono::nanoseconds Budget)
{
    if (Budget <= std::chrono::nanoseconds::zero())
        return Done();
    const auto end = std::chrono::steady_clock::now() + Budget;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (Done())
                return true;
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= end)
            return Done();
    }
}

} // namespace orvane

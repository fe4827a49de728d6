// Waiting in tests for something another thread makes true. The deadline only guards against a
// hang: it is generous so that a loaded machine running the sanitizers never trips it, and a
// test that needs an event waits for that event, never for a fixed time.
#pragma once

#include <chrono>
#include <thread>

namespace orvane::testing {

// How long a test waits for an event before it calls it lost.
inline constexpr std::chrono::milliseconds EventDeadline = std::chrono::seconds(60);

// Polls Done until it holds or Deadline passes; whether it held.
template <class Pred>
bool WaitUntil(Pred &&Done, std::chrono::milliseconds Deadline = EventDeadline)
{
    const auto end = std::chrono::steady_clock::now() + Deadline;
    while (!Done()) {
        if (std::chrono::steady_clock::now() >= end)
            return Done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace orvane::testing

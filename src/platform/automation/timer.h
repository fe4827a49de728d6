// Periodic timers and the tick count, behind an interface: the application runs them on its
// event loop, tests on a manual clock that they advance by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace orvane::automation {

class Timer {
public:
    virtual ~Timer() = default;
    virtual void SetInterval(uint32_t ms) = 0;
    virtual uint32_t Interval() const = 0;
    // Enabling a disabled timer starts a new period; enabling an enabled one changes nothing.
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    // Runs on the owner's thread once per period while enabled. The handler may destroy the
    // very timer that called it.
    virtual void SetOnTimer(std::function<void()> handler) = 0;
};

class TimerClock {
public:
    virtual ~TimerClock() = default;
    virtual std::unique_ptr<Timer> CreateTimer() = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like the system tick count.
    virtual uint32_t TickCount() = 0;
};

// A clock that moves only when told. Timers due within an Advance fire in time order, each
// with the clock set to its due time.
class ManualClock : public TimerClock {
public:
    explicit ManualClock(uint64_t startMs = 0);
    ~ManualClock() override;
    std::unique_ptr<Timer> CreateTimer() override;
    uint32_t TickCount() override { return static_cast<uint32_t>(Now()); }

    void Advance(uint64_t ms);
    uint64_t Now() const;
    // Number of timers alive on this clock.
    size_t TimerCount() const;

private:
    class ManualTimer;
    friend class ManualTimer;
    struct State;
    std::shared_ptr<State> state_; // shared with the timers, which may outlive the clock
};

} // namespace orvane::automation

// The folder's former namespace name, so that code written before the rename still compiles.
namespace orvane {
namespace platform = automation;
} // namespace orvane

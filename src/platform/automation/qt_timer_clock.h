// The TimerClock of the application: precise QTimers on the calling thread's event loop and
// the monotonic clock in milliseconds as tick count.
#pragma once

#include "platform/automation/timer.h"

namespace orvane::automation {

class QtTimerClock : public TimerClock {
public:
    std::unique_ptr<Timer> CreateTimer() override;
    uint32_t TickCount() override;
};

} // namespace orvane::automation

// The folder's former namespace name, so that code written before the rename still compiles.
namespace orvane {
namespace platform = automation;
} // namespace orvane

#include "platform/automation/timer.h"

#include <algorithm>
#include <vector>

namespace orvane::automation {

struct ManualClock::State {
    std::vector<ManualTimer *> timers;
    uint64_t now = 0;
};

class ManualClock::ManualTimer : public Timer {
public:
    explicit ManualTimer(std::shared_ptr<State> state) : state_(std::move(state))
    {
        state_->timers.push_back(this);
    }
    ~ManualTimer() override
    {
        auto &v = state_->timers;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    void SetInterval(uint32_t ms) override
    {
        interval_ = ms;
        if (enabled_)
            due_ = state_->now + interval_;
    }
    uint32_t Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override
    {
        if (enabled && !enabled_)
            due_ = state_->now + interval_;
        enabled_ = enabled;
    }
    bool Enabled() const override { return enabled_; }
    void SetOnTimer(std::function<void()> handler) override { handler_ = std::move(handler); }

    bool enabled_ = false;
    uint32_t interval_ = 1000;
    uint64_t due_ = 0;
    std::function<void()> handler_;

private:
    std::shared_ptr<State> state_;
};

ManualClock::ManualClock(uint64_t startMs) : state_(std::make_shared<State>())
{
    state_->now = startMs;
}

uint64_t ManualClock::Now() const
{
    return state_->now;
}

ManualClock::~ManualClock() = default;

std::unique_ptr<Timer> ManualClock::CreateTimer()
{
    return std::make_unique<ManualTimer>(state_);
}

size_t ManualClock::TimerCount() const
{
    return state_->timers.size();
}

void ManualClock::Advance(uint64_t ms)
{
    const uint64_t target = state_->now + ms;
    for (;;) {
        // Look the earliest due timer up afresh each time: a handler may create, stop or
        // destroy timers, its own included.
        ManualTimer *next = nullptr;
        for (ManualTimer *t : state_->timers)
            if (t->enabled_ && t->due_ <= target && (!next || t->due_ < next->due_))
                next = t;
        if (!next)
            break;
        state_->now = next->due_;
        // A zero interval would fire forever within one Advance; treat it as one millisecond.
        next->due_ = state_->now + std::max<uint32_t>(next->interval_, 1);
        auto handler = next->handler_; // the timer may be gone when the handler returns
        if (handler)
            handler();
    }
    state_->now = target;
}

} // namespace orvane::automation

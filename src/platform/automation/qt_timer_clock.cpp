#include "platform/automation/qt_timer_clock.h"

#include <QTimer>
#include <time.h>

namespace orvane::automation {

namespace {

class QtTimer : public Timer {
public:
    QtTimer() : timer_(new QTimer)
    {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(1000);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
            auto handler = handler_; // the handler may destroy this timer
            if (handler)
                handler();
        });
    }
    ~QtTimer() override
    {
        // Destroying a QTimer inside its own timeout is not safe; stop and detach it now and
        // let the event loop free it.
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }
    void SetInterval(uint32_t ms) override
    {
        timer_->setInterval(int(std::min<uint32_t>(ms, INT32_MAX)));
    }
    uint32_t Interval() const override { return uint32_t(timer_->interval()); }
    void SetEnabled(bool enabled) override
    {
        if (enabled && !timer_->isActive())
            timer_->start();
        else if (!enabled)
            timer_->stop();
    }
    bool Enabled() const override { return timer_->isActive(); }
    void SetOnTimer(std::function<void()> handler) override { handler_ = std::move(handler); }

private:
    QTimer *timer_;
    std::function<void()> handler_;
};

} // namespace

std::unique_ptr<Timer> QtTimerClock::CreateTimer()
{
    return std::make_unique<QtTimer>();
}

uint32_t QtTimerClock::TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

} // namespace orvane::automation

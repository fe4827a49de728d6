#include "platform/dv/tape_transport.h"

#include "platform/dv/dv_device.h"
#include "platform/logging/log.h"

#include <chrono>

namespace orvane::dv {

namespace {

const logging::Category kLog("dv");

} // namespace

TapeTransport::TapeTransport(std::shared_ptr<BuiltInTape> Tape, ShowFn Show)
    : tape_(std::move(Tape)), show_(std::move(Show)), mode_(ED_MODE_STOP)
{
    thread_ = std::thread([this] { Run(); });
}

TapeTransport::~TapeTransport()
{
    {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void TapeTransport::SetMode(long Mode)
{
    {
        std::lock_guard<std::mutex> l(m_);
        mode_ = Mode;
        fault_.clear();
    }
    cv_.notify_all();
}

long TapeTransport::Mode() const
{
    std::lock_guard<std::mutex> l(m_);
    return mode_;
}

std::string TapeTransport::Fault() const
{
    std::lock_guard<std::mutex> l(m_);
    return fault_;
}

uint64_t TapeTransport::Position() const
{
    std::lock_guard<std::mutex> l(m_);
    return position_;
}

void TapeTransport::Run()
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(FramePeriod(DVStandard::PAL) / 10);
    auto moving = [](long m) {
        return m == ED_MODE_PLAY || m == ED_MODE_FF || m == ED_MODE_REW || m == ED_MODE_STEP_FWD ||
               m == ED_MODE_STEP_REV;
    };
    std::unique_lock<std::mutex> l(m_);
    Clock::time_point due = Clock::now();
    std::vector<uint8_t> frame;
    DVFrameInfo info;
    std::string error;
    while (!stop_) {
        if (!moving(mode_)) {
            cv_.wait(l, [&] { return stop_ || moving(mode_); });
            due = Clock::now();
            continue;
        }
        // Play shows the frame under the head and moves on; the others move, then show.
        const uint64_t last = BuiltInTape::kFrames - 1;
        uint64_t shown = position_;
        switch (mode_) {
        case ED_MODE_PLAY:
            position_ = position_ < last ? position_ + 1 : last;
            break;
        case ED_MODE_FF:
            position_ = last - position_ > kSearchFrames ? position_ + kSearchFrames : last;
            break;
        case ED_MODE_REW:
            position_ = position_ > kSearchFrames ? position_ - kSearchFrames : 0;
            break;
        case ED_MODE_STEP_FWD:
            position_ = position_ < last ? position_ + 1 : last;
            mode_ = ED_MODE_FREEZE;
            break;
        default: // ED_MODE_STEP_REV
            position_ = position_ > 0 ? position_ - 1 : 0;
            mode_ = ED_MODE_FREEZE;
            break;
        }
        if (mode_ != ED_MODE_PLAY)
            shown = position_;
        if ((mode_ == ED_MODE_REW && position_ == 0) || position_ == last)
            mode_ = ED_MODE_STOP;
        l.unlock();
        // What the tape or the monitor throws stops the tape where it is, with the cause kept;
        // the thread stays for the next mode.
        std::string what;
        const bool moved = logging::GuardBoundary(
            kLog, "the tape transport",
            [&] {
                if (tape_->Frame(shown, frame, info, error))
                    show_(frame, info);
            },
            logging::Level::Error, &what);
        l.lock();
        if (!moved) {
            mode_ = ED_MODE_STOP;
            fault_ = what.empty() ? "unknown exception" : what;
        }
        due += period;
        cv_.wait_until(l, due, [&] { return stop_; });
    }
}

} // namespace orvane::dv

#include "platform/dv/tape_transport.h"

#include "platform/dv/dv_device.h"
#include "platform/logging/log.h"

#include <algorithm>
#include <chrono>

namespace orvane::dv {

namespace {

const logging::Category kLog("dv");

// How a mode moves the tape in one frame period: Frames forward (negative: back), every
// Periods periods; ThenFreeze for a single step. A mode that is not listed leaves the tape
// standing.
struct Motion {
    int64_t frames;
    int periods;
    bool thenFreeze;
    bool showFirst; // play shows the frame under the head, then moves on
};

bool MotionOf(long Mode, Motion &M)
{
    switch (Mode) {
    case ED_MODE_PLAY:
    case ED_MODE_RECORD:
        M = {1, 1, false, true};
        return true;
    case ED_MODE_PLAY_FASTEST_FWD:
        M = {int64_t(TapeTransport::kFastestFrames), 1, false, false};
        return true;
    case ED_MODE_PLAY_FASTEST_REV:
        M = {-int64_t(TapeTransport::kFastestFrames), 1, false, false};
        return true;
    case ED_MODE_PLAY_SLOWEST_FWD:
        M = {1, TapeTransport::kSlowestPeriods, false, false};
        return true;
    case ED_MODE_PLAY_SLOWEST_REV:
        M = {-1, TapeTransport::kSlowestPeriods, false, false};
        return true;
    case ED_MODE_FF:
        M = {int64_t(TapeTransport::kSearchFrames), 1, false, false};
        return true;
    case ED_MODE_REW:
        M = {-int64_t(TapeTransport::kSearchFrames), 1, false, false};
        return true;
    case ED_MODE_STEP_FWD:
        M = {1, 1, true, false};
        return true;
    case ED_MODE_STEP_REV:
        M = {-1, 1, true, false};
        return true;
    default: // stop, freeze, record pause
        return false;
    }
}

} // namespace

TapeTransport::TapeTransport(std::shared_ptr<DVTape> Tape, ShowFn Show)
    : tape_(std::move(Tape)), show_(std::move(Show)), mode_(ED_MODE_STOP)
{
}

TapeTransport::~TapeTransport()
{
    {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// A deck that is never sent a command has no thread.
void TapeTransport::StartThread()
{
    if (!thread_.joinable())
        thread_ = std::thread([this] { Run(); });
}

void TapeTransport::SetMode(long Mode)
{
    {
        std::lock_guard<std::mutex> l(m_);
        mode_ = Mode;
        slowTicks_ = 0;
        fault_.clear();
        StartThread();
    }
    cv_.notify_all();
}

long TapeTransport::Mode() const
{
    std::lock_guard<std::mutex> l(m_);
    return mode_;
}

uint64_t TapeTransport::Position() const
{
    std::lock_guard<std::mutex> l(m_);
    return position_;
}

std::string TapeTransport::Fault() const
{
    std::lock_guard<std::mutex> l(m_);
    return fault_;
}

void TapeTransport::Cue(uint64_t Position)
{
    std::lock_guard<std::mutex> l(m_);
    position_ = Position;
    slowTicks_ = 0;
}

void TapeTransport::Run()
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(FramePeriod(DVStandard::PAL) / 10);
    std::unique_lock<std::mutex> l(m_);
    Clock::time_point due = Clock::now();
    std::vector<uint8_t> frame;
    DVFrameInfo info;
    std::string error;
    Motion motion{};
    while (!stop_) {
        if (!MotionOf(mode_, motion)) {
            cv_.wait(l, [&] { return stop_ || MotionOf(mode_, motion); });
            due = Clock::now();
            continue;
        }
        // The tape is read without the lock: a command never waits for the file.
        l.unlock();
        const uint64_t frames = tape_->Frames();
        l.lock();
        if (!MotionOf(mode_, motion))
            continue;
        bool show = false;
        uint64_t shown = position_;
        if (frames > 0 && ++slowTicks_ >= motion.periods) {
            slowTicks_ = 0;
            const uint64_t last = frames - 1;
            const uint64_t from = std::min(position_, last);
            const uint64_t step = uint64_t(motion.frames < 0 ? -motion.frames : motion.frames);
            const uint64_t to = motion.frames < 0 ? (from > step ? from - step : 0)
                                                  : (last - from > step ? from + step : last);
            shown = motion.showFirst ? from : to;
            show = true;
            position_ = to;
            if (motion.thenFreeze)
                mode_ = ED_MODE_FREEZE;
            else if ((motion.frames < 0 && to == 0) ||
                     (motion.frames > 0 && (motion.showFirst ? from : to) == last))
                mode_ = ED_MODE_STOP; // play stops once it has shown the last frame
        }
        if (show) {
            l.unlock();
            // What the tape or the monitor throws stops the tape where it is, with the cause
            // kept; the thread stays for the next mode.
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
        }
        due += period;
        cv_.wait_until(l, due, [&] { return stop_; });
    }
}

} // namespace orvane::dv

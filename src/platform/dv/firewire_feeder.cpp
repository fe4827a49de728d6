/*
 * Implements the triple buffer between the frame producer and the transmit callback. middle_ holds
 * the slot number in its low two bits, plus kFresh while a published frame has not been taken.
 * Fill copies DIF blocks out of the front slot and calls StartFrame at each frame boundary.
 * StartFrame swaps in a fresh frame, repeats the old one, or refuses until Restart when the
 * standard must change.
 */
#include "platform/dv/firewire_feeder.h"

#include <algorithm>
#include <cstring>

namespace orvane::dv::fw {

FrameFeeder::FrameFeeder(DVStandard StreamStandard)
    : streamStandard_(StreamStandard), wanted_(StreamStandard)
{
}

void FrameFeeder::Submit(const uint8_t *Data, const DVFrameInfo &Info)
{
    Slot &slot = slots_[back_];
    // A frame larger than a slot is cut to the slot size, which is a PAL frame.
    const size_t size = std::min(Info.frameSize, slot.data.size());
    std::memcpy(slot.data.data(), Data, size);
    slot.size = size;
    slot.standard = Info.standard;
    // Publishes the filled slot with kFresh and takes back the old middle slot without the flag;
    // e.g. back 0 and middle 1 give middle 0|4 and back 1.
    back_ = middle_.exchange(uint8_t(back_ | kFresh), std::memory_order_acq_rel) & 3;
}

// At a frame boundary: take the newest frame if one came, else repeat the current one.
bool FrameFeeder::StartFrame()
{
    if (reinit_.load())
        return false;
    if (middle_.load(std::memory_order_acquire) & kFresh) {
        // Takes the fresh slot and hands back the old front slot; the stored value lacks kFresh,
        // so FrameWaiting turns false.
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3;
        haveFront_ = true;
    } else if (haveFront_) {
        // Right after a Restart, the front frame is the one that waited, so it is not counted as a
        // repeat.
        if (!resumed_)
            ++repeats_;
    } else {
        return false;
    }
    // A refused frame stays in front_, so after Restart it is the one that goes out.
    if (slots_[front_].standard != streamStandard_.load()) {
        wanted_ = slots_[front_].standard;
        reinit_ = true;
        return false;
    }
    resumed_ = false;
    ++started_;
    // lastStart_ at 0 means no frame has begun yet, so the first start records no interval.
    const Clock::rep now = Clock::now().time_since_epoch().count();
    const Clock::rep last = lastStart_.exchange(now, std::memory_order_relaxed);
    if (last != 0)
        interval_.store(now - last, std::memory_order_relaxed);
    return true;
}

FrameFeeder::Clock::time_point FrameFeeder::NextStart() const
{
    const Clock::rep last = lastStart_.load(std::memory_order_relaxed);
    if (last == 0)
        return {};
    // FramePeriod's value is scaled by 100 into nanoseconds, so it counts 100-nanosecond units.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(FramePeriod(streamStandard_.load()) * 100));
    const Clock::duration interval{interval_.load(std::memory_order_relaxed)};
    // The measured interval is used only when it is shorter than one frame period.
    return Clock::time_point(Clock::duration(last)) +
           (interval > Clock::duration::zero() ? std::min(interval, period) : period);
}

bool FrameFeeder::Fill(uint8_t *Out, int NDifBlocks)
{
    for (int i = 0; i < NDifBlocks; ++i) {
        if (offset_ == 0 && !StartFrame())
            return false;
        const Slot &slot = slots_[front_];
        std::memcpy(Out + size_t(i) * kDifBlockSize, slot.data.data() + offset_, kDifBlockSize);
        offset_ += kDifBlockSize;
        // The offset wraps at the frame size, so the next block starts a new frame through
        // StartFrame.
        if (offset_ >= slot.size)
            offset_ = 0;
    }
    return true;
}

void FrameFeeder::Restart(DVStandard Standard)
{
    streamStandard_ = Standard;
    wanted_ = Standard;
    offset_ = 0;
    resumed_ = reinit_.exchange(false); // the frame that waited goes out next
}

} // namespace orvane::dv::fw

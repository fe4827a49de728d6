// Whole frames for a DV transmit stream. The device's input pin submits frames on its
// streaming thread; the transmit callback, which must never block, takes DIF blocks packet
// by packet. A new frame is taken only at a frame boundary (after 300 packets of PAL, 250 of
// NTSC), so the device never sees two frames mixed; when no new frame has come, the last one
// is sent again.
//
// A triple buffer joins the two sides: the producer and the consumer each own one slot and
// swap the third with an atomic exchange, so neither waits for the other.
//
// The frame boundaries are the stream's frame slots: a frame submitted while the stream is
// mid-frame goes out at the next boundary, and one submitted before it took the place of the
// older one still waiting. FrameWaiting and NextStart let a sender meet the slots.
//
// A frame of the other standard cannot go out on the running stream: Fill then refuses it
// and NeedsReinit() asks the owner to open the stream anew for that standard (Restart).
#pragma once

#include "platform/dv/dv_frame.h"

#include <array>
#include <atomic>
#include <chrono>
#include <vector>

namespace orvane::dv::fw {

class FrameFeeder {
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameFeeder(DVStandard StreamStandard);

    // Producer side (one thread at a time). Copies the frame; never blocks.
    void Submit(const uint8_t *Data, const DVFrameInfo &Info);

    // Consumer side (the transmit callback). Fills NDifBlocks blocks at Out. False when there
    // is nothing to send yet, or when the next frame needs a stream of the other standard.
    bool Fill(uint8_t *Out, int NDifBlocks);

    DVStandard StreamStandard() const { return streamStandard_.load(); }
    bool NeedsReinit() const { return reinit_.load(); }
    // The standard the stream must have for the waiting frame.
    DVStandard WantedStandard() const { return wanted_.load(); }
    // While no Fill runs: the stream now has Standard; the waiting frame goes out first.
    void Restart(DVStandard Standard);

    // Whether the last submitted frame still waits for its frame boundary.
    bool FrameWaiting() const { return (middle_.load(std::memory_order_acquire) & kFresh) != 0; }
    // When the next frame boundary is expected: one frame of the stream after the last one
    // began (sooner when the stream has been taking frames faster). Past, or the clock's
    // epoch before the first frame began, when it is late.
    Clock::time_point NextStart() const;

    uint64_t FramesStarted() const { return started_.load(); }
    uint64_t Repeats() const { return repeats_.load(); }

private:
    struct Slot {
        std::vector<uint8_t> data = std::vector<uint8_t>(kPalFrameSize);
        DVStandard standard = DVStandard::PAL;
        size_t size = 0;
    };
    static constexpr uint8_t kFresh = 4;
    bool StartFrame();

    std::array<Slot, 3> slots_;
    uint8_t back_ = 0;               // producer's slot
    std::atomic<uint8_t> middle_{1}; // the exchanged slot, with kFresh when unread
    uint8_t front_ = 2;              // consumer's slot
    bool haveFront_ = false;
    bool resumed_ = false; // the front frame waited for a restart: not a repeat
    size_t offset_ = 0;    // bytes of the front frame sent

    std::atomic<DVStandard> streamStandard_;
    std::atomic<DVStandard> wanted_;
    std::atomic<bool> reinit_{false};
    std::atomic<uint64_t> started_{0};
    std::atomic<uint64_t> repeats_{0};
    // When the last frame began and how long after the one before it, in clock ticks.
    std::atomic<Clock::rep> lastStart_{0};
    std::atomic<Clock::rep> interval_{0};
};

} // namespace orvane::dv::fw

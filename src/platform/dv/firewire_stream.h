// The streams of a FireWire DV device, each on its own library handle and its own thread
// (owned and joined by the stream object):
// - TransmitSession sends the frames a FrameFeeder holds; it re-opens the stream when the
//   frames change standard and restores its connection after bus resets.
// - FireWireCaptureStream receives whole frames, counts incomplete ones (they are not
//   delivered) and stamps each frame with its arrival time rounded to whole frames.
#pragma once

#include "platform/dv/dv_device.h"
#include "platform/dv/firewire_feeder.h"
#include "platform/dv/firewire_link.h"

#include <condition_variable>
#include <deque>
#include <thread>

namespace orvane::dv::fw {

// The device's node now, or false when it is gone.
using NodeLookup = std::function<bool(FwNode &Node)>;

class TransmitSession {
public:
    TransmitSession(std::shared_ptr<IFireWireBus> Bus, NodeLookup Lookup, DVStandard Standard);
    ~TransmitSession(); // stops and joins

    // Hands a frame to the stream (starting it with the first one). False once the stream
    // failed for good (the device is gone).
    bool Submit(const uint8_t *Data, const DVFrameInfo &Info);
    bool Failed() const { return failed_.load(); }
    const FrameFeeder &Feeder() const { return feeder_; }
    // How many times the stream was (re)opened, and the connection restored.
    int Opens() const { return opens_.load(); }
    int Restores() const { return restores_.load(); }

private:
    void Run();
    std::shared_ptr<IFireWireBus> bus_;
    NodeLookup lookup_;
    FrameFeeder feeder_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::atomic<int> opens_{0};
    std::atomic<int> restores_{0};
    std::thread thread_;
};

class FireWireCaptureStream : public IDVCaptureStream {
public:
    FireWireCaptureStream(std::shared_ptr<IFireWireBus> Bus, NodeLookup Lookup);
    ~FireWireCaptureStream() override;

    HRESULT Start() override;
    HRESULT Next(CapturedFrame &Frame) override;
    void Interrupt() override;

    uint64_t Incomplete() const { return incomplete_.load(); }

private:
    using Clock = std::chrono::steady_clock;
    void Run();
    int OnFrame(const uint8_t *Data, int Length, bool Complete);

    std::shared_ptr<IFireWireBus> bus_;
    NodeLookup lookup_;
    std::thread thread_;
    std::atomic<uint64_t> incomplete_{0};

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<CapturedFrame> queue_;
    bool interrupted_ = false;
    bool lost_ = false;
    Clock::time_point start_{};
    int64_t lastSlot_ = -1;
};

} // namespace orvane::dv::fw

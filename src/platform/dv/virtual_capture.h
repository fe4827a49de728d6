// The capture stream of a virtual device: its tape, a raw DV file, played frame by frame in
// real time. Frame n of the tape starts at n frame periods after Start; dropped frames, and
// frames not taken within a second of their time, leave their slot empty, a stall shifts every
// later frame by its length (rounded to frames), and an unplug ends the stream with
// VFW_E_DEVICE_LOST.
#pragma once

#include "platform/dv/builtin_tape.h"
#include "platform/dv/virtual_device.h"

#include <condition_variable>

namespace orvane::dv {

class VirtualCaptureStream : public IDVCaptureStream {
public:
    // Null, with the reason in Error, when the tape cannot be read or holds no DV frame at
    // First (the frame where the stream starts, in frames the size of the tape's first one).
    static std::unique_ptr<VirtualCaptureStream> Open(std::shared_ptr<VirtualDevice> Device,
                                                      const std::string &TapePath, uint64_t First,
                                                      CaptureSimulation Simulation,
                                                      std::string &Error);
    // The built-in test tape from frame First on (the tape is made on this, a worker thread).
    static std::unique_ptr<VirtualCaptureStream>
    OpenBuiltIn(std::shared_ptr<VirtualDevice> Device, std::shared_ptr<BuiltInTape> Tape,
                uint64_t First, CaptureSimulation Simulation, std::string &Error);
    ~VirtualCaptureStream() override;

    HRESULT Start() override;
    HRESULT Next(CapturedFrame &Frame) override;
    void Interrupt() override;

private:
    using Clock = std::chrono::steady_clock;
    VirtualCaptureStream(std::shared_ptr<VirtualDevice> Device, int Fd,
                         CaptureSimulation Simulation);
    // Reads the tape frame at offset_; false at the end of the tape or at a damaged frame.
    bool ReadFrame(std::vector<uint8_t> &Data, DVFrameInfo &Info);
    // Waits until Until; false when interrupted.
    bool SleepUntil(Clock::time_point Until);

    std::shared_ptr<VirtualDevice> device_;
    int fd_; // -1 with the built-in tape
    std::shared_ptr<BuiltInTape> builtIn_;
    uint64_t first_ = 0; // the built-in tape's frame where the stream starts
    CaptureSimulation sim_;
    uint64_t startOffset_ = 0; // file offset of the stream's first frame
    uint64_t offset_ = 0;      // file offset of the next tape frame
    uint64_t index_ = 0;       // its tape frame number
    int64_t shiftFrames_ = 0;
    bool stalled_ = false;
    Clock::time_point start_{};

    std::mutex m_;
    std::condition_variable cv_;
    bool interrupted_ = false;
};

} // namespace orvane::dv

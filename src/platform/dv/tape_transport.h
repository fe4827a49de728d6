// The tape transport of a virtual deck: a position on its tape (the built-in test tape or a raw
// DV file) that the transport modes move, and a thread (started by the first command, owned
// and joined here) that moves it one frame period at a time. While the tape moves, the deck's
// monitor shows the frame under the head, as a real VCR's does.
//
// What each mode does to the tape, a frame period at a time:
//   play, record                      one frame forward (record does not write the tape)
//   fastest play forward / reverse    kFastestFrames forward / back
//   slowest play forward / reverse    one frame forward / back every kSlowestPeriods periods
//   fast forward / rewind             kSearchFrames forward / back (winding)
//   step forward / reverse            one frame forward / back once, then freeze
//   stop, freeze, record pause        the tape stands
// A move that reaches an end of the tape stops there.
#pragma once

#include "platform/dv/dv_tape.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvane::dv {

class TapeTransport {
public:
    using ShowFn = std::function<void(const std::vector<uint8_t> &Frame, const DVFrameInfo &Info)>;
    TapeTransport(std::shared_ptr<DVTape> Tape, ShowFn Show);
    ~TapeTransport();
    TapeTransport(const TapeTransport &) = delete;
    TapeTransport &operator=(const TapeTransport &) = delete;

    // Takes a transport mode; never waits (it is called on the main thread).
    void SetMode(long Mode);
    // The mode the tape is in: a move that reached an end of the tape stops.
    long Mode() const;
    // The frame under the head.
    uint64_t Position() const;
    // Puts the head at frame Position (as locating a timecode does); the mode stays.
    void Cue(uint64_t Position);
    // Why the tape stopped by itself: the text of what the tape or the monitor threw (it is
    // logged too); empty when it did not, and again after the next SetMode.
    std::string Fault() const;

    // Frames a wind or rewind moves in one frame period.
    static constexpr uint64_t kSearchFrames = 10;
    // Frames the fastest play moves in one frame period.
    static constexpr uint64_t kFastestFrames = 5;
    // Frame periods the slowest play takes for one frame.
    static constexpr int kSlowestPeriods = 5;

private:
    void Run();
    void StartThread();

    const std::shared_ptr<DVTape> tape_;
    const ShowFn show_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    long mode_;
    uint64_t position_ = 0;
    int slowTicks_ = 0;
    std::string fault_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace orvane::dv

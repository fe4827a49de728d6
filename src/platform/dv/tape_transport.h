// The tape transport of a virtual deck with the built-in test tape: a position on the tape
// that the transport modes move, and a thread (owned and joined here) that moves it one frame
// period at a time. While the tape moves, the deck's monitor shows the frame under the head,
// as a real VCR's does: play at its own speed, wind and rewind at search speed, a step once.
#pragma once

#include "platform/dv/builtin_tape.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <string>
#include <thread>

namespace orvane::dv {

class TapeTransport {
public:
    using ShowFn = std::function<void(const std::vector<uint8_t> &Frame, const DVFrameInfo &Info)>;
    TapeTransport(std::shared_ptr<BuiltInTape> Tape, ShowFn Show);
    ~TapeTransport();
    TapeTransport(const TapeTransport &) = delete;
    TapeTransport &operator=(const TapeTransport &) = delete;

    // Takes a transport mode; never waits (it is called on the main thread).
    void SetMode(long Mode);
    // The mode the tape is in: a wind that reached an end of the tape stops.
    long Mode() const;
    // The frame under the head.
    uint64_t Position() const;
    // Why the tape stopped by itself: the text of what the tape or the monitor threw (it is
    // logged too); empty when it did not, and again after the next SetMode.
    std::string Fault() const;

    // Frames a wind or rewind moves in one frame period.
    static constexpr uint64_t kSearchFrames = 10;

private:
    void Run();

    const std::shared_ptr<BuiltInTape> tape_;
    const ShowFn show_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    long mode_;
    uint64_t position_ = 0;
    std::string fault_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace orvane::dv

// The test tape in the built-in virtual deck: PAL DV that the program makes itself, so that
// capture and the transport work on a machine without any DV file.
//
// Its picture changes every frame (a cycle of pictures encoded once, on first use, by
// libavcodec's DV encoder in the media layer's FFmpeg module and kept in memory), its sound is a
// 48 kHz stereo tone that changes with the picture (in the frames' audio blocks, as every DV tape
// carries sound), and its subcode carries a running timecode from 00:00:00:00, written into each
// frame as it is read. Frames are made on demand: the tape is long and takes no disk. The first
// frame read encodes the cycle (a fraction of a second), so the first read belongs on a worker
// thread, never on the main thread.
#pragma once

#include "platform/dv/dv_tape.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::dv {

class BuiltInTape : public DVTape {
public:
    // One tape for the whole program.
    static std::shared_ptr<BuiltInTape> Get();

    // Frames on the tape: one hour.
    static constexpr uint64_t kFrames = 25 * 60 * 60;
    // Distinct pictures before the picture repeats.
    static constexpr int kPictures = 25;

    // Frame Index (0-based) into Data; false, with the reason in Error, past the end of the
    // tape or when the encoder failed.
    bool Frame(uint64_t Index, std::vector<uint8_t> &Data, DVFrameInfo &Info,
               std::string &Error) override;
    uint64_t Frames() override { return kFrames; }

    // Writes the timecode of frame Index (at 25 frames a second) into every subcode pack slot.
    static void StampTimecode(uint8_t *Frame, size_t Size, uint64_t Index);

private:
    bool Encode(std::string &Error);

    std::mutex m_;
    bool tried_ = false;
    std::string error_;
    std::vector<std::vector<uint8_t>> pictures_;
};

} // namespace orvane::dv

// DV frames as they travel between the graph and a device: 80-byte DIF blocks grouped in
// DIF sequences of 150 blocks, ten sequences a frame for the 525-line system (NTSC) and
// twelve for the 625-line system (PAL).
//
// ParseDVFrame reads only what a device needs to know before it shows or sends a frame: its
// video system and whether the buffer holds the whole frame. Frames come from files and from
// the bus, so every read is bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::dv {

// Numbered as the engine numbers its standards (0 PAL, 1 NTSC).
enum class DVStandard : uint8_t { PAL = 0, NTSC = 1 };

inline constexpr size_t kDifBlockSize = 80;
inline constexpr size_t kDifBlocksPerSequence = 150;
inline constexpr size_t kDifSequenceSize = kDifBlockSize * kDifBlocksPerSequence; // 12000
inline constexpr size_t kPalFrameSize = 12 * kDifSequenceSize;                    // 144000
inline constexpr size_t kNtscFrameSize = 10 * kDifSequenceSize;                   // 120000
// What a buffer must hold to take any frame (a PAL frame and a little slack).
inline constexpr long kDVBufferSize = 144008;

// DIF block section types (the top three bits of the block's first byte).
enum class DifSection : uint8_t { Header = 0, Subcode = 1, VAux = 2, Audio = 3, Video = 4 };

constexpr size_t FrameSize(DVStandard s)
{
    return s == DVStandard::PAL ? kPalFrameSize : kNtscFrameSize;
}
// The frame period in 100-ns units, as the rest of the system counts it.
constexpr int64_t FramePeriod(DVStandard s)
{
    return s == DVStandard::PAL ? 400000 : 333667;
}
// Isochronous packets per frame at six DIF blocks a packet.
constexpr int PacketsPerFrame(DVStandard s)
{
    return s == DVStandard::PAL ? 300 : 250;
}

struct DVFrameInfo {
    DVStandard standard = DVStandard::PAL;
    size_t frameSize = 0; // bytes of the whole frame for that standard
};

enum class DVFrameError {
    None = 0,
    TooShort,    // not even one DIF block
    NotHeader,   // the first block is no header block
    Incomplete,  // fewer bytes than the header's system needs
    BadSequence, // a DIF sequence does not start with its header block
};

// Reads the frame at Data (Size bytes; trailing bytes past the frame are allowed). Returns
// None and fills Info for a whole frame.
DVFrameError ParseDVFrame(const uint8_t *Data, size_t Size, DVFrameInfo *Info);

// A short text for an error, for logs and messages.
const char *DVFrameErrorText(DVFrameError Error);

// A frame that passes ParseDVFrame: headers, subcode, VAUX, audio and video blocks in their
// places, the payloads filled with Fill. Enough for devices and tests that look at structure,
// not a picture a decoder shows.
std::vector<uint8_t> MakeSkeletonDVFrame(DVStandard Standard, uint8_t Fill = 0);

} // namespace orvane::dv

// DV frames as they travel between files, the graph and a device: 80-byte DIF blocks grouped
// in DIF sequences of 150 blocks, ten sequences a frame for the 525-line system (NTSC) and
// twelve for the 625-line system (PAL).
//
// The one reader of DV frames for every layer: the device filters, the capture streams, the
// muxer, the pack reader and the AVI writer all ask it what a frame is. The DSF bit of the
// frame's header block decides the system; a frame whose size is not that system's frame size
// is not a valid frame. Frames come from files and from the bus, so every read is
// bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::dv {

// Numbered as the engine numbers its standards (0 PAL, 1 NTSC).
enum class DVStandard : uint8_t { PAL = 0, NTSC = 1 };

inline constexpr size_t kDifBlockSize = 80;
inline constexpr size_t kDifBlocksPerSequence = 150;
inline constexpr size_t kDifSequenceSize = kDifBlockSize * kDifBlocksPerSequence; // 12000

// Everything the layers need to know about the frames of one standard.
struct DVProfile {
    DVStandard standard;
    size_t sequences; // DIF sequences a frame
    size_t frameSize; // bytes of the whole frame
    int64_t period;   // frame period in 100-ns units, as the rest of the system counts it
    int packets;      // isochronous packets a frame at six DIF blocks a packet
    int lines;        // active picture lines
    // Least audio samples per channel and frame at 48, 44.1 and 32 kHz; the AF_SIZE field of
    // the AAUX source pack counts up to 63 more, but no more than audioCapacity.
    uint32_t minAudioSamples[3];
    // Samples per channel that the audio blocks of one channel block hold at 16 bits: 36 in
    // each of the 9 audio blocks of each of its sequences (half the frame's).
    uint32_t audioCapacity;
};

// Indexed by DVStandard.
inline constexpr DVProfile kDVProfiles[2] = {
    {DVStandard::PAL, 12, 12 * kDifSequenceSize, 400000, 300, 576, {1896, 1742, 1264}, 6 * 9 * 36},
    {DVStandard::NTSC, 10, 10 * kDifSequenceSize, 333667, 250, 480, {1580, 1452, 1053}, 5 * 9 * 36},
};

constexpr const DVProfile &Profile(DVStandard s)
{
    return kDVProfiles[s == DVStandard::NTSC ? 1 : 0];
}
constexpr size_t FrameSize(DVStandard s)
{
    return Profile(s).frameSize;
}
constexpr int64_t FramePeriod(DVStandard s)
{
    return Profile(s).period;
}
constexpr int PacketsPerFrame(DVStandard s)
{
    return Profile(s).packets;
}

inline constexpr size_t kPalFrameSize = FrameSize(DVStandard::PAL);   // 144000
inline constexpr size_t kNtscFrameSize = FrameSize(DVStandard::NTSC); // 120000
// What a buffer must hold to take any frame (a PAL frame and a little slack).
inline constexpr long kDVBufferSize = 144008;

// DIF block section types (the top three bits of the block's first byte).
enum class DifSection : uint8_t { Header = 0, Subcode = 1, VAux = 2, Audio = 3, Video = 4 };

struct DVFrameInfo {
    DVStandard standard = DVStandard::PAL;
    size_t frameSize = 0; // bytes of the whole frame for that standard
};

enum class DVFrameError {
    None = 0,
    TooShort,     // not even one DIF block
    NotHeader,    // the first block is no header block
    Incomplete,   // fewer bytes than the header's system needs
    BadSequence,  // a DIF sequence does not start with its header block
    SizeMismatch, // more bytes than the header's system has in a frame
};

// Reads the frame at the start of a buffer (Size bytes; bytes past the frame are allowed, as
// in a device buffer sized for any frame). Returns None and fills Info for a whole frame.
DVFrameError ParseDVFrame(const uint8_t *Data, size_t Size, DVFrameInfo *Info);

// Reads Size bytes as exactly one frame, as a sample or a file chunk holds it: ParseDVFrame,
// and SizeMismatch when Size is not the frame size of the system the header states.
DVFrameError CheckDVFrame(const uint8_t *Data, size_t Size, DVFrameInfo *Info);

// The system the DSF bit of a header block states.
DVStandard HeaderStandard(const uint8_t *HeaderBlock);

// The timecode of a frame's subcode (its SMPTE time code pack), as the deck's counter reads it.
struct DVTimecode {
    unsigned hours = 0, minutes = 0, seconds = 0, frames = 0;
    bool dropFrame = false; // the 525-line system's drop-frame count
    friend bool operator==(const DVTimecode &, const DVTimecode &) = default;
};

// The first time code pack in the subcode blocks of the frame at the start of Data (a frame
// ParseDVFrame takes). False when the frame has none, or only packs whose digits are no
// timecode (a blank tape's packs are all ones).
bool ReadSubcodeTimecode(const uint8_t *Data, size_t Size, DVTimecode *Timecode);

// "HH:MM:SS:FF", with ';' before the frames of a drop-frame count.
std::string TimecodeText(const DVTimecode &Timecode);

// A short text for an error, for logs and messages.
const char *DVFrameErrorText(DVFrameError Error);

// A frame that passes CheckDVFrame: headers, subcode, VAUX, audio and video blocks in their
// places, the payloads filled with Fill. Enough for devices and tests that look at structure,
// not a picture a decoder shows.
std::vector<uint8_t> MakeSkeletonDVFrame(DVStandard Standard, uint8_t Fill = 0);

} // namespace orvane::dv

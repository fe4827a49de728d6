/*
 * Reads, checks and builds DV frames from raw bytes. ParseDVFrame finds a header block first,
 * takes the system from its DSF bit, needs that system's frame size in bytes and a header block at
 * the start of every sequence. CheckDVFrame adds an exact-size rule on top. ReadSubcodeTimecode
 * parses first so its scan stays inside the frame. MakeSkeletonDVFrame writes block IDs that these
 * checks accept.
 */
#include "platform/dv/dv_frame.h"

#include <cstdio>

namespace orvane::dv {

namespace {

DifSection SectionOf(const uint8_t *block)
{
    // A byte of 5 to 7 in the top bits gives a value none of the named sections equals, so
    // callers' comparisons fail for it.
    return static_cast<DifSection>(block[0] >> 5);
}

// A BCD field: false for digits beyond 9 or a value beyond Limit.
bool Bcd(uint8_t Value, uint8_t Mask, unsigned Limit, unsigned &Out)
{
    // Mask drops flag bits above the tens digit. The tens digit is only held by Limit: with mask
    // 0x70 it can reach 7, but 79 fails against 59.
    const unsigned tens = unsigned(Value & Mask) >> 4, units = Value & 0x0F;
    if (units > 9)
        return false;
    Out = tens * 10 + units;
    return Out <= Limit;
}

} // namespace

bool ReadSubcodeTimecode(const uint8_t *Data, size_t Size, DVTimecode *Timecode)
{
    DVFrameInfo info;
    if (ParseDVFrame(Data, Size, &info) != DVFrameError::None)
        return false;
    // Each sequence has two subcode blocks (its 2nd and 3rd) of six sync blocks: a 3-byte block
    // ID, then per sync block 3 ID bytes and a 5-byte pack.
    constexpr size_t kPackOffset = 3 + 3, kSyncBlockSize = 8, kSyncBlocks = 6;
    // Only blocks 1 and 2 of each sequence are looked at. For PAL the sequence offsets run 0,
    // 12000 … 132000, all inside the 144000 bytes ParseDVFrame vouched for.
    for (size_t seq = 0; seq < info.frameSize; seq += kDifSequenceSize)
        for (size_t block = 1; block <= 2; ++block) {
            const uint8_t *b = Data + seq + block * kDifBlockSize;
            if (SectionOf(b) != DifSection::Subcode)
                continue;
            for (size_t s = 0; s < kSyncBlocks; ++s) {
                const uint8_t *pack = b + kPackOffset + s * kSyncBlockSize;
                // A pack with this first byte whose digits fail Bcd is skipped, and the search
                // moves on. An all-ones pack from a blank tape ends this way.
                if (pack[0] != 0x13)
                    continue;
                DVTimecode tc;
                // The last frame number of a second: 24 for PAL, 29 for NTSC.
                const unsigned lastFrame = info.standard == DVStandard::PAL ? 24 : 29;
                // For example, a frames byte of 0x47 masked by 0x30 reads as frame 07. Its 0x40
                // bit then sets dropFrame below, but only for NTSC.
                if (!Bcd(pack[1], 0x30, lastFrame, tc.frames) ||
                    !Bcd(pack[2], 0x70, 59, tc.seconds) || !Bcd(pack[3], 0x70, 59, tc.minutes) ||
                    !Bcd(pack[4], 0x30, 23, tc.hours))
                    continue;
                tc.dropFrame = info.standard == DVStandard::NTSC && (pack[1] & 0x40) != 0;
                // With a null Timecode the call only tells whether the frame has a readable time
                // code.
                if (Timecode)
                    *Timecode = tc;
                return true;
            }
        }
    return false;
}

std::string TimecodeText(const DVTimecode &Timecode)
{
    char text[16];
    // The % 100 keeps every field to two digits, so the 11 characters and terminator fit. For
    // example, 1 h 2 min 3 s frame 4 drop-frame gives 01:02:03;04.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%02u", Timecode.hours % 100,
                  Timecode.minutes % 100, Timecode.seconds % 100, Timecode.dropFrame ? ';' : ':',
                  Timecode.frames % 100);
    return text;
}

DVStandard HeaderStandard(const uint8_t *HeaderBlock)
{
    // The DSF bit: set for the 625-line system.
    return (HeaderBlock[3] & 0x80) != 0 ? DVStandard::PAL : DVStandard::NTSC;
}

DVFrameError ParseDVFrame(const uint8_t *Data, size_t Size, DVFrameInfo *Info)
{
    // One block is enough for SectionOf and HeaderStandard, which read bytes 0 and 3.
    if (!Data || Size < kDifBlockSize)
        return DVFrameError::TooShort;
    if (SectionOf(Data) != DifSection::Header)
        return DVFrameError::NotHeader;
    const DVStandard standard = HeaderStandard(Data);
    const size_t frameSize = FrameSize(standard);
    // More bytes than the frame are allowed here, as in a buffer of kDVBufferSize.
    if (Size < frameSize)
        return DVFrameError::Incomplete;
    // The first sequence was checked above, so this starts at the second: 11 checks for PAL, 9 for
    // NTSC.
    for (size_t at = kDifSequenceSize; at < frameSize; at += kDifSequenceSize)
        if (SectionOf(Data + at) != DifSection::Header)
            return DVFrameError::BadSequence;
    if (Info) {
        Info->standard = standard;
        Info->frameSize = frameSize;
    }
    return DVFrameError::None;
}

DVFrameError CheckDVFrame(const uint8_t *Data, size_t Size, DVFrameInfo *Info)
{
    DVFrameInfo info;
    const DVFrameError e = ParseDVFrame(Data, Size, &info);
    if (e != DVFrameError::None)
        return e;
    // A 144008-byte buffer holding a PAL frame passes ParseDVFrame but fails here. Info is left
    // untouched on any error.
    if (Size != info.frameSize)
        return DVFrameError::SizeMismatch;
    if (Info)
        *Info = info;
    return DVFrameError::None;
}

const char *DVFrameErrorText(DVFrameError Error)
{
    switch (Error) {
    case DVFrameError::None:
        return "DV frame";
    case DVFrameError::TooShort:
        return "shorter than one DIF block";
    case DVFrameError::NotHeader:
        return "does not start with a DIF header block";
    case DVFrameError::Incomplete:
        return "incomplete DV frame";
    case DVFrameError::BadSequence:
        return "DIF sequence without header block";
    case DVFrameError::SizeMismatch:
        return "size differs from the frame size of its system";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

std::vector<uint8_t> MakeSkeletonDVFrame(DVStandard Standard, uint8_t Fill)
{
    // FrameSize is always a whole number of sequences, so this divides exactly.
    const size_t sequences = FrameSize(Standard) / kDifSequenceSize;
    std::vector<uint8_t> frame(FrameSize(Standard), Fill);
    for (size_t seq = 0; seq < sequences; ++seq) {
        uint8_t *s = frame.data() + seq * kDifSequenceSize;
        for (size_t b = 0; b < kDifBlocksPerSequence; ++b) {
            uint8_t *block = s + b * kDifBlockSize;
            DifSection section;
            uint8_t number;
            if (b == 0) {
                section = DifSection::Header, number = 0;
            } else if (b < 3) {
                section = DifSection::Subcode, number = uint8_t(b - 1);
            } else if (b < 6) {
                section = DifSection::VAux, number = uint8_t(b - 3);
            } else if ((b - 6) % 16 == 0) {
                section = DifSection::Audio, number = uint8_t((b - 6) / 16);
            } else {
                section = DifSection::Video, number = uint8_t(b - 6 - (b - 6) / 16 - 1);
            }
            // The section goes in the top three bits, where SectionOf reads it back.
            block[0] = uint8_t(uint8_t(section) << 5 | 0x10 | 0x07);
            // The sequence number sits in the high nibble; 11, the highest, fits.
            block[1] = uint8_t(seq << 4 | 0x07);
            block[2] = number;
            if (section == DifSection::Header)
                block[3] = Standard == DVStandard::PAL ? 0xBF : 0x3F;
        }
    }
    return frame;
}

} // namespace orvane::dv

#include "platform/dv/dv_frame.h"

namespace orvane::dv {

namespace {

DifSection SectionOf(const uint8_t *block)
{
    return static_cast<DifSection>(block[0] >> 5);
}

} // namespace

DVStandard HeaderStandard(const uint8_t *HeaderBlock)
{
    // The DSF bit: set for the 625-line system.
    return (HeaderBlock[3] & 0x80) != 0 ? DVStandard::PAL : DVStandard::NTSC;
}

DVFrameError ParseDVFrame(const uint8_t *Data, size_t Size, DVFrameInfo *Info)
{
    if (!Data || Size < kDifBlockSize)
        return DVFrameError::TooShort;
    if (SectionOf(Data) != DifSection::Header)
        return DVFrameError::NotHeader;
    const DVStandard standard = HeaderStandard(Data);
    const size_t frameSize = FrameSize(standard);
    if (Size < frameSize)
        return DVFrameError::Incomplete;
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
    return "unknown";
}

std::vector<uint8_t> MakeSkeletonDVFrame(DVStandard Standard, uint8_t Fill)
{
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
            block[0] = uint8_t(uint8_t(section) << 5 | 0x10 | 0x07);
            block[1] = uint8_t(seq << 4 | 0x07);
            block[2] = number;
            if (section == DifSection::Header)
                block[3] = Standard == DVStandard::PAL ? 0xBF : 0x3F;
        }
    }
    return frame;
}

} // namespace orvane::dv

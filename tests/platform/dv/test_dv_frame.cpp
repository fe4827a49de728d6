// DIF structure checks: which buffers count as a whole frame of which standard.
#include "platform/dv/dv_frame.h"

#include <gtest/gtest.h>

namespace orvane::dv {
namespace {

TEST(DVFrame, SkeletonFramesParseAsTheirStandard)
{
    for (DVStandard s : {DVStandard::PAL, DVStandard::NTSC}) {
        auto frame = MakeSkeletonDVFrame(s, 0x55);
        DVFrameInfo info;
        ASSERT_EQ(ParseDVFrame(frame.data(), frame.size(), &info), DVFrameError::None);
        EXPECT_EQ(info.standard, s);
        EXPECT_EQ(info.frameSize, FrameSize(s));
        // A buffer with slack behind the frame is a whole frame too.
        frame.resize(kDVBufferSize);
        EXPECT_EQ(ParseDVFrame(frame.data(), frame.size(), &info), DVFrameError::None);
    }
    EXPECT_EQ(FramePeriod(DVStandard::PAL), 400000);
    EXPECT_EQ(FramePeriod(DVStandard::NTSC), 333667);
    EXPECT_EQ(FrameSize(DVStandard::PAL), size_t(PacketsPerFrame(DVStandard::PAL)) * 480);
    EXPECT_EQ(FrameSize(DVStandard::NTSC), size_t(PacketsPerFrame(DVStandard::NTSC)) * 480);
}

TEST(DVFrame, DamagedBuffersAreRefused)
{
    const auto pal = MakeSkeletonDVFrame(DVStandard::PAL);
    auto wrongBlock = pal;
    wrongBlock[0] = 0x9F; // a video block where the header belongs
    auto lostSequence = pal;
    lostSequence[5 * kDifSequenceSize] = 0x9F;
    auto ntscHeader = pal; // the system flag says 525 lines: the frame is 120000 bytes
    ntscHeader[3] &= 0x7F;

    struct Case {
        const char *what;
        const uint8_t *data;
        size_t size;
        DVFrameError expected;
    } cases[] = {
        {"null", nullptr, 0, DVFrameError::TooShort},
        {"shorter than a block", pal.data(), 79, DVFrameError::TooShort},
        {"one block", pal.data(), 80, DVFrameError::Incomplete},
        {"NTSC length of a PAL frame", pal.data(), kNtscFrameSize, DVFrameError::Incomplete},
        {"one byte short", pal.data(), kPalFrameSize - 1, DVFrameError::Incomplete},
        {"no header first", wrongBlock.data(), wrongBlock.size(), DVFrameError::NotHeader},
        {"sequence without header", lostSequence.data(), lostSequence.size(),
         DVFrameError::BadSequence},
        {"NTSC flag in a PAL-sized buffer", ntscHeader.data(), ntscHeader.size(),
         DVFrameError::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseDVFrame(c.data, c.size, nullptr), c.expected) << c.what;
}

} // namespace
} // namespace orvane::dv

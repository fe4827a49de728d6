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

// Every layer asks CheckDVFrame what a sample or a file chunk is: the DSF bit decides the
// system and the size must be that system's frame size, so the same bytes get one answer.
TEST(DVFrame, TheHeaderDecidesTheSystemAndTheSizeMustAgree)
{
    const auto pal = MakeSkeletonDVFrame(DVStandard::PAL);
    const auto ntsc = MakeSkeletonDVFrame(DVStandard::NTSC);
    auto palBytesNtscFlag = pal; // 144000 bytes, DSF cleared in every sequence
    auto ntscBytesPalFlag = ntsc;
    for (size_t at = 0; at < pal.size(); at += kDifSequenceSize)
        palBytesNtscFlag[at + 3] &= 0x7F;
    for (size_t at = 0; at < ntsc.size(); at += kDifSequenceSize)
        ntscBytesPalFlag[at + 3] |= 0x80;
    auto padded = ntsc;
    padded.resize(kDVBufferSize);
    auto palLong = pal;
    palLong.push_back(0);

    struct Case {
        const char *what;
        const std::vector<uint8_t> &bytes;
        size_t size;
        DVFrameError expected;
        DVStandard standard;
    } cases[] = {
        {"PAL frame", pal, pal.size(), DVFrameError::None, DVStandard::PAL},
        {"NTSC frame", ntsc, ntsc.size(), DVFrameError::None, DVStandard::NTSC},
        {"PAL size, 525 flag", palBytesNtscFlag, pal.size(), DVFrameError::SizeMismatch, {}},
        {"NTSC size, 625 flag", ntscBytesPalFlag, ntsc.size(), DVFrameError::Incomplete, {}},
        {"NTSC frame in a device buffer", padded, padded.size(), DVFrameError::SizeMismatch, {}},
        {"NTSC frame one byte short", ntsc, ntsc.size() - 1, DVFrameError::Incomplete, {}},
        {"PAL frame one byte long", palLong, palLong.size(), DVFrameError::SizeMismatch, {}},
    };
    for (const Case &c : cases) {
        DVFrameInfo info;
        ASSERT_LE(c.size, c.bytes.size()) << c.what;
        EXPECT_EQ(CheckDVFrame(c.bytes.data(), c.size, &info), c.expected) << c.what;
        if (c.expected == DVFrameError::None) {
            EXPECT_EQ(info.standard, c.standard) << c.what;
            EXPECT_EQ(info.frameSize, c.size) << c.what;
        }
    }
    for (DVStandard s : {DVStandard::PAL, DVStandard::NTSC}) {
        const DVProfile &p = Profile(s);
        EXPECT_EQ(p.standard, s);
        EXPECT_EQ(p.frameSize, p.sequences * kDifSequenceSize);
        EXPECT_EQ(HeaderStandard(MakeSkeletonDVFrame(s).data()), s);
    }
}

} // namespace
} // namespace orvane::dv

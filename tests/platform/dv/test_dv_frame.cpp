// DIF structure checks: which buffers count as a whole frame of which standard.
#include "platform/dv/dv_frame.h"

#include <functional>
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
    // 400000 times 25 frames is 10,000,000, so a second is 10,000,000 of these units; NTSC's
    // 1001/30000 of a second is 333666.67 of them, held here rounded up to 333667.
    EXPECT_EQ(FramePeriod(DVStandard::PAL), 400000);
    EXPECT_EQ(FramePeriod(DVStandard::NTSC), 333667);
    // A frame must split into whole 480-byte packets: PAL's 144000 bytes make 300 and NTSC's
    // 120000 make 250.
    EXPECT_EQ(FrameSize(DVStandard::PAL), size_t(PacketsPerFrame(DVStandard::PAL)) * 480);
    EXPECT_EQ(FrameSize(DVStandard::NTSC), size_t(PacketsPerFrame(DVStandard::NTSC)) * 480);
}

TEST(DVFrame, DamagedBuffersAreRefused)
{
    const auto pal = MakeSkeletonDVFrame(DVStandard::PAL);
    auto wrongBlock = pal;
    wrongBlock[0] = 0x9F; // a video block where the header belongs
    auto lostSequence = pal;
    // Offset 5 * kDifSequenceSize is the first byte of the sixth sequence, so the frame still
    // starts with a header but a later sequence does not, which gives BadSequence rather than
    // NotHeader.
    lostSequence[5 * kDifSequenceSize] = 0x9F;
    auto ntscHeader = pal; // the system flag says 525 lines: the frame is 120000 bytes
    ntscHeader[3] &= 0x7F;

    // Under one block gives TooShort; fewer bytes than the header's standard needs gives
    // Incomplete, so 80 bytes and the NTSC length both fall short of PAL's 144000.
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
    // The last case passes because ParseDVFrame takes a buffer at least as long as the frame its
    // header declares: the 525 flag asks for 120000 bytes and the buffer holds 144000.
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
    // The flag is changed in every sequence, so no later sequence disagrees with the first one.
    for (size_t at = 0; at < pal.size(); at += kDifSequenceSize)
        palBytesNtscFlag[at + 3] &= 0x7F;
    for (size_t at = 0; at < ntsc.size(); at += kDifSequenceSize)
        ntscBytesPalFlag[at + 3] |= 0x80;
    // The NTSC frame followed by slack up to kDVBufferSize, which ParseDVFrame accepts but
    // CheckDVFrame refuses.
    auto padded = ntsc;
    padded.resize(kDVBufferSize);
    auto palLong = pal;
    palLong.push_back(0);

    // CheckDVFrame wants the size to equal the declared frame size: fewer bytes give Incomplete,
    // more give SizeMismatch. The standard field is checked only for cases that expect None.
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
        // PAL's last sequence is number 11, so 12 sequences of 12000 bytes give 144000; NTSC's
        // 120000 bytes make 10 of them.
        EXPECT_EQ(p.frameSize, p.sequences * kDifSequenceSize);
        EXPECT_EQ(HeaderStandard(MakeSkeletonDVFrame(s).data()), s);
    }
}

// A pack of the frame's subcode: sequence Seq, subcode block Block (0 or 1), sync block Sync.
uint8_t *SubcodePack(std::vector<uint8_t> &Frame, size_t Seq, size_t Block, size_t Sync)
{
    // Skips the sequence's header block (the 1 +), then 6 bytes into the subcode block to its
    // first pack, then 8 bytes per pack; Block 1 with Sync 5 is the last pack of a sequence.
    return Frame.data() + Seq * kDifSequenceSize + (1 + Block) * kDifBlockSize + 6 + Sync * 8;
}

TEST(DVFrame, TheSubcodeTimecodeIsReadFromTheFirstTimeCodePack)
{
    // Byte 0 marks a time code pack; bytes 1 to 4 are frames, seconds, minutes and hours in BCD,
    // so the text reads them back to front.
    const uint8_t code[5] = {0x13, 0x24, 0x59, 0x07, 0x23}; // 23:07:59:24
    struct Case {
        const char *what;
        DVStandard standard;
        std::function<void(std::vector<uint8_t> &)> change;
        bool found;
        const char *text;
    } cases[] = {
        {"no pack (a blank tape)", DVStandard::PAL, [](auto &) {}, false, ""},
        {"first slot", DVStandard::PAL,
         [&](auto &f) { std::copy(code, code + 5, SubcodePack(f, 0, 0, 0)); }, true, "23:07:59:24"},
        {"only the last slot of the last sequence", DVStandard::PAL,
         [&](auto &f) { std::copy(code, code + 5, SubcodePack(f, 11, 1, 5)); }, true,
         "23:07:59:24"},
        {"digits that are no time, then a good pack", DVStandard::PAL,
         [&](auto &f) {
             std::copy(code, code + 5, SubcodePack(f, 0, 0, 0));
             // 0x1A has no decimal digit A, so this pack is passed over and the next one, holding
             // 15 seconds, is read.
             SubcodePack(f, 0, 0, 0)[1] = 0x1A;
             std::copy(code, code + 5, SubcodePack(f, 0, 0, 1));
             SubcodePack(f, 0, 0, 1)[2] = 0x15;
         },
         true, "23:07:15:24"},
        {"frame 25 in the 625-line system", DVStandard::PAL,
         [&](auto &f) {
             std::copy(code, code + 5, SubcodePack(f, 0, 0, 0));
             // Frames run 0 to 24 at 25 a second, so frame 25 makes the only pack invalid and
             // nothing is found.
             SubcodePack(f, 0, 0, 0)[1] = 0x25;
         },
         false, ""},
        {"drop-frame count of the 525-line system", DVStandard::NTSC,
         [&](auto &f) {
             std::copy(code, code + 5, SubcodePack(f, 0, 0, 0));
             // Bit 0x40 of the frames byte flags drop-frame counting: it is masked off the digits,
             // 29 is allowed at about 30 frames a second, and the text gets a semicolon before the
             // frames.
             SubcodePack(f, 0, 0, 0)[1] = 0x40 | 0x29;
         },
         true, "23:07:59;29"},
        {"a pack in a block that is no subcode block", DVStandard::PAL,
         [&](auto &f) {
             std::copy(code, code + 5, SubcodePack(f, 0, 0, 0));
             // The first byte of the block after the header is overwritten, so the pack written
             // there now lies in a video block.
             f[kDifBlockSize] = 0x9F; // the block is now a video block
         },
         false, ""},
    };
    for (const Case &c : cases) {
        auto frame = MakeSkeletonDVFrame(c.standard, 0xFF);
        c.change(frame);
        DVTimecode tc;
        ASSERT_EQ(ReadSubcodeTimecode(frame.data(), frame.size(), &tc), c.found) << c.what;
        if (c.found)
            EXPECT_EQ(TimecodeText(tc), c.text) << c.what;
        // A cut frame is not read, whatever it holds.
        EXPECT_FALSE(ReadSubcodeTimecode(frame.data(), frame.size() - 1, &tc)) << c.what;
    }
}

} // namespace
} // namespace orvane::dv

// Audio placed into DV frames, read back by an independent decoder (ffmpeg's DV demuxer).
#include "platform/media/dv_stream_format.h"
#include "platform/media/media_fixtures.h"

#include <gtest/gtest.h>

using namespace orvane::media;
using namespace orvane::testing;

TEST(InjectDvAudio, AnIndependentDecoderReadsBackTheSamples)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is needed";
    TempDir dir;
    for (bool pal : {true, false}) {
        SCOPED_TRACE(pal ? "PAL" : "NTSC");
        const std::string raw = dir.File("in.dv"), out = dir.File("out.dv"),
                          pcm = dir.File("out.pcm");
        ASSERT_TRUE(MakeRawDv(raw, pal, 1));
        auto frames = ReadRawFrames(raw, pal);
        ASSERT_GE(frames.size(), 3u);
        frames.resize(3);
        // Counts the frame's system allows, not its usual pattern: the packs must follow.
        const int counts[3] = {pal ? 1920 : 1601, pal ? 1900 : 1602, pal ? 1944 : 1600};
        std::vector<uint8_t> expected, stream;
        // v runs 1, 38, 1185, … (v * 31 + 7, wrapping at 16 bits), so neighbouring samples differ
        // and a dropped or reordered sample changes the bytes.
        uint16_t v = 1;
        for (int k = 0; k < 3; ++k) {
            std::vector<uint8_t> samples;
            // counts[k] * 2 values are written because there are two channels per sample, each
            // stored low byte first as s16le.
            for (int i = 0; i < counts[k] * 2; ++i, v = uint16_t(v * 31 + 7)) {
                samples.push_back(uint8_t(v));
                samples.push_back(uint8_t(v >> 8));
            }
            orvane::dv::DVFrameInfo info;
            // The frame must pass CheckDVFrame and report the system being tested before audio is
            // placed into it.
            ASSERT_EQ(
                orvane::dv::CheckDVFrame(frames[size_t(k)].data(), frames[size_t(k)].size(), &info),
                orvane::dv::DVFrameError::None);
            EXPECT_EQ(info.standard == orvane::dv::DVStandard::PAL, pal);
            ASSERT_TRUE(InjectDvAudio(frames[size_t(k)].data(), frames[size_t(k)].size(),
                                      samples.data(), counts[k], 48000));
            // Expected bytes and frames build up in step, so the concatenated stream should decode
            // back to exactly the concatenated samples.
            expected.insert(expected.end(), samples.begin(), samples.end());
            stream.insert(stream.end(), frames[size_t(k)].begin(), frames[size_t(k)].end());
        }
        WriteFile(out, stream);
        // ffmpeg demuxes the raw DV stream and writes its first audio stream as raw s16le, the
        // same layout as expected.
        ASSERT_TRUE(RunFfmpeg(
            {"-f", "dv", "-i", out, "-map", "0:a:0", "-f", "s16le", "-c:a", "pcm_s16le", pcm}));
        EXPECT_EQ(ReadFile(pcm), expected);
    }
}

TEST(InjectDvAudio, RefusesWhatDoesNotFitAndLeavesTheFrame)
{
    // These are 144000 bytes of one repeated value, the size of a DV frame but with no DV
    // structure.
    std::vector<uint8_t> notDv(144000, 0x11);
    std::vector<uint8_t> pcm(2000 * 4, 1);
    EXPECT_FALSE(InjectDvAudio(notDv.data(), notDv.size(), pcm.data(), 1920, 48000));
    // A refused injection must leave every byte of the buffer as it was.
    EXPECT_EQ(notDv, std::vector<uint8_t>(144000, 0x11));
    // A 10-byte length and a null pointer with a full length are both rejected by the frame check.
    EXPECT_NE(orvane::dv::CheckDVFrame(notDv.data(), 10, nullptr), orvane::dv::DVFrameError::None);
    EXPECT_NE(orvane::dv::CheckDVFrame(nullptr, 144000, nullptr), orvane::dv::DVFrameError::None);
    if (!HaveFfmpeg())
        return;
    TempDir dir;
    ASSERT_TRUE(MakeRawDv(dir.File("x.dv"), true, 1));
    auto frame = ReadRawFrames(dir.File("x.dv"), true).front();
    const auto before = frame;
    // Counts of 1895 and 1960 at 48 kHz, and a 22050 Hz rate, are all refused for this real PAL
    // frame.
    for (auto [count, rate] : {std::pair{1895, 48000u}, {1960, 48000u}, {1920, 22050u}})
        EXPECT_FALSE(InjectDvAudio(frame.data(), frame.size(), pcm.data(), count, rate))
            << count << " at " << rate;
    EXPECT_EQ(frame, before);
    // A length 80 bytes short of the real frame is refused even though the data is a valid frame.
    EXPECT_FALSE(InjectDvAudio(frame.data(), frame.size() - 80, pcm.data(), 1920, 48000));
    // The size of a 625 frame with the header blocks of a 525 one: no frame for anybody.
    for (size_t at = 0; at < frame.size(); at += orvane::dv::kDifSequenceSize)
        frame[at + 3] &= 0x7F;
    const auto flagged = frame;
    // Neither a PAL count nor an NTSC count is accepted, and the frame stays as flagged.
    EXPECT_FALSE(InjectDvAudio(frame.data(), frame.size(), pcm.data(), 1920, 48000));
    EXPECT_FALSE(InjectDvAudio(frame.data(), frame.size(), pcm.data(), 1602, 48000));
    EXPECT_EQ(frame, flagged);
}

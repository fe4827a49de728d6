// Audio the muxer places into a frame is the audio the capture writer takes out of it: both
// sides ask the DV frame reader what the frame is and use the same shuffle.
#include "platform/dv/dv_frame.h"
#include "platform/media/dv_pack.h"
#include "platform/media/dv_stream_format.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace orvane::media {
namespace {

// A structural frame with an AAUX source pack (16 bit, 48 kHz, the minimum count) in every
// audio block, as a recorder writes one.
std::vector<uint8_t> FrameWithAudioPacks(dv::DVStandard Standard)
{
    std::vector<uint8_t> f = dv::MakeSkeletonDVFrame(Standard);
    const dv::DVProfile &p = dv::Profile(Standard);
    const uint8_t system = Standard == dv::DVStandard::PAL ? 0x20 : 0x00;
    const uint8_t pack[5] = {0x50, 0xC0, 0x00, uint8_t(0xC0 | system), 0x80};
    for (size_t s = 0; s < p.sequences; ++s)
        for (size_t a = 0; a < 9; ++a)
            std::memcpy(f.data() + s * dv::kDifSequenceSize + (6 + 16 * a) * 80 + 3, pack, 5);
    return f;
}

TEST(DvAudio, WhatTheMuxerPlacesTheWriterReadsBack)
{
    for (dv::DVStandard standard : {dv::DVStandard::PAL, dv::DVStandard::NTSC}) {
        const dv::DVProfile &p = dv::Profile(standard);
        const uint32_t least = p.minAudioSamples[0];
        for (uint32_t count : {least, least + 21, p.audioCapacity}) {
            SCOPED_TRACE(std::to_string(int(standard)) + "/" + std::to_string(count));
            std::vector<uint8_t> frame = FrameWithAudioPacks(standard);
            std::vector<int16_t> in(2 * count);
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = int16_t(i * 2654435761u >> 16);
            ASSERT_TRUE(InjectDvAudio(frame.data(), frame.size(),
                                      reinterpret_cast<const uint8_t *>(in.data()), int(count),
                                      48000));
            DvAudioFormat format;
            ASSERT_TRUE(DvReadAudioFormat(frame.data(), frame.size(), &format));
            EXPECT_EQ(format.sampleRate, 48000u);
            EXPECT_FALSE(format.twelveBit);
            ASSERT_EQ(format.samples, count);
            std::vector<int16_t> out(2 * kDvMaxAudioSamples);
            ASSERT_EQ(
                DvExtractAudio(frame.data(), frame.size(), format, out.data(), kDvMaxAudioSamples),
                count);
            out.resize(2 * count);
            EXPECT_EQ(out, in);
        }
    }
}

// The pack's count field reaches 63 above the least count, further than the audio blocks
// hold: such a count would announce samples the frame lacks, and the writer would take the
// frame for silence. It is refused and the frame left as it was.
TEST(DvAudio, ACountBeyondTheAudioBlocksIsRefused)
{
    for (dv::DVStandard standard : {dv::DVStandard::PAL, dv::DVStandard::NTSC}) {
        const dv::DVProfile &p = dv::Profile(standard);
        const uint32_t count = p.audioCapacity + 1;
        ASSERT_LE(count, p.minAudioSamples[0] + 63);
        std::vector<uint8_t> frame = FrameWithAudioPacks(standard);
        const std::vector<uint8_t> before = frame;
        std::vector<int16_t> in(2 * count, 7);
        EXPECT_FALSE(InjectDvAudio(frame.data(), frame.size(),
                                   reinterpret_cast<const uint8_t *>(in.data()), int(count), 48000))
            << int(standard);
        EXPECT_EQ(frame, before);
    }
}

} // namespace
} // namespace orvane::media

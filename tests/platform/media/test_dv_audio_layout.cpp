// InjectDvAudio writes whole columns of words at a time. Whatever it writes must be the bytes
// of the plain placing, one word at a time along the library's shuffle table: on frames
// ffmpeg wrote and on frames of noise (so that a slot beyond the count shows if it is
// touched), for every rate, and for counts whose last row of words is whole, partial or
// a single word.
#include "platform/dv/dv_frame.h"
#include "platform/media/dv_stream_format.h"
#include "platform/media/media_fixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/dv_profile.h>
}

namespace orvane::media {
namespace {

using orvane::testing::HaveFfmpeg;
using orvane::testing::MakeRawDv;
using orvane::testing::ReadRawFrames;

// The placing as it was first written: every slot of every audio block, word by word.
bool PlainPlace(uint8_t *Frame, size_t Size, const uint8_t *Pcm, int Samples, int Rate)
{
    const AVDVProfile *p = av_dv_frame_profile(nullptr, Frame, unsigned(Size));
    if (!p || size_t(p->frame_size) != Size)
        return false;
    const int minimum = p->audio_min_samples[Rate];
    const size_t bytes = size_t(Samples) * 4;
    for (int i = 0; i < p->difseg_size; ++i) {
        uint8_t *b = Frame + size_t(i) * dv::kDifSequenceSize + 6 * dv::kDifBlockSize;
        for (int j = 0; j < 9; ++j, b += 16 * dv::kDifBlockSize) {
            if (b[3] == 0x50) {
                b[4] = uint8_t((b[4] & 0xC0) | (Samples - minimum));
                b[7] = uint8_t((b[7] & 0xC0) | Rate << 3);
            }
            for (int d = 8; d < 80; d += 2) {
                const size_t word =
                    size_t(p->audio_shuffle[i][j]) + size_t(d - 8) / 2 * p->audio_stride;
                if (word * 2 + 1 >= bytes)
                    continue;
                b[d] = Pcm[word * 2 + 1];
                b[d + 1] = Pcm[word * 2];
            }
        }
    }
    return true;
}

// A frame of noise in its audio and video blocks (its header and VAUX blocks name the
// system), with the AAUX source pack in some of the audio blocks.
std::vector<uint8_t> NoiseFrame(dv::DVStandard Standard, std::mt19937 &Rng)
{
    std::vector<uint8_t> f = dv::MakeSkeletonDVFrame(Standard);
    const dv::DVProfile &p = dv::Profile(Standard);
    for (size_t s = 0; s < p.sequences; ++s)
        for (size_t b = 6; b < dv::kDifBlocksPerSequence; ++b) {
            uint8_t *block = f.data() + s * dv::kDifSequenceSize + b * dv::kDifBlockSize;
            for (size_t k = 3; k < dv::kDifBlockSize; ++k)
                block[k] = uint8_t(Rng());
            if ((b - 6) % 16 == 0 && (s + b) % 3 != 0)
                block[3] = 0x50;
        }
    return f;
}

TEST(DvAudioLayout, TheColumnsPlaceTheBytesOfThePlainPlacing)
{
    std::mt19937 rng(20261212);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> frames;
    for (dv::DVStandard standard : {dv::DVStandard::PAL, dv::DVStandard::NTSC})
        for (int n = 0; n < 2; ++n)
            frames.emplace_back(standard == dv::DVStandard::PAL ? "PAL noise" : "NTSC noise",
                                NoiseFrame(standard, rng));
    orvane::testing::TempDir dir;
    if (HaveFfmpeg()) {
        for (bool pal : {true, false}) {
            const std::string raw = dir.File(pal ? "pal.dv" : "ntsc.dv");
            ASSERT_TRUE(MakeRawDv(raw, pal, 1));
            auto got = ReadRawFrames(raw, pal);
            ASSERT_GE(got.size(), 2u);
            for (size_t k = 0; k < 2; ++k)
                frames.emplace_back(pal ? "PAL ffmpeg" : "NTSC ffmpeg", got[k]);
        }
    }
    const uint32_t rates[3] = {48000, 44100, 32000};
    for (const auto &[name, frame] : frames) {
        dv::DVFrameInfo info;
        ASSERT_EQ(dv::CheckDVFrame(frame.data(), frame.size(), &info), dv::DVFrameError::None);
        const dv::DVProfile &profile = dv::Profile(info.standard);
        const int stride = int(profile.sequences) * 9;
        for (int rate = 0; rate < 3; ++rate) {
            const int least = int(profile.minAudioSamples[rate]);
            const int most = std::min(least + 63, int(profile.audioCapacity));
            // Counts ending a row of words exactly, one word into a row, and mid-row.
            std::vector<int> counts = {least, least + 1, most,
                                       (least * 2 / stride + 1) * stride / 2,
                                       (least * 2 / stride + 1) * stride / 2 + 1};
            for (int count : counts) {
                if (count < least || count > most)
                    continue;
                SCOPED_TRACE(name + " at " + std::to_string(rates[rate]) + ", " +
                             std::to_string(count) + " samples");
                std::vector<uint8_t> pcm(size_t(count) * 4);
                for (uint8_t &b : pcm)
                    b = uint8_t(rng());
                std::vector<uint8_t> expected = frame, actual = frame;
                ASSERT_TRUE(PlainPlace(expected.data(), expected.size(), pcm.data(), count, rate));
                ASSERT_TRUE(
                    InjectDvAudio(actual.data(), actual.size(), pcm.data(), count, rates[rate]));
                ASSERT_EQ(actual.size(), expected.size());
                size_t differ = 0;
                while (differ < actual.size() && actual[differ] == expected[differ])
                    ++differ;
                EXPECT_EQ(differ, actual.size()) << "first differing byte";
            }
        }
    }
}

} // namespace
} // namespace orvane::media

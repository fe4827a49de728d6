// The DV splitter: each frame's audio goes out before the frame, sample for sample as the
// frame carries it, and a frame without audio gives silence of its length.
#include "platform/dv/dv_test_util.h"
#include "platform/graph/filter_graph.h"
#include "platform/media/dv_pack.h"
#include "platform/media/dv_splitter.h"
#include "platform/media/media_fixtures.h"
#include "support/recording_sink.h"

#include <gtest/gtest.h>

namespace orvane::media {
namespace {

using orvane::testing::RecordingSink;

TEST(DvSplitter, AudioBeforeEachFrameAndSilenceForAFrameWithoutAudio)
{
    orvane::testing::TempDir dir;
    // MakeRawDv returns false when the frames cannot be made, and the whole test is skipped rather
    // than failed.
    if (!orvane::testing::MakeRawDv(dir / "tape.dv", true, 1))
        GTEST_SKIP() << "no ffmpeg";
    auto frames = orvane::testing::ReadRawFrames(dir / "tape.dv", true);
    ASSERT_GE(frames.size(), 4u);
    frames.resize(4);
    // The third frame is replaced by a skeleton frame with no audio packs, so one of the four
    // frames must come out as silence.
    frames[2] = dv::MakeSkeletonDVFrame(dv::DVStandard::PAL, 0x11); // no audio packs

    FilterGraph graph;
    auto source = dv::test::FramePusher::Create(frames, long(frames.size()));
    auto splitter = DvSplitter::Create();
    auto video = RecordingSink::Create("video"), audio = RecordingSink::Create("audio");
    // Both sink callbacks append to one string, so the lock keeps two appends from interleaving if
    // the sinks deliver on different threads.
    std::mutex m;
    std::string order;
    video->OnSample = [&](const auto &) {
        std::lock_guard<std::mutex> l(m);
        order += 'v';
    };
    audio->OnSample = [&](const auto &) {
        std::lock_guard<std::mutex> l(m);
        order += 'a';
    };
    graph.AddFilter(source, "source");
    graph.AddFilter(splitter, "DV Splitter");
    graph.AddFilter(video, "video");
    graph.AddFilter(audio, "audio");
    // Pin 0 is the splitter's input, pin 1 its video output and pin 2 its audio output.
    ASSERT_EQ(graph.Connect(source->Out(), splitter->GetPin(0)), S_OK);
    ASSERT_EQ(graph.Connect(splitter->GetPin(1), video->GetPin(0)), S_OK);
    ASSERT_EQ(graph.Connect(splitter->GetPin(2), audio->GetPin(0)), S_OK);
    MediaType vt, at;
    video->GetPin(0)->ConnectionMediaType(&vt);
    audio->GetPin(0)->ConnectionMediaType(&at);
    EXPECT_EQ(vt.majortype, MEDIATYPE_Video);
    EXPECT_EQ(vt.subtype, MEDIASUBTYPE_dvsd);
    EXPECT_EQ(at, DvPcmMediaType(48000));

    ASSERT_EQ(graph.Run(), S_OK);
    // Only the video count is awaited, because each frame's audio has to arrive before the frame,
    // so all four audio samples are in by then.
    ASSERT_TRUE(video->WaitForCount(frames.size()));
    graph.Stop();
    EXPECT_EQ(order, "avavavav");

    const auto v = video->Samples();
    const auto a = audio->Samples();
    ASSERT_EQ(v.size(), frames.size());
    ASSERT_EQ(a.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(v[i].data, frames[i]) << i;
        std::vector<uint8_t> expected;
        DvAudioFormat format;
        if (DvReadAudioFormat(frames[i].data(), frames[i].size(), &format)) {
            // The buffer holds two int16 channels for the largest sample count; n is a count of
            // stereo samples, so the bytes are 4 * n.
            std::vector<int16_t> pcm(2 * kDvMaxAudioSamples);
            const size_t n = DvExtractAudio(frames[i].data(), frames[i].size(), format, pcm.data(),
                                            kDvMaxAudioSamples);
            const auto *p = reinterpret_cast<const uint8_t *>(pcm.data());
            expected.assign(p, p + 4 * n);
        } else {
            // 48000 / 25 = 1920 stereo samples at 4 bytes each gives 7680 zero bytes.
            expected.assign(1920 * 4, 0); // 48 kHz for one PAL frame time
        }
        EXPECT_EQ(a[i].data, expected) << i;
    }
    graph.Clear();
}

} // namespace
} // namespace orvane::media

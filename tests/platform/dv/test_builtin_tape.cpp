// The built-in deck's test tape: real DV from libavcodec whose picture changes every frame and
// whose subcode counts, the transport that moves it and shows it, and a capture that plays it
// from where the transport left it.
#include "platform/dv/builtin_tape.h"
#include "platform/dv/dv_device_filter.h"
#include "platform/dv/tape_transport.h"
#include "platform/dv/virtual_catalog.h"
#include "platform/graph/filter_graph.h"
#include "platform/media/dv_pack.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace orvane::dv {
namespace {

using namespace std::chrono_literals;

// The subcode timecode as frames from 00:00:00:00 at 25 a second; -1 without one.
long TapeFrameOf(const std::vector<uint8_t> &Frame)
{
    if (Frame.size() < 240 || Frame[80 + 6] != 0x13)
        return -1;
    const uint8_t *p = &Frame[80 + 6];
    auto bcd = [](uint8_t v, uint8_t mask) { return long((v & mask) >> 4) * 10 + (v & 0x0F); };
    return ((bcd(p[4], 0x3F) * 60 + bcd(p[3], 0x7F)) * 60 + bcd(p[2], 0x7F)) * 25 + bcd(p[1], 0x3F);
}

// The video blocks of a frame (everything the subcode stamp does not touch).
std::vector<uint8_t> Picture(const std::vector<uint8_t> &Frame)
{
    std::vector<uint8_t> v;
    for (size_t b = 0; b * 80 < Frame.size(); ++b)
        if (b % 150 >= 6)
            v.insert(v.end(), Frame.begin() + long(b * 80), Frame.begin() + long(b * 80 + 80));
    return v;
}

bool WaitFor(const std::function<bool()> &Done)
{
    for (int i = 0; i < 1000; ++i) {
        if (Done())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return Done();
}

TEST(BuiltInTape, PalFramesWhosePictureChangesAndWhoseTimecodeRuns)
{
    auto tape = BuiltInTape::Get();
    std::vector<uint8_t> prev, frame;
    DVFrameInfo info;
    std::string error;
    // Across the end of the picture cycle and a second boundary.
    for (uint64_t n : {0, 1, 2, 24, 25, 26, 1499, 1500}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(tape->Frame(n, frame, info, error)) << error;
        EXPECT_EQ(info.standard, DVStandard::PAL);
        EXPECT_EQ(CheckDVFrame(frame.data(), frame.size(), &info), DVFrameError::None);
        EXPECT_EQ(TapeFrameOf(frame), long(n));
        std::vector<uint8_t> before;
        ASSERT_TRUE(tape->Frame(n == 0 ? 1 : n - 1, before, info, error));
        EXPECT_NE(Picture(frame), Picture(before));
    }
    EXPECT_FALSE(tape->Frame(BuiltInTape::kFrames, frame, info, error));
    EXPECT_EQ(error, "end of the test tape");
}

TEST(BuiltInTape, FramesCarryAToneThatChangesWithThePicture)
{
    auto tape = BuiltInTape::Get();
    for (uint64_t n : {0, 1, 24, 25, 3601}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> frame;
        DVFrameInfo info;
        std::string error;
        ASSERT_TRUE(tape->Frame(n, frame, info, error)) << error;
        media::DvAudioFormat format;
        ASSERT_TRUE(media::DvReadAudioFormat(frame.data(), frame.size(), &format));
        EXPECT_EQ(format.sampleRate, 48000u);
        EXPECT_FALSE(format.twelveBit);
        EXPECT_EQ(format.samples, 1920u); // 48000 / 25: no sample gained or lost a frame
        std::vector<int16_t> pcm(2 * media::kDvMaxAudioSamples);
        ASSERT_EQ(media::DvExtractAudio(frame.data(), frame.size(), format, pcm.data(),
                                        media::kDvMaxAudioSamples),
                  1920u);
        // Whole periods of 25 * (16 + picture) Hz on the left, an octave higher on the right:
        // twice as many sign changes as periods, starting at phase 0.
        const long periods = 16 + long(n % BuiltInTape::kPictures);
        for (int channel : {0, 1}) {
            long changes = 0;
            for (size_t k = 1; k < 1920; ++k)
                changes += (pcm[2 * k + channel] >= 0) != (pcm[2 * (k - 1) + channel] >= 0);
            EXPECT_NEAR(changes, 2 * periods * (channel + 1), 2) << "channel " << channel;
            EXPECT_EQ(pcm[size_t(channel)], 0);
        }
    }
}

TEST(BuiltInTape, TheDefaultDeckPlaysWindsAndCapturesItsTape)
{
    orvane::testing::TempDir dir;
    VirtualCatalog catalog(dir.Path(), "");
    auto deck = catalog.Find("default");
    ASSERT_TRUE(deck && deck->Tape());
    deck->SetRecordLimit(400);

    // Play: the monitor shows the tape's frames one after another.
    ASSERT_EQ(deck->put_Mode(ED_MODE_PLAY), S_OK);
    ASSERT_TRUE(WaitFor([&] { return deck->ReceivedCount() >= 5; }));
    ASSERT_EQ(deck->put_Mode(ED_MODE_STOP), S_OK);
    auto shown = deck->Received();
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(TapeFrameOf(shown[i].data), long(i)) << i;
    ASSERT_TRUE(WaitFor([&] { return deck->Tape()->Mode() == ED_MODE_STOP; }));
    const uint64_t stopped = deck->Tape()->Position();
    EXPECT_GE(stopped, 5u);

    // Wind: the head moves many frames a period; rewind runs back to the start and stops.
    ASSERT_EQ(deck->put_Mode(ED_MODE_FF), S_OK);
    ASSERT_TRUE(WaitFor([&] { return deck->Tape()->Position() >= stopped + 100; }));
    ASSERT_EQ(deck->put_Mode(ED_MODE_REW), S_OK);
    ASSERT_TRUE(WaitFor([&] {
        long mode = 0;
        deck->get_Mode(&mode);
        return mode == ED_MODE_STOP;
    }));
    EXPECT_EQ(deck->Tape()->Position(), 0u);
    ASSERT_EQ(deck->put_Mode(ED_MODE_FF), S_OK);
    ASSERT_TRUE(WaitFor([&] { return deck->Tape()->Position() >= 50; }));
    ASSERT_EQ(deck->put_Mode(ED_MODE_STOP), S_OK);
    ASSERT_TRUE(WaitFor([&] { return deck->Tape()->Mode() == ED_MODE_STOP; }));
    const uint64_t at = deck->Tape()->Position();

    // A capture plays the tape from there, the timecodes in order.
    CaptureSimulation sim;
    sim.realTime = false;
    deck->SetCaptureSimulation(sim);
    FilterGraph graph;
    FilterPtr filter = deck->CreateFilter();
    auto sink = orvane::testing::RecordingSink::Create();
    graph.AddFilter(filter, "DV in");
    graph.AddFilter(sink, "Sink");
    ASSERT_EQ(
        graph.Connect(static_cast<DVDeviceFilter *>(filter.get())->CapturePin(), sink->GetPin(0)),
        S_OK);
    ASSERT_EQ(graph.Run(), S_OK);
    ASSERT_TRUE(sink->WaitForCount(30, 10s));
    graph.Stop();
    const auto samples = sink->Samples();
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(TapeFrameOf(samples[i].data), long(at + i)) << i;
    graph.Clear();
}

TEST(BuiltInTape, WhatTheMonitorThrowsStopsTheTapeAndTheTransportGoesOn)
{
    // It ended the program: the transport's thread had no boundary.
    std::atomic<int> shown{0};
    std::atomic<bool> fail{true};
    TapeTransport transport(BuiltInTape::Get(),
                            [&](const std::vector<uint8_t> &, const DVFrameInfo &) {
                                if (fail)
                                    throw std::runtime_error("injected fault");
                                ++shown;
                            });
    transport.SetMode(ED_MODE_PLAY);
    ASSERT_TRUE(WaitFor([&] { return transport.Mode() == ED_MODE_STOP; }));
    EXPECT_EQ(transport.Fault(), "injected fault");
    EXPECT_EQ(shown, 0);
    fail = false;
    transport.SetMode(ED_MODE_PLAY);
    EXPECT_EQ(transport.Fault(), "");
    ASSERT_TRUE(WaitFor([&] { return shown >= 3; }));
    EXPECT_EQ(transport.Mode(), ED_MODE_PLAY);
}

} // namespace
} // namespace orvane::dv

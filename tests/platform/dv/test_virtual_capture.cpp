// A virtual device as a capture source: its tape's frames in real time with their times,
// and the simulated faults (dropped frames, a stall, an unplug, the end of the tape).
#include "dv_test_util.h"
#include "platform/dv/virtual_catalog.h"
#include "platform/graph/filter_graph.h"
#include "support/recording_sink.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace orvane::dv {
namespace {

using namespace std::chrono_literals;
using orvane::testing::RecordingSink;
using test::TempDir;

// The length of one PAL frame in sample time units. Frame 9 is due at 360 ms, so one frame's 40 ms
// is 400000 of these units, each 100 ns.
constexpr int64_t kPal = 400000;

// A tape of N skeleton PAL frames, frame n filled with the byte n.
std::vector<std::vector<uint8_t>> WriteTape(const std::string &path, int n)
{
    // Returns the frames as well as writing them, so the tests can compare each delivered sample
    // byte for byte with the frame it should be.
    std::vector<std::vector<uint8_t>> frames;
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        frames.push_back(MakeSkeletonDVFrame(DVStandard::PAL, uint8_t(i)));
        // The frames go into the file back to back with nothing between them. The fill byte is the
        // frame's index, which keeps every frame distinct for the tape lengths used here (at most
        // 60).
        bytes.append(frames.back().begin(), frames.back().end());
    }
    test::WriteFile(path, bytes);
    return frames;
}

// A camera device "cam" whose tape is a freshly written file, wired in a graph from its capture
// pin to a recording sink. The result of Connect is kept in connected, so that each test asserts
// it for itself.
struct Capture {
    TempDir dir;
    std::unique_ptr<VirtualCatalog> catalog;
    std::shared_ptr<VirtualDevice> device;
    std::vector<std::vector<uint8_t>> tape;
    FilterGraph graph;
    FilterPtr filter;
    std::shared_ptr<RecordingSink> sink = RecordingSink::Create();

    // A default CaptureSimulation adds no simulated fault.
    explicit Capture(int frames, CaptureSimulation sim = {})
    {
        tape = WriteTape(dir / "tape.dv", frames);
        // The tape is named relative to the device file's folder, and Find below looks the device
        // up by the file's name without ".device".
        test::WriteFile(dir / "cam.device", "name=Cam\nmode=Camera\ntape=tape.dv\n");
        catalog = std::make_unique<VirtualCatalog>(dir.Path(), "");
        device = catalog->Find("cam");
        device->SetCaptureSimulation(sim);
        filter = device->CreateFilter();
        graph.AddFilter(filter, "DV in");
        graph.AddFilter(sink, "Sink");
        // The capture pin is reached through the concrete filter type, so this relies on
        // CreateFilter returning a DVDeviceFilter.
        auto *f = static_cast<DVDeviceFilter *>(filter.get());
        connected = graph.Connect(f->CapturePin(), sink->GetPin(0));
    }
    // Clears the graph before the sink, filter and device members are destroyed.
    ~Capture() { graph.Clear(); }

    // Gives the start time of every recorded sample, or -1 for a sample without a time, so a
    // missing time fails the comparison instead of being skipped.
    std::vector<int64_t> Starts()
    {
        std::vector<int64_t> out;
        for (const auto &s : sink->Samples())
            out.push_back(s.time ? s.time->first : -1);
        return out;
    }
    HRESULT connected;
};

TEST(VirtualCapture, DeliversTheTapeInRealTimeWithTheFramesTimes)
{
    Capture c(10);
    ASSERT_EQ(c.connected, S_OK);
    MediaType type;
    ASSERT_EQ(c.sink->GetPin(0)->ConnectionMediaType(&type), S_OK);
    EXPECT_EQ(type.majortype, MEDIATYPE_Interleaved);
    EXPECT_EQ(type.subtype, MEDIASUBTYPE_dvsd);
    // 144000 bytes is the size of one PAL DV frame.
    EXPECT_EQ(type.lSampleSize, 144000u);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(c.graph.Run(), S_OK);
    ASSERT_TRUE(c.sink->WaitForCount(10));
    const auto took = std::chrono::steady_clock::now() - start;
    // The bound sits 20 ms under the due time to allow for timer slack.
    EXPECT_GE(took, 340ms); // frame 9 is due at 360 ms
    orvane::testing::WaitUntil([&] { return c.sink->EndOfStreamCount() != 0; });
    // The tape runs out after frame 9, which ends the stream exactly once.
    EXPECT_EQ(c.sink->EndOfStreamCount(), 1); // end of the tape

    const auto samples = c.sink->Samples();
    ASSERT_EQ(samples.size(), 10u);
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].data, c.tape[i]) << i;
        ASSERT_TRUE(samples[i].time);
        // A sample's start and stop times are its frame's slot: frame i runs from i to i+1 frame
        // periods.
        EXPECT_EQ(samples[i].time->first, int64_t(i) * kPal);
        EXPECT_EQ(samples[i].time->second, int64_t(i + 1) * kPal);
        EXPECT_TRUE(samples[i].syncPoint);
    }
}

TEST(VirtualCapture, DropsAndAStallLeaveGapsInTheTimes)
{
    CaptureSimulation sim;
    sim.dropFrames = {2, 3, 6};
    sim.stallAtFrame = 8;
    sim.stall = 200ms; // five PAL frame periods
    Capture c(10, sim);
    ASSERT_EQ(c.connected, S_OK);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(c.graph.Run(), S_OK);
    ASSERT_TRUE(c.sink->WaitForCount(7));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms); // frame 9 at (9 + 5) x 40 ms
    // The times keep the slots of the frames that arrived. Frames 2, 3 and 6 leave gaps, and the
    // stall before frame 8 shifts frames 8 and 9 by five slots, to 13 and 14.
    EXPECT_EQ(c.Starts(),
              (std::vector<int64_t>{0, kPal, 4 * kPal, 5 * kPal, 7 * kPal, 13 * kPal, 14 * kPal}));
    const auto samples = c.sink->Samples();
    // Sample 2 is tape frame 4 and sample 6 is tape frame 9, because the dropped frames are
    // skipped rather than replaced.
    EXPECT_EQ(samples[2].data, c.tape[4]);
    EXPECT_EQ(samples[6].data, c.tape[9]);
}

TEST(VirtualCapture, FramesNotTakenWithinASecondAreLost)
{
    // The receiver holds frame 5 for 1.6 s: the deck does not wait for it. Frames due more
    // than a second before the receiver is back (at least 6 to 19) are gone, their slots
    // empty; the rest arrive in order, with their own times.
    Capture c(60);
    ASSERT_EQ(c.connected, S_OK);
    c.sink->OnSample = [](const orvane::testing::RecordedSample &s) {
        if (s.time && s.time->first == 5 * kPal)
            std::this_thread::sleep_for(1600ms);
    };
    ASSERT_EQ(c.graph.Run(), S_OK);
    orvane::testing::WaitUntil([&] { return c.sink->EndOfStreamCount() != 0; });
    ASSERT_EQ(c.sink->EndOfStreamCount(), 1);
    const auto samples = c.sink->Samples();
    ASSERT_GE(samples.size(), 7u);
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_TRUE(samples[i].time);
        // The frame is recovered from the sample's time, and the data check below then proves the
        // time belongs to that frame.
        const int64_t frame = samples[i].time->first / kPal;
        EXPECT_EQ(samples[i].data, c.tape.at(size_t(frame))) << i;
        if (i <= 5)
            EXPECT_EQ(frame, int64_t(i));
        else
            EXPECT_GT(frame, samples[i - 1].time->first / kPal);
    }
    // Frame 5 is due at 200 ms, so the receiver is back at about 1800 ms. One second before that
    // is 800 ms, which is frame 20, the earliest frame that can still be waiting.
    EXPECT_GE(samples[6].time->first / kPal, 20);
    EXPECT_EQ(samples.back().time->first / kPal, 59); // the deck went on to the end
}

TEST(VirtualCapture, UnplugEndsTheCaptureAndRemovesTheDevice)
{
    CaptureSimulation sim;
    sim.unplugAtFrame = 4;
    // With realTime off the frames come without waiting for their due times.
    sim.realTime = false;
    Capture c(10, sim);
    ASSERT_EQ(c.connected, S_OK);
    QueuedMessageLoop loop;
    std::vector<uint32_t> events;
    HWND wnd = loop.CreateWindow([&](const Message &M) {
        if (const auto *change = M.As<DeviceChangeEvent>())
            events.push_back(change->event);
    });
    DVDeviceWatcher watcher({c.catalog.get()}, wnd);

    ASSERT_EQ(c.graph.Run(), S_OK);
    ASSERT_TRUE(loop.RunUntil([&] { return !events.empty(); }, orvane::testing::EventDeadline));
    EXPECT_EQ(events, (std::vector<uint32_t>{DBT_DEVICEREMOVECOMPLETE}));
    // The unplug at frame 4 comes before that frame, so only frames 0 to 3 arrive.
    EXPECT_EQ(c.sink->Count(), 4u);
    EXPECT_FALSE(c.device->Present());
    EXPECT_EQ(c.catalog->Devices().size(), 1u); // only the built-in deck

    bool lost = false;
    // GetEvent fills code, p1 and p2.
    long code;
    intptr_t p1, p2;
    orvane::testing::WaitUntil([&] {
        // Drains every pending graph event on each poll, because the lost-device event may be
        // queued behind others.
        while (c.graph.GetEvent(code, p1, p2))
            lost |= code == EC_DEVICE_LOST;
        return lost;
    });
    EXPECT_TRUE(lost);

    // Plugged in again, it captures from the start of its tape.
    c.graph.Stop();
    c.catalog->SimulatePlug("cam");
    ASSERT_TRUE(loop.RunUntil([&] { return events.size() == 2; }, orvane::testing::EventDeadline));
    EXPECT_EQ(events[1], DBT_DEVICEARRIVAL);
    c.sink->ClearRecord();
    // Replaces the simulation, so this second run has no unplug at frame 4.
    c.device->SetCaptureSimulation({});
    ASSERT_EQ(c.graph.Run(), S_OK);
    ASSERT_TRUE(c.sink->WaitForCount(5));
    EXPECT_EQ(c.sink->Samples()[0].data, c.tape[0]);
    c.graph.Stop();
    loop.DestroyWindow(wnd);
}

TEST(VirtualCapture, StopWakesAStalledCapture)
{
    CaptureSimulation sim;
    sim.stallAtFrame = 1;
    sim.stall = 60s;
    Capture c(5, sim);
    ASSERT_EQ(c.connected, S_OK);
    ASSERT_EQ(c.graph.Run(), S_OK);
    ASSERT_TRUE(c.sink->WaitForCount(1));
    // A short pause, so that the stop comes while the capture is waiting in its 60 s stall.
    std::this_thread::sleep_for(20ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.graph.Stop(), S_OK);
    // Half the stall is the limit, so the test only passes if Stop cut the wait short rather than
    // sitting it out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, sim.stall / 2)
        << "the stop waited out the stall";
    EXPECT_EQ(c.sink->Count(), 1u);
}

} // namespace
} // namespace orvane::dv

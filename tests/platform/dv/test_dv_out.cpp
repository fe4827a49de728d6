// The device filter as the end of an output graph: what it accepts, its pace, how fast it
// stops, what it publishes and records, and the busy rule between output and capture.
#include "dv_test_util.h"
#include "platform/dv/virtual_device.h"
#include "platform/graph/filter_graph.h"
#include "support/wait_until.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace orvane::dv {
namespace {

using namespace std::chrono_literals;
using orvane::testing::WaitUntil;
using test::FramePusher;
using test::TempDir;

std::shared_ptr<VirtualDevice> Deck(const std::string &publishDir = {})
{
    return VirtualDevice::Create("deck", DefaultVirtualDeck(), {}, publishDir);
}

struct OutputGraph {
    FilterGraph graph;
    std::shared_ptr<FramePusher> source;
    FilterPtr device;
    HRESULT connected = E_FAIL;

    OutputGraph(const DVDevicePtr &dev, std::vector<std::vector<uint8_t>> frames, long limit)
    {
        source = FramePusher::Create(std::move(frames), limit);
        device = dev->CreateFilter();
        graph.AddFilter(source, "Pusher");
        graph.AddFilter(device, "DV Out");
        connected = graph.Connect(source->Out(), device->GetPin(0));
    }
    ~OutputGraph() { graph.Clear(); }
};

TEST(DVOut, OffersAndAcceptsOnlyInterleavedDVAndAsksForFrameSizedBuffers)
{
    auto deck = Deck();
    FilterPtr f = deck->CreateFilter();
    BasePin *in = f->GetPin(0);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->Direction(), PinDirection::Input);

    MediaType offered;
    ASSERT_EQ(in->GetMediaType(0, &offered), S_OK);
    EXPECT_EQ(offered.majortype, MEDIATYPE_Interleaved);
    EXPECT_EQ(offered.subtype, MEDIASUBTYPE_dvsd);
    EXPECT_EQ(offered.formattype, FORMAT_DvInfo);

    struct Case {
        const char *what;
        Guid major, sub, format;
        size_t formatSize;
        bool accepted;
    } cases[] = {
        {"interleaved DV", MEDIATYPE_Interleaved, MEDIASUBTYPE_dvsd, FORMAT_DvInfo, 32, true},
        {"video DV", MEDIATYPE_Video, MEDIASUBTYPE_dvsd, FORMAT_VideoInfo, 88, false},
        {"no DVINFO block", MEDIATYPE_Interleaved, MEDIASUBTYPE_dvsd, FORMAT_DvInfo, 8, false},
        {"other subtype", MEDIATYPE_Interleaved, MEDIASUBTYPE_PCM, FORMAT_DvInfo, 32, false},
    };
    for (const Case &c : cases) {
        MediaType t;
        t.majortype = c.major;
        t.subtype = c.sub;
        t.formattype = c.format;
        t.format.resize(c.formatSize);
        EXPECT_EQ(in->QueryAccept(&t) == S_OK, c.accepted) << c.what;
    }

    OutputGraph g(deck, {MakeSkeletonDVFrame(DVStandard::PAL)}, 1);
    ASSERT_EQ(g.connected, S_OK);
    AllocatorProperties props;
    ASSERT_EQ(static_cast<SourceStream *>(g.source->Out())->Allocator()->GetProperties(props),
              S_OK);
    EXPECT_GE(props.cbBuffer, 144008);
}

TEST(DVOut, UnpacedTakesFramesAsFastAsTheyComeAndRecordsThemBounded)
{
    auto deck = Deck();
    deck->SetPaced(false);
    deck->SetRecordLimit(3);
    std::vector<std::vector<uint8_t>> frames;
    for (uint8_t i = 0; i < 5; ++i)
        frames.push_back(MakeSkeletonDVFrame(i % 2 ? DVStandard::NTSC : DVStandard::PAL, i));
    // Paced, the 50 frames would take 2 s every time; the fastest of a few runs judges, so a
    // loaded machine that holds up a run now and then cannot fail it.
    auto fastest = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 5 && fastest >= 1s; ++run) {
        const uint64_t before = deck->ReceivedCount();
        OutputGraph g(deck, frames, 50);
        ASSERT_EQ(g.connected, S_OK);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(g.graph.Run(), S_OK);
        ASSERT_TRUE(WaitUntil([&] { return deck->ReceivedCount() >= before + 50; }));
        fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
        g.graph.Stop();
        EXPECT_EQ(deck->ReceivedCount(), before + 50);
    }
    EXPECT_LT(fastest, 1s);

    const auto record = deck->Received();
    ASSERT_EQ(record.size(), 3u); // the last three: frames 47, 48, 49
    for (size_t k = 0; k < 3; ++k) {
        const size_t n = 47 + k;
        EXPECT_EQ(record[k].data, frames[n % 5]) << n;
        EXPECT_EQ(record[k].standard, n % 5 % 2 ? DVStandard::NTSC : DVStandard::PAL) << n;
    }
}

TEST(DVOut, PacedTakesOneFramePerPeriodOfTheFramesStandard)
{
    // Judged from the deck's own arrival times, so a loaded machine that delays the sender now
    // and then cannot fail it: the frames never come faster than the standard's period, and the
    // typical gap between two frames is one period.
    struct Case {
        DVStandard standard;
        double period; // seconds
    } cases[] = {{DVStandard::PAL, 1.0 / 25.0}, {DVStandard::NTSC, 1001.0 / 30000.0}};
    for (const Case &c : cases) {
        constexpr size_t kFrames = 20;
        auto deck = Deck();
        deck->SetRecordLimit(kFrames);
        OutputGraph g(deck, {MakeSkeletonDVFrame(c.standard)}, -1);
        ASSERT_EQ(g.connected, S_OK);
        ASSERT_EQ(g.graph.Run(), S_OK);
        const auto start = std::chrono::steady_clock::now();
        while (deck->ReceivedCount() < kFrames && std::chrono::steady_clock::now() - start < 20s)
            std::this_thread::sleep_for(5ms);
        g.graph.Stop();
        const auto record = deck->Received();
        ASSERT_EQ(record.size(), kFrames) << int(c.standard);

        std::vector<double> gaps;
        for (size_t k = 1; k < record.size(); ++k)
            gaps.push_back(std::chrono::duration<double>(record[k].at - record[k - 1].at).count());
        const double span =
            std::chrono::duration<double>(record.back().at - record.front().at).count();
        // A late wake-up may be made good on the next frame, never more.
        EXPECT_GE(span, (kFrames - 2) * c.period) << int(c.standard);
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        EXPECT_NEAR(gaps[gaps.size() / 2], c.period, 0.2 * c.period) << int(c.standard);
    }
}

// A sender that must never wait for the deck asks first: a paced deck takes the frame only
// once its turn has come, and a frame it does not take is not shown.
TEST(DVOut, ReadyOnlyWhenTheDecksTurnHasCome)
{
    auto pool = MemAllocator::Create();
    AllocatorProperties req{1, kDVBufferSize, 1, 0}, actual;
    ASSERT_EQ(pool->SetProperties(req, actual), S_OK);
    ASSERT_EQ(pool->Commit(), S_OK);
    SamplePtr frame;
    ASSERT_EQ(pool->GetBuffer(frame, nullptr, nullptr, 0), S_OK);
    const auto pal = MakeSkeletonDVFrame(DVStandard::PAL);
    std::copy(pal.begin(), pal.end(), frame->GetPointer());
    frame->SetActualDataLength(long(pal.size()));

    // A deck that publishes every frame to a file is never ready: that is file I/O.
    struct Case {
        bool paced, publishing;
        bool readyNow;
    } cases[] = {{true, false, false}, {false, false, true}, {false, true, false}};
    for (const Case &c : cases) {
        // A loaded machine may keep this thread away until the paced deck's turn has come;
        // such a round decides nothing and is tried again.
        bool decided = false;
        for (int attempt = 0; attempt < 20 && !decided; ++attempt) {
            TempDir dir;
            auto deck = Deck(c.publishing ? dir / "run" : std::string());
            deck->SetPaced(c.paced);
            OutputGraph g(deck, {pal}, 1);
            ASSERT_EQ(g.connected, S_OK);
            ASSERT_EQ(g.graph.Run(), S_OK);
            ASSERT_TRUE(WaitUntil([&] { return deck->ReceivedCount() >= 1; }));
            ASSERT_EQ(deck->ReceivedCount(), 1u);
            auto *in = static_cast<BaseInputPin *>(g.device->GetPin(0));
            auto turn = std::chrono::steady_clock::time_point::max();
            if (c.paced) {
                auto *paced = dynamic_cast<IPacedInput *>(in);
                ASSERT_NE(paced, nullptr);
                ASSERT_TRUE(paced->NextFreeSlot(turn));
            }
            bool taken = !c.readyNow;
            // The pusher's frame was shown just now: a paced deck's next turn is a period away.
            EXPECT_EQ(in->ReceiveIfReady(frame, taken), S_OK);
            if (std::chrono::steady_clock::now() >= turn)
                continue;
            decided = true;
            EXPECT_EQ(taken, c.readyNow) << c.paced << c.publishing;
            EXPECT_EQ(deck->ReceivedCount(), c.readyNow ? 2u : 1u)
                << "a frame not taken is not shown";
            std::this_thread::sleep_for(60ms); // past the turn
            EXPECT_EQ(in->ReceiveIfReady(frame, taken), S_OK);
            EXPECT_EQ(taken, !c.publishing) << c.paced << c.publishing;
        }
        EXPECT_TRUE(decided) << c.paced << c.publishing
                             << ": the machine never let a round through";
    }
}

// A sender that waits for the deck's slot tells it when each frame was asked for: the slots
// move towards one period after the ask (by at most a quarter period) only for a frame that
// waited, came alone and a whole period after the one before; a faster sender, a frame that
// overtook another or one that came late leave them a period apart.
TEST(DVOut, SlotsFollowOnlyASenderInStepWithTheDeck)
{
    using Clock = std::chrono::steady_clock;
    constexpr Clock::duration P = 40ms;
    auto pool = MemAllocator::Create();
    AllocatorProperties req{1, kDVBufferSize, 1, 0}, actual;
    ASSERT_EQ(pool->SetProperties(req, actual), S_OK);
    ASSERT_EQ(pool->Commit(), S_OK);
    SamplePtr frame;
    ASSERT_EQ(pool->GetBuffer(frame, nullptr, nullptr, 0), S_OK);
    const auto pal = MakeSkeletonDVFrame(DVStandard::PAL);
    std::copy(pal.begin(), pal.end(), frame->GetPointer());
    frame->SetActualDataLength(long(pal.size()));

    // The asks, as offsets before the slots their frames go out at (negative: after it).
    struct Case {
        const char *what;
        Clock::duration before1, before2;
        bool alone;
        Clock::duration moved; // how much earlier than a period after the second slot
    } cases[] = {
        {"in step, ahead", 8ms, 8ms, true, 8ms},
        {"in step, far ahead", 30ms, 30ms, true, P / 4},
        {"in step, a little fast", 8ms, 9ms, true, 9ms},
        {"faster than the deck", 8ms, 28ms, true, 0ms},
        {"overtook another", 8ms, 8ms, false, 0ms},
        {"late", 8ms, -5ms, true, 0ms},
    };
    for (const Case &c : cases) {
        // A loaded machine may keep this thread away past a slot, which changes the schedule;
        // such a round decides nothing and is tried again.
        bool decided = false;
        for (int attempt = 0; attempt < 20 && !decided; ++attempt) {
            auto deck = Deck();
            OutputGraph g(deck, {pal}, 1);
            ASSERT_EQ(g.connected, S_OK);
            ASSERT_EQ(g.graph.Run(), S_OK);
            ASSERT_TRUE(WaitUntil([&] { return deck->ReceivedCount() >= 1; }));
            ASSERT_EQ(deck->ReceivedCount(), 1u);
            auto *in = static_cast<BaseInputPin *>(g.device->GetPin(0));
            auto *paced = dynamic_cast<IPacedInput *>(in);
            ASSERT_NE(paced, nullptr);
            Clock::time_point slot1, slot2, next;
            ASSERT_TRUE(paced->NextFreeSlot(slot1));
            paced->NextAskedAt(slot1 - c.before1, true);
            if (Clock::now() >= slot1)
                continue;
            ASSERT_EQ(in->Receive(frame), S_OK);
            ASSERT_TRUE(paced->NextFreeSlot(slot2));
            if (slot2 != slot1 + P)
                continue;
            if (c.before2 < 0ms)
                std::this_thread::sleep_until(slot2 - c.before2);
            paced->NextAskedAt(slot2 - c.before2, c.alone);
            if (Clock::now() >= (c.before2 < 0ms ? slot2 + P / 2 : slot2))
                continue;
            ASSERT_EQ(in->Receive(frame), S_OK);
            ASSERT_TRUE(paced->NextFreeSlot(next));
            g.graph.Stop();
            decided = true;
            EXPECT_EQ(next, slot2 + P - c.moved) << c.what;
        }
        EXPECT_TRUE(decided) << c.what << ": the machine never let a round through";
    }
}

TEST(DVOut, StopEndsThePaceWaitAtOnceAndNothingIsShownAfter)
{
    auto deck = Deck();
    OutputGraph g(deck, {MakeSkeletonDVFrame(DVStandard::PAL)}, -1);
    ASSERT_EQ(g.connected, S_OK);
    // Each stop comes just after a frame went out, when the sender waits almost a whole period
    // for its next turn. The fastest of a few stops judges, so a loaded machine cannot fail it.
    auto fastest = std::chrono::steady_clock::duration::max();
    for (int trial = 0; trial < 3 || (trial < 20 && fastest >= 20ms); ++trial) {
        ASSERT_EQ(g.graph.Run(), S_OK); // again and again, with a fresh schedule
        const uint64_t target = deck->ReceivedCount() + 2;
        while (deck->ReceivedCount() < target)
            std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(g.graph.Stop(), S_OK);
        fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
        const uint64_t atStop = deck->ReceivedCount();
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(deck->ReceivedCount(), atStop);
    }
    EXPECT_LT(fastest, 20ms); // waiting out the turn would take about 40 ms every time
    long code;
    intptr_t p1, p2;
    while (g.graph.GetEvent(code, p1, p2))
        EXPECT_NE(code, EC_ERRORABORT) << "a stop is no error";
}

TEST(DVOut, BrokenFramesAreNotShown)
{
    auto deck = Deck();
    deck->SetPaced(false);
    std::vector<uint8_t> truncated = MakeSkeletonDVFrame(DVStandard::PAL);
    truncated.resize(120000); // a PAL header with an NTSC frame's length
    std::vector<uint8_t> garbage(144000, 0xFF);
    OutputGraph g(deck, {truncated, garbage, MakeSkeletonDVFrame(DVStandard::PAL)}, 3);
    ASSERT_EQ(g.connected, S_OK);
    ASSERT_EQ(g.graph.Run(), S_OK);
    auto *filter = static_cast<DVDeviceFilter *>(g.device.get());
    while (filter->FramesShown() + filter->FramesRejected() < 3)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(filter->FramesRejected(), 2u);
    EXPECT_EQ(deck->ReceivedCount(), 1u);
}

TEST(DVOut, PublishedFrameIsTheLastShownAndReadableByFfprobe)
{
    TempDir dir;
    const std::string source = dir / "in.dv";
    if (!test::MakeRawDV(source, DVStandard::PAL, 3))
        GTEST_SKIP() << "ffmpeg is not available";
    const std::vector<uint8_t> raw = test::ReadFile(source);
    ASSERT_EQ(raw.size(), 3 * kPalFrameSize);
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 3; ++i)
        frames.emplace_back(raw.begin() + i * kPalFrameSize, raw.begin() + (i + 1) * kPalFrameSize);

    auto deck = Deck(dir / "run");
    deck->SetPaced(false);
    OutputGraph g(deck, frames, 3);
    ASSERT_EQ(g.connected, S_OK);
    ASSERT_EQ(g.graph.Run(), S_OK);
    while (deck->ReceivedCount() < 3)
        std::this_thread::sleep_for(1ms);
    g.graph.Stop();

    EXPECT_EQ(deck->PublishPath(), dir / "run/deck.dv");
    EXPECT_EQ(test::ReadFile(deck->PublishPath()), frames[2]);
    const std::string probe = "ffprobe -v error -select_streams v:0 -show_entries "
                              "stream=codec_name,width,height -of csv=p=0 '" +
                              deck->PublishPath() + "' > '" + (dir / "probe.txt") + "'";
    ASSERT_EQ(std::system(probe.c_str()), 0);
    const std::vector<uint8_t> out = test::ReadFile(dir / "probe.txt");
    EXPECT_EQ(std::string(out.begin(), out.end()), "dvvideo,720,576\n");
}

TEST(DVOut, AFrameCountedIsAFramePublished)
{
    // A reader that sees the count go up reads that frame's file or a newer one, never the
    // one before.
    TempDir dir;
    auto deck = Deck(dir / "run");
    deck->SetPaced(false);
    deck->SetRecordLimit(0);
    const DVFrameInfo info{DVStandard::PAL, kPalFrameSize};
    constexpr int kFrames = 150;
    std::atomic<bool> done{false};
    std::thread shower([&] {
        std::vector<uint8_t> frame = MakeSkeletonDVFrame(DVStandard::PAL);
        for (int i = 0; i < kFrames; ++i) {
            frame[100] = uint8_t(i);
            deck->ShowFrame(frame.data(), info);
        }
        done = true;
    });
    int stale = 0, reads = 0;
    while (!done) {
        const uint64_t count = deck->ReceivedCount();
        if (count == 0)
            continue;
        const std::vector<uint8_t> published = test::ReadFile(deck->PublishPath());
        ASSERT_EQ(published.size(), kPalFrameSize);
        ++reads;
        stale += published[100] < uint8_t(count - 1);
    }
    shower.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(stale, 0) << "reads that found an older frame than the count said";
}

TEST(DVOut, UnplugDuringOutputReportsTheLostDevice)
{
    auto deck = Deck();
    deck->SetPaced(false);
    OutputGraph g(deck, {MakeSkeletonDVFrame(DVStandard::PAL)}, -1);
    ASSERT_EQ(g.connected, S_OK);
    ASSERT_EQ(g.graph.Run(), S_OK);
    while (deck->ReceivedCount() < 2)
        std::this_thread::sleep_for(1ms);
    deck->SetPresent(false);
    bool lost = false;
    WaitUntil([&] {
        long code;
        intptr_t p1, p2;
        while (g.graph.GetEvent(code, p1, p2))
            lost |= code == EC_DEVICE_LOST;
        return lost;
    });
    EXPECT_TRUE(lost);
}

TEST(DVOut, ADeviceIsFreeForOutputOrBusyWithACaptureNeverBoth)
{
    auto deck = Deck();
    auto pusher = FramePusher::Create({MakeSkeletonDVFrame(DVStandard::PAL)}, 1);
    auto other = FramePusher::Create({MakeSkeletonDVFrame(DVStandard::PAL)}, 1);
    FilterPtr a = deck->CreateFilter(), b = deck->CreateFilter();
    auto *fa = static_cast<DVDeviceFilter *>(a.get());
    auto *fb = static_cast<DVDeviceFilter *>(b.get());
    FilterGraph out, capture;
    out.AddFilter(pusher, "Pusher");
    out.AddFilter(a, "DV Out");
    capture.AddFilter(b, "DV in");
    capture.AddFilter(other, "Other");

    // The capture pin's peer: any input that takes interleaved DV, here another deck's.
    auto freeDeck = Deck();
    FilterPtr renderer = freeDeck->CreateFilter();
    capture.AddFilter(renderer, "Renderer");

    ASSERT_EQ(out.Connect(pusher->Out(), fa->InputPin()), S_OK);
    EXPECT_TRUE(Failed(capture.Connect(fb->CapturePin(), renderer->GetPin(0))))
        << "capture while the device shows frames";
    EXPECT_TRUE(Failed(capture.Connect(other->Out(), fb->InputPin())))
        << "a second output to the same device";

    out.Disconnect(fa->InputPin());
    ASSERT_EQ(capture.Connect(fb->CapturePin(), renderer->GetPin(0)), S_OK);
    EXPECT_TRUE(deck->Capturing());
    EXPECT_TRUE(Failed(out.Connect(pusher->Out(), fa->InputPin())))
        << "output while the device captures";

    // Letting the capture filter go frees the device.
    capture.Clear();
    b.reset();
    EXPECT_FALSE(deck->Capturing());
    EXPECT_EQ(out.Connect(pusher->Out(), fa->InputPin()), S_OK);
    out.Clear();
}

} // namespace
} // namespace orvane::dv

// The whole frame path of the terminal: a file source pushes numbered DV frames into the
// terminal input, one passes per step into the queue, and the terminal output sends them to a
// device (here the recording sink).
#include "engine/fake_dv_source.h"
#include "engine/unOrvane_Terminal_In.h"
#include "engine/unOrvane_Terminal_Out.h"
#include "platform/graph/filter_graph.h"
#include "support/recording_sink.h"
#include "support/wait_until.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::FakeDVSource;
using testing::FrameNumber;
using testing::RecordedSample;
using testing::RecordingSink;
using testing::WaitUntil;

bool HasErrorAbort(FilterGraph &g)
{
    long code = 0;
    intptr_t p1 = 0, p2 = 0;
    bool seen = false;
    while (g.GetEvent(code, p1, p2))
        seen |= code == EC_ERRORABORT;
    return seen;
}

struct FramePath {
    TOrvaneBuffer queue;
    FilterGraph in, out;
    std::shared_ptr<FakeDVSource> src = std::make_shared<FakeDVSource>();
    std::shared_ptr<TTermIn> term = TTermIn::Create(&queue);
    std::shared_ptr<TTermOut> termOut;
    std::shared_ptr<RecordingSink> sink = RecordingSink::Create("DV device");
    std::atomic<int> reports{0};

    explicit FramePath(long frameBytes = 144000, long sourcePool = 4)
    {
        src->paced = false; // frames arrive at the gate as soon as it lets one through
        src->frameBytes = frameBytes;
        src->poolBuffers = sourcePool;
        term->OnSample = [this](int64_t) { ++reports; };
        in.AddFilter(src, "File Source");
        in.AddFilter(term, "DV Terminal Input");
        EXPECT_EQ(in.Connect(src->Out(), term->Pin()), S_OK);

        HRESULT hr = E_FAIL;
        termOut = TTermOut::Create(&queue, stdPAL, &hr);
        EXPECT_EQ(hr, S_OK);
        sink->Requirements = AllocatorProperties{4, 144008, 1, 0};
        out.AddFilter(termOut, "DV Terminal Output");
        out.AddFilter(sink, "DV device");
        EXPECT_EQ(out.Connect(termOut->Pin(), sink->GetPin(0)), S_OK);
    }
    // As the terminal does: input graph running, queue started, then the output graph.
    void Start()
    {
        ASSERT_EQ(in.Run(), S_OK);
        queue.Start();
        ASSERT_EQ(out.Run(), S_OK);
        ASSERT_TRUE(WaitUntil([&] { return term->Pin()->Waiting(); }));
    }
    ~FramePath()
    {
        queue.Stop();
        out.Clear();
        in.Clear();
    }
};

void ExpectFrame(const RecordedSample &s, uint32_t number, int64_t sent, size_t bytes)
{
    ASSERT_EQ(s.data.size(), bytes);
    EXPECT_EQ(FrameNumber(s.data.data()), number);
    EXPECT_EQ(s.data.back(), uint8_t(number & 0xFF)) << "the whole frame arrives";
    ASSERT_TRUE(s.mediaTime && s.time);
    EXPECT_EQ(*s.mediaTime, std::make_pair(sent, sent + 1));
    EXPECT_EQ(*s.time, std::make_pair(sent * 400000, (sent + 1) * 400000));
}

TEST(FramePath, ExactlyOneFramePerStep)
{
    FramePath p;
    p.Start();
    for (size_t k = 0; k < 10; ++k) {
        p.term->Step();
        ASSERT_TRUE(p.sink->WaitForCount(k + 1));
    }
    std::this_thread::sleep_for(20ms);
    auto samples = p.sink->Samples();
    ASSERT_EQ(samples.size(), 10u) << "nothing arrives without a step";
    for (uint32_t k = 0; k < 10; ++k)
        ExpectFrame(samples[k], k, k, 144000);
    ASSERT_TRUE(samples[0].typeChange) << "the first frame carries the file's type";
    EXPECT_EQ(*samples[0].typeChange, p.src->type);
    EXPECT_FALSE(samples[1].typeChange);
    EXPECT_FALSE(HasErrorAbort(p.out));
}

TEST(FramePath, NewestFrameWinsWhileTheDeviceIsBusy)
{
    FramePath p;
    std::atomic<bool> busy{true};
    p.sink->OnSample = [&](const RecordedSample &) {
        while (busy.load())
            std::this_thread::sleep_for(1ms);
    };
    p.Start();
    p.term->Step();
    ASSERT_TRUE(p.sink->WaitForCount(1)); // the device now holds frame 0
    for (int k = 1; k <= 2; ++k) {
        p.term->Step();
        // The segment report, frame 0, then frame k passed into the queue.
        ASSERT_TRUE(WaitUntil([&] { return p.reports.load() == 2 + k; }));
        ASSERT_TRUE(WaitUntil([&] { return p.term->Pin()->Waiting(); }));
    }
    busy = false;
    ASSERT_TRUE(p.sink->WaitForCount(2));
    std::this_thread::sleep_for(20ms);
    auto samples = p.sink->Samples();
    ASSERT_EQ(samples.size(), 2u);
    ExpectFrame(samples[0], 0, 0, 144000);
    ExpectFrame(samples[1], 2, 1, 144000); // frame 1 was replaced before the device took it
}

TEST(FramePath, RepeatLastResendsTheSameBytesWithRisingStamps)
{
    FramePath p(1000);
    p.sink->OnSample = [](const RecordedSample &) { std::this_thread::sleep_for(1ms); };
    p.queue.FRepeatLast = true;
    p.Start();
    p.term->Step();
    ASSERT_TRUE(p.sink->WaitForCount(5));
    p.term->Step();
    ASSERT_TRUE(WaitUntil([&] {
        auto s = p.sink->Samples();
        return s.size() >= 3 && FrameNumber(s[s.size() - 3].data.data()) == 1;
    }));
    p.queue.Stop();
    p.out.Stop();
    auto samples = p.sink->Samples();
    uint32_t last = 0;
    for (size_t n = 0; n < samples.size(); ++n) {
        const uint32_t number = FrameNumber(samples[n].data.data());
        ASSERT_GE(number, last);
        last = number;
        ExpectFrame(samples[n], number, int64_t(n), 1000);
    }
    EXPECT_EQ(last, 1u);
}

TEST(FramePath, StoppingTheInputDropsTheWaitingFrame)
{
    FramePath p;
    p.Start();
    ASSERT_TRUE(p.term->Pin()->Waiting());
    ASSERT_EQ(p.in.Stop(), S_OK);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(p.sink->Count(), 0u);
    EXPECT_EQ(p.queue.Takers(), 1) << "the device side still waits, without a time-out";

    // Running again (a seek back to the start) and stepping delivers frame 0 once.
    ASSERT_EQ(p.in.Run(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.term->Pin()->Waiting(); }));
    p.term->Step();
    ASSERT_TRUE(p.sink->WaitForCount(1));
    std::this_thread::sleep_for(20ms);
    auto samples = p.sink->Samples();
    ASSERT_EQ(samples.size(), 1u);
    ExpectFrame(samples[0], 0, 0, 144000);
    EXPECT_FALSE(HasErrorAbort(p.out));
}

// A device that can take a frame at once gets it from the thread that lets it through, with
// no wake-up of the output's worker; one that cannot gets it from the worker. The frames and
// their stamps run on the same either way.
TEST(FramePath, AReadyDeviceTakesTheFrameOnTheDeliveringThread)
{
    FramePath p;
    p.Start();
    for (size_t k = 0; k < 6; ++k) {
        // The worker waits idle before each step, so a ready device gets the frame at once.
        ASSERT_TRUE(WaitUntil([&] { return p.queue.Takers() == 1; }));
        p.sink->ReadyAtOnce = k % 2 == 0;
        p.term->Step();
        ASSERT_TRUE(p.sink->WaitForCount(k + 1));
    }
    auto samples = p.sink->Samples();
    ASSERT_EQ(samples.size(), 6u);
    for (uint32_t k = 0; k < 6; ++k)
        ExpectFrame(samples[k], k, k, 144000);
    EXPECT_TRUE(samples[0].typeChange) << "the first frame carries the file's type";
    // Even frames came on the source's streaming thread, odd ones on the output's worker.
    for (size_t k = 2; k < 6; ++k)
        EXPECT_EQ(samples[k].thread, samples[k % 2].thread) << k;
    EXPECT_NE(samples[0].thread, samples[1].thread);
    EXPECT_FALSE(HasErrorAbort(p.out));
}

// The queue keeps the upstream sample only when the upstream pool has buffers to spare; with a
// pool of one, holding it (the repeated last frame does, for good) would stop the source.
TEST(FramePath, RepeatingTheLastFrameNeverStarvesTheSource)
{
    for (const long pool : {1L, 4L}) {
        FramePath p(1000, pool);
        EXPECT_EQ(p.term->Pin()->KeepsUpstreamSamples(), pool >= 4) << pool;
        p.sink->OnSample = [](const RecordedSample &) { std::this_thread::sleep_for(1ms); };
        p.queue.FRepeatLast = true;
        p.Start();
        for (uint32_t k = 0; k < 4; ++k) {
            p.term->Step();
            ASSERT_TRUE(WaitUntil([&] {
                auto s = p.sink->Samples();
                return !s.empty() && FrameNumber(s.back().data.data()) == k;
            })) << pool
                << " " << k;
        }
        p.queue.Stop();
        p.out.Stop();
        auto samples = p.sink->Samples();
        for (size_t n = 0; n < samples.size(); ++n)
            ExpectFrame(samples[n], FrameNumber(samples[n].data.data()), int64_t(n), 1000);
    }
}

// Steps as fast as a thread can give them while the device takes frames as fast as it can:
// the output never fails while the queue runs, frames arrive in rising order, and the stamps
// run on without a gap.
TEST(FramePath, ProducerConsumerStress)
{
    FramePath p(256);
    p.Start();
    std::atomic<bool> stop{false};
    std::thread stepper([&] {
        while (!stop.load()) {
            p.term->Step();
            std::this_thread::yield();
        }
    });
    // Ends early when the delivery loop ends (its end-of-stream reaches the sink).
    const bool reached =
        WaitUntil([&] { return p.sink->Count() >= 3000 || p.sink->EndOfStreamCount() > 0; }, 60s);
    stop = true;
    stepper.join();
    EXPECT_EQ(p.sink->EndOfStreamCount(), 0);
    EXPECT_FALSE(HasErrorAbort(p.out)) << "no time-out or failure while the queue runs";
    p.queue.Stop();
    EXPECT_EQ(p.out.Stop(), S_OK);
    EXPECT_EQ(p.in.Stop(), S_OK);
    ASSERT_TRUE(reached);
    ASSERT_GE(p.sink->Count(), 3000u);

    auto samples = p.sink->Samples();
    uint32_t last = 0;
    for (size_t n = 0; n < samples.size(); ++n) {
        const uint32_t number = FrameNumber(samples[n].data.data());
        if (n > 0) {
            ASSERT_GT(number, last) << n;
        }
        last = number;
        ExpectFrame(samples[n], number, int64_t(n), 256);
    }
    EXPECT_FALSE(HasErrorAbort(p.in));
}

} // namespace
} // namespace orvane

// The terminal input filter: one sample per step through the gate, stop and flush releasing a
// waiting sample without queueing it, accepted types, positions, position pass-through.
#include "engine/fake_dv_source.h"
#include "engine/unOrvane_Terminal_In.h"
#include "platform/graph/filter_graph.h"
#include "support/wait_until.h"

#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::FakeDVSource;
using testing::FrameNumber;
using testing::WaitUntil;

// Runs F on another thread; false when it did not finish within the time (a deadlock).
template <typename F>
bool FinishesWithin(F &&f, std::chrono::milliseconds timeout = testing::EventDeadline)
{
    auto done = std::async(std::launch::async, std::forward<F>(f));
    return done.wait_for(timeout) == std::future_status::ready;
}

// Fake file source -> terminal input, the queue sized by the connection.
struct InputGraph {
    std::shared_ptr<MemAllocator> inner = MemAllocator::Create();
    TOrvaneBuffer queue{inner};
    FilterGraph g;
    std::shared_ptr<FakeDVSource> src = std::make_shared<FakeDVSource>();
    std::shared_ptr<TTermIn> term = TTermIn::Create(&queue);
    std::mutex m;
    std::vector<int64_t> positions; // every report: segment starts and passed samples
    std::atomic<int> passed{0};

    explicit InputGraph(bool connect = true)
    {
        term->OnSample = [this](int64_t p) {
            std::lock_guard<std::mutex> l(m);
            positions.push_back(p);
        };
        EXPECT_EQ(g.AddFilter(src, "src"), S_OK);
        EXPECT_EQ(g.AddFilter(term, "term"), S_OK);
        if (connect) {
            EXPECT_EQ(g.Connect(src->Out(), term->Pin()), S_OK);
        }
    }
    ~InputGraph() { g.Clear(); }
    std::vector<int64_t> Positions()
    {
        std::lock_guard<std::mutex> l(m);
        return positions;
    }
    // Samples that passed the gate so far (the reports that are not segment starts).
    int Passed() { return int(Positions().size()) - src->segments.load(); }
    // Runs the graph and waits until the source has announced its segment.
    void Run()
    {
        const int before = src->segments.load();
        ASSERT_EQ(g.Run(), S_OK);
        ASSERT_TRUE(WaitUntil([&] { return src->segments.load() > before; }));
    }

    // A frame from the source reaches the pin: it passes, or it waits at the gate.
    void Arrive()
    {
        const int before = Passed();
        src->allow.Release();
        ASSERT_TRUE(WaitUntil([&] { return term->Pin()->Waiting() || Passed() > before; }));
    }
    void Step()
    {
        const bool waiting = term->Pin()->Waiting();
        const int before = Passed();
        term->Step();
        if (waiting) {
            ASSERT_TRUE(WaitUntil([&] { return Passed() > before; }));
        }
    }
};

TEST(TermIn, OnePinAndItsNames)
{
    TOrvaneBuffer q;
    auto term = TTermIn::Create(&q);
    EXPECT_EQ(term->GetPinCount(), 1);
    EXPECT_EQ(term->GetPin(0), term->Pin());
    EXPECT_EQ(term->GetPin(1), nullptr);
    EXPECT_EQ(term->Name(), "DV Terminal Input");
    EXPECT_EQ(term->ClassID().ToString(), "{1D1D51CF-52FE-4F6C-AC6D-1B5F829CBF88}");
    EXPECT_EQ(term->Pin()->Name(), "Video In");
    EXPECT_EQ(term->Pin()->ObjectName(), "DV Terminal Input pin");
    EXPECT_EQ(term->Pin()->Direction(), PinDirection::Input);
}

TEST(TermIn, AcceptsOnlyInterleavedDVWithDVInfo)
{
    struct Case {
        Guid major, sub, format;
        HRESULT want;
    };
    const Case cases[] = {
        {MEDIATYPE_Interleaved, MEDIASUBTYPE_dvsd, FORMAT_DvInfo, S_OK},
        {MEDIATYPE_Interleaved, MEDIASUBTYPE_dvsd, FORMAT_VideoInfo, E_INVALIDARG},
        {MEDIATYPE_Video, MEDIASUBTYPE_dvsd, FORMAT_DvInfo, E_INVALIDARG},
        {MEDIATYPE_Interleaved, MEDIASUBTYPE_PCM, FORMAT_DvInfo, E_INVALIDARG},
    };
    for (const Case &c : cases) {
        TOrvaneBuffer q;
        auto term = TTermIn::Create(&q);
        MediaType t = DefaultDVMediaType();
        t.majortype = c.major;
        t.subtype = c.sub;
        t.formattype = c.format;
        t.lSampleSize = 144000; // tells it from the queue's default type
        EXPECT_EQ(term->Pin()->CheckMediaType(&t), c.want) << c.format.ToString();
        EXPECT_EQ(q.FTypeSet.load(), c.want == S_OK);
        EXPECT_EQ(q.GetMediaType() == t, c.want == S_OK) << "only an accepted type is kept";
    }
    TOrvaneBuffer q;
    EXPECT_EQ(TTermIn::Create(&q)->Pin()->CheckMediaType(nullptr), E_POINTER);
}

TEST(TermIn, ConnectingSizesTheQueueAfterTheUpstreamAllocator)
{
    struct Case {
        long upstream, want;
    };
    for (const Case c : {Case{144000, 144008}, Case{200000, 200000}}) {
        std::shared_ptr<MemAllocator> inner = MemAllocator::Create();
        TOrvaneBuffer q(inner);
        FilterGraph g;
        auto src = std::make_shared<FakeDVSource>();
        src->frameBytes = c.upstream;
        src->type.lSampleSize = 144000;
        auto term = TTermIn::Create(&q);
        g.AddFilter(src, "src");
        g.AddFilter(term, "term");
        ASSERT_EQ(g.Connect(src->Out(), term->Pin()), S_OK);
        AllocatorProperties props;
        ASSERT_EQ(q.GetProperties(props), S_OK);
        EXPECT_EQ(props.cBuffers, 20);
        EXPECT_EQ(props.cbBuffer, c.want);
        EXPECT_TRUE(q.FTypeSet);
        EXPECT_EQ(q.GetMediaType(), src->type);
    }
}

// Ops: S = Step, F = a frame from upstream reaches the pin.
TEST(TermIn, ExactlyOneSamplePassesPerStep)
{
    struct Case {
        const char *ops;
        int passed;
    };
    const Case cases[] = {
        {"SF", 1},    // step before the sample arrives
        {"FS", 1},    // step after it waits at the gate
        {"SSF", 1},   // two steps before a sample: still one
        {"SSFF", 1},  // ... and the next one waits
        {"FSSF", 2},  // a step after a pass opens the gate for the next one
        {"FSFS", 2},  //
        {"FFSS", 2},  // the second frame waits upstream until the first has passed
        {"FSFSFS", 3} //
    };
    for (const Case &c : cases) {
        InputGraph t;
        t.Run();
        for (const char *op = c.ops; *op; ++op) {
            if (*op == 'S')
                t.Step();
            else if (*op == 'F' && !t.term->Pin()->Waiting())
                t.Arrive();
            else
                t.src->allow.Release();
        }
        WaitUntil([&] { return t.Passed() >= c.passed; });
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(t.Passed(), c.passed) << c.ops;
        // The queue holds the last one that passed.
        SamplePtr s;
        ASSERT_EQ(t.queue.GetBuffer(s, nullptr, nullptr, 0), S_OK) << c.ops;
        EXPECT_EQ(FrameNumber(s->GetPointer()), uint32_t(c.passed - 1)) << c.ops;
    }
}

TEST(TermIn, StepWhileStoppedIsUndoneByRunning)
{
    InputGraph t;
    t.term->Step();
    t.Run();
    t.Arrive();
    EXPECT_TRUE(t.term->Pin()->Waiting());
    EXPECT_EQ(t.Passed(), 0);
    EXPECT_EQ(t.inner->Outstanding(), 0);
    t.Step();
    EXPECT_EQ(t.Passed(), 1);
}

TEST(TermIn, StoppingReleasesAWaitingSampleWithoutQueueingIt)
{
    InputGraph t;
    // The filter records its stopped state only after its pin is inactive: the sample that
    // the pin's Inactive releases must be dropped although the filter is not stopped yet.
    t.Run();
    t.Arrive();
    ASSERT_TRUE(t.term->Pin()->Waiting());
    ASSERT_EQ(t.term->Pin()->Inactive(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return !t.term->Pin()->Waiting(); }));
    EXPECT_FALSE(t.term->IsStopped());
    EXPECT_EQ(t.inner->Outstanding(), 0);
    ASSERT_EQ(t.g.Stop(), S_OK);

    for (int round = 0; round < 20; ++round) {
        t.Run();
        t.Arrive();
        ASSERT_TRUE(t.term->Pin()->Waiting());
        ASSERT_TRUE(FinishesWithin([&] { return t.g.Stop(); }));
        EXPECT_FALSE(t.term->Pin()->Waiting());
    }
    EXPECT_EQ(t.inner->Outstanding(), 0) << "nothing reached the queue";
    for (int64_t p : t.Positions())
        EXPECT_EQ(p, 0) << "only segment starts were reported";
}

TEST(TermIn, FlushingReleasesAWaitingSampleWithoutDeadlock)
{
    InputGraph t;
    t.Run();
    t.Arrive();
    ASSERT_TRUE(t.term->Pin()->Waiting());
    ASSERT_TRUE(FinishesWithin([&] { return t.term->Pin()->BeginFlush(); }));
    ASSERT_TRUE(WaitUntil([&] { return !t.term->Pin()->Waiting(); }));
    t.term->Step(); // lost: the flush ends with the gate closed
    ASSERT_TRUE(FinishesWithin([&] { return t.term->Pin()->EndFlush(); }));
    EXPECT_EQ(t.Passed(), 0);
    EXPECT_EQ(t.inner->Outstanding(), 0);

    t.Arrive();
    EXPECT_TRUE(t.term->Pin()->Waiting()) << "the gate is closed after the flush";
    t.Step();
    EXPECT_EQ(t.Passed(), 1);
    SamplePtr s;
    ASSERT_EQ(t.queue.GetBuffer(s, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(FrameNumber(s->GetPointer()), 1u) << "frame 0 was dropped by the flush";
}

TEST(TermIn, PositionsAreSegmentStartPlusSampleStart)
{
    InputGraph t;
    t.src->startFrame = 10; // a seek to 4000000
    t.Run();
    ASSERT_TRUE(WaitUntil([&] { return !t.Positions().empty(); }));
    t.Arrive();
    t.Step();
    t.Arrive();
    t.Step();
    t.term->SetSegmentStart(8000000);
    t.Arrive();
    t.Step();
    EXPECT_EQ(t.Positions(), (std::vector<int64_t>{4000000, 4000000, 4400000, 8800000}));
}

TEST(TermIn, FirstSamplePassedCarriesTheConnectionType)
{
    InputGraph t;
    MediaType connection;
    ASSERT_EQ(t.term->Pin()->ConnectionMediaType(&connection), S_OK);
    t.Run();
    std::vector<bool> carries;
    for (int i = 0; i < 3; ++i) {
        t.Arrive();
        t.Step();
        SamplePtr s;
        ASSERT_EQ(t.queue.GetBuffer(s, nullptr, nullptr, 0), S_OK);
        MediaType type;
        carries.push_back(s->GetMediaType(&type) == S_OK);
        if (carries.back()) {
            EXPECT_EQ(type, connection);
        }
    }
    EXPECT_EQ(carries, (std::vector<bool>{true, false, false}));
}

TEST(TermIn, PositionQueriesPassUpstream)
{
    InputGraph t;
    IMediaSeeking *seeking = t.term->GetSeeking();
    ASSERT_NE(seeking, nullptr);
    EXPECT_EQ(t.term->GetSeeking(), seeking) << "made once";
    REFERENCE_TIME d = 0;
    EXPECT_EQ(seeking->GetDuration(&d), S_OK);
    EXPECT_EQ(d, t.src->limit * 400000);
    d = 0;
    EXPECT_EQ(t.g.GetDuration(&d), S_OK) << "the graph asks its renderer";
    EXPECT_EQ(d, t.src->limit * 400000);

    InputGraph unconnected(false);
    ASSERT_NE(unconnected.term->GetSeeking(), nullptr);
    EXPECT_EQ(unconnected.term->GetSeeking()->GetDuration(&d), E_NOTIMPL);
    IMediaSeeking *out = nullptr;
    EXPECT_EQ(unconnected.term->GetMediaPositionInterface(nullptr), E_POINTER);
    EXPECT_EQ(unconnected.term->GetMediaPositionInterface(&out), S_OK);
    EXPECT_NE(out, nullptr);
}

TEST(TermIn, WithoutAQueueSamplesAreDropped)
{
    auto term = TTermIn::Create(nullptr);
    auto alloc = MemAllocator::Create();
    AllocatorProperties req{1, 16, 1, 0}, actual;
    alloc->SetProperties(req, actual);
    alloc->Commit();
    SamplePtr s;
    ASSERT_EQ(alloc->GetBuffer(s, nullptr, nullptr, 0), S_OK);
    term->Step();
    EXPECT_EQ(term->Pin()->Receive(s), S_OK);
    EXPECT_EQ(term->Pin()->Receive(nullptr), E_POINTER);
}

} // namespace
} // namespace orvane

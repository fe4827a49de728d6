// A counting source pushes numbered samples through transforms into the recording sink.
#include "platform/graph/filter_graph.h"
#include "platform/graph/source.h"
#include "platform/graph/transform.h"
#include "support/log_lines.h"
#include "support/recording_sink.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::RecordingSink;

// Builds a type with only major and sub type set and no format block.
MediaType TypeOf(const Guid &major, const Guid &sub)
{
    MediaType t;
    t.majortype = major;
    t.subtype = sub;
    t.formattype = FORMAT_None;
    return t;
}

// Pushes Limit samples numbered 0.. (4-byte payload), each with a frame's time; optionally
// fails at FailAt. Answers duration queries through its pin.
class CountingSource : public Source {
public:
    // The source's only output pin, and also its own IMediaSeeking, so position queries are
    // answered from next_.
    class Stream : public SourceStream, public IMediaSeeking {
    public:
        Stream(CountingSource *f) : SourceStream("Counting Stream", f, "Out"), owner_(f) {}
        HRESULT GetMediaType(MediaType *Type) override
        {
            *Type = owner_->type;
            return S_OK;
        }
        using SourceStream::GetMediaType;
        // Checks run in this order: failAt, then throwAt, then limit. With failAt 3, samples 0 to
        // 2 are sent and the fourth fill returns E_FAIL. At the limit, S_FALSE ends the stream
        // cleanly.
        HRESULT FillBuffer(const SamplePtr &Sample) override
        {
            if (next_ == owner_->failAt)
                return E_FAIL;
            if (next_ == owner_->throwAt)
                throw std::runtime_error("no memory for the frame");
            if (next_ >= owner_->limit)
                return S_FALSE;
            const uint32_t n = uint32_t(next_);
            // The number is copied as raw host-order bytes; Number reads it back the same way.
            std::memcpy(Sample->GetPointer(), &n, 4);
            Sample->SetActualDataLength(4);
            // Sample n covers one 400000-unit frame, so sample 2 spans 800000 to 1200000.
            REFERENCE_TIME a = next_ * 400000, b = a + 400000;
            Sample->SetTime(&a, &b);
            ++next_;
            return S_OK;
        }
        IMediaSeeking *GetSeeking() override { return this; }
        HRESULT GetDuration(REFERENCE_TIME *d) override
        {
            *d = owner_->limit * 400000;
            return S_OK;
        }
        HRESULT GetCurrentPosition(REFERENCE_TIME *c) override
        {
            *c = next_ * 400000;
            return S_OK;
        }
        HRESULT GetStopPosition(REFERENCE_TIME *s) override { return GetDuration(s); }
        HRESULT SetPositions(REFERENCE_TIME *Current, uint32_t Flags, REFERENCE_TIME *,
                             uint32_t) override
        {
            // Only absolute positioning moves the count, rounding down to a frame start: 1000000
            // gives frame 2. Other modes are ignored but still report S_OK.
            if ((Flags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_AbsolutePositioning)
                next_ = *Current / 400000;
            return S_OK;
        }

    protected:
        // Asks for 2 buffers of 16 bytes unless downstream asked for a buffer count, in which case
        // downstream's whole request is used. The direct-connect test expects 4 x 144008 from the
        // sink this way.
        HRESULT DecideBufferSize(IMemAllocator *A, AllocatorProperties &Request) override
        {
            AllocatorProperties want{2, 16, 1, 0}, actual;
            if (Request.cBuffers > 0)
                want = Request;
            return A->SetProperties(want, actual);
        }

    private:
        CountingSource *owner_;
        int64_t next_ = 0;
    };

    CountingSource() : Source("Counting Source", GUID_NULL)
    {
        AddPin(std::make_unique<Stream>(this));
    }
    // Stops streaming while the fields that FillBuffer reads still exist.
    ~CountingSource() override { Stop(); }
    MediaType type = TypeOf(MEDIATYPE_Video, MEDIASUBTYPE_dvsd);
    // Large enough that no test run reaches the end unless it lowers it; the duration is 1000000 *
    // 400000.
    int64_t limit = 1000000;
    // -1 never matches, because next_ starts at 0 and only grows or is set from a position.
    int64_t failAt = -1;
    int64_t throwAt = -1;
};

// Turns video samples into "interleaved" ones by adding 1000 to their number.
class Converter : public TransInPlaceFilter {
public:
    Converter() : TransInPlaceFilter("Converter", GUID_NULL) {}
    HRESULT CheckInputType(const MediaType *Type) override
    {
        return Type->majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Works in place on the first four bytes: sample 7 leaves as 1007, and its times are left
    // alone.
    HRESULT Transform(const SamplePtr &Sample) override
    {
        uint32_t n;
        std::memcpy(&n, Sample->GetPointer(), 4);
        n += 1000;
        std::memcpy(Sample->GetPointer(), &n, 4);
        return S_OK;
    }
};

// Reads the first four payload bytes; every sample here carries exactly four.
uint32_t Number(const testing::RecordedSample &s)
{
    uint32_t n = 0;
    std::memcpy(&n, s.data.data(), 4);
    return n;
}

TEST(Graph, DirectConnectNegotiatesTypeAndBuffers)
{
    FilterGraph g;
    auto src = std::make_shared<CountingSource>();
    auto sink = RecordingSink::Create();
    sink->AcceptType = [](const MediaType &t) { return t.majortype == MEDIATYPE_Interleaved; };
    sink->Requirements = AllocatorProperties{4, 144008, 1, 0};
    ASSERT_EQ(g.AddFilter(src, "src"), S_OK);
    ASSERT_EQ(g.AddFilter(sink, "sink"), S_OK);
    // The sink accepts only interleaved types while the source offers only dvsd video, so the
    // direct connect fails and must leave neither pin connected.
    EXPECT_FALSE(Succeeded(g.ConnectDirect(src->GetPin(0), sink->GetPin(0), nullptr)));
    EXPECT_FALSE(src->GetPin(0)->IsConnected());

    sink->AcceptType = nullptr;
    ASSERT_EQ(g.ConnectDirect(src->GetPin(0), sink->GetPin(0), nullptr), S_OK);
    EXPECT_EQ(sink->GetPin(0)->GetConnected(), src->GetPin(0));
    MediaType t;
    ASSERT_EQ(sink->GetPin(0)->ConnectionMediaType(&t), S_OK);
    EXPECT_EQ(t.subtype, MEDIASUBTYPE_dvsd);
    AllocatorProperties props;
    // The allocator ends up with the sink's requirements, through the source's DecideBufferSize.
    static_cast<BaseOutputPin *>(src->GetPin(0))->Allocator()->GetProperties(props);
    EXPECT_EQ(props.cBuffers, 4);
    EXPECT_EQ(props.cbBuffer, 144008);
    // A pin that is already connected is refused instead of being reconnected.
    EXPECT_EQ(g.ConnectDirect(src->GetPin(0), sink->GetPin(0), nullptr), VFW_E_ALREADY_CONNECTED);
}

TEST(Graph, ConnectGoesThroughFiltersAlreadyInTheGraph)
{
    FilterGraph g;
    auto src = std::make_shared<CountingSource>();
    auto conv = std::make_shared<Converter>();
    auto sink = RecordingSink::Create();
    // The sink takes only what comes out of the converter.
    sink->AcceptType = [&](const MediaType &) { return conv->InputPin()->IsConnected(); };
    ASSERT_EQ(g.AddFilter(src, "src"), S_OK);
    ASSERT_EQ(g.AddFilter(sink, "sink"), S_OK);
    // With no converter in the graph, nothing can bridge the video type to the sink.
    EXPECT_EQ(g.Connect(src->GetPin(0), sink->GetPin(0)), VFW_E_CANNOT_CONNECT);
    ASSERT_EQ(g.AddFilter(conv, "conv"), S_OK);
    // Connect now routes through the converter: source to converter input, converter output to
    // sink.
    ASSERT_EQ(g.Connect(src->GetPin(0), sink->GetPin(0)), S_OK);
    EXPECT_EQ(src->GetPin(0)->GetConnected(), conv->InputPin());
    EXPECT_EQ(sink->GetPin(0)->GetConnected(), conv->OutputPin());

    // Position queries of the renderer reach the source through the transform.
    REFERENCE_TIME d = 0;
    // The transform's output pin forwards the query upstream to the Stream's GetDuration: 1000000
    // frames of 400000 units each.
    IMediaSeeking *s = conv->OutputPin()->GetSeeking();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetDuration(&d), S_OK);
    EXPECT_EQ(d, 1000000 * 400000LL);
}

TEST(Graph, RunDeliversInOrderAndStopJoinsTheWorker)
{
    FilterGraph g;
    auto src = std::make_shared<CountingSource>();
    auto conv = std::make_shared<Converter>();
    auto sink = RecordingSink::Create();
    ASSERT_EQ(g.AddFilter(src, "src"), S_OK);
    ASSERT_EQ(g.AddFilter(conv, "conv"), S_OK);
    ASSERT_EQ(g.AddFilter(sink, "sink"), S_OK);
    ASSERT_EQ(g.Connect(src->GetPin(0), conv->InputPin()), S_OK);
    ASSERT_EQ(g.Connect(conv->OutputPin(), sink->GetPin(0)), S_OK);
    ASSERT_EQ(g.SetDefaultSyncSource(), S_OK);

    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(g.Run(), S_OK);
        EXPECT_EQ(g.GetState(), FilterState::Running);
        // Wait until the sink has recorded at least 50 samples.
        ASSERT_TRUE(sink->WaitForCount(50));
        ASSERT_EQ(g.Stop(), S_OK);
        auto *stream = static_cast<SourceStream *>(src->GetPin(0));
        EXPECT_FALSE(stream->ThreadExists());
        const size_t count = sink->Count();
        // Gives a worker that was still running time to deliver; an unchanged count shows Stop
        // ended it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(sink->Count(), count) << "nothing arrives after Stop";
    }
    // A sample in flight when the sink stops is dropped; otherwise nothing is lost or reordered.
    auto samples = sink->Samples();
    // Across all three rounds the numbers must keep rising, so a later run continues counting
    // instead of repeating numbers.
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint32_t n = Number(samples[i]);
        if (i > 0) {
            ASSERT_GT(n, Number(samples[i - 1]));
        }
        ASSERT_TRUE(samples[i].time);
        // The converter changes the payload but not the time: payload 1005 must start at 5 *
        // 400000 = 2000000.
        EXPECT_EQ(samples[i].time->first, REFERENCE_TIME(n - 1000) * 400000);
    }
    // The last source number minus 1000 counts the samples produced; each of the three stops may
    // drop at most one, hence the allowance of 3.
    EXPECT_LE(Number(samples.back()) - 1000, samples.size() + 3);
}

// A fill that throws ends the stream as one that fails does, and is logged with the pin.
TEST(Graph, EndOfStreamAndFailuresReachTheGraph)
{
    // The source settings, the graph event expected, the number of samples the sink should record,
    // and the exact log lines expected.
    struct Case {
        int64_t limit, failAt, throwAt;
        long event;
        size_t delivered;
        std::vector<std::string> log;
    };
    // A limit of 5 ends with EC_COMPLETE after 5 samples. Failing at 3 aborts after 3. Throwing at
    // 2 aborts after 2 and logs the text under the pin's name.
    for (const Case &c :
         {Case{5, -1, -1, EC_COMPLETE, 5, {}}, Case{100, 3, -1, EC_ERRORABORT, 3, {}},
          Case{100,
               -1,
               2,
               EC_ERRORABORT,
               2,
               {"error graph: Counting Stream: no memory for the frame"}}}) {
        testing::LogLines log;
        FilterGraph g;
        auto src = std::make_shared<CountingSource>();
        src->limit = c.limit;
        src->failAt = c.failAt;
        src->throwAt = c.throwAt;
        auto sink = RecordingSink::Create();
        g.AddFilter(src, "src");
        g.AddFilter(sink, "sink");
        ASSERT_EQ(g.Connect(src->GetPin(0), sink->GetPin(0)), S_OK);
        ASSERT_EQ(g.Run(), S_OK);
        // Even a failed stream gives the sink exactly one end of stream.
        orvane::testing::WaitUntil([&] { return sink->EndOfStreamCount() != 0; });
        EXPECT_EQ(sink->EndOfStreamCount(), 1);
        EXPECT_EQ(sink->Count(), c.delivered);
        long code = 0;
        intptr_t p1 = 0, p2 = 0;
        bool seen = false;
        // Drains every queued event, because the expected one need not come first.
        while (g.GetEvent(code, p1, p2))
            seen |= code == c.event;
        EXPECT_TRUE(seen) << c.event;
        g.Stop();
        EXPECT_EQ(log.Lines(), c.log);
    }
}

TEST(Graph, ClearRemovesEverythingAndDurationNeedsARenderer)
{
    auto src = std::make_shared<CountingSource>();
    auto sink = RecordingSink::Create();
    {
        FilterGraph g;
        g.AddFilter(src, "src");
        // The 5 is a sentinel. With no renderer in the graph, the duration is not available at
        // all.
        REFERENCE_TIME d = 5;
        EXPECT_EQ(g.GetDuration(&d), E_NOTIMPL);
        g.AddFilter(sink, "sink");
        ASSERT_EQ(g.Connect(src->GetPin(0), sink->GetPin(0)), S_OK);
        ASSERT_EQ(g.Run(), S_OK);
        // Clearing a running graph stops each filter, breaks its connections and detaches it from
        // the graph.
        g.Clear();
        EXPECT_TRUE(g.Filters().empty());
        EXPECT_FALSE(src->GetPin(0)->IsConnected());
        EXPECT_EQ(src->Graph(), nullptr);
        EXPECT_TRUE(src->IsStopped());
        // A filter can join another graph once it has left.
        FilterGraph other;
        EXPECT_EQ(other.AddFilter(src, "src"), S_OK);
        // The same filter added again to the same graph gives S_FALSE, even under another name.
        EXPECT_EQ(other.AddFilter(src, "again"), S_FALSE);
    }
    // The second graph is gone, and the filter no longer points at it.
    EXPECT_EQ(src->Graph(), nullptr);
}

// Each graph makes filters from the table it was given, never from another graph's.
TEST(Graph, EachGraphMakesTheFiltersOfItsOwnTable)
{
    constexpr Guid kConverter{0x11111111, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    constexpr Guid kBroken{0x22222222, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    std::vector<std::string> opened;
    auto media = std::make_shared<FilterClasses>();
    // Add returns the table, so calls chain. kBroken's factory yields an empty pointer, which
    // CreateFilter reports as E_OUTOFMEMORY.
    media->Add(kConverter, [] { return std::make_shared<Converter>(); })
        .Add(kBroken, [] { return FilterPtr(); })
        .SetSourceFactory([&](const std::string &File, FilterPtr &Filter) {
            if (File == "missing")
                return HRESULT(VFW_E_NOT_FOUND);
            opened.push_back(File);
            Filter = std::make_shared<CountingSource>();
            return S_OK;
        });
    auto capture = std::make_shared<FilterClasses>();

    // withCapture has an empty table and bare has none; both must refuse classes that only media
    // knows.
    FilterGraph withMedia(media), withCapture(capture), bare;
    FilterPtr f;
    EXPECT_EQ(withMedia.CreateFilter(kConverter, f), S_OK);
    EXPECT_NE(dynamic_cast<Converter *>(f.get()), nullptr);
    EXPECT_EQ(f->Graph(), nullptr) << "made, not added";
    EXPECT_EQ(withMedia.CreateFilter(kBroken, f), E_OUTOFMEMORY);
    for (FilterGraph *g : {&withCapture, &bare}) {
        EXPECT_EQ(g->CreateFilter(kConverter, f), REGDB_E_CLASSNOTREG);
        // A failed creation clears the out pointer.
        EXPECT_EQ(f, nullptr);
        // There is no source factory here either, so opening files is refused the same way.
        EXPECT_EQ(g->AddSourceFilter("a.avi", "a", &f), REGDB_E_CLASSNOTREG);
    }
    EXPECT_EQ(withMedia.AddSourceFilter("missing", "m", &f), VFW_E_NOT_FOUND);
    // A failed open adds nothing to the graph.
    EXPECT_TRUE(withMedia.Filters().empty());
    ASSERT_EQ(withMedia.AddSourceFilter("a.avi", "a", &f), S_OK);
    EXPECT_EQ(withMedia.FindFilterByName("a"), f);
    EXPECT_EQ(opened, std::vector<std::string>{"a.avi"});
    // A later entry for a class replaces the earlier one.
    capture->Add(kConverter, [] { return std::make_shared<CountingSource>(); });
    EXPECT_EQ(withCapture.CreateFilter(kConverter, f), S_OK);
    EXPECT_NE(dynamic_cast<CountingSource *>(f.get()), nullptr);
    capture->Add(kConverter, [] { return std::make_shared<Converter>(); });
    EXPECT_EQ(withCapture.CreateFilter(kConverter, f), S_OK);
    EXPECT_NE(dynamic_cast<Converter *>(f.get()), nullptr);
}

// A connection changes only while nothing streams through it. The graph stops downstream
// filters first, so a stopped transform may still be inside a delivery from its running
// source: the graph refuses to disconnect it until the whole graph has stopped.
TEST(Graph, DisconnectWaitsUntilNothingStreams)
{
    FilterGraph g;
    auto src = std::make_shared<CountingSource>();
    auto conv = std::make_shared<Converter>();
    auto sink = RecordingSink::Create();
    g.AddFilter(src, "src");
    g.AddFilter(conv, "conv");
    g.AddFilter(sink, "sink");
    ASSERT_EQ(g.Connect(src->GetPin(0), conv->InputPin()), S_OK);
    ASSERT_EQ(g.Connect(conv->OutputPin(), sink->GetPin(0)), S_OK);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(g.Run(), S_OK);
        ASSERT_TRUE(sink->WaitForCount(size_t(5 * (round + 1))));
        // While running, the connection cannot be broken from the graph or from the pin, and the
        // filter cannot be removed.
        EXPECT_EQ(g.Disconnect(conv->OutputPin()), VFW_E_NOT_STOPPED);
        EXPECT_EQ(conv->OutputPin()->Disconnect(), VFW_E_NOT_STOPPED);
        EXPECT_EQ(g.RemoveFilter(conv.get()), VFW_E_NOT_STOPPED);
        // Downstream stopped, the source still pushing into the transform.
        ASSERT_EQ(sink->Stop(), S_OK);
        ASSERT_EQ(conv->Stop(), S_OK);
        EXPECT_EQ(g.Disconnect(conv->OutputPin()), VFW_E_NOT_STOPPED);
        // The refusal holds for either end of the link.
        EXPECT_EQ(g.Disconnect(sink->GetPin(0)), VFW_E_NOT_STOPPED);
        EXPECT_TRUE(conv->OutputPin()->IsConnected());
        ASSERT_EQ(g.Stop(), S_OK);
        // Once the whole graph has stopped, disconnecting from the sink side frees both pins.
        ASSERT_EQ(g.Disconnect(sink->GetPin(0)), S_OK);
        EXPECT_FALSE(conv->OutputPin()->IsConnected());
        // Reconnects so that the next round streams again.
        ASSERT_EQ(g.Connect(conv->OutputPin(), sink->GetPin(0)), S_OK);
    }
    // Removing the converter breaks both of its connections.
    ASSERT_EQ(g.RemoveFilter(conv.get()), S_OK);
    EXPECT_FALSE(src->GetPin(0)->IsConnected());
    EXPECT_FALSE(sink->GetPin(0)->IsConnected());
}

} // namespace
} // namespace orvane

// The terminal output filter: the queue's type, frames stamped by count, repeat-last, the end
// of the delivery loop when the queue stops, and delivery buffers that are too small.
#include "engine/fake_dv_source.h"
#include "engine/unOrvane_Terminal_Out.h"
#include "platform/graph/filter_graph.h"
#include "support/recording_sink.h"
#include "support/wait_until.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::RecordingSink;

// Makes DV-sized test samples from its own allocator, which is committed with two buffers of
// 144000 bytes, so Make's length must not exceed 144000.
class Frames {
public:
    Frames() : alloc_(MemAllocator::Create())
    {
        AllocatorProperties req{2, 144000, 1, 0}, actual;
        EXPECT_EQ(alloc_->SetProperties(req, actual), S_OK);
        EXPECT_EQ(alloc_->Commit(), S_OK);
    }
    // Fills length bytes with the low byte of number and then writes number itself over the first
    // four bytes, so FrameNumber reads it back. For example, Make(101, 1000) gives 1000 bytes of
    // 0x65 led by the uint32 101. The time and sync point are set so the tests can see which
    // fields the output filter rewrites and which it carries.
    SamplePtr Make(uint32_t number, long length)
    {
        SamplePtr s;
        EXPECT_EQ(alloc_->GetBuffer(s, nullptr, nullptr, 0), S_OK);
        std::memset(s->GetPointer(), int(number & 0xFF), size_t(length));
        std::memcpy(s->GetPointer(), &number, 4);
        s->SetActualDataLength(length);
        REFERENCE_TIME a = 123456789, b = a + 1; // a position in the file: replaced
        s->SetTime(&a, &b);
        s->SetSyncPoint(true);
        return s;
    }

private:
    std::shared_ptr<MemAllocator> alloc_;
};

// Reads graph events until an EC_ERRORABORT arrives or the WaitUntil deadline passes. It returns
// true only when the abort's first parameter equals want. Any events read before the abort are
// discarded, and a missing abort gives false.
bool ErrorAbortWith(FilterGraph &g, HRESULT want)
{
    bool aborted = false, with = false;
    testing::WaitUntil([&] {
        long code = 0;
        intptr_t p1 = 0, p2 = 0;
        // The loop stops reading once the abort is seen, so events after it stay queued in the
        // graph.
        while (!aborted && g.GetEvent(code, p1, p2))
            if (code == EC_ERRORABORT) {
                aborted = true;
                with = p1 == intptr_t(want);
            }
        return aborted;
    });
    return with;
}

// Output filter -> recording sink over a running queue.
struct OutputGraph {
    // Set in the constructor to one buffer of 144000 bytes, the size of a PAL frame.
    TOrvaneBuffer queue;
    FilterGraph g;
    // Stays E_FAIL unless TTermOut::Create writes its own result into it.
    HRESULT created = E_FAIL;
    std::shared_ptr<TTermOut> out;
    std::shared_ptr<RecordingSink> sink = RecordingSink::Create();
    Frames frames;

    // The sink asks for four buffers of sinkBuffer bytes. The default 144008 matches the PAL
    // stream buffer size, and a smaller value such as 1000 forces the overflow case.
    explicit OutputGraph(TDVStandard standard = stdPAL, long sinkBuffer = 144008)
    {
        AllocatorProperties req{1, 144000, 1, 0}, actual;
        EXPECT_EQ(queue.SetProperties(req, actual), S_OK);
        out = TTermOut::Create(&queue, standard, &created);
        sink->Requirements = AllocatorProperties{4, sinkBuffer, 1, 0};
        g.AddFilter(out, "out");
        g.AddFilter(sink, "sink");
        EXPECT_EQ(g.Connect(out->Pin(), sink->GetPin(0)), S_OK);
    }
    // The queue is stopped first so that the delivery worker's wait ends before Clear tears the
    // graph down.
    ~OutputGraph()
    {
        queue.Stop(); // releases the worker's wait before the graph stops
        g.Clear();
    }
};

// The filter and its pin both report misc flag 2. The pin reports zero latency, zero push-source
// flags and zero stream offsets whatever is set, and Notify returns E_FAIL.
TEST(TermOut, CreateMakesOnePinThatStatesNoLatency)
{
    TOrvaneBuffer q;
    HRESULT hr = E_FAIL;
    auto out = TTermOut::Create(&q, stdPAL, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(out->Name(), "DV Terminal Output");
    EXPECT_EQ(out->ClassID().ToString(), "{DEF35624-77B3-4D9F-94C7-7E629E66570C}");
    ASSERT_EQ(out->GetPinCount(), 1);
    TTermOutCustomPin *pin = out->Pin();
    ASSERT_EQ(out->GetPin(0), pin);
    EXPECT_EQ(pin->Name(), "Out");
    EXPECT_EQ(pin->ObjectName(), "DV Terminal Output Pin");
    EXPECT_EQ(out->GetMiscFlags(), 2u);
    EXPECT_EQ(pin->GetMiscFlags(), 2u);

    REFERENCE_TIME t = 5;
    uint32_t flags = 5;
    EXPECT_EQ(pin->GetLatency(&t), S_OK);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(pin->GetPushSourceFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(pin->SetPushSourceFlags(7), S_OK);
    EXPECT_EQ(pin->SetStreamOffset(7), S_OK);
    EXPECT_EQ(pin->SetMaxStreamOffset(7), S_OK);
    t = 5;
    EXPECT_EQ(pin->GetStreamOffset(&t), S_OK);
    EXPECT_EQ(t, 0) << "settings are ignored";
    t = 5;
    EXPECT_EQ(pin->GetMaxStreamOffset(&t), S_OK);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(pin->Notify(nullptr, TQuality{}), E_FAIL);
}

// The single offered type is whatever the queue holds. Before SetMediaType that is
// DefaultDVMediaType, and after it only the new type passes CheckMediaType.
TEST(TermOut, OffersExactlyTheQueueType)
{
    TOrvaneBuffer q;
    auto out = TTermOut::Create(&q, stdPAL, nullptr);
    MediaType t;
    ASSERT_EQ(out->Pin()->GetMediaType(0, &t), S_OK);
    EXPECT_EQ(t, DefaultDVMediaType()) << "before the input has connected";
    EXPECT_EQ(out->Pin()->GetMediaType(1, &t), VFW_S_NO_MORE_ITEMS);

    MediaType fileType = DefaultDVMediaType();
    fileType.lSampleSize = 144000;
    q.SetMediaType(fileType);
    ASSERT_EQ(out->Pin()->GetMediaType(0, &t), S_OK);
    EXPECT_EQ(t, fileType);
    EXPECT_EQ(out->Pin()->CheckMediaType(&fileType), S_OK);
    EXPECT_NE(out->Pin()->CheckMediaType(&DefaultDVMediaType()), S_OK);
}

// The file-position stamp that Make writes is replaced by a count of frames delivered. Sample n
// gets media time n..n+1 and time n*frameTime..(n+1)*frameTime in 100 ns units, so the third NTSC
// sample (n = 2) gets 667334..1001001.
TEST(TermOut, FramesAreStampedByCountInTheStandardsFrameTime)
{
    struct Case {
        TDVStandard standard;
        REFERENCE_TIME frameTime;
    };
    for (const Case c : {Case{stdPAL, 400000}, Case{stdNTSC, 333667}}) {
        OutputGraph t(c.standard);
        ASSERT_EQ(t.created, S_OK);
        ASSERT_EQ(t.g.Run(), S_OK);
        for (uint32_t n = 0; n < 3; ++n) {
            // An NTSC frame carries 120000 bytes and a PAL frame 144000. The sink receives exactly
            // these lengths.
            const long bytes = c.standard == stdNTSC ? 120000 : 144000;
            ASSERT_EQ(t.queue.AddSample(t.frames.Make(100 + n, bytes)), S_OK);
            ASSERT_TRUE(t.sink->WaitForCount(n + 1));
        }
        auto samples = t.sink->Samples();
        ASSERT_EQ(samples.size(), 3u);
        for (int64_t n = 0; n < 3; ++n) {
            const auto &s = samples[size_t(n)];
            EXPECT_EQ(testing::FrameNumber(s.data.data()), uint32_t(100 + n));
            EXPECT_EQ(s.data.size(), c.standard == stdNTSC ? 120000u : 144000u);
            ASSERT_TRUE(s.mediaTime && s.time);
            EXPECT_EQ(*s.mediaTime, std::make_pair(n, n + 1));
            EXPECT_EQ(*s.time, std::make_pair(n * c.frameTime, (n + 1) * c.frameTime));
            EXPECT_TRUE(s.syncPoint);
        }
    }
}

// With FRepeatLast the queue hands out its last frame again. One AddSample therefore yields at
// least six deliveries with the same bytes, the nth stamped n*400000. The sink sleeps 1 ms per
// sample to keep the count modest.
TEST(TermOut, RepeatLastResendsTheSameFrameWithRisingStamps)
{
    OutputGraph t;
    t.sink->OnSample = [](const testing::RecordedSample &) { std::this_thread::sleep_for(1ms); };
    t.queue.FRepeatLast = true;
    ASSERT_EQ(t.g.Run(), S_OK);
    ASSERT_EQ(t.queue.AddSample(t.frames.Make(7, 1000)), S_OK);
    ASSERT_TRUE(t.sink->WaitForCount(6));
    // The queue is stopped before the graph so the worker's wait ends.
    t.queue.Stop();
    t.g.Stop();
    auto samples = t.sink->Samples();
    for (size_t n = 0; n < samples.size(); ++n) {
        EXPECT_EQ(samples[n].data, samples[0].data);
        EXPECT_EQ(samples[n].mediaTime->first, int64_t(n));
        EXPECT_EQ(samples[n].time->first, REFERENCE_TIME(n) * 400000);
    }
}

// Takers counts threads waiting for a sample inside the queue, and the worker is expected to be
// the only one. Stopping the queue makes the worker end with an error abort carrying VFW_E_TIMEOUT
// and one end-of-stream, and no sample is delivered.
TEST(TermOut, StoppingTheQueueEndsTheDeliveryLoop)
{
    OutputGraph t;
    ASSERT_EQ(t.g.Run(), S_OK);
    ASSERT_TRUE(testing::WaitUntil([&] { return t.queue.Takers() != 0; }));
    ASSERT_EQ(t.queue.Takers(), 1) << "the worker waits in the queue";
    t.queue.Stop();
    EXPECT_TRUE(ErrorAbortWith(t.g, VFW_E_TIMEOUT));
    EXPECT_EQ(t.sink->EndOfStreamCount(), 1);
    EXPECT_EQ(t.sink->Count(), 0u);
    EXPECT_EQ(t.g.Stop(), S_OK);
}

// The sink's 1000-byte buffers cannot hold a 144000-byte frame. The fill fails with
// VFW_E_BUFFER_OVERFLOW, the stream ends, and nothing partial is sent.
TEST(TermOut, FrameLargerThanTheDeliveryBufferFailsTheFill)
{
    OutputGraph t(stdPAL, 1000);
    ASSERT_EQ(t.g.Run(), S_OK);
    ASSERT_EQ(t.queue.AddSample(t.frames.Make(1, 144000)), S_OK);
    EXPECT_TRUE(ErrorAbortWith(t.g, VFW_E_BUFFER_OVERFLOW));
    EXPECT_EQ(t.sink->EndOfStreamCount(), 1);
    EXPECT_EQ(t.sink->Count(), 0u) << "no cut frame goes out";
}

// FillMediaType builds an 88-byte VideoInfo format for DV video. Width and height sit at bytes 52
// and 56 of that format, and the expected buffer sizes 144008 and 120008 are 8 bytes above the PAL
// and NTSC frame sizes. An unconnected pin answers VFW_E_NOT_CONNECTED.
TEST(TermOut, DVVideoTypeAndBufferSizeOfTheStreamPin)
{
    struct Case {
        TDVStandard standard;
        int32_t height;
        long bufferSize;
    };
    for (const Case c : {Case{stdPAL, 576, 144008}, Case{stdNTSC, 480, 120008}}) {
        TOrvaneBuffer q;
        auto out = TTermOut::Create(&q, c.standard, nullptr);
        MediaType video;
        ASSERT_EQ(out->Pin()->FillMediaType(&video), S_OK);
        EXPECT_EQ(video.majortype, MEDIATYPE_Video);
        EXPECT_EQ(video.subtype, MEDIASUBTYPE_dvsd);
        EXPECT_EQ(video.formattype, FORMAT_VideoInfo);
        ASSERT_EQ(video.cbFormat(), 88u);
        int32_t wh[2];
        std::memcpy(wh, video.pbFormat() + 52, 8); // biWidth, biHeight
        EXPECT_EQ(wh[0], 720);
        EXPECT_EQ(wh[1], c.height);

        long size = 1;
        EXPECT_EQ(out->Pin()->GetBufferSize(&size), VFW_E_NOT_CONNECTED);
        // Connected with that video type, the size follows its image size.
        q.SetMediaType(video);
        FilterGraph g;
        auto sink = RecordingSink::Create();
        sink->Requirements = AllocatorProperties{1, 144008, 1, 0};
        g.AddFilter(out, "out");
        g.AddFilter(sink, "sink");
        ASSERT_EQ(g.Connect(out->Pin(), sink->GetPin(0)), S_OK);
        ASSERT_EQ(out->Pin()->GetBufferSize(&size), S_OK);
        EXPECT_EQ(size, c.bufferSize);
    }
    // With the interleaved type (the usual one) there is no image size to give.
    OutputGraph t;
    long size = 1;
    EXPECT_EQ(t.out->Pin()->GetBufferSize(&size), VFW_E_INVALIDMEDIATYPE);
}

} // namespace
} // namespace orvane

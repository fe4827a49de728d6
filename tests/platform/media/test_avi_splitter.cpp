// The splitter, the muxer and the file source together, as the engine's input graph uses
// them: built with the graph builder's Connect, sought frame by frame, compared with the frames
// of the raw DV that the AVI files were made from.
#include "platform/graph/filter_graph.h"
#include "platform/media/avi_splitter.h"
#include "platform/media/dv_muxer.h"
#include "platform/media/file_source.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_ids.h"
#include "platform/media/register.h"
#include "support/recording_sink.h"
#include "support/wait_until.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

#include <memory>

using namespace orvane;
using namespace orvane::media;
using namespace orvane::testing;

namespace {

struct Fixture {
    std::string raw, type1, type2, type2Odd;
    // Headers of a rate of no standard: 24 fps (Type-1), 23.976 fps (Type-2).
    std::string type1Rate24, type2Rate24;
    std::vector<std::vector<uint8_t>> frames;
};

class Files {
public:
    static Files &Get()
    {
        static Files files;
        return files;
    }
    bool ok = false;
    Fixture pal, ntsc;
    TempDir dir;

private:
    Files()
    {
        if (!HaveFfmpeg())
            return;
        ok = Make(pal, true) && Make(ntsc, false);
    }
    bool Make(Fixture &f, bool Pal)
    {
        const std::string tag = Pal ? "pal" : "ntsc";
        f.raw = dir.File(tag + ".dv");
        f.type2 = dir.File(tag + "-type2.avi");
        f.type2Odd = dir.File(tag + "-type2-odd.avi");
        f.type1 = dir.File(tag + "-type1.avi");
        f.type1Rate24 = dir.File(tag + "-type1-24.avi");
        f.type2Rate24 = dir.File(tag + "-type2-24.avi");
        if (!MakeRawDv(f.raw, Pal) || !MakeType2(f.raw, f.type2) || !MakeType2(f.raw, f.type2Odd) ||
            !MakeType2(f.raw, f.type2Rate24))
            return false;
        // The other way of writing the rate: the frame time over ten million.
        if (!PatchVideoRate(f.type2Odd, Pal ? 400000 : 333667, 10000000) ||
            !PatchVideoRate(f.type2Rate24, 1001, 24000))
            return false;
        f.frames = ReadRawFrames(f.raw, Pal);
        WriteFile(f.type1, BuildType1(f.frames, Pal, Pal ? 1 : 1001, Pal ? 25 : 30000));
        WriteFile(f.type1Rate24, BuildType1(f.frames, Pal, 1, 24));
        return !f.frames.empty();
    }
};

// The input graph of the engine: source, splitter, muxer and a sink for interleaved DV.
struct Graph {
    FilterGraph graph{MediaFilterClasses()};
    FilterPtr source;
    std::shared_ptr<RecordingSink> sink = RecordingSink::Create();
    IMediaSeeking *seeking = nullptr;

    // FrameTime, when given, is the frame time the splitter is told before it opens the file.
    HRESULT Build(const std::string &File, int64_t FrameTime = 0)
    {
        sink->AcceptType = [](const MediaType &t) {
            return t.majortype == MEDIATYPE_Interleaved && t.subtype == MEDIASUBTYPE_dvsd &&
                   t.formattype == FORMAT_DvInfo && t.cbFormat() == 32;
        };
        HRESULT hr = graph.AddSourceFilter(File, File, &source);
        if (Failed(hr))
            return hr;
        FilterPtr splitter, muxer;
        graph.CreateFilter(CLSID_AviSplitter, splitter);
        graph.CreateFilter(CLSID_DVMux, muxer);
        if (FrameTime)
            dynamic_cast<AviSplitter &>(*splitter).SetFrameTime(FrameTime);
        graph.AddFilter(splitter, "AVI Splitter");
        graph.AddFilter(muxer, "DV Muxer");
        graph.AddFilter(sink, "Sink");
        hr = graph.Connect(source->GetPin(0), sink->GetPin(0));
        if (Failed(hr))
            return hr;
        graph.SetSyncSource(nullptr);
        for (BasePin *p : splitter->EnumPins())
            if (p->Direction() == PinDirection::Output && p->IsConnected())
                seeking = p->GetSeeking();
        return seeking ? S_OK : E_UNEXPECTED;
    }

    // Seeks, runs until end of stream, and gives what arrived.
    std::vector<RecordedSample> PlayFrom(REFERENCE_TIME Position)
    {
        graph.Stop();
        sink->ClearRecord();
        seeking->SetPositions(&Position, AM_SEEKING_AbsolutePositioning, nullptr,
                              AM_SEEKING_NoPositioning);
        graph.Run();
        orvane::testing::WaitUntil([&] { return sink->EndOfStreamCount() != 0; });
        graph.Stop();
        return sink->Samples();
    }
};

class SplitterFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Files::Get().ok)
            GTEST_SKIP() << "ffmpeg is needed to make the DV fixtures";
    }
};

struct Case {
    const char *name;
    bool pal;
    bool type1;
    bool odd; // rate written as frame time / 1e7
    // The header gives a rate of no standard and the splitter is told the standard's frame
    // time: the frames lie on that standard's grid.
    bool rate24 = false;
};

class SeekCases : public SplitterFiles, public ::testing::WithParamInterface<Case> {};

} // namespace

TEST_P(SeekCases, EverySoughtFrameArrivesFirstAndExact)
{
    const Case c = GetParam();
    const Fixture &f = c.pal ? Files::Get().pal : Files::Get().ntsc;
    const std::string file = c.rate24  ? (c.type1 ? f.type1Rate24 : f.type2Rate24)
                             : c.type1 ? f.type1
                                       : (c.odd ? f.type2Odd : f.type2);
    const int64_t ft = c.pal ? 400000 : 333667;
    const int64_t n = int64_t(f.frames.size());

    Graph g;
    ASSERT_EQ(g.Build(file, c.rate24 ? ft : 0), S_OK);
    REFERENCE_TIME duration = 0;
    ASSERT_EQ(g.seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, n * ft);

    for (int64_t frame : {int64_t(0), int64_t(1), n / 2, n - 1}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Inside the frame, not at its start: the frame itself comes first.
        const REFERENCE_TIME pos = frame * ft + ft / 2;
        const auto got = g.PlayFrom(pos);
        ASSERT_EQ(int64_t(got.size()), n - frame);
        const auto &first = got.front();
        const auto &want = f.frames[size_t(frame)];
        EXPECT_EQ(TimecodeOf(first.data), TimecodeOf(want));
        if (c.type1) {
            EXPECT_EQ(first.data, want);
        } else {
            EXPECT_TRUE(SameExceptAudio(first.data, want));
        }
        if (c.pal && !c.type1) { // one 1920-sample run per frame: the audio comes back too
            size_t d = 0;
            while (d < want.size() && first.data[d] == want[d])
                ++d;
            EXPECT_EQ(d, want.size())
                << "first difference at block " << d / 80 << " byte " << d % 80 << ": "
                << int(first.data[d]) << " vs " << int(want[d]);
        }
        ASSERT_TRUE(first.time.has_value());
        EXPECT_EQ(first.time->first, frame * ft - pos); // true start, relative to the segment
        EXPECT_EQ(first.time->second - first.time->first, ft);
        ASSERT_TRUE(first.mediaTime.has_value());
        EXPECT_EQ(first.mediaTime->first, frame);
        ASSERT_FALSE(g.sink->Segments().empty());
        EXPECT_EQ(g.sink->Segments().front().first, pos);
        EXPECT_EQ(TimecodeOf(got.back().data), TimecodeOf(f.frames.back()));
    }
    // At or past the end: only end of stream.
    for (REFERENCE_TIME pos : {n * ft, n * ft + 5 * ft}) {
        EXPECT_TRUE(g.PlayFrom(pos).empty());
        EXPECT_EQ(g.sink->EndOfStreamCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DvAvi, SeekCases,
    ::testing::Values(Case{"PalType1", true, true, false}, Case{"NtscType1", false, true, false},
                      Case{"PalType2", true, false, false}, Case{"NtscType2", false, false, false},
                      Case{"PalType2RateAsFrameTime", true, false, true},
                      Case{"NtscType2RateAsFrameTime", false, false, true},
                      Case{"PalType1Rate24GivenPal", true, true, false, true},
                      Case{"PalType2Rate24GivenPal", true, false, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SplitterFiles, ASeekWhileRunningStartsANewSegmentAtOnce)
{
    const Fixture &f = Files::Get().pal;
    Graph g;
    ASSERT_EQ(g.Build(f.type2), S_OK);
    g.graph.Run();
    orvane::testing::WaitUntil([&] { return g.sink->EndOfStreamCount() != 0; });
    ASSERT_EQ(g.sink->EndOfStreamCount(), 1);
    g.sink->ClearRecord();

    REFERENCE_TIME pos = 10 * 400000;
    ASSERT_EQ(g.seeking->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr,
                                      AM_SEEKING_NoPositioning),
              S_OK);
    orvane::testing::WaitUntil([&] { return g.sink->EndOfStreamCount() != 0; });
    g.graph.Stop();
    const auto got = g.sink->Samples();
    ASSERT_EQ(got.size(), f.frames.size() - 10);
    EXPECT_EQ(got.front().data, f.frames[10]);
    EXPECT_TRUE(got.front().discontinuity);
    ASSERT_FALSE(g.sink->Segments().empty());
    EXPECT_EQ(g.sink->Segments().back().first, pos);
    REFERENCE_TIME current = 0;
    g.seeking->GetCurrentPosition(&current);
    EXPECT_EQ(current, pos);
}

TEST_F(SplitterFiles, OnlyDvFilesReachAnInterleavedDvInput)
{
    TempDir dir;
    const Fixture &f = Files::Get().ntsc;
    const std::string mpeg4 = dir.File("mpeg4.avi"), videoOnly = dir.File("video-only.avi"),
                      raw = dir.File("raw.dv");
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "5",
                           "-c:v", "mpeg4", "-f", "avi", mpeg4}));
    ASSERT_TRUE(RunFfmpeg({"-i", f.raw, "-c", "copy", "-an", "-f", "avi", videoOnly}));
    WriteFile(raw, ReadFile(f.raw));
    const struct {
        std::string file;
        bool connects;
    } cases[] = {
        {mpeg4, false},    // an AVI, but not DV
        {raw, false},      // DV, but not in an AVI
        {videoOnly, true}, // Type-2 without audio: the frames go on with their own audio
    };
    for (const auto &c : cases) {
        Graph g;
        EXPECT_EQ(Succeeded(g.Build(c.file)), c.connects) << c.file;
        if (c.connects) {
            const auto got = g.PlayFrom(0);
            ASSERT_EQ(got.size(), f.frames.size());
            EXPECT_EQ(got[7].data, f.frames[7]);
        }
    }
}

namespace {

// Takes one sample and then answers S_FALSE, as a renderer that wants no more.
class RefusingSink : public BaseFilter {
public:
    RefusingSink() : BaseFilter("Refuser", &lock_), pin_(this) {}
    ~RefusingSink() override { Stop(); }
    int GetPinCount() override { return 1; }
    BasePin *GetPin(int) override { return &pin_; }
    std::atomic<int> received{0};

private:
    class Pin : public RenderedInputPin {
    public:
        explicit Pin(RefusingSink *F) : RenderedInputPin("In", F, &F->lock_), owner_(F) {}
        HRESULT CheckMediaType(const MediaType *T) override
        {
            return T->majortype == MEDIATYPE_Interleaved ? S_OK : S_FALSE;
        }
        HRESULT Receive(const SamplePtr &) override
        {
            ++owner_->received;
            return S_FALSE;
        }

    private:
        RefusingSink *owner_;
    };
    CritSec lock_;
    Pin pin_;
};

} // namespace

TEST_F(SplitterFiles, WhatIsThrownDownstreamEndsTheStreamAndTheGraphHearsIt)
{
    // It ended the program: the splitter's worker had no boundary.
    Graph g;
    ASSERT_EQ(g.Build(Files::Get().pal.type2), S_OK);
    std::atomic<int> samples{0};
    g.sink->OnSample = [&](const RecordedSample &) {
        if (++samples == 3)
            throw std::runtime_error("injected fault");
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        samples = 0;
        g.sink->ClearRecord();
        REFERENCE_TIME pos = 0;
        g.seeking->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr,
                                AM_SEEKING_NoPositioning);
        g.graph.Run();
        long code = 0;
        intptr_t p1 = 0, p2 = 0;
        ASSERT_TRUE(orvane::testing::WaitUntil(
            [&] { return g.graph.GetEvent(code, p1, p2) && code == EC_ERRORABORT; }));
        EXPECT_EQ(HRESULT(p1), E_UNEXPECTED);
        ASSERT_TRUE(orvane::testing::WaitUntil([&] { return g.sink->EndOfStreamCount() == 1; }));
        EXPECT_EQ(g.sink->Count(), 3u);
        // The next run reads again: the worker is still there.
        g.graph.Stop();
    }
}

TEST_F(SplitterFiles, ARefusedFrameStopsTheReading)
{
    for (bool type1 : {false, true}) {
        const Fixture &f = Files::Get().pal;
        FilterGraph graph;
        FilterPtr source;
        ASSERT_EQ(FileSourceFilter::Create(type1 ? f.type1 : f.type2, source), S_OK);
        auto splitter = AviSplitter::Create();
        auto sink = std::make_shared<RefusingSink>();
        graph.AddFilter(source, "Source");
        graph.AddFilter(splitter, "AVI Splitter");
        graph.AddFilter(DvMuxer::Create(), "DV Muxer");
        graph.AddFilter(sink, "Sink");
        ASSERT_EQ(graph.Connect(source->GetPin(0), sink->GetPin(0)), S_OK);
        auto *split = static_cast<AviSplitter *>(splitter.get());
        REFERENCE_TIME pos = 5 * 400000;
        split->GetSeeking()->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr,
                                          AM_SEEKING_NoPositioning);
        const uint64_t before = split->File()->BytesRead();
        graph.Run();
        orvane::testing::WaitUntil([&] { return sink->received != 0; });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(sink->received, 1) << (type1 ? "Type-1" : "Type-2");
        // One frame, and for Type-2 the audio chunk that goes with it.
        EXPECT_LE(split->File()->BytesRead() - before, 144000u + 2 * 7680u);
        graph.Stop();
    }
}

// Seek + read of one frame: through the splitter (stop, seek, run, first frame arrives, as the
// engine's terminal does it) against bare libavformat on the same Type-2 file, and the AVI
// reader alone. The ratio splitter / libavformat is the figure that matters.
#include "platform/graph/filter_graph.h"
#include "platform/media/avi_splitter.h"
#include "platform/media/dv_muxer.h"
#include "platform/media/file_source.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/riff_reader.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

using namespace orvane;
using namespace orvane::media;

namespace {

constexpr int kSeconds = 20;
// Seek positions are a frame index times this: frame 12 starts at 4800000.
constexpr int64_t kFrameTime = 400000;

// frames stays 0 when the raw DV or the Type-2 file cannot be made, and every benchmark checks for
// that and skips.
struct File {
    testing::TempDir dir;
    std::string path;
    int frames = 0;
    File()
    {
        const std::string raw = dir.File("bench.dv");
        path = dir.File("bench.avi");
        if (testing::MakeRawDv(raw, true, kSeconds) && testing::MakeType2(raw, path))
            frames = int(testing::ReadRawFrames(raw, true).size());
    }
};

// The function-local static builds the file once, on first use, and the benchmarks below share it.
File &TheFile()
{
    static File f;
    return f;
}

// A renderer that takes one frame per run and then holds the stream, as the terminal's gate.
class GateSink : public BaseFilter {
public:
    GateSink() : BaseFilter("Gate", &lock_), pin_(this) {}
    // Stopping first lets Inactive release a Receive still waiting on cv_ before the mutex and the
    // pin go away.
    ~GateSink() override { Stop(); }
    int GetPinCount() override { return 1; }
    BasePin *GetPin(int) override { return &pin_; }
    // open_ lets exactly one sample through; clearing got_ makes WaitFrame wait for that sample,
    // not for one from an earlier run.
    void Arm()
    {
        std::lock_guard<std::mutex> g(m_);
        got_ = false;
        open_ = true;
    }
    // There is no timeout: a run that never delivers a sample leaves the benchmark waiting here.
    void WaitFrame()
    {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [&] { return got_; });
    }

private:
    class Pin : public RenderedInputPin {
    public:
        explicit Pin(GateSink *F) : RenderedInputPin("In", F, &F->lock_), owner_(F) {}
        HRESULT CheckMediaType(const MediaType *) override { return S_OK; }
        // The first sample after Arm is marked and its last byte is touched; then every sample,
        // that one included, stays here until Inactive sets stopping_ or the pin is flushing, so
        // nothing else reaches the gate in that run.
        HRESULT Receive(const SamplePtr &S) override
        {
            std::unique_lock<std::mutex> l(owner_->m_);
            if (owner_->open_) {
                owner_->open_ = false;
                owner_->got_ = true;
                benchmark::DoNotOptimize(S->GetPointer()[S->GetActualDataLength() - 1]);
                owner_->cv_.notify_all();
            }
            owner_->cv_.wait(l, [&] { return owner_->stopping_ || IsFlushing(); });
            return S_FALSE;
        }
        // Clearing stopping_ on each start makes the new run hold its samples again.
        HRESULT Active() override
        {
            std::lock_guard<std::mutex> g(owner_->m_);
            owner_->stopping_ = false;
            return RenderedInputPin::Active();
        }
        // Setting stopping_ and waking cv_ lets a Receive held from the last run return.
        HRESULT Inactive() override
        {
            std::lock_guard<std::mutex> g(owner_->m_);
            owner_->stopping_ = true;
            owner_->cv_.notify_all();
            return S_OK;
        }

    private:
        GateSink *owner_;
    };
    CritSec lock_;
    Pin pin_;
    std::mutex m_;
    std::condition_variable cv_;
    // All three flags are read and written only under m_.
    bool got_ = false, open_ = false, stopping_ = false;
};

// A 31-bit linear congruential step, so the state stays a non-negative int. Each benchmark starts
// it at 1, so they all visit the same frames. From 1 the state becomes 1103527590, which gives
// frame 90 if there are 500 frames. frames must not be 0, which the callers check first.
int NextFrame(int &state, int frames)
{
    state = int((uint32_t(state) * 1103515245u + 12345u) & 0x7FFFFFFF);
    return state % frames;
}

void BM_LibavformatSeekRead(benchmark::State &state)
{
    File &f = TheFile();
    if (!f.frames) {
        state.SkipWithError("ffmpeg is needed to make the file");
        return;
    }
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, f.path.c_str(), nullptr, nullptr) < 0) {
        state.SkipWithError("libavformat cannot open the file");
        return;
    }
    const int video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket *pkt = av_packet_alloc();
    int seed = 1;
    for (auto _ : state) {
        const int frame = NextFrame(seed, f.frames);
        // AVSEEK_FLAG_ANY allows a landing on any frame, not only a key frame. The loop then drops
        // packets of other streams until the first video packet.
        av_seek_frame(ctx, video, frame, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD);
        while (av_read_frame(ctx, pkt) >= 0) {
            const bool done = pkt->stream_index == video;
            if (done)
                benchmark::DoNotOptimize(pkt->data[pkt->size - 1]);
            av_packet_unref(pkt);
            if (done)
                break;
        }
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
}

void SplitterSeekRead(benchmark::State &state, bool WithMuxer)
{
    File &f = TheFile();
    if (!f.frames) {
        state.SkipWithError("ffmpeg is needed to make the file");
        return;
    }
    FilterGraph graph;
    FilterPtr source;
    FileSourceFilter::Create(f.path, source);
    FilterPtr splitter = AviSplitter::Create(), muxer = DvMuxer::Create();
    auto sink = std::make_shared<GateSink>();
    graph.AddFilter(source, "Source");
    graph.AddFilter(splitter, "AVI Splitter");
    if (WithMuxer)
        graph.AddFilter(muxer, "DV Muxer");
    graph.AddFilter(sink, "Gate");
    graph.ConnectDirect(source->GetPin(0), splitter->GetPin(0), nullptr);
    BasePin *out = splitter->GetPin(1);
    // With the muxer, Connect leaves the graph to find the link through the filters added. Without
    // it, the splitter's output pin is joined to the gate directly.
    if (Failed(WithMuxer ? graph.Connect(out, sink->GetPin(0))
                         : graph.ConnectDirect(out, sink->GetPin(0), nullptr))) {
        state.SkipWithError("the graph does not connect");
        return;
    }
    // Without a sync source, delivery is not paced by the samples' times, so only the seek and
    // read are timed.
    graph.SetSyncSource(nullptr);
    IMediaSeeking *seeking = splitter->GetSeeking();
    int seed = 1;
    for (auto _ : state) {
        REFERENCE_TIME pos = REFERENCE_TIME(NextFrame(seed, f.frames)) * kFrameTime;
        // The order matters. Stop releases the held sample, the seek is made while stopped, and
        // Arm comes before Run so the frame caught is the first one after the seek.
        graph.Stop();
        seeking->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr,
                              AM_SEEKING_NoPositioning);
        sink->Arm();
        graph.Run();
        sink->WaitFrame();
    }
    graph.Stop();
}

void BM_SplitterSeekRead(benchmark::State &state)
{
    SplitterSeekRead(state, false);
}

void BM_SplitterAndMuxerSeekRead(benchmark::State &state)
{
    SplitterSeekRead(state, true);
}

void BM_AviReaderReadSample(benchmark::State &state)
{
    File &f = TheFile();
    AviFile file;
    if (!f.frames || file.Open(f.path) != AviStatus::Ok) {
        state.SkipWithError("no file");
        return;
    }
    const int video = file.FindStream(FourCC("vids"));
    // Large enough for one PAL DV frame of 144000 bytes. ReadSample's result is not checked.
    std::vector<uint8_t> buf(144000);
    int seed = 1;
    for (auto _ : state) {
        file.ReadSample(video, size_t(NextFrame(seed, f.frames)), buf.data(), buf.size());
        benchmark::DoNotOptimize(buf.back());
    }
}

} // namespace

BENCHMARK(BM_LibavformatSeekRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterSeekRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterAndMuxerSeekRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AviReaderReadSample)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

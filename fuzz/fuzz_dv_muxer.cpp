// DV frames and the PCM beside them come from files of any program: whatever the frames hold,
// however the audio is cut into samples, stamped, late or early, the DV muxer must let every
// frame it is given leave once, at the stream's frame size, and reach the end of the stream.
//
// The muxer is driven as the splitter drives it: a video frame or an audio chunk at a time,
// stamped with frame and sample numbers, each input a new segment (as after a seek) of a graph
// kept running across inputs, one per frame system, audio rate and delivery path (a graph per
// input, with its pools and threads, costs many times the muxer's own work).
//
// Input: a flags byte, the first frame number, the number of audio chunks (0 to 7; with the top
// bit set, the stream is flushed after the first frame, as by a seek) with three bytes each,
// then the frame bytes: a whole frame when there are enough of them, else
// repeated over the frame.
//   flags: bit 0 the 625-line system; bits 1-2 the audio rate (48000, 44100, 32000, or 22050,
//   which the muxer does not take, so that no audio is joined); bit 3 the copy path (the pool
//   downstream is larger than the video pool); bits 4-5 the number of frames less one; bit 6
//   each frame's audio comes before it; bit 7 the video ends before the audio.
//   chunk: two bytes of size in bytes (times four when the top bit of the third is set), then
//   where it starts: 0x7F without a sample number, else the low six bits a signed step in
//   units of 64 samples from where the chunk before ended (or from the first frame's audio).
#include "platform/graph/filter_graph.h"
#include "platform/media/dv_muxer.h"
#include "platform/media/dv_stream_format.h"
#include "platform/media/media_ids.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace orvane;
using namespace orvane::media;

namespace {

constexpr size_t kFrame625 = 144000, kFrame525 = 120000;
constexpr long kMaxChunk = 65535 * 4;
const uint32_t kRates[] = {48000, 44100, 32000, 22050};

// A splitter's two output pins without its file: the harness hands each sample over itself.
class Source : public BaseFilter {
public:
    Source(bool Pal, uint32_t Rate)
        : BaseFilter("Source", &lock_), video_(this, VideoType(Pal), long(FrameSize(Pal))),
          audio_(this, AudioType(Rate), kMaxChunk)
    {
    }
    int GetPinCount() override { return 2; }
    BasePin *GetPin(int Index) override
    {
        return Index == 0 ? &video_ : Index == 1 ? static_cast<BasePin *>(&audio_) : nullptr;
    }

    class Pin : public BaseOutputPin {
    public:
        Pin(Source *S, MediaType Type, long Size)
            : BaseOutputPin("Out", S, S->FilterLock()), type_(std::move(Type)), size_(Size)
        {
        }
        HRESULT GetMediaType(int Position, MediaType *Type) override
        {
            if (Position != 0)
                return VFW_S_NO_MORE_ITEMS;
            *Type = type_;
            return S_OK;
        }
        HRESULT CheckMediaType(const MediaType *Type) override
        {
            return Type && Type->majortype == type_.majortype ? S_OK : S_FALSE;
        }

    protected:
        HRESULT DecideBufferSize(IMemAllocator *Allocator, AllocatorProperties &Request) override
        {
            AllocatorProperties want = Request, actual;
            want.cBuffers = std::max<long>(want.cBuffers, 2);
            want.cbBuffer = std::max(want.cbBuffer, size_);
            want.cbAlign = std::max<long>(want.cbAlign, 1);
            return Allocator->SetProperties(want, actual);
        }

    private:
        MediaType type_;
        long size_;
    };
    Pin &Video() { return video_; }
    Pin &Audio() { return audio_; }

    static size_t FrameSize(bool Pal) { return Pal ? kFrame625 : kFrame525; }

private:
    static MediaType VideoType(bool Pal)
    {
        MediaType t;
        t.majortype = MEDIATYPE_Video;
        t.subtype = MEDIASUBTYPE_dvsd;
        t.formattype = FORMAT_VideoInfo;
        VideoInfoHeader vih;
        vih.AvgTimePerFrame = Pal ? 400000 : 333667;
        vih.bmiHeader.biWidth = 720;
        vih.bmiHeader.biHeight = Pal ? 576 : 480;
        vih.bmiHeader.biCompression = uint32_t('d' | 'v' << 8 | 's' << 16 | 'd' << 24);
        vih.bmiHeader.biSizeImage = uint32_t(FrameSize(Pal));
        t.SetFormat(vih);
        return t;
    }
    static MediaType AudioType(uint32_t Rate)
    {
        MediaType t;
        t.majortype = MEDIATYPE_Audio;
        t.subtype = MEDIASUBTYPE_PCM;
        t.formattype = FORMAT_WaveFormatEx;
        WaveFormatEx w;
        w.nSamplesPerSec = Rate;
        w.nAvgBytesPerSec = Rate * 4;
        t.SetFormat(w);
        return t;
    }
    CritSec lock_;
    Pin video_, audio_;
};

// Counts what leaves the muxer; asks for more buffers than the video pool has on the copy path.
class Sink : public BaseFilter {
public:
    explicit Sink(long Buffers) : BaseFilter("Sink", &lock_), pin_(this, Buffers) {}
    int GetPinCount() override { return 1; }
    BasePin *GetPin(int Index) override { return Index == 0 ? &pin_ : nullptr; }
    uint32_t GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

    int frames = 0, ends = 0;
    long wrongSize = 0;
    size_t frameSize = 0;

private:
    class Pin : public RenderedInputPin {
    public:
        Pin(Sink *S, long Buffers)
            : RenderedInputPin("In", S, S->FilterLock()), sink_(S), buffers_(Buffers)
        {
        }
        HRESULT CheckMediaType(const MediaType *Type) override
        {
            return Type && Type->majortype == MEDIATYPE_Interleaved ? S_OK
                                                                    : VFW_E_TYPE_NOT_ACCEPTED;
        }
        HRESULT GetAllocatorRequirements(AllocatorProperties &Props) override
        {
            Props = AllocatorProperties{buffers_, 0, 0, 0};
            return S_OK;
        }
        HRESULT Receive(const SamplePtr &Sample) override
        {
            const HRESULT hr = RenderedInputPin::Receive(Sample);
            if (hr != S_OK)
                return hr;
            if (size_t(Sample->GetActualDataLength()) != sink_->frameSize)
                ++sink_->wrongSize;
            ++sink_->frames;
            return S_OK;
        }
        HRESULT EndOfStream() override
        {
            ++sink_->ends;
            return RenderedInputPin::EndOfStream();
        }

    private:
        Sink *sink_;
        long buffers_;
    };
    CritSec lock_;
    Pin pin_;
};

// Source → DV Muxer → Sink, running.
struct Graph {
    FilterGraph graph;
    std::shared_ptr<Source> source;
    std::shared_ptr<Sink> sink;
    bool ok = false;

    Graph(bool Pal, uint32_t Rate, bool Copy)
        : source(std::make_shared<Source>(Pal, Rate)), sink(std::make_shared<Sink>(Copy ? 8 : 1))
    {
        sink->frameSize = Source::FrameSize(Pal);
        FilterPtr muxer = DvMuxer::Create();
        graph.AddFilter(source, "Source");
        graph.AddFilter(muxer, "DV Muxer");
        graph.AddFilter(sink, "Sink");
        // The muxer joins the source's audio pin itself when its rate is one it takes.
        ok = Succeeded(graph.ConnectDirect(&source->Video(), muxer->GetPin(0), nullptr)) &&
             Succeeded(graph.ConnectDirect(muxer->GetPin(2), sink->GetPin(0), nullptr));
        graph.SetSyncSource(nullptr);
        if (ok)
            ok = Succeeded(graph.Run());
    }
    ~Graph() { graph.Stop(), graph.Clear(); }
};

Graph &GraphFor(uint8_t Flags)
{
    static std::map<int, std::unique_ptr<Graph>> graphs;
    const int key = Flags & 15;
    auto &g = graphs[key];
    if (!g)
        g = std::make_unique<Graph>(Flags & 1, kRates[(Flags >> 1) & 3], Flags & 8);
    return *g;
}

// Out[0, Size) filled with Body repeated, by block copies: a loop over the frame's bytes,
// instrumented for coverage, would cost more than the muxer under test. Left as it is for an
// empty Body.
void FillRepeated(uint8_t *Out, size_t Size, const uint8_t *Body, size_t BodySize)
{
    if (BodySize == 0 || Size == 0)
        return;
    size_t filled = std::min(BodySize, Size);
    std::memcpy(Out, Body, filled);
    while (filled < Size) {
        const size_t n = std::min(filled, Size - filled);
        std::memcpy(Out + filled, Out, n);
        filled += n;
    }
}

struct Chunk {
    long bytes;
    bool stamped;
    int64_t step; // in samples
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t flags = data[0];
    const bool pal = flags & 1;
    const uint32_t rate = kRates[(flags >> 1) & 3];
    const size_t frameSize = Source::FrameSize(pal);
    const int frames = 1 + ((flags >> 4) & 3);
    const bool audioFirst = flags & 64, videoEndsFirst = flags & 128;
    const int64_t firstFrame = data[1];
    const bool flush = data[2] & 0x80;
    size_t at = 3;
    std::vector<Chunk> chunks;
    for (size_t i = 0; i < size_t(data[2] % 8) && at + 3 <= size; ++i, at += 3) {
        const uint8_t where = data[at + 2];
        chunks.push_back({long(data[at] | data[at + 1] << 8) * (where & 0x80 ? 4 : 1),
                          (where & 0x7F) != 0x7F, int64_t(int8_t(where << 2) >> 2) * 64});
    }

    Graph &g = GraphFor(flags);
    if (!g.ok)
        return 0;
    Source::Pin &video = g.source->Video();
    Source::Pin &audio = g.source->Audio();
    const bool joined = audio.IsConnected();
    g.sink->frames = g.sink->ends = 0;
    g.sink->wrongSize = 0;
    video.DeliverNewSegment(0, 0, 1.0);
    if (joined)
        audio.DeliverNewSegment(0, 0, 1.0);

    const uint64_t perFrame = uint64_t(rate) * (pal ? 400000 : 333667) / 10000000;
    int64_t nextSample = int64_t(uint64_t(firstFrame) * perFrame);
    const auto sendAudio = [&](int Frame) {
        for (size_t c = size_t(Frame); joined && c < chunks.size(); c += size_t(frames)) {
            SamplePtr s;
            if (Failed(audio.GetDeliveryBuffer(s, nullptr, nullptr, 0)) || !s)
                std::abort();
            const long bytes = std::min(chunks[c].bytes, s->GetSize());
            std::memset(s->GetPointer(), 0x5A ^ int(c), size_t(bytes)); // chunks that differ
            s->SetActualDataLength(bytes);
            if (chunks[c].stamped) {
                int64_t start = std::max<int64_t>(0, nextSample + chunks[c].step);
                int64_t end = start + bytes / 4;
                s->SetMediaTime(&start, &end);
                nextSample = end;
            } else {
                s->SetMediaTime(nullptr, nullptr);
                nextSample += bytes / 4;
            }
            audio.Deliver(s);
        }
    };
    const uint8_t *body = data + at;
    const size_t bodySize = size - at;
    for (int f = 0; f < frames; ++f) {
        if (audioFirst)
            sendAudio(f);
        SamplePtr s;
        if (Failed(video.GetDeliveryBuffer(s, nullptr, nullptr, 0)) || !s ||
            s->GetSize() < long(frameSize))
            std::abort();
        uint8_t *frame = s->GetPointer();
        std::memset(frame, 0, frameSize);
        FillRepeated(frame, frameSize, body, bodySize);
        frame[frameSize - 1 - size_t(f)] ^= 0x5A; // frames that differ
        s->SetActualDataLength(long(frameSize));
        int64_t n = firstFrame + f, e = n + 1;
        s->SetMediaTime(&n, &e);
        video.Deliver(s);
        if (!audioFirst)
            sendAudio(f);
        if (f == 0 && flush) {
            video.DeliverBeginFlush();
            audio.DeliverBeginFlush();
            video.DeliverEndFlush();
            audio.DeliverEndFlush();
            video.DeliverNewSegment(0, 0, 1.0);
            audio.DeliverNewSegment(0, 0, 1.0);
        }
    }
    if (videoEndsFirst || !joined)
        video.DeliverEndOfStream();
    if (joined)
        audio.DeliverEndOfStream();
    if (!videoEndsFirst && joined)
        video.DeliverEndOfStream();

    // Every frame leaves once, whole (but the one a flush dropped), and the end of the stream
    // follows them.
    if (g.sink->frames > frames || g.sink->frames < frames - int(flush) || g.sink->wrongSize != 0 ||
        g.sink->ends != 1)
        std::abort();
    return 0;
}

// DV frames and the PCM beside them come from files of any program: whatever the frames hold,
// whatever the audio format and chunk sizes of a Type-2 file, the input graph (source, splitter,
// DV muxer) must deliver frames of the file's frame size, no more than the file holds, and
// reach its end.
//
// Input: a flags byte (system, audio rate, channels and bits), the number of frames (1 to 3),
// the number of audio chunks (0 to 7) with two bytes of size each, then the frame bytes: a
// whole frame when there are enough of them, else repeated over the frame.
#include "platform/graph/filter_graph.h"
#include "platform/media/avi_splitter.h"
#include "platform/media/avi_writer.h" // the header structures and flags
#include "platform/media/dv_muxer.h"
#include "platform/media/file_source.h"
#include "platform/media/media_ids.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace orvane;
using namespace orvane::media;

namespace {

constexpr size_t kFrame625 = 144000, kFrame525 = 120000;

class Sink : public BaseFilter {
public:
    static std::shared_ptr<Sink> Create() { return std::shared_ptr<Sink>(new Sink); }
    int GetPinCount() override { return 1; }
    BasePin *GetPin(int Index) override { return Index == 0 ? &pin_ : nullptr; }
    uint32_t GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

    std::atomic<int> frames{0};
    bool ended = false; // under m
    std::mutex m;
    std::condition_variable cv;
    std::atomic<long> wrongSize{0};
    size_t frameSize = 0;

private:
    class Pin : public RenderedInputPin {
    public:
        explicit Pin(Sink *S) : RenderedInputPin("In", S, S->FilterLock()), sink_(S) {}
        HRESULT CheckMediaType(const MediaType *Type) override
        {
            return Type && Type->majortype == MEDIATYPE_Interleaved ? S_OK
                                                                    : VFW_E_TYPE_NOT_ACCEPTED;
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
            {
                std::lock_guard<std::mutex> l(sink_->m);
                sink_->ended = true;
            }
            sink_->cv.notify_all();
            return RenderedInputPin::EndOfStream();
        }

    private:
        Sink *sink_;
    };
    Sink() : BaseFilter("Sink", &lock_), pin_(this) {}
    CritSec lock_;
    Pin pin_;
};

std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> Le32s)
{
    std::vector<uint8_t> v;
    for (uint32_t x : Le32s)
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(x >> (8 * i)));
    return v;
}

// A Type-2 DV AVI (a DV video stream and a PCM stream, with an 'idx1' index) built in one
// buffer kept across inputs, for one write.
struct AviBuilder {
    AviStreamHeader video, audio;
    std::vector<uint8_t> bmi, wfx;
    uint32_t microSecPerFrame = 0, height = 0;

    AviBuilder() { movi_.clear(); }

    void Chunk(int Stream, const uint8_t *Data, uint32_t Size, uint32_t Units)
    {
        Stream == 0 ? (video.dwLength += Units) : (audio.dwLength += Units);
        AviStreamHeader &h = Stream == 0 ? video : audio;
        h.dwSuggestedBufferSize = std::max(h.dwSuggestedBufferSize, Size);
        const uint32_t id = FourCC(Stream == 0 ? "00dc" : "01wb");
        index_.push_back({id, AVIIF_KEYFRAME, uint32_t(movi_.size() + 4), Size});
        Put32(movi_, id);
        Put32(movi_, Size);
        movi_.insert(movi_.end(), Data, Data + Size);
        if (Size & 1)
            movi_.push_back(0);
    }

    const std::vector<uint8_t> &Finish()
    {
        std::vector<uint8_t> &out = Buffer();
        out.clear();
        const auto list = [&](uint32_t Riff, uint32_t Type) {
            const size_t at = out.size();
            Put32(out, Riff);
            Put32(out, 0);
            Put32(out, Type);
            return at;
        };
        const auto close = [&](size_t At) { Set32(out, At + 4, uint32_t(out.size() - At - 8)); };
        const size_t riff = list(FourCC("RIFF"), FourCC("AVI "));
        const size_t hdrl = list(FourCC("LIST"), FourCC("hdrl"));
        Put32(out, FourCC("avih"));
        Put32(out, 56);
        for (uint32_t v :
             {microSecPerFrame, 0u, 0u, AVIF_HASINDEX | AVIF_ISINTERLEAVED, video.dwLength, 0u, 2u,
              video.dwSuggestedBufferSize, 720u, height, 0u, 0u, 0u, 0u})
            Put32(out, v);
        for (const auto *s : {&video, &audio}) {
            const size_t strl = list(FourCC("LIST"), FourCC("strl"));
            Put32(out, FourCC("strh"));
            Put32(out, 56);
            for (uint32_t v : {s->fccType, s->fccHandler, s->dwFlags,
                               uint32_t(s->wPriority) | uint32_t(s->wLanguage) << 16,
                               s->dwInitialFrames, s->dwScale, s->dwRate, s->dwStart, s->dwLength,
                               s->dwSuggestedBufferSize, s->dwQuality, s->dwSampleSize, 0u, 0u})
                Put32(out, v);
            const std::vector<uint8_t> &format = s == &video ? bmi : wfx;
            Put32(out, FourCC("strf"));
            Put32(out, uint32_t(format.size()));
            out.insert(out.end(), format.begin(), format.end());
            if (format.size() & 1)
                out.push_back(0);
            close(strl);
        }
        close(hdrl);
        Put32(out, FourCC("LIST"));
        Put32(out, uint32_t(movi_.size() + 4));
        Put32(out, FourCC("movi"));
        out.insert(out.end(), movi_.begin(), movi_.end());
        Put32(out, FourCC("idx1"));
        Put32(out, uint32_t(16 * index_.size()));
        for (const Entry &e : index_)
            for (uint32_t v : {e.id, e.flags, e.offset, e.size})
                Put32(out, v);
        close(riff);
        return out;
    }

private:
    struct Entry {
        uint32_t id, flags, offset, size;
    };
    static std::vector<uint8_t> &Buffer()
    {
        static std::vector<uint8_t> buffer;
        return buffer;
    }
    static void Put32(std::vector<uint8_t> &V, uint32_t X)
    {
        const uint8_t b[4] = {uint8_t(X), uint8_t(X >> 8), uint8_t(X >> 16), uint8_t(X >> 24)};
        V.insert(V.end(), b, b + 4);
    }
    static void Set32(std::vector<uint8_t> &V, size_t At, uint32_t X)
    {
        for (int i = 0; i < 4; ++i)
            V[At + size_t(i)] = uint8_t(X >> (8 * i));
    }
    static std::vector<uint8_t> &Movi()
    {
        static std::vector<uint8_t> movi;
        return movi;
    }
    std::vector<uint8_t> &movi_ = Movi();
    std::vector<Entry> index_;
};

// Out[0, Size) filled with Body repeated, by block copies: a loop over the frame's bytes,
// instrumented for coverage, would cost more than the graph under test. Left as it is for an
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

// The audio bytes of every chunk, made once.
const std::vector<uint8_t> &Pcm()
{
    static const std::vector<uint8_t> pcm = [] {
        std::vector<uint8_t> v(65536 * 4);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = uint8_t(i * 7);
        return v;
    }();
    return pcm;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t flags = data[0];
    const bool pal = flags & 1;
    const size_t frameSize = pal ? kFrame625 : kFrame525;
    static const uint32_t kRates[] = {48000, 44100, 32000, 22050};
    const uint32_t rate = kRates[(flags >> 1) & 3];
    const uint16_t channels = flags & 8 ? 1 : 2, bits = flags & 16 ? 8 : 16;
    const size_t frames = 1 + data[1] % 3, chunks = data[2] % 8;
    size_t at = 3;
    std::vector<uint32_t> chunkSizes;
    for (size_t i = 0; i < chunks && at + 2 <= size; ++i, at += 2)
        chunkSizes.push_back(uint32_t(data[at] | data[at + 1] << 8) * (flags & 32 ? 4u : 1u));
    const uint8_t *body = data + at;
    const size_t bodySize = size - at;
    static std::vector<uint8_t> frame;
    frame.assign(frameSize, 0);
    FillRepeated(frame.data(), frameSize, body, bodySize);

    // One memory file for every input, rewritten in place: a new file per input would cost
    // its pages again each time.
    static const int fd = ::memfd_create("dvmux", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    {
        const uint32_t frameTime = pal ? 400000 : 333667;
        const uint16_t align = uint16_t(channels * bits / 8);
        AviBuilder avi;
        avi.video.fccType = FourCC("vids");
        avi.video.fccHandler = FourCC("dvsd");
        avi.video.dwScale = frameTime;
        avi.video.dwRate = 10000000;
        avi.bmi = Bytes({40, 720, pal ? 576u : 480u, 1u | 24u << 16, FourCC("dvsd"),
                         uint32_t(frameSize), 0, 0, 0, 0});
        avi.audio.fccType = FourCC("auds");
        avi.audio.dwScale = align;
        avi.audio.dwRate = rate * align;
        avi.audio.dwSampleSize = align;
        avi.wfx = Bytes({1u | uint32_t(channels) << 16, rate, rate * align,
                         uint32_t(align) | uint32_t(bits) << 16});
        avi.wfx.push_back(0), avi.wfx.push_back(0);
        avi.microSecPerFrame = frameTime / 10;
        avi.height = pal ? 576 : 480;
        const std::vector<uint8_t> &pcm = Pcm();
        for (size_t f = 0; f < frames; ++f) {
            frame[frameSize - 1 - f] ^= 0x5A; // frames that differ
            avi.Chunk(0, frame.data(), uint32_t(frameSize), 1);
            for (size_t c = f; c < chunkSizes.size(); c += frames)
                avi.Chunk(1, pcm.data(), std::min<uint32_t>(chunkSizes[c], uint32_t(pcm.size())),
                          align ? chunkSizes[c] / align : 0);
        }
        const std::vector<uint8_t> &file = avi.Finish();
        if (::pwrite(fd, file.data(), file.size(), 0) != ssize_t(file.size()) ||
            ::ftruncate(fd, off_t(file.size())) != 0)
            return 0;
    }

    {
        FilterGraph g;
        FilterPtr source;
        auto sink = Sink::Create();
        sink->frameSize = frameSize;
        if (Succeeded(FileSourceFilter::Create(path, source))) {
            g.AddFilter(source, "Source");
            g.AddFilter(AviSplitter::Create(), "AVI Splitter");
            g.AddFilter(DvMuxer::Create(), "DV Muxer");
            g.AddFilter(sink, "Sink");
            if (Succeeded(g.Connect(source->GetPin(0), sink->GetPin(0)))) {
                g.SetSyncSource(nullptr);
                g.Run();
                bool ended;
                {
                    std::unique_lock<std::mutex> l(sink->m);
                    ended =
                        sink->cv.wait_for(l, std::chrono::seconds(5), [&] { return sink->ended; });
                }
                g.Stop();
                if (!ended || sink->wrongSize != 0 || size_t(sink->frames) > frames)
                    std::abort();
            }
            g.Clear();
        }
    }
    return 0;
}

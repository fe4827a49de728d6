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
#include "platform/media/avi_writer.h"
#include "platform/media/dv_muxer.h"
#include "platform/media/file_source.h"
#include "platform/media/media_ids.h"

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
    std::vector<uint8_t> frame(frameSize, 0);
    for (size_t i = 0; i < frameSize && bodySize; ++i)
        frame[i] = body[bodySize >= frameSize ? i : i % bodySize];

    const int fd = ::memfd_create("dvmux", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    {
        AviWriter w(AviWriter::kDefaultRiffLimit);
        if (!w.Open(path, false)) {
            ::close(fd);
            return 0;
        }
        const uint32_t frameTime = pal ? 400000 : 333667;
        AviStreamHeader video;
        video.fccType = FourCC("vids");
        video.fccHandler = FourCC("dvsd");
        video.dwScale = frameTime;
        video.dwRate = 10000000;
        const std::vector<uint8_t> bmi = Bytes({40, 720, pal ? 576u : 480u, 1u | 24u << 16,
                                                FourCC("dvsd"), uint32_t(frameSize), 0, 0, 0, 0});
        w.AddStream(video, bmi, FourCC("00dc"));
        AviStreamHeader audio;
        audio.fccType = FourCC("auds");
        const uint16_t align = uint16_t(channels * bits / 8);
        audio.dwScale = align;
        audio.dwRate = rate * align;
        audio.dwSampleSize = align;
        std::vector<uint8_t> wfx = Bytes({1u | uint32_t(channels) << 16, rate, rate * align,
                                          uint32_t(align) | uint32_t(bits) << 16});
        wfx.push_back(0), wfx.push_back(0);
        w.AddStream(audio, wfx, FourCC("01wb"));
        std::vector<uint8_t> pcm(65536 * 4);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = uint8_t(i * 7);
        for (size_t f = 0; f < frames; ++f) {
            frame[frameSize - 1 - f] ^= 0x5A; // frames that differ
            w.WriteChunk(0, frame.data(), uint32_t(frameSize), true);
            for (size_t c = f; c < chunkSizes.size(); c += frames)
                w.WriteChunk(1, pcm.data(), std::min<uint32_t>(chunkSizes[c], uint32_t(pcm.size())),
                             true, align ? chunkSizes[c] / align : 0);
        }
        w.Close();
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
    ::close(fd);
    return 0;
}

/*
 * Splits an interleaved DV stream into a video stream and a 16-bit stereo PCM stream. Receive
 * hands each whole frame to DeliverAudio, which copies the frame's audio, or silence, into a new
 * sample stamped with the frame's times, and then passes the frame itself on the video pin, whose
 * allocator is the input's so the frame is not copied. The audio rate is fixed by the first frame
 * after activation; first_, frames_ and samples_ are reset in the input pin's Active and used by
 * the receive path. CaptureFilterClasses registers the splitter's factory.
 */
#include "platform/media/dv_splitter.h"

#include "platform/dv/dv_frame.h"
#include "platform/media/dv_pack.h"

#include <algorithm>
#include <cstring>

namespace orvane::media {

namespace {

constexpr uint32_t kDefaultRate = 48000;

// Only whole frames are split; their length tells the system.
bool FrameLengthIs625(size_t Length, bool *Is625)
{
    // Any other length, a partial frame included, is refused, and Receive drops such samples.
    if (Length != dv::kPalFrameSize && Length != dv::kNtscFrameSize)
        return false;
    *Is625 = Length == dv::kPalFrameSize;
    return true;
}

void Put32(std::vector<uint8_t> &v, size_t at, uint32_t x)
{
    // Little-endian, as the format blocks are laid out.
    for (int i = 0; i < 4; ++i)
        v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// VIDEOINFOHEADER (88 bytes) of a 720-wide DV picture.
MediaType DvVideoMediaType(bool Is625)
{
    MediaType t;
    t.majortype = MEDIATYPE_Video;
    t.subtype = MEDIASUBTYPE_dvsd;
    t.bFixedSizeSamples = -1;
    t.lSampleSize = uint32_t(Is625 ? dv::kPalFrameSize : dv::kNtscFrameSize);
    t.formattype = FORMAT_VideoInfo;
    std::vector<uint8_t> f(88, 0);
    // Frame durations in 100-ns units: 400000 is 40 ms, 25 frames a second; 333667 is about 33.37
    // ms.
    const int64_t frameTime = Is625 ? 400000 : 333667;
    for (int i = 0; i < 8; ++i)
        f[32 + size_t(i)] = uint8_t(uint64_t(frameTime) >> (8 * i)); // AvgTimePerFrame
    Put32(f, 40, 40);                                                // biSize
    Put32(f, 44, 720);
    Put32(f, 48, Is625 ? 576 : 480);
    f[52] = 1;  // biPlanes
    f[54] = 24; // biBitCount
    Put32(f, 56, MakeFourCC('d', 'v', 's', 'd'));
    Put32(f, 60, t.lSampleSize);
    t.format = std::move(f);
    return t;
}

bool IsInterleavedDv(const MediaType &T)
{
    return T.majortype == MEDIATYPE_Interleaved && T.subtype == MEDIASUBTYPE_dvsd;
}

} // namespace

MediaType DvPcmMediaType(uint32_t Rate)
{
    MediaType t;
    t.majortype = MEDIATYPE_Audio;
    t.subtype = MEDIASUBTYPE_PCM;
    t.bFixedSizeSamples = -1;
    // One sample is one stereo pair of two 16-bit values.
    t.lSampleSize = 4;
    t.formattype = FORMAT_WaveFormatEx;
    std::vector<uint8_t> f(18, 0);
    f[0] = 1; // WAVE_FORMAT_PCM
    f[2] = 2; // channels
    Put32(f, 4, Rate);
    // Average bytes per second is two channels of two bytes per sample, so 48000 Hz gives 192000.
    Put32(f, 8, Rate * 4);
    f[12] = 4;  // nBlockAlign
    f[14] = 16; // wBitsPerSample
    t.format = std::move(f);
    return t;
}

class DvSplitter::InputPin : public BaseInputPin {
public:
    explicit InputPin(DvSplitter *F) : BaseInputPin("Input", F, &F->lock_), owner_(F) {}
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        return IsInterleavedDv(*Type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(const SamplePtr &Sample) override
    {
        // Anything but S_OK from the base class is returned at once and the frame is not split.
        HRESULT hr = BaseInputPin::Receive(Sample);
        if (hr != S_OK)
            return hr;
        return owner_->Receive(Sample);
    }
    HRESULT GetAllocatorRequirements(AllocatorProperties &Props) override
    {
        // Four buffers each large enough for a 625/50 frame, the larger of the two systems, so a
        // frame of either fits.
        Props.cBuffers = 4;
        Props.cbBuffer = long(dv::kPalFrameSize);
        Props.cbAlign = 1;
        Props.cbPrefix = 0;
        return S_OK;
    }
    HRESULT EndOfStream() override;
    HRESULT Active() override
    {
        // Each run starts over: the next frame chooses the audio rate again and the silence
        // arithmetic counts from zero.
        owner_->first_ = true;
        owner_->frames_ = 0;
        owner_->samples_ = 0;
        return S_OK;
    }

private:
    DvSplitter *owner_;
};

class DvSplitter::VideoPin : public BaseOutputPin {
public:
    explicit VideoPin(DvSplitter *F) : BaseOutputPin("DVVidOut0", F, &F->lock_), owner_(F) {}
    HRESULT GetMediaType(int Position, MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        if (Position < 0)
            return E_INVALIDARG;
        // Only one type, and only once the input is connected, because the input's frame size
        // picks the system.
        if (Position > 0 || !owner_->input_->IsConnected())
            return VFW_S_NO_MORE_ITEMS;
        *Type =
            DvVideoMediaType(owner_->input_->CurrentMediaType().lSampleSize != dv::kNtscFrameSize);
        return S_OK;
    }
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        return Type->majortype == MEDIATYPE_Video && Type->subtype == MEDIASUBTYPE_dvsd
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // The frames are the upstream's samples; nothing to commit here.
    HRESULT Active() override { return S_OK; }
    HRESULT Inactive() override { return S_OK; }

protected:
    HRESULT DecideAllocator(BaseInputPin *Pin, std::shared_ptr<IMemAllocator> &Allocator) override
    {
        // The video pin sends on the input's own samples, so downstream is given the input's
        // allocator, marked read-only, instead of a pool of its own; without an input allocator
        // the base class decides as usual.
        Allocator = owner_->input_->Allocator();
        if (!Allocator)
            return BaseOutputPin::DecideAllocator(Pin, Allocator);
        return Pin->NotifyAllocator(Allocator, true);
    }

private:
    DvSplitter *owner_;
};

class DvSplitter::AudioPin : public BaseOutputPin {
public:
    explicit AudioPin(DvSplitter *F) : BaseOutputPin("AudOut00", F, &F->lock_), owner_(F) {}
    HRESULT GetMediaType(int Position, MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        if (Position < 0)
            return E_INVALIDARG;
        if (Position > 0 || !owner_->input_->IsConnected())
            return VFW_S_NO_MORE_ITEMS;
        // The rate the stream's format block announces, until a frame tells.
        DVINFO info;
        uint32_t rate = kDefaultRate;
        // Zero and 0xFFFFFFFF are both taken as no source pack; the rate field is bits 27-29 as in
        // the frame's own pack, and values 3 to 7 keep the default.
        if (owner_->input_->CurrentMediaType().FormatAs(info) && info.dwDVAAuxSrc != 0 &&
            info.dwDVAAuxSrc != 0xFFFFFFFF) {
            static constexpr uint32_t kRates[] = {48000, 44100, 32000};
            const uint32_t smp = (info.dwDVAAuxSrc >> 27) & 7;
            if (smp < 3)
                rate = kRates[smp];
        }
        *Type = DvPcmMediaType(rate);
        return S_OK;
    }
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        return Type->majortype == MEDIATYPE_Audio && Type->subtype == MEDIASUBTYPE_PCM
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    }

protected:
    HRESULT DecideBufferSize(IMemAllocator *Allocator, AllocatorProperties &Request) override
    {
        AllocatorProperties want, actual;
        // At least four buffers of kDvMaxAudioSamples * 4 = 7776 bytes, so the audio of any frame
        // fits in one sample.
        want.cBuffers = std::max(Request.cBuffers, 4L);
        want.cbBuffer = std::max(Request.cbBuffer, long(kDvMaxAudioSamples * 4));
        want.cbAlign = 1;
        return Allocator->SetProperties(want, actual);
    }

private:
    DvSplitter *owner_;
};

HRESULT DvSplitter::InputPin::EndOfStream()
{
    // Audio ends before video, the same order in which Receive delivers each frame.
    if (owner_->audio_->IsConnected())
        owner_->audio_->DeliverEndOfStream();
    if (owner_->video_->IsConnected())
        owner_->video_->DeliverEndOfStream();
    return S_OK;
}

std::shared_ptr<DvSplitter> DvSplitter::Create()
{
    return std::shared_ptr<DvSplitter>(new DvSplitter());
}

DvSplitter::DvSplitter() : BaseFilter("DV Splitter", &lock_, CLSID_DVSplitter)
{
    input_ = std::make_unique<InputPin>(this);
    video_ = std::make_unique<VideoPin>(this);
    audio_ = std::make_unique<AudioPin>(this);
    // Room for one frame's most stereo pairs, two int16 values each.
    pcm_.resize(2 * kDvMaxAudioSamples);
}

DvSplitter::~DvSplitter()
{
    Stop();
}

BasePin *DvSplitter::GetPin(int Index)
{
    switch (Index) {
    case 0:
        return input_.get();
    case 1:
        return video_.get();
    case 2:
        return audio_.get();
    default:
        return nullptr;
    }
}

HRESULT DvSplitter::DeliverAudio(const uint8_t *Frame, size_t Size, const SamplePtr &Video)
{
    DvAudioFormat format;
    const bool hasAudio = DvReadAudioFormat(Frame, Size, &format);
    MediaType change;
    bool changed = false;
    // The first frame after Active fixes rate_; when its type differs from the connected one, the
    // new type goes with this first audio sample.
    if (first_) {
        first_ = false;
        rate_ = hasAudio ? format.sampleRate : kDefaultRate;
        MediaType connected = audio_->CurrentMediaType();
        change = DvPcmMediaType(rate_);
        changed = !(change == connected);
    }
    bool is625 = false;
    FrameLengthIs625(Size, &is625);
    const int64_t frameTime = is625 ? 400000 : 333667;
    size_t pairs;
    // A frame with no readable audio, or at a rate other than rate_, is replaced by silence, so
    // the PCM stream keeps one rate.
    if (hasAudio && format.sampleRate == rate_) {
        pairs = DvExtractAudio(Frame, Size, format, pcm_.data(), kDvMaxAudioSamples);
    } else {
        // Silence up to where the audio of this many frames should end.
        const uint64_t due = (frames_ + 1) * rate_ * uint64_t(frameTime) / 10000000;
        // When samples_ is already at or past due, a zero-length sample is delivered; the cap
        // keeps the fill inside pcm_.
        pairs = due > samples_ ? std::min<size_t>(size_t(due - samples_), kDvMaxAudioSamples) : 0;
        std::memset(pcm_.data(), 0, pairs * 4);
    }
    // samples_ counts every pair sent, real or silent, so silence after real audio only tops up to
    // the running total.
    samples_ += pairs;
    SamplePtr out;
    HRESULT hr = audio_->GetDeliveryBuffer(out, nullptr, nullptr, 0);
    if (Failed(hr))
        return hr;
    hr = out->SetActualDataLength(long(pairs * 4));
    if (Failed(hr))
        return hr;
    std::memcpy(out->GetPointer(), pcm_.data(), pairs * 4);
    REFERENCE_TIME start, stop;
    // The audio sample takes the video frame's start and stop, so both streams carry the same
    // times.
    if (Video->GetTime(&start, &stop) == S_OK)
        out->SetTime(&start, &stop);
    out->SetSyncPoint(true);
    if (changed)
        out->SetMediaType(&change);
    return audio_->Deliver(out);
}

HRESULT DvSplitter::Receive(const SamplePtr &Sample)
{
    const long length = Sample->GetActualDataLength();
    bool is625;
    // Samples that are not exactly one frame are consumed with S_OK, so the stream goes on.
    if (length <= 0 || !FrameLengthIs625(size_t(length), &is625))
        return S_OK; // no whole DV frame: nothing to split
    if (audio_->IsConnected()) {
        HRESULT hr = DeliverAudio(Sample->GetPointer(), size_t(length), Sample);
        // Any audio result but S_OK, S_FALSE included, returns before the video goes out and
        // before frames_ counts the frame.
        if (hr != S_OK)
            return hr;
    }
    // Counted whether or not video is connected, since the silence arithmetic needs every frame
    // received.
    ++frames_;
    return video_->IsConnected() ? video_->Deliver(Sample) : S_OK;
}

} // namespace orvane::media

namespace orvane::media {

FilterClassesPtr CaptureFilterClasses()
{
    // Built once on the first call, under C++'s thread-safe static initialisation, and the same
    // object is returned on every call.
    static const FilterClassesPtr classes = [] {
        auto c = std::make_shared<FilterClasses>();
        c->Add(CLSID_DVSplitter, [] { return DvSplitter::Create(); });
        return c;
    }();
    return classes;
}

} // namespace orvane::media

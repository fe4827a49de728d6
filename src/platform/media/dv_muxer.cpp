/*
 * A filter that merges a DV video input and an optional 16-bit stereo PCM input into one
 * interleaved DV output, with the audio packed into each frame's DIF blocks. ReceiveVideo holds
 * one frame in held_. ReceiveAudio appends samples to fifo_, whose first sample number is
 * fifoStart_. After either call, TryComplete delivers the held frame once the fifo covers that
 * frame's sample range, or without audio when that audio cannot come. DeliverHeld passes the
 * upstream's own buffer on when InPlace allows it, and otherwise copies into an output buffer.
 * streamMutex_ guards held_, the fifo and the end flags across both input threads.
 */
#include "platform/media/dv_muxer.h"

#include "platform/media/dv_stream_format.h"
#include "platform/media/media_ids.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvane::media {

namespace {

// Bytes in one stereo pair; fifo_ byte offsets are sample counts times this.
constexpr size_t kBytesPerSample = 4; // 16-bit stereo
// The video pool that lets frames pass in place: the buffers downstream may hold, the one the
// muxer holds while its audio comes and the one the upstream fills next.
constexpr long kInPlaceBuffers = 6;
// 1920000 bytes; beyond this, ReceiveAudio drops the oldest audio.
constexpr size_t kMaxFifo = 48000 * 4 * 10; // ten seconds at 48 kHz

bool IsDvVideo(const MediaType &t)
{
    return t.majortype == MEDIATYPE_Video && t.subtype == MEDIASUBTYPE_dvsd;
}

// Every field checked lies in WAVEFORMATEX's first 16 bytes, so a 16-byte format is enough. The
// three rates are the only ones InjectDvAudio accepts.
bool IsUsablePcm(const MediaType &t)
{
    WaveFormatEx w;
    if (t.majortype != MEDIATYPE_Audio || t.subtype != MEDIASUBTYPE_PCM ||
        t.formattype != FORMAT_WaveFormatEx || t.format.size() < 16)
        return false;
    std::memcpy(&w, t.format.data(), std::min(t.format.size(), sizeof w));
    return w.wFormatTag == 1 && w.nChannels == 2 && w.wBitsPerSample == 16 &&
           w.nBlockAlign == kBytesPerSample &&
           (w.nSamplesPerSec == 48000 || w.nSamplesPerSec == 44100 || w.nSamplesPerSec == 32000);
}

} // namespace

class DvMuxer::VideoPin : public BaseInputPin {
public:
    explicit VideoPin(DvMuxer *F) : BaseInputPin("Video", F, F->FilterLock()), owner_(F) {}
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        return Type && IsDvVideo(*Type) ? S_OK : S_FALSE;
    }
    HRESULT Receive(const SamplePtr &Sample) override
    {
        // The base check runs first, and a sample it refuses never reaches the muxer.
        HRESULT hr = BaseInputPin::Receive(Sample);
        if (hr != S_OK)
            return hr;
        return owner_->ReceiveVideo(Sample);
    }
    HRESULT EndOfStream() override
    {
        owner_->EndOfStream(true);
        return S_OK;
    }
    // Enough buffers that the muxer can pass the upstream's frames on themselves (see
    // DeliverHeld).
    HRESULT GetAllocatorRequirements(AllocatorProperties &Props) override
    {
        // Asks for six buffers and leaves size and alignment to the upstream; InPlace compares
        // this count with the output pool's.
        Props = AllocatorProperties{kInPlaceBuffers, 0, 0, 0};
        return S_OK;
    }
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate) override;

protected:
    HRESULT CompleteConnect(BasePin *Connector) override;
    HRESULT BreakConnect() override;

private:
    DvMuxer *owner_;
};

class DvMuxer::AudioPin : public BaseInputPin {
public:
    explicit AudioPin(DvMuxer *F) : BaseInputPin("Audio", F, F->FilterLock()), owner_(F) {}
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        return Type && IsUsablePcm(*Type) ? S_OK : S_FALSE;
    }
    HRESULT Receive(const SamplePtr &Sample) override
    {
        HRESULT hr = BaseInputPin::Receive(Sample);
        if (hr != S_OK)
            return hr;
        return owner_->ReceiveAudio(Sample);
    }
    HRESULT EndOfStream() override
    {
        owner_->EndOfStream(false);
        return S_OK;
    }
    HRESULT NewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate) override
    {
        // A new audio segment can restart sample numbers, so the fifo's contents and any earlier
        // end no longer apply.
        std::lock_guard<std::mutex> g(owner_->streamMutex_);
        owner_->fifo_.clear();
        owner_->audioEnded_ = false;
        return BaseInputPin::NewSegment(Start, Stop, Rate);
    }

private:
    DvMuxer *owner_;
};

class DvMuxer::OutputPin : public BaseOutputPin {
public:
    explicit OutputPin(DvMuxer *F) : BaseOutputPin("Output", F, F->FilterLock()), owner_(F) {}
    HRESULT GetMediaType(int Position, MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        if (Position < 0)
            return E_INVALIDARG;
        // There is one type only, offered only once the video is connected, since the frame size
        // and DVINFO follow from its standard.
        if (Position > 0 || !owner_->video_->IsConnected())
            return VFW_S_NO_MORE_ITEMS;
        const dv::DVStandard standard = owner_->Standard();
        *Type = MediaType{};
        Type->majortype = MEDIATYPE_Interleaved;
        Type->subtype = MEDIASUBTYPE_dvsd;
        Type->bFixedSizeSamples = -1;
        Type->lSampleSize = uint32_t(dv::FrameSize(standard));
        Type->formattype = FORMAT_DvInfo;
        // Without audio connected, AudioRate gives 48000, so the DVINFO always names a rate.
        Type->SetFormat(MakeDvInfo(standard, owner_->AudioRate()));
        return S_OK;
    }
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        if (!Type || !owner_->video_->IsConnected())
            return S_FALSE;
        return Type->majortype == MEDIATYPE_Interleaved && Type->subtype == MEDIASUBTYPE_dvsd
                   ? S_OK
                   : S_FALSE;
    }
    IMediaSeeking *GetSeeking() override { return &owner_->passThru_; }

protected:
    HRESULT DecideBufferSize(IMemAllocator *Allocator, AllocatorProperties &Request) override
    {
        // The copy in DeliverHeld takes the whole upstream sample, so an output buffer must be at
        // least the larger of the standard's frame size and the upstream's buffer size.
        long frame = long(dv::FrameSize(owner_->Standard()));
        if (auto a = owner_->video_->Allocator()) {
            AllocatorProperties up;
            if (Succeeded(a->GetProperties(up)))
                frame = std::max(frame, up.cbBuffer);
        }
        AllocatorProperties want = Request;
        want.cBuffers = std::max<long>(want.cBuffers, 1);
        want.cbBuffer = std::max(want.cbBuffer, frame);
        want.cbAlign = std::max<long>(want.cbAlign, 1);
        AllocatorProperties actual;
        HRESULT hr = Allocator->SetProperties(want, actual);
        if (Failed(hr))
            return hr;
        // An allocator that grants less than a frame would make every copy fail, so the connection
        // is refused.
        return actual.cbBuffer >= frame ? S_OK : E_FAIL;
    }

private:
    DvMuxer *owner_;
};

HRESULT DvMuxer::VideoPin::CompleteConnect(BasePin *Connector)
{
    // Join the sibling audio stream of the same upstream filter, if it has one free.
    BaseFilter *upstream = Connector->Filter();
    // Nothing is done when the audio pin is already connected.
    if (!upstream || owner_->audio_->IsConnected())
        return S_OK;
    for (BasePin *pin : upstream->EnumPins()) {
        MediaType t;
        // Only a free audio output of the same upstream, other than the pin just connected, is
        // tried; the first one that connects wins.
        if (pin == Connector || pin->Direction() != PinDirection::Output || pin->IsConnected() ||
            pin->GetMediaType(0, &t) != S_OK || t.majortype != MEDIATYPE_Audio)
            continue;
        if (Succeeded(pin->Connect(owner_->audio_.get(), nullptr)))
            break;
    }
    // A failed audio connection still leaves the video connected, and the muxer then works without
    // audio.
    return S_OK;
}

HRESULT DvMuxer::VideoPin::BreakConnect()
{
    // The audio came with the video; it goes with it.
    if (BasePin *peer = owner_->audio_->GetConnected()) {
        // Both ends are disconnected, so neither pin keeps a peer the other has forgotten.
        peer->Disconnect();
        owner_->audio_->Disconnect();
    }
    return BaseInputPin::BreakConnect();
}

HRESULT DvMuxer::VideoPin::BeginFlush()
{
    BaseInputPin::BeginFlush();
    // Downstream first: a delivery blocked there returns and frees the stream lock.
    owner_->output_->DeliverBeginFlush();
    std::lock_guard<std::mutex> g(owner_->streamMutex_);
    // The held frame and any pending audio belong to the data being flushed.
    owner_->held_.reset();
    owner_->fifo_.clear();
    return S_OK;
}

HRESULT DvMuxer::VideoPin::EndFlush()
{
    owner_->output_->DeliverEndFlush();
    return BaseInputPin::EndFlush();
}

HRESULT DvMuxer::VideoPin::NewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate)
{
    {
        std::lock_guard<std::mutex> g(owner_->streamMutex_);
        // A frame held from the old segment is dropped, not delivered.
        owner_->held_.reset();
        owner_->videoEnded_ = false;
    }
    BaseInputPin::NewSegment(Start, Stop, Rate);
    // The output's result is returned, so a downstream refusal reaches the upstream.
    return owner_->output_->DeliverNewSegment(Start, Stop, Rate);
}

FilterPtr DvMuxer::Create()
{
    return FilterPtr(new DvMuxer());
}

// passThru_ is built over the video pin, so seeking asked of the output goes upstream along the
// video path.
DvMuxer::DvMuxer()
    : BaseFilter("DV Muxer", &filterLock_, CLSID_DVMux), video_(std::make_unique<VideoPin>(this)),
      audio_(std::make_unique<AudioPin>(this)), output_(std::make_unique<OutputPin>(this)),
      passThru_(video_.get())
{
}

DvMuxer::~DvMuxer()
{
    // Drops any held frame and audio before the pins are destroyed.
    Stop();
}

BasePin *DvMuxer::GetPin(int Index)
{
    switch (Index) {
    case 0:
        return video_.get();
    case 1:
        return audio_.get();
    case 2:
        return output_.get();
    default:
        return nullptr;
    }
}

HRESULT DvMuxer::Stop()
{
    HRESULT hr = BaseFilter::Stop();
    // The held frame and the fifo are dropped after the base Stop, so a later run never starts
    // with data from this one.
    Reset();
    return hr;
}

void DvMuxer::Reset()
{
    std::lock_guard<std::mutex> g(streamMutex_);
    held_.reset();
    fifo_.clear();
    videoEnded_ = audioEnded_ = false;
}

dv::DVStandard DvMuxer::Standard() const
{
    const MediaType &t = video_->CurrentMediaType();
    VideoInfoHeader vih;
    const dv::DVProfile &pal = dv::Profile(dv::DVStandard::PAL);
    // Without a VIDEOINFOHEADER, the standard is taken to be PAL.
    if (t.formattype == FORMAT_VideoInfo && t.FormatAs(vih)) {
        // Any period other than PAL's counts as NTSC; with no period given, the height is compared
        // with PAL's line count instead.
        if (vih.AvgTimePerFrame > 0)
            return vih.AvgTimePerFrame == pal.period ? dv::DVStandard::PAL : dv::DVStandard::NTSC;
        return std::abs(vih.bmiHeader.biHeight) == pal.lines ? dv::DVStandard::PAL
                                                             : dv::DVStandard::NTSC;
    }
    return dv::DVStandard::PAL;
}

int64_t DvMuxer::FrameTime() const
{
    VideoInfoHeader vih;
    const MediaType &t = video_->CurrentMediaType();
    // The upstream's own period, when given, replaces the nominal one, so audio is split at the
    // rate frames actually arrive.
    if (t.formattype == FORMAT_VideoInfo && t.FormatAs(vih) && vih.AvgTimePerFrame > 0)
        return vih.AvgTimePerFrame;
    return dv::FramePeriod(Standard());
}

uint32_t DvMuxer::AudioRate() const
{
    WaveFormatEx w;
    const MediaType &t = audio_->CurrentMediaType();
    if (audio_->IsConnected() && t.format.size() >= 16) {
        std::memcpy(&w, t.format.data(), std::min(t.format.size(), sizeof w));
        return w.nSamplesPerSec;
    }
    // 48000 when no audio is connected, which is also the rate GetMediaType's DVINFO then
    // announces.
    return 48000;
}

uint64_t DvMuxer::AudioSampleOfFrame(int64_t N) const
{
    if (N <= 0)
        return 0;
    // The 128-bit product keeps the result exact before rounding. At 48000 Hz and 400000 units,
    // frame 3 starts at sample 5760. At 333667 units, frame 0 ends at 1602 and frame 1 at 3203, so
    // NTSC frames get 1602 or 1601 pairs.
    const __int128 t = __int128(N) * FrameTime() * AudioRate();
    return uint64_t((t + kUnitsPerSecond / 2) / kUnitsPerSecond);
}

HRESULT DvMuxer::ReceiveVideo(const SamplePtr &Sample)
{
    std::lock_guard<std::mutex> g(streamMutex_);
    // The held frame's audio did not arrive before the next frame, so it goes on without audio
    // instead of waiting.
    if (held_) {
        HRESULT hr = DeliverHeld(nullptr, 0);
        if (hr != S_OK)
            return hr;
    }
    held_ = Sample;
    // The new frame can complete at once if its audio is already in the fifo.
    return TryComplete();
}

HRESULT DvMuxer::ReceiveAudio(const SamplePtr &Sample)
{
    std::lock_guard<std::mutex> g(streamMutex_);
    // Trailing bytes of a partial pair are dropped.
    const size_t bytes = size_t(Sample->GetActualDataLength()) / kBytesPerSample * kBytesPerSample;
    int64_t start = 0, end = 0;
    const uint64_t fifoEnd = fifoStart_ + fifo_.size() / kBytesPerSample;
    uint64_t first = fifoEnd;
    // The media time gives the number of the first sample; without it, the data is taken as
    // following on from the fifo's end.
    if (Sample->GetMediaTime(&start, &end) == S_OK && start >= 0)
        first = uint64_t(start);
    // An empty fifo also restarts, so fifoStart_ always follows the latest sample number.
    if (fifo_.empty() || first != fifoEnd) { // a gap or a new run: start over
        fifo_.clear();
        fifoStart_ = first;
    }
    if (fifo_.size() + bytes > kMaxFifo) {
        // For example, a 1900000-byte fifo receiving 40000 bytes loses its oldest 20000 bytes, and
        // fifoStart_ moves on by 5000 samples.
        const size_t drop = std::min(fifo_.size(), fifo_.size() + bytes - kMaxFifo);
        fifo_.erase(fifo_.begin(), fifo_.begin() + long(drop));
        fifoStart_ += drop / kBytesPerSample;
    }
    fifo_.insert(fifo_.end(), Sample->GetPointer(), Sample->GetPointer() + bytes);
    return TryComplete();
}

HRESULT DvMuxer::TryComplete()
{
    if (!held_)
        return S_OK;
    int64_t n = 0, e = 0;
    // Without an audio pin, or without a media time on the frame, there is no sample range, so the
    // frame goes on alone.
    if (!audio_->IsConnected() || held_->GetMediaTime(&n, &e) != S_OK)
        return DeliverHeld(nullptr, 0);
    const uint64_t a0 = AudioSampleOfFrame(n), a1 = AudioSampleOfFrame(n + 1);
    const uint64_t fifoEnd = fifoStart_ + fifo_.size() / kBytesPerSample;
    // The fifo must cover every sample from a0 up to a1 before the frame is completed.
    if (!fifo_.empty() && fifoStart_ <= a0 && fifoEnd >= a1) {
        const size_t from = size_t(a0 - fifoStart_) * kBytesPerSample;
        const HRESULT hr = DeliverHeld(fifo_.data() + from, int(a1 - a0));
        const size_t used = size_t(a1 - fifoStart_) * kBytesPerSample;
        // Erased only after delivery, because the pointer passed to DeliverHeld points into fifo_.
        fifo_.erase(fifo_.begin(), fifo_.begin() + long(used));
        fifoStart_ = a1;
        return hr;
    }
    // This frame's audio will not come: the stream ended, or it starts after the frame.
    if (audioEnded_ || (!fifo_.empty() && fifoStart_ > a0))
        return DeliverHeld(nullptr, 0);
    // The audio may still come, so the frame stays held until the next audio sample or end of
    // stream.
    return S_OK;
}

HRESULT DvMuxer::DeliverHeld(const uint8_t *Pcm, int Samples)
{
    // held_ is emptied before anything can fail, so a refused frame is never delivered twice.
    SamplePtr in = std::move(held_);
    held_.reset();
    // With the output unconnected, the frame is dropped and the upstream carries on.
    if (!in || !output_->IsConnected())
        return S_OK;
    if (InPlace()) {
        // The upstream's buffer is ours to change (the allocator is not read-only) and the
        // upstream lets go of a frame once delivered: the audio goes into it, and it goes on,
        // without a copy. Its own type change belongs to the video stream, not to ours.
        if (Pcm)
            InjectDvAudio(in->GetPointer(), size_t(in->GetActualDataLength()), Pcm, Samples,
                          AudioRate());
        in->SetMediaType(nullptr);
        return output_->Deliver(in);
    }
    SamplePtr out;
    HRESULT hr = output_->GetDeliveryBuffer(out, nullptr, nullptr, 0);
    if (Failed(hr) || !out)
        return Failed(hr) ? hr : E_UNEXPECTED;
    const long size = in->GetActualDataLength();
    if (size > out->GetSize()) {
        // The copy would overrun the output buffer, so the graph is told to abort.
        NotifyEvent(EC_ERRORABORT, VFW_E_BUFFER_OVERFLOW, 0);
        return VFW_E_BUFFER_OVERFLOW;
    }
    std::memcpy(out->GetPointer(), in->GetPointer(), size_t(size));
    out->SetActualDataLength(size);
    // On this path the audio goes into the copy, never into the upstream's buffer.
    if (Pcm)
        InjectDvAudio(out->GetPointer(), size_t(size), Pcm, Samples, AudioRate());
    // Times, media times and flags are copied, so downstream sees the same frame numbering and
    // marks.
    REFERENCE_TIME s, e;
    if (in->GetTime(&s, &e) == S_OK)
        out->SetTime(&s, &e);
    int64_t ms, me;
    if (in->GetMediaTime(&ms, &me) == S_OK)
        out->SetMediaTime(&ms, &me);
    out->SetSyncPoint(in->IsSyncPoint() == S_OK);
    out->SetDiscontinuity(in->IsDiscontinuity() == S_OK);
    // Downstream's refusal (S_FALSE while it stops or flushes) goes back upstream, so that
    // the source stops reading.
    return output_->Deliver(out);
}

bool DvMuxer::InPlace() const
{
    // Downstream agreed to hold buffers of a pool of the output's size; a video pool with more
    // than that (the frame the muxer holds) keeps every promise made to it.
    AllocatorProperties video, output;
    const auto v = video_->Allocator();
    const auto o = output_->Allocator();
    // For example, six video buffers against an output pool of five passes frames in place; if
    // either allocator is missing, frames are copied.
    return v && o && Succeeded(v->GetProperties(video)) && Succeeded(o->GetProperties(output)) &&
           video.cBuffers > output.cBuffers;
}

void DvMuxer::EndOfStream(bool Video)
{
    std::lock_guard<std::mutex> g(streamMutex_);
    (Video ? videoEnded_ : audioEnded_) = true;
    // When the video ends while audio still runs, the held frame keeps waiting for its audio. When
    // audio ends, TryComplete sees audioEnded_ and lets a waiting frame go without audio.
    if (held_ && (!Video || !audio_->IsConnected() || audioEnded_))
        TryComplete();
    // End of stream goes downstream only once both inputs have ended, or the video alone when no
    // audio is connected; any frame still held is delivered first, without audio.
    if (videoEnded_ && (audioEnded_ || !audio_->IsConnected())) {
        if (held_)
            DeliverHeld(nullptr, 0);
        output_->DeliverEndOfStream();
    }
}

} // namespace orvane::media

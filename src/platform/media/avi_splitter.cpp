/*
 * Reads an AVI file named by the file source upstream and delivers its samples downstream.
 * OpenFile picks the video stream, preferring "iavs" over "vids". It builds one video output pin,
 * plus one PCM audio pin beside a "vids" stream, and derives every sample time from one frame
 * time. Samples flow in one of two ways. Normally a worker thread runs StreamLoop, started by
 * Pause and restarted by SetPositions. When onDemand_ is set, DeliverFrameAt and DeliverNextFrame
 * send one frame per call instead. seekMutex_ keeps Pause, Stop, SetPositions and the on-demand
 * calls from interleaving; workerMutex_ and workerCv_ hand a run to the worker and let callers
 * wait until streaming_ falls; filterLock_ guards the pins and file state.
 */
#include "platform/media/avi_splitter.h"

#include "platform/desktop/thread_priority.h"
#include "platform/logging/log.h"
#include "platform/media/dv_stream_format.h"
#include "platform/media/file_source.h"
#include "platform/media/media_ids.h"

#include <algorithm>
#include <cstring>

namespace orvane::media {

namespace {

const logging::Category kLog("media");

// Larger samples are not DV and are not read into memory.
constexpr uint32_t kMaxSampleSize = 16u << 20;

// Lower-cases each of the four bytes separately (byte i is bits 8i to 8i+7), so a stored 'DVSD'
// compares equal to FourCC("dvsd"); bytes that are not capital letters pass unchanged.
uint32_t LowerFourCC(uint32_t f)
{
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t c = uint8_t(f >> (8 * i));
        if (c >= 'A' && c <= 'Z')
            c = uint8_t(c - 'A' + 'a');
        out |= uint32_t(c) << (8 * i);
    }
    return out;
}

} // namespace

// Accepts only a stream of AVI type and refuses every pushed sample, because the splitter opens
// and reads the file by name; connecting opens the file and disconnecting closes it.
class AviSplitter::InputPin : public BaseInputPin {
public:
    explicit InputPin(AviSplitter *F) : BaseInputPin("Input", F, F->FilterLock()), owner_(F) {}
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        return Type && Type->majortype == MEDIATYPE_Stream && Type->subtype == MEDIASUBTYPE_Avi
                   ? S_OK
                   : S_FALSE;
    }
    HRESULT Receive(const SamplePtr &) override { return E_NOTIMPL; }

protected:
    // The upstream filter must be a FileSourceFilter, since only its file name is used, never the
    // pin's data.
    HRESULT CompleteConnect(BasePin *Connector) override
    {
        auto *source = dynamic_cast<FileSourceFilter *>(Connector->Filter());
        if (!source)
            return VFW_E_TYPE_NOT_ACCEPTED;
        return owner_->OpenFile(source->FileName());
    }
    // CloseFile disconnects and retires the output pins before the input connection itself is
    // broken.
    HRESULT BreakConnect() override
    {
        owner_->CloseFile();
        return BaseInputPin::BreakConnect();
    }

private:
    AviSplitter *owner_;
};

// Offers exactly the one media type fixed when the file was opened. Once retired it offers none,
// refuses every type and gives no seeking, so a pin a caller still holds after CloseFile does
// nothing.
class AviSplitter::OutputPin : public BaseOutputPin {
public:
    OutputPin(AviSplitter *F, std::string Name, int Stream, MediaType Type, uint32_t MaxSample,
              bool Audio)
        : BaseOutputPin(std::move(Name), F, F->FilterLock()), owner_(F), stream_(Stream),
          type_(std::move(Type)), maxSample_(MaxSample), audio_(Audio)
    {
    }
    HRESULT GetMediaType(int Position, MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        if (Position < 0)
            return E_INVALIDARG;
        if (Position > 0 || retired_)
            return VFW_S_NO_MORE_ITEMS;
        *Type = type_;
        return S_OK;
    }
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        if (!Type || retired_)
            return E_POINTER;
        return Type->majortype == type_.majortype && Type->subtype == type_.subtype ? S_OK
                                                                                    : S_FALSE;
    }
    // Seeking on any live output goes to the splitter itself, which moves all streams together.
    IMediaSeeking *GetSeeking() override { return retired_ ? nullptr : owner_; }

    int Stream() const { return stream_; }
    bool IsAudio() const { return audio_; }
    void Retire() { retired_ = true; }
    bool Retired() const { return retired_; }

protected:
    // Asks for at least two buffers, each at least as large as the stream's largest sample. It
    // accepts fewer buffers but never buffers smaller than maxSample_, returning E_FAIL in that
    // case.
    HRESULT DecideBufferSize(IMemAllocator *Allocator, AllocatorProperties &Request) override
    {
        AllocatorProperties want = Request;
        want.cBuffers = std::max<long>(want.cBuffers, 2);
        want.cbBuffer = std::max<long>(want.cbBuffer, long(maxSample_));
        want.cbAlign = std::max<long>(want.cbAlign, 1);
        AllocatorProperties actual;
        HRESULT hr = Allocator->SetProperties(want, actual);
        if (Failed(hr))
            return hr;
        return actual.cbBuffer >= long(maxSample_) && actual.cBuffers >= 1 ? S_OK : E_FAIL;
    }

private:
    AviSplitter *owner_;
    int stream_;
    MediaType type_;
    uint32_t maxSample_;
    bool audio_;
    bool retired_ = false;
};

FilterPtr AviSplitter::Create()
{
    return FilterPtr(new AviSplitter());
}

AviSplitter::AviSplitter()
    : BaseFilter("AVI Splitter", &filterLock_, CLSID_AviSplitter),
      input_(std::make_unique<InputPin>(this))
{
}

// Stop waits for any run to end. Setting quit_ under workerMutex_ then wakes the worker idling in
// its wait, so it returns and can be joined.
AviSplitter::~AviSplitter()
{
    Stop();
    {
        std::lock_guard<std::mutex> l(workerMutex_);
        quit_ = true;
        workerCv_.notify_all();
    }
    if (worker_.joinable())
        worker_.join();
}

// Retired pins stay in outputs_ but are not counted: the input plus the live outputs.
int AviSplitter::GetPinCount()
{
    AutoLock l(filterLock_);
    int n = 1;
    for (const auto &p : outputs_)
        n += !p->Retired();
    return n;
}

// Index 0 is the input; index k is the k-th live output. For example, with outputs [retired,
// retired, video, audio], Index 1 skips the two retired pins and reaches 0 at video.
BasePin *AviSplitter::GetPin(int Index)
{
    AutoLock l(filterLock_);
    if (Index == 0)
        return input_.get();
    for (const auto &p : outputs_)
        if (!p->Retired() && --Index == 0)
            return p.get();
    return nullptr;
}

// CloseFile runs first, and no member changes until every check passes. A rejected file therefore
// leaves the splitter with no file and no live outputs.
HRESULT AviSplitter::OpenFile(const std::string &FileName)
{
    AutoLock l(filterLock_);
    CloseFile();
    auto file = std::make_unique<AviFile>();
    if (file->Open(FileName) != AviStatus::Ok)
        return VFW_E_INVALID_FILE_FORMAT;

    const int iavs = file->FindStream(FourCC("iavs"));
    const int vids = file->FindStream(FourCC("vids"));
    const int video = iavs >= 0 ? iavs : vids;
    if (video < 0)
        return VFW_E_INVALID_FILE_FORMAT;
    const AviStream &vs = file->Streams()[size_t(video)];
    // The header's scale and rate must give a positive frame time, since every position is divided
    // by it later.
    const int64_t headerFrameTime = FrameTimeOf(vs.scale, vs.rate);
    if (headerFrameTime <= 0)
        return VFW_E_INVALID_FILE_FORMAT;
    // A file played in a standard is that standard's frames, whatever rate its header gives.
    const int64_t given = givenFrameTime_.load();
    const int64_t frameTime = given > 0 ? given : headerFrameTime;

    // The largest video sample, each capped at kMaxSampleSize and never below 1, sets the buffer
    // size the pin asks for.
    uint32_t maxVideo = 0;
    for (const auto &e : vs.index)
        maxVideo = std::max(maxVideo, std::min(e.size, kMaxSampleSize));
    maxVideo = std::max<uint32_t>(maxVideo, 1);

    MediaType vt;
    vt.bFixedSizeSamples = -1;
    // The first index entry's size is reported as the sample size, or 0 for a file with no frames.
    vt.lSampleSize = vs.index.empty() ? 0 : vs.index.front().size;
    if (video == iavs) {
        vt.majortype = MEDIATYPE_Interleaved;
        vt.subtype = MEDIASUBTYPE_dvsd;
        vt.formattype = FORMAT_DvInfo;
        DVINFO info; // a short or missing block leaves the rest zero
        if (!vs.format.empty())
            std::memcpy(&info, vs.format.data(), std::min(vs.format.size(), sizeof info));
        vt.SetFormat(info);
    } else {
        // A "vids" stream needs a whole BitmapInfoHeader. Any letter case of dvsd maps to
        // MEDIASUBTYPE_dvsd; other codes become a GUID of the FourCC as stored. AvgTimePerFrame is
        // the chosen frame time, not the header's.
        BitmapInfoHeader bmi;
        if (vs.format.size() < sizeof bmi)
            return VFW_E_INVALID_FILE_FORMAT;
        std::memcpy(&bmi, vs.format.data(), sizeof bmi);
        const uint32_t fcc = LowerFourCC(bmi.biCompression);
        vt.majortype = MEDIATYPE_Video;
        vt.subtype = fcc == FourCC("dvsd") ? MEDIASUBTYPE_dvsd : FourCCGuid(bmi.biCompression);
        vt.formattype = FORMAT_VideoInfo;
        VideoInfoHeader vih;
        vih.AvgTimePerFrame = frameTime;
        vih.bmiHeader = bmi;
        vt.SetFormat(vih);
    }

    std::vector<std::unique_ptr<OutputPin>> pins;
    pins.push_back(std::make_unique<OutputPin>(this, "Stream 00", video, vt, maxVideo, false));

    // Audio is looked for only beside a "vids" stream; with "iavs" the splitter has a single
    // output.
    int audio = -1;
    std::vector<uint64_t> firstSample;
    WaveFormatEx wfx;
    if (video == vids) {
        const int auds = file->FindStream(FourCC("auds"));
        if (auds >= 0) {
            const AviStream &as = file->Streams()[size_t(auds)];
            // The format must carry at least the 16 PCM bytes, and at most sizeof wfx bytes are
            // copied. It is accepted only as tag 1 with nonzero block align and rate, and cbSize
            // is forced to 0.
            if (as.format.size() >= 16)
                std::memcpy(&wfx, as.format.data(), std::min(as.format.size(), sizeof wfx));
            if (as.format.size() >= 16 && wfx.wFormatTag == 1 && wfx.nBlockAlign > 0 &&
                wfx.nSamplesPerSec > 0) {
                wfx.cbSize = 0;
                uint32_t maxAudio = 1;
                uint64_t sample = 0;
                // firstSample[i] is the first sample number of chunk i, a running sum of chunk
                // bytes over block align. With align 4 and chunks of 8008 bytes, the values are 0,
                // 2002, 4004 and so on; bytes short of a whole block are not counted.
                for (const auto &e : as.index) {
                    firstSample.push_back(sample);
                    sample += e.size / wfx.nBlockAlign;
                    maxAudio = std::max(maxAudio, std::min(e.size, kMaxSampleSize));
                }
                MediaType at;
                at.majortype = MEDIATYPE_Audio;
                at.subtype = MEDIASUBTYPE_PCM;
                at.bFixedSizeSamples = -1;
                at.lSampleSize = wfx.nBlockAlign;
                at.formattype = FORMAT_WaveFormatEx;
                at.SetFormat(wfx);
                audio = auds;
                pins.push_back(
                    std::make_unique<OutputPin>(this, "Stream 01", auds, at, maxAudio, true));
            }
        }
    }

    file_ = std::move(file);
    videoStream_ = video;
    audioStream_ = audio;
    frameTime_ = frameTime;
    frameCount_ = int64_t(vs.index.size());
    audioRate_ = audio >= 0 ? wfx.nSamplesPerSec : 0;
    audioBlockAlign_ = audio >= 0 ? wfx.nBlockAlign : 0;
    audioFirstSample_ = std::move(firstSample);
    segmentStart_ = 0;
    // A newly opened file plays from 0 to its end, frameCount_ times frameTime_.
    stopPosition_ = frameCount_ * frameTime_;
    for (auto &p : pins)
        outputs_.push_back(std::move(p));
    return S_OK;
}

// Each live output is disconnected from both ends and retired; pins already retired were handled
// by an earlier close.
void AviSplitter::CloseFile()
{
    AutoLock l(filterLock_);
    // Pins stay allocated until the filter goes: callers may still hold them in a pin list.
    for (auto &p : outputs_) {
        if (p->Retired())
            continue;
        if (BasePin *peer = p->GetConnected()) {
            p->Disconnect();
            peer->Disconnect();
        }
        p->Retire();
    }
    file_.reset();
    videoStream_ = audioStream_ = -1;
    frameTime_ = frameCount_ = 0;
    audioFirstSample_.clear();
}

// Gives the audio sample at which frame N starts: N × frameTime × rate / kUnitsPerSecond, rounded
// to nearest, with the product in 128 bits. If a second were 10,000,000 units, frame 25 at 400000
// units and 48000 Hz gives 48000.
uint64_t AviSplitter::AudioSampleOfFrame(int64_t N) const
{
    if (N <= 0 || audioRate_ == 0)
        return 0;
    const __int128 t = __int128(N) * frameTime_ * audioRate_;
    return uint64_t((t + kUnitsPerSecond / 2) / kUnitsPerSecond);
}

// Streaming starts only on the step from stopped to paused, and never in on-demand mode, where the
// caller asks for each frame.
HRESULT AviSplitter::Pause()
{
    std::lock_guard<std::mutex> g(seekMutex_);
    const bool wasStopped = IsStopped();
    HRESULT hr = BaseFilter::Pause();
    if (Succeeded(hr) && wasStopped && !onDemand_)
        StartStreaming();
    return hr;
}

// stopWorker_ makes StreamLoop leave its loop, and clearing runRequested_ drops a run not yet
// taken. The wait then returns only once no run is in progress; the worker thread itself stays for
// the next Pause.
HRESULT AviSplitter::Stop()
{
    std::lock_guard<std::mutex> g(seekMutex_);
    stopWorker_ = true;
    {
        std::lock_guard<std::mutex> l(workerMutex_);
        runRequested_ = false;
    }
    HRESULT hr = BaseFilter::Stop(); // decommits the allocators: a waiting worker wakes
    std::unique_lock<std::mutex> l(workerMutex_);
    workerCv_.wait(l, [&] { return !streaming_; });
    return hr;
}

// Serves one run per request. workerMutex_ is released while StreamLoop runs, so Stop and
// StopStreaming can take it to clear flags and wait on workerCv_ for streaming_ to fall.
void AviSplitter::WorkerMain()
{
    desktop::TakeProcessLevel(); // the file's frames feed the frame path
    std::unique_lock<std::mutex> l(workerMutex_);
    for (;;) {
        workerCv_.wait(l, [&] { return runRequested_ || quit_; });
        if (quit_)
            return;
        runRequested_ = false;
        streaming_ = true;
        l.unlock();
        // What the reading or a filter downstream throws ends this stream as a failed read
        // does: the graph hears EC_ERRORABORT and downstream the end of the stream. The worker
        // stays for the next run, so that a stop never waits for a thread that has gone.
        if (!logging::GuardBoundary(kLog, "the AVI splitter's stream", [this] { StreamLoop(); })) {
            NotifyEvent(EC_ERRORABORT, E_UNEXPECTED, 0);
            logging::GuardBoundary(kLog, "the end of the AVI splitter's stream", [this] {
                std::vector<OutputPin *> pins;
                {
                    AutoLock g(filterLock_);
                    for (auto &p : outputs_)
                        if (!p->Retired() && p->IsConnected())
                            pins.push_back(p.get());
                }
                for (OutputPin *p : pins)
                    p->DeliverEndOfStream();
            });
        }
        l.lock();
        streaming_ = false;
        workerCv_.notify_all();
    }
}

// Without a file nothing starts. The thread is made once and reused, and stopWorker_ is cleared
// before the run is requested so the new run is not ended at once.
void AviSplitter::StartStreaming()
{
    if (!file_)
        return;
    std::lock_guard<std::mutex> l(workerMutex_);
    if (!worker_.joinable())
        worker_ = std::thread([this] { WorkerMain(); });
    stopWorker_ = false;
    runRequested_ = true;
    workerCv_.notify_all();
}

// Returns at once when no run is in progress. Otherwise Inactive decommits each live pin's
// allocator so a worker blocked in GetDeliveryBuffer fails and ends. Active then recommits so the
// next run gets buffers, and BeginFlush and EndFlush bracket all of it when Flush is set.
void AviSplitter::StopStreaming(bool Flush)
{
    stopWorker_ = true;
    {
        std::lock_guard<std::mutex> l(workerMutex_);
        runRequested_ = false;
        if (!streaming_)
            return;
    }
    std::vector<OutputPin *> pins;
    {
        AutoLock l(filterLock_);
        for (auto &p : outputs_)
            if (!p->Retired() && p->IsConnected())
                pins.push_back(p.get());
    }
    if (Flush)
        for (OutputPin *p : pins)
            p->DeliverBeginFlush();
    for (OutputPin *p : pins)
        p->BaseOutputPin::Inactive(); // wakes a worker waiting for a buffer
    {
        std::unique_lock<std::mutex> l(workerMutex_);
        workerCv_.wait(l, [&] { return !streaming_; });
    }
    for (OutputPin *p : pins)
        p->BaseOutputPin::Active();
    if (Flush)
        for (OutputPin *p : pins)
            p->DeliverEndFlush();
}

HRESULT AviSplitter::GetDuration(REFERENCE_TIME *Duration)
{
    if (!Duration)
        return E_POINTER;
    AutoLock l(filterLock_);
    *Duration = frameCount_ * frameTime_;
    return file_ ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT AviSplitter::GetCurrentPosition(REFERENCE_TIME *Current)
{
    if (!Current)
        return E_POINTER;
    AutoLock l(filterLock_);
    *Current = segmentStart_;
    return S_OK;
}

HRESULT AviSplitter::GetStopPosition(REFERENCE_TIME *Stop)
{
    if (!Stop)
        return E_POINTER;
    AutoLock l(filterLock_);
    *Stop = stopPosition_;
    return S_OK;
}

// Absolute flags replace a bound, relative ones add to it, and NoPositioning keeps it. Any other
// positioning bits, or a missing pointer where one is needed, returns E_INVALIDARG with nothing
// changed. Only the start is clamped at 0.
HRESULT AviSplitter::SetPositions(REFERENCE_TIME *Current, uint32_t CurrentFlags,
                                  REFERENCE_TIME *Stop, uint32_t StopFlags)
{
    std::lock_guard<std::mutex> g(seekMutex_);
    REFERENCE_TIME start, stop;
    {
        AutoLock l(filterLock_);
        if (!file_)
            return VFW_E_NOT_CONNECTED;
        start = segmentStart_;
        stop = stopPosition_;
    }
    auto apply = [](REFERENCE_TIME &value, const REFERENCE_TIME *given, uint32_t flags) {
        switch (flags & AM_SEEKING_PositioningBitsMask) {
        case AM_SEEKING_AbsolutePositioning:
            if (!given)
                return false;
            value = *given;
            return true;
        case AM_SEEKING_RelativePositioning:
            if (!given)
                return false;
            value += *given;
            return true;
        case AM_SEEKING_NoPositioning:
            return true;
        default:
            return false;
        }
    };
    if (!apply(start, Current, CurrentFlags) || !apply(stop, Stop, StopFlags))
        return E_INVALIDARG;
    start = std::max<REFERENCE_TIME>(start, 0);

    // A running splitter is flushed and stopped, given the new segment, then restarted. In
    // on-demand mode it stays idle until the caller asks for a frame.
    const bool active = !IsStopped();
    if (active)
        StopStreaming(true);
    {
        AutoLock l(filterLock_);
        segmentStart_ = start;
        stopPosition_ = stop;
    }
    if (active && !onDemand_)
        StartStreaming();
    if (Current && (CurrentFlags & AM_SEEKING_ReturnTime))
        *Current = start;
    if (Stop && (StopFlags & AM_SEEKING_ReturnTime))
        *Stop = stop;
    return S_OK;
}

// Buffer failure is how a decommitted allocator ends a run. Video frame N spans N × frameTime to
// one frame time later. Audio chunk N spans its first sample to that plus bytes over block align;
// at 48000 Hz, a chunk at sample 96000 starts at 2 s. Both are shifted back by the segment start.
bool AviSplitter::DeliverSample(OutputPin *Pin, size_t N, bool First)
{
    SamplePtr sample;
    if (Failed(Pin->GetDeliveryBuffer(sample, nullptr, nullptr, 0)) || !sample)
        return false;
    const int64_t got =
        file_->ReadSample(Pin->Stream(), N, sample->GetPointer(), size_t(sample->GetSize()));
    if (got < 0) {
        NotifyEvent(EC_ERRORABORT, VFW_E_INVALID_FILE_FORMAT, 0);
        return false;
    }
    bytesRead_ += uint64_t(got);
    sample->SetActualDataLength(long(got));
    REFERENCE_TIME start, end;
    int64_t mediaStart, mediaEnd;
    if (Pin->IsAudio()) {
        mediaStart = int64_t(audioFirstSample_[N]);
        mediaEnd = mediaStart + got / audioBlockAlign_;
        start = REFERENCE_TIME(__int128(mediaStart) * kUnitsPerSecond / audioRate_) - segmentStart_;
        end = REFERENCE_TIME(__int128(mediaEnd) * kUnitsPerSecond / audioRate_) - segmentStart_;
    } else {
        mediaStart = int64_t(N);
        mediaEnd = mediaStart + 1;
        start = mediaStart * frameTime_ - segmentStart_;
        end = start + frameTime_;
    }
    sample->SetTime(&start, &end);
    sample->SetMediaTime(&mediaStart, &mediaEnd);
    sample->SetSyncPoint(true);
    // Every sample is a sync point; only the first of each run or seek is marked as a
    // discontinuity.
    sample->SetDiscontinuity(First);
    return Pin->Deliver(sample) == S_OK;
}

void AviSplitter::StreamLoop()
{
    OutputPin *videoPin = nullptr, *audioPin = nullptr;
    {
        AutoLock l(filterLock_);
        for (auto &p : outputs_) {
            if (p->Retired() || !p->IsConnected())
                continue;
            (p->IsAudio() ? audioPin : videoPin) = p.get();
        }
    }
    const REFERENCE_TIME segStart = segmentStart_, segStop = stopPosition_;
    // The first frame is rounded down and the stop frame up, capped at the frame count. With a
    // frame time of 400000 and a stop of 1000000, the stop frame is (1000000 + 399999) / 400000 =
    // 3.
    const int64_t firstFrame = segStart / frameTime_;
    const int64_t stopFrame =
        std::min<int64_t>(frameCount_, segStop <= 0 ? 0 : (segStop + frameTime_ - 1) / frameTime_);
    for (OutputPin *p : {videoPin, audioPin})
        if (p)
            p->DeliverNewSegment(segStart, segStop, 1.0);

    const auto &vindex = file_->Streams()[size_t(videoStream_)].index;
    const AviStream *as = audioPin ? &file_->Streams()[size_t(audioStream_)] : nullptr;
    int64_t v = firstFrame;
    size_t a = 0;
    uint64_t audioEnd = 0;
    // The audio run starts at the last chunk whose first sample is at or before the first frame's
    // sample, so the chunk holding that sample is sent. Chunks go while they start before the stop
    // frame's sample.
    if (as) {
        const uint64_t first = AudioSampleOfFrame(firstFrame);
        auto it = std::upper_bound(audioFirstSample_.begin(), audioFirstSample_.end(), first);
        a = it == audioFirstSample_.begin() ? 0 : size_t(it - audioFirstSample_.begin()) - 1;
        audioEnd = AudioSampleOfFrame(stopFrame);
    }
    bool firstVideo = true, firstAudio = true;
    while (!stopWorker_) {
        const bool videoLeft = videoPin && v < stopFrame;
        const bool audioLeft = as && a < as->index.size() && audioFirstSample_[a] < audioEnd;
        if (!videoLeft && !audioLeft)
            break;
        // File order, so that one pass over the file serves both streams.
        if (videoLeft && (!audioLeft || vindex[size_t(v)].offset <= as->index[a].offset)) {
            // A delivery that fails ends the run without an end of stream.
            if (!DeliverSample(videoPin, size_t(v++), firstVideo))
                return;
            firstVideo = false;
        } else {
            if (!DeliverSample(audioPin, a++, firstAudio))
                return;
            firstAudio = false;
        }
    }
    // A run ended by a stop or seek sends no end of stream; the flush and new segment follow
    // instead.
    if (stopWorker_)
        return;
    for (OutputPin *p : {videoPin, audioPin})
        if (p)
            p->DeliverEndOfStream();
}

// Seeks in on-demand mode and sends the frame at Position. It sets the segment start, sends a new
// segment, places the next frame and audio chunk as StreamLoop does, and resets the discontinuity
// and audio-end state.
HRESULT AviSplitter::DeliverFrameAt(REFERENCE_TIME Position)
{
    std::lock_guard<std::mutex> g(seekMutex_);
    if (!onDemand_ || IsStopped() || !file_)
        return VFW_E_NOT_COMMITTED;
    const REFERENCE_TIME start = std::max<REFERENCE_TIME>(Position, 0);
    REFERENCE_TIME stop;
    {
        AutoLock l(filterLock_);
        segmentStart_ = start;
        stop = stopPosition_;
    }
    for (auto &p : outputs_)
        if (!p->Retired() && p->IsConnected())
            p->DeliverNewSegment(start, stop, 1.0);
    nextFrame_ = start / frameTime_;
    nextAudio_ = 0;
    if (audioStream_ >= 0 && !audioFirstSample_.empty()) {
        const uint64_t first = AudioSampleOfFrame(nextFrame_);
        auto it = std::upper_bound(audioFirstSample_.begin(), audioFirstSample_.end(), first);
        nextAudio_ =
            it == audioFirstSample_.begin() ? 0 : size_t(it - audioFirstSample_.begin()) - 1;
    }
    firstVideo_ = firstAudio_ = true;
    audioEnded_ = false;
    return DeliverOnDemand();
}

HRESULT AviSplitter::DeliverNextFrame()
{
    std::lock_guard<std::mutex> g(seekMutex_);
    if (!onDemand_ || IsStopped() || !file_)
        return VFW_E_NOT_COMMITTED;
    return DeliverOnDemand();
}

// Sends one video frame per call, preceded by every audio chunk that starts before the next frame
// does. S_FALSE means no connected video pin, the stop frame reached, or a failed delivery.
HRESULT AviSplitter::DeliverOnDemand()
{
    OutputPin *videoPin = nullptr, *audioPin = nullptr;
    {
        AutoLock l(filterLock_);
        for (auto &p : outputs_) {
            if (p->Retired() || !p->IsConnected())
                continue;
            (p->IsAudio() ? audioPin : videoPin) = p.get();
        }
    }
    const REFERENCE_TIME segStop = stopPosition_;
    const int64_t stopFrame =
        std::min<int64_t>(frameCount_, segStop <= 0 ? 0 : (segStop + frameTime_ - 1) / frameTime_);
    if (!videoPin || nextFrame_ >= stopFrame)
        return S_FALSE;
    const int64_t v = nextFrame_++;

    // The audio first, so that the muxer completes the frame the moment its video arrives.
    if (audioPin && audioStream_ >= 0 && !audioEnded_) {
        const AviStream &as = file_->Streams()[size_t(audioStream_)];
        const uint64_t end = AudioSampleOfFrame(v + 1);
        while (nextAudio_ < as.index.size() && audioFirstSample_[nextAudio_] < end) {
            if (!DeliverSample(audioPin, nextAudio_++, firstAudio_))
                return S_FALSE;
            firstAudio_ = false;
        }
        // Audio that ends before the frame does: the frame goes without the rest of it.
        if (nextAudio_ >= as.index.size()) {
            audioPin->DeliverEndOfStream();
            audioEnded_ = true;
        }
    }
    const bool first = firstVideo_;
    firstVideo_ = false;
    return DeliverSample(videoPin, size_t(v), first) ? S_OK : S_FALSE;
}

} // namespace orvane::media

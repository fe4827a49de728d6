#include "engine/unOrvane_Terminal_Out.h"

#include "platform/desktop/thread_priority.h"
#include "platform/dv/dv_frame.h"

#include <chrono>
#include <new>

namespace orvane {

namespace {

// The video format block (VIDEOINFOHEADER with its BITMAPINFOHEADER), 88 bytes, as DV video
// types carry it.
#pragma pack(push, 1)
struct VideoInfo {
    int32_t rcSource[4];
    int32_t rcTarget[4];
    uint32_t dwBitRate;
    uint32_t dwBitErrorRate;
    int64_t AvgTimePerFrame;
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(VideoInfo) == 88);

uint32_t DVFrameBytes(TDVStandard Standard)
{
    return uint32_t(
        dv::FrameSize(Standard == stdNTSC ? dv::DVStandard::NTSC : dv::DVStandard::PAL));
}

} // namespace

// Pin ---------------------------------------------------------------------------------------

TTermOutCustomPin::TTermOutCustomPin(TTermOut *Filter, HRESULT *Result)
    : SourceStream("DV Terminal Output Pin", Filter, "Out")
{
    if (Result)
        *Result = S_OK;
}

TTermOutCustomPin::~TTermOutCustomPin() = default;

HRESULT TTermOutCustomPin::Notify(BaseFilter *, const TQuality &)
{
    return E_FAIL;
}

HRESULT TTermOutCustomPin::GetMediaType(MediaType *Type)
{
    if (!Type)
        return E_POINTER;
    AutoLock l(*filter_->FilterLock());
    if (!FQueue)
        return E_UNEXPECTED;
    *Type = FQueue->GetMediaType();
    return S_OK;
}

HRESULT TTermOutCustomPin::TakeFrame(SamplePtr &Frame, bool &Kept)
{
    if (!FQueue)
        return E_UNEXPECTED;
    // Waits without the fill lock: a hand-over stamps its frame under it meanwhile.
    HRESULT hr = FQueue->Take(Frame, &Kept);
    if (Failed(hr))
        return hr;
    Stamp(Frame);
    return S_OK;
}

void TTermOutCustomPin::Stamp(const SamplePtr &Frame)
{
    AutoLock l(FFillLock);
    int64_t mediaStart = FFrameCount, mediaEnd = FFrameCount + 1;
    Frame->SetMediaTime(&mediaStart, &mediaEnd);
    FFrameCount = mediaEnd;
    REFERENCE_TIME start = FStreamTime, end = FStreamTime + FrameTime(FStandard.load());
    Frame->SetTime(&start, &end);
    FStreamTime = end;
}

bool TTermOutCustomPin::FitsDelivery(const SamplePtr &Frame) const
{
    AllocatorProperties props;
    const auto allocator = Allocator();
    return allocator && Succeeded(allocator->GetProperties(props)) &&
           Frame->GetActualDataLength() <= props.cbBuffer;
}

HRESULT TTermOutCustomPin::HandOver(const SamplePtr &Frame)
{
    // A frame too large goes the worker's way, which ends the stream with the overflow; so
    // does a frame the device cannot take at once, so that the producer never waits for it.
    if (StopRequested() || !FitsDelivery(Frame))
        return S_FALSE;
    int64_t count, streamTime;
    {
        AutoLock l(FFillLock);
        count = FFrameCount;
        streamTime = FStreamTime;
    }
    Stamp(Frame);
    bool taken = false;
    HRESULT hr = DeliverIfReady(Frame, taken);
    if (!taken)
        hr = S_FALSE;
    if (hr != S_OK) {
        // Queued instead: the worker sends the frame when the device is ready, or meets the
        // refusal itself. The number stays for it.
        AutoLock l(FFillLock);
        FFrameCount = count;
        FStreamTime = streamTime;
    }
    return hr;
}

HRESULT TTermOutCustomPin::FillBuffer(const SamplePtr &Sample)
{
    if (!Sample)
        return E_POINTER;
    SamplePtr src;
    bool kept = false;
    HRESULT hr = TakeFrame(src, kept);
    if (Failed(hr))
        return hr;
    // A frame that does not fit the delivery buffer fails the fill instead of going out cut.
    hr = TOrvaneBuffer::SetBuffer(src, Sample);
    return Failed(hr) ? hr : S_OK;
}

HRESULT TTermOutCustomPin::CopyToDeliveryBuffer(const SamplePtr &Frame, SamplePtr &Out)
{
    HRESULT hr = GetDeliveryBuffer(Out, nullptr, nullptr, 0);
    if (Failed(hr))
        return hr;
    hr = TOrvaneBuffer::SetBuffer(Frame, Out);
    return Failed(hr) ? hr : S_OK;
}

HRESULT TTermOutCustomPin::DoBufferProcessingLoop()
{
    while (!StopRequested()) {
        // A paced device is waited for with nothing in hand: the frame taken at its slot is
        // the newest, never one that a later request overtook meanwhile. A stop ends the wait
        // and the take below then fails.
        auto *paced = dynamic_cast<IPacedInput *>(input_.load());
        std::chrono::steady_clock::time_point slot;
        const bool waited = FQueue && paced && paced->NextFreeSlot(slot);
        if (waited) {
            // A device that takes a new frame in place of the one waiting for its slot gets it
            // at once; a kept frame goes again only once the slot took the last one, however
            // late that slot comes.
            const bool newer = paced->NewerReplacesWaiting();
            while (FQueue->WaitUntil(slot, newer) == TOrvaneBuffer::TWaitEnd::Time && newer &&
                   paced->NextFreeSlot(slot) && slot > std::chrono::steady_clock::now()) {
            }
        }
        SamplePtr frame, out;
        bool kept = false;
        HRESULT hr = TakeFrame(frame, kept);
        if (waited && Succeeded(hr)) {
            const TOrvaneBuffer::TTakeInfo taken = FQueue->LastTake();
            paced->NextAskedAt(taken.QueuedAt, taken.Alone);
        }
        if (Succeeded(hr)) {
            if (!kept && FitsDelivery(frame)) {
                out = std::move(frame);
            } else {
                hr = CopyToDeliveryBuffer(frame, out);
                if (Failed(hr) && StopRequested())
                    return S_OK; // the allocator was decommitted by the stop
            }
        }
        frame.reset();
        if (!PassOn(hr, out, hr))
            return hr;
    }
    return S_OK;
}

HRESULT TTermOutCustomPin::OnThreadCreate()
{
    // A nice value of its own rather than the real-time policy (measured: its wake-ups moved the
    // thread, and the frame it copies, to another core and made seeks slower).
    desktop::RaiseThisThread(-10);
    if (FQueue)
        FQueue->SetHandOver(this, [this](const SamplePtr &Frame) { return HandOver(Frame); });
    return SourceStream::OnThreadCreate();
}

HRESULT TTermOutCustomPin::OnThreadDestroy()
{
    // Returns once a hand-over in progress has: the pin may go right after the worker.
    if (FQueue)
        FQueue->RemoveHandOver(this);
    return SourceStream::OnThreadDestroy();
}

HRESULT TTermOutCustomPin::GetLatency(REFERENCE_TIME *Latency)
{
    if (!Latency)
        return E_POINTER;
    *Latency = 0;
    return S_OK;
}

HRESULT TTermOutCustomPin::GetPushSourceFlags(uint32_t *Flags)
{
    if (!Flags)
        return E_POINTER;
    *Flags = 0;
    return S_OK;
}

HRESULT TTermOutCustomPin::SetPushSourceFlags(uint32_t)
{
    return S_OK;
}

HRESULT TTermOutCustomPin::GetStreamOffset(REFERENCE_TIME *Offset)
{
    if (!Offset)
        return E_POINTER;
    *Offset = 0;
    return S_OK;
}

HRESULT TTermOutCustomPin::SetStreamOffset(REFERENCE_TIME)
{
    return S_OK;
}

HRESULT TTermOutCustomPin::GetMaxStreamOffset(REFERENCE_TIME *MaxOffset)
{
    if (!MaxOffset)
        return E_POINTER;
    *MaxOffset = 0;
    return S_OK;
}

HRESULT TTermOutCustomPin::SetMaxStreamOffset(REFERENCE_TIME)
{
    return S_OK;
}

HRESULT TTermOutDVStreamPin::FillMediaType(MediaType *Type)
{
    if (!Type)
        return E_POINTER;
    const TDVStandard standard = FStandard.load();
    const TDVStandardInfo &info = DVStandards[standard == stdNTSC ? stdNTSC : stdPAL];
    VideoInfo vi{};
    vi.AvgTimePerFrame = info.AvgTimePerFrame;
    vi.biSize = 40;
    vi.biWidth = info.Width;
    vi.biHeight = info.Height;
    vi.biPlanes = 1;
    vi.biBitCount = 24;
    vi.biCompression = MakeFourCC('d', 'v', 's', 'd');
    vi.biSizeImage = DVFrameBytes(standard);
    vi.dwBitRate = uint32_t(double(vi.biSizeImage) * 8 * info.FPS);

    *Type = MediaType{};
    Type->majortype = MEDIATYPE_Video;
    Type->subtype = MEDIASUBTYPE_dvsd;
    Type->bFixedSizeSamples = -1;
    Type->lSampleSize = vi.biSizeImage;
    Type->formattype = FORMAT_VideoInfo;
    Type->SetFormat(vi);
    return S_OK;
}

HRESULT TTermOutDVStreamPin::GetBufferSize(long *Size)
{
    if (!Size)
        return E_POINTER;
    *Size = 0;
    MediaType type;
    HRESULT hr = ConnectionMediaType(&type);
    if (Failed(hr))
        return hr;
    VideoInfo vi;
    if (type.formattype != FORMAT_VideoInfo || !type.FormatAs(vi))
        return VFW_E_INVALIDMEDIATYPE;
    *Size = long(vi.biSizeImage) + 8;
    return S_OK;
}

// Filter ------------------------------------------------------------------------------------

TTermOut::TTermOut() : Source("DV Terminal Output", CLSID_TermOut) {}

TTermOut::~TTermOut()
{
    // The worker calls into the pin; it must be gone before the pin's class is.
    Stop();
}

std::shared_ptr<TTermOut> TTermOut::Create(TOrvaneBuffer *Queue, TDVStandard Standard,
                                           HRESULT *Result)
{
    std::shared_ptr<TTermOut> filter(new TTermOut());
    HRESULT hr = filter->CreatePins();
    TTermOutCustomPin *pin = filter->Pin();
    if (Failed(hr) || !pin) {
        hr = E_OUTOFMEMORY;
    } else {
        pin->FQueue = Queue;
        pin->FStandard = Standard;
        hr = S_OK;
    }
    if (Result)
        *Result = hr;
    return filter;
}

HRESULT TTermOut::CreatePins()
{
    HRESULT hr = S_OK;
    std::unique_ptr<TTermOutDVStreamPin> pin(new (std::nothrow) TTermOutDVStreamPin(this, &hr));
    if (!pin)
        return E_OUTOFMEMORY;
    if (Failed(hr))
        return hr;
    return AddPin(std::move(pin));
}

TTermOutCustomPin *TTermOut::Pin() const
{
    return pins_.empty() ? nullptr : static_cast<TTermOutCustomPin *>(pins_.front().get());
}

} // namespace orvane

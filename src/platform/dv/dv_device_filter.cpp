#include "platform/dv/dv_device_filter.h"

#include "platform/dv/capture_allocator.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace orvane::dv {

namespace {

// The capture pin's buffers that may be out at once before it waits for one to come back: more
// than a capture's file writer queues for a slow disk (about eleven seconds of DV), so that the
// writer, not the device, decides what a disk too slow costs.
constexpr long kMaxCaptureBuffers = 320;

} // namespace

MediaType DVDeviceMediaType(DVStandard Standard)
{
    MediaType t;
    t.majortype = MEDIATYPE_Interleaved;
    t.subtype = MEDIASUBTYPE_dvsd;
    t.bFixedSizeSamples = -1;
    t.bTemporalCompression = 0;
    t.lSampleSize = static_cast<uint32_t>(FrameSize(Standard));
    t.formattype = FORMAT_DvInfo;
    t.SetFormat(DVINFO{});
    return t;
}

// Input pin -----------------------------------------------------------------------------------

class DVDeviceFilter::InputPinImpl : public RenderedInputPin, public IPacedInput {
public:
    explicit InputPinImpl(DVDeviceFilter *Filter)
        : RenderedInputPin("DV A/V In", Filter, Filter->StateLock()), owner_(Filter)
    {
    }

    HRESULT GetMediaType(int Position, MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        if (Position < 0)
            return E_INVALIDARG;
        if (Position > 0)
            return VFW_S_NO_MORE_ITEMS;
        *Type = DVDeviceMediaType(DVStandard::PAL);
        return S_OK;
    }

    HRESULT CheckMediaType(const MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        if (Type->majortype != MEDIATYPE_Interleaved || Type->subtype != MEDIASUBTYPE_dvsd ||
            Type->formattype != FORMAT_DvInfo || Type->cbFormat() < sizeof(DVINFO))
            return VFW_E_TYPE_NOT_ACCEPTED;
        return S_OK;
    }

    HRESULT GetAllocatorRequirements(AllocatorProperties &Props) override
    {
        Props.cBuffers = 2;
        Props.cbBuffer = kDVBufferSize;
        Props.cbAlign = 1;
        Props.cbPrefix = 0;
        return S_OK;
    }

    HRESULT Active() override
    {
        {
            std::lock_guard<std::mutex> l(waitMutex_);
            stopping_ = false;
            scheduled_ = false;
            askedKnown_ = lastAskedKnown_ = false;
        }
        return RenderedInputPin::Active();
    }

    HRESULT Inactive() override
    {
        Wake(&stopping_);
        HRESULT hr = RenderedInputPin::Inactive();
        owner_->device_->EndOutput();
        return hr;
    }

    HRESULT BeginFlush() override
    {
        HRESULT hr = RenderedInputPin::BeginFlush();
        Wake(nullptr);
        return hr;
    }

    HRESULT EndFlush() override
    {
        std::lock_guard<std::mutex> l(waitMutex_);
        scheduled_ = false; // frames after a flush start a new schedule
        askedKnown_ = lastAskedKnown_ = false;
        return RenderedInputPin::EndFlush();
    }

    HRESULT Receive(const SamplePtr &Sample) override { return Show(Sample, false); }

    // Shows Sample; AtOnce: the sender met the device's slot already (a hand-over the device
    // can take now).
    HRESULT Show(const SamplePtr &Sample, bool AtOnce)
    {
        if (!Sample)
            return E_POINTER;
        if (stopping_)
            return S_FALSE; // stopping or stopped: the sender ends quietly, not with an error
        HRESULT hr = CheckStreaming();
        if (hr != S_OK)
            return hr;
        const long length = Sample->GetActualDataLength();
        DVFrameInfo info;
        if (length <= 0 ||
            CheckDVFrame(Sample->GetPointer(), size_t(length), &info) != DVFrameError::None) {
            ++owner_->rejected_;
            return S_OK; // a deck shows nothing for a broken frame and takes the next
        }
        const bool paced = owner_->paced_ && owner_->device_->PacedOutput();
        if (paced && !(slots_ ? AtOnce || SenderPaced() || WaitForBusSlot()
                              : WaitForTurn(FramePeriod(info.standard))))
            return S_FALSE;
        if (stopping_)
            return S_FALSE; // the device's output has ended; the frame is too late
        hr = owner_->device_->ShowFrame(Sample->GetPointer(), info);
        if (hr == VFW_E_DEVICE_LOST) {
            if (!lostReported_.exchange(true))
                owner_->NotifyEvent(EC_DEVICE_LOST, 0, 0);
            return hr;
        }
        if (Succeeded(hr))
            ++owner_->shown_;
        return hr;
    }

    // Ready when the device's next frame turn has come (or it is not paced) and it shows
    // frames quickly: Receive then returns at once. Only one sender delivers at a time, so the turn
    // cannot move between the look and the Receive. A device with slots of its own is always
    // ready for a new frame: it takes the place of one still waiting for the slot.
    HRESULT ReceiveIfReady(const SamplePtr &Sample, bool &Taken) override
    {
        Taken = false;
        if (!Sample)
            return E_POINTER;
        if (!owner_->device_->QuickShow())
            return S_OK;
        if (slots_) {
            Taken = true; // a new frame takes the place of one still waiting for the slot
            return Show(Sample, true);
        }
        if (owner_->paced_ && owner_->device_->PacedOutput()) {
            std::lock_guard<std::mutex> l(waitMutex_);
            if (scheduled_ && due_ > Clock::now())
                return S_OK;
        }
        Taken = true;
        return Receive(Sample);
    }

    // The turn WaitForTurn would wait for, read without taking it: a sender that waits for
    // it first sends the newest frame at the slot.
    bool NextFreeSlot(std::chrono::steady_clock::time_point &At) override
    {
        if (!(owner_->paced_ && owner_->device_->PacedOutput()))
            return false;
        const auto now = Clock::now();
        if (slots_) {
            // Free once the last frame went out; else at the slot that takes it.
            Clock::time_point at;
            At = slots_->FrameWaiting(at) ? std::max(at, now + kLateSlotPoll) : now;
            return true;
        }
        std::lock_guard<std::mutex> l(waitMutex_);
        At = !scheduled_ || due_ + period_ < now ? now : due_;
        return true;
    }

    void NextAskedAt(std::chrono::steady_clock::time_point AskedAt, bool Alone) override
    {
        std::lock_guard<std::mutex> l(waitMutex_);
        asked_ = AskedAt;
        askedAlone_ = Alone;
        askedKnown_ = true;
    }

    bool NewerReplacesWaiting() override { return slots_ != nullptr; }

    // A device busy with a capture or with another output has no free input: its pin answers as
    // taken, so that pin finders (and the device list's free-input probe) pass it by.
    HRESULT ConnectedTo(BasePin **Peer) override
    {
        HRESULT hr = RenderedInputPin::ConnectedTo(Peer);
        if (hr == VFW_E_NOT_CONNECTED && !owner_->device_->OutputFreeFor(this))
            return VFW_E_WRONG_STATE;
        return hr;
    }

protected:
    HRESULT CheckConnect(BasePin *Pin) override
    {
        HRESULT hr = RenderedInputPin::CheckConnect(Pin);
        if (Failed(hr))
            return hr;
        return owner_->device_->ClaimOutput(this) ? S_OK : VFW_E_CANNOT_CONNECT;
    }

    HRESULT BreakConnect() override
    {
        owner_->device_->Release(this);
        return RenderedInputPin::BreakConnect();
    }

private:
    using Clock = std::chrono::steady_clock;

    void Wake(std::atomic<bool> *Flag)
    {
        std::lock_guard<std::mutex> l(waitMutex_);
        if (Flag)
            *Flag = true;
        wake_.notify_all();
    }

    // Waits until the device takes the next frame: one frame period after the previous one.
    // False when stopping or flushing ended the wait.
    bool WaitForTurn(int64_t Period100ns)
    {
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::nanoseconds(Period100ns * 100));
        std::unique_lock<std::mutex> l(waitMutex_);
        const auto now = Clock::now();
        period_ = period;
        if (!scheduled_ || due_ + period < now) {
            // First frame, or the sender fell behind by more than a frame: start afresh
            // instead of rushing frames out to catch up.
            scheduled_ = true;
            due_ = now;
        }
        const Clock::time_point slot = due_;
        wake_.wait_until(l, due_, [this] { return stopping_.load() || flushing_.load(); });
        if (stopping_ || flushing_)
            return false;
        due_ += period;
        if (askedKnown_) {
            // A frame that waited for this slot, asked for alone and a whole period (give or
            // take a little) after the one before, comes from a sender in step with the deck
            // but ahead of its slots: the next slot moves towards one period after the ask,
            // by at most a quarter period at a time, so that a sender no faster than the deck
            // is met at once. A faster sender leaves the slots where they are.
            if (askedAlone_ && asked_ < slot && lastAskedKnown_ &&
                asked_ - lastAsked_ >= period - period / 16)
                due_ = std::clamp(asked_ + period, slot + period * 3 / 4, due_);
            lastAsked_ = asked_;
            lastAskedKnown_ = true;
            askedKnown_ = false;
        }
        return true;
    }

    // A device with slots of its own: how often to look again for a slot that is late.
    static constexpr Clock::duration kLateSlotPoll = std::chrono::milliseconds(1);

    // Whether the frame comes from a sender that waited for the slot (NextFreeSlot) and told
    // when it was asked for: it is sent at once.
    bool SenderPaced()
    {
        std::lock_guard<std::mutex> l(waitMutex_);
        return std::exchange(askedKnown_, false);
    }

    // For a device with slots of its own: waits until the frame handed over last has gone
    // out, so that a sender that does not wait for the slot itself is kept to the device's
    // pace. False when stopping or flushing ended the wait.
    bool WaitForBusSlot()
    {
        std::unique_lock<std::mutex> l(waitMutex_);
        for (Clock::time_point at; slots_->FrameWaiting(at);) {
            wake_.wait_until(l, std::max(at, Clock::now() + kLateSlotPoll),
                             [this] { return stopping_.load() || flushing_.load(); });
            if (stopping_ || flushing_)
                return false;
        }
        return true;
    }

    DVDeviceFilter *owner_;
    IOutputSlots *const slots_ = dynamic_cast<IOutputSlots *>(owner_->device_.get());
    std::mutex waitMutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> lostReported_{false};
    bool scheduled_ = false;
    Clock::time_point due_{};
    Clock::duration period_{}; // of the last frame's standard
    // When the sender asked for the next frame (NextAskedAt) and for the one before.
    bool askedKnown_ = false;
    bool askedAlone_ = false;
    Clock::time_point asked_{};
    bool lastAskedKnown_ = false;
    Clock::time_point lastAsked_{};
};

// Capture pin ---------------------------------------------------------------------------------

class DVDeviceFilter::CapturePinImpl : public SourceStream {
public:
    explicit CapturePinImpl(DVDeviceFilter *Filter)
        : SourceStream("DV Capture Stream", Filter, "DV A/V Out"), owner_(Filter)
    {
    }

    using SourceStream::GetMediaType;
    HRESULT GetMediaType(MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        *Type = DVDeviceMediaType(owner_->device_->CaptureStandard());
        return S_OK;
    }

    // A live source: the stream is opened when the graph leaves the stopped state (so a device
    // that cannot capture fails the pause), starts with the first Run, and delivers only while
    // the filter runs; frames that arrive while it is paused again are not kept.
    HRESULT Active() override
    {
        {
            std::lock_guard<std::mutex> l(streamMutex_);
            stream_ = owner_->device_->OpenCapture();
            if (!stream_)
                return owner_->device_->Present() ? VFW_E_NO_CAPTURE_HARDWARE : VFW_E_DEVICE_LOST;
            started_ = false;
            stopping_ = false;
        }
        return SourceStream::Active();
    }

    HRESULT Run(REFERENCE_TIME Start) override
    {
        std::lock_guard<std::mutex> l(streamMutex_);
        if (stream_ && !started_) {
            HRESULT hr = stream_->Start();
            if (Failed(hr))
                return hr;
            started_ = true;
            startCv_.notify_all();
        }
        return S_OK;
    }

    HRESULT Inactive() override
    {
        {
            std::lock_guard<std::mutex> l(streamMutex_);
            stopping_ = true;
            startCv_.notify_all();
            if (stream_)
                stream_->Interrupt(); // the worker may wait in Next
        }
        HRESULT hr = SourceStream::Inactive();
        std::lock_guard<std::mutex> l(streamMutex_);
        stream_.reset();
        return hr;
    }

    HRESULT FillBuffer(const SamplePtr &Sample) override
    {
        if (!Sample)
            return E_POINTER;
        IDVCaptureStream *stream;
        {
            std::unique_lock<std::mutex> l(streamMutex_);
            startCv_.wait(l, [this] { return started_ || stopping_; });
            if (stopping_)
                return S_FALSE;
            stream = stream_.get();
        }
        if (!stream)
            return S_FALSE;
        CapturedFrame &frame = frame_;
        HRESULT hr;
        do {
            hr = stream->Next(frame);
            if (hr == VFW_E_DEVICE_LOST) {
                owner_->NotifyEvent(EC_DEVICE_LOST, 0, 0);
                return hr;
            }
            if (hr != S_OK)
                return hr;
        } while (owner_->GetState() != FilterState::Running && !StopRequested());
        if (frame.data.size() > size_t(Sample->GetSize()))
            return VFW_E_BUFFER_OVERFLOW; // never happens with whole frames and our buffers
        std::memcpy(Sample->GetPointer(), frame.data.data(), frame.data.size());
        Sample->SetActualDataLength(long(frame.data.size()));
        Sample->SetTime(&frame.start, &frame.stop);
        Sample->SetSyncPoint(true);
        Sample->SetDiscontinuity(frame.discontinuity);
        return S_OK;
    }

protected:
    HRESULT CheckConnect(BasePin *Pin) override
    {
        HRESULT hr = SourceStream::CheckConnect(Pin);
        if (Failed(hr))
            return hr;
        return owner_->device_->ClaimCapture(this) ? S_OK : VFW_E_CANNOT_CONNECT;
    }

    HRESULT BreakConnect() override
    {
        owner_->device_->Release(this);
        return SourceStream::BreakConnect();
    }

    // The frames go downstream in buffers of the pin's own pool, which grows while a writer
    // queues them for a slow disk: the writer keeps the device's buffer instead of a copy.
    HRESULT DecideAllocator(BaseInputPin *Pin, std::shared_ptr<IMemAllocator> &Allocator) override
    {
        AllocatorProperties request;
        if (Failed(Pin->GetAllocatorRequirements(request)))
            request = AllocatorProperties{};
        Allocator = CaptureAllocator::Create(kMaxCaptureBuffers);
        HRESULT hr = DecideBufferSize(Allocator.get(), request);
        if (Succeeded(hr))
            hr = Pin->NotifyAllocator(Allocator, false);
        if (Failed(hr))
            Allocator.reset();
        return hr;
    }

    HRESULT DecideBufferSize(IMemAllocator *Allocator, AllocatorProperties &Request) override
    {
        AllocatorProperties want = Request, actual;
        want.cBuffers = std::max(want.cBuffers, 4L);
        want.cbBuffer = std::max(want.cbBuffer, kDVBufferSize);
        want.cbAlign = std::max(want.cbAlign, 1L);
        HRESULT hr = Allocator->SetProperties(want, actual);
        if (Failed(hr))
            return hr;
        return actual.cbBuffer < kDVBufferSize ? E_FAIL : S_OK;
    }

private:
    DVDeviceFilter *owner_;
    std::mutex streamMutex_;
    std::condition_variable startCv_;
    bool started_ = false;
    bool stopping_ = false;
    std::unique_ptr<IDVCaptureStream> stream_;
    // The worker's: kept from frame to frame, so that a frame's bytes need no new buffer.
    CapturedFrame frame_;
};

// Filter --------------------------------------------------------------------------------------

std::shared_ptr<DVDeviceFilter> DVDeviceFilter::Create(DVDevicePtr Device)
{
    return std::shared_ptr<DVDeviceFilter>(new DVDeviceFilter(std::move(Device)));
}

DVDeviceFilter::DVDeviceFilter(DVDevicePtr Device)
    : Source(Device->FriendlyName(), CLSID_DVDeviceFilter), device_(std::move(Device))
{
    if (device_->HasDVInput())
        input_ = std::make_unique<InputPinImpl>(this);
    AddPin(std::make_unique<CapturePinImpl>(this));
}

DVDeviceFilter::~DVDeviceFilter()
{
    Stop(); // the capture worker calls into this filter
    for (BasePin *pin : EnumPins())
        if (pin->IsConnected())
            pin->Disconnect(); // releases the device claims
}

int DVDeviceFilter::GetPinCount()
{
    return (input_ ? 1 : 0) + Source::GetPinCount();
}

BasePin *DVDeviceFilter::GetPin(int Index)
{
    if (input_) {
        if (Index == 0)
            return input_.get();
        --Index;
    }
    return Source::GetPin(Index);
}

BaseInputPin *DVDeviceFilter::InputPin()
{
    return input_.get();
}

SourceStream *DVDeviceFilter::CapturePin()
{
    return static_cast<SourceStream *>(Source::GetPin(0));
}

IAMExtTransport *QueryExtTransport(const FilterPtr &Filter)
{
    auto *f = dynamic_cast<DVDeviceFilter *>(Filter.get());
    return f ? f->Device()->Transport() : nullptr;
}

IAMExtDevice *QueryExtDevice(const FilterPtr &Filter)
{
    auto *f = dynamic_cast<DVDeviceFilter *>(Filter.get());
    return f ? f->Device()->ExtDevice() : nullptr;
}

// Device ----------------------------------------------------------------------------------------

FilterPtr DVDevice::CreateFilter()
{
    return DVDeviceFilter::Create(shared_from_this());
}

bool DVDevice::ClaimOutput(const void *Owner)
{
    std::lock_guard<std::mutex> l(busyMutex_);
    if (capture_ || (output_ && output_ != Owner))
        return false;
    output_ = Owner;
    return true;
}

bool DVDevice::OutputFreeFor(const void *Owner) const
{
    std::lock_guard<std::mutex> l(busyMutex_);
    return !capture_ && (!output_ || output_ == Owner);
}

bool DVDevice::ClaimCapture(const void *Owner)
{
    std::lock_guard<std::mutex> l(busyMutex_);
    if (output_ || (capture_ && capture_ != Owner))
        return false;
    capture_ = Owner;
    return true;
}

void DVDevice::Release(const void *Owner)
{
    std::lock_guard<std::mutex> l(busyMutex_);
    if (output_ == Owner)
        output_ = nullptr;
    if (capture_ == Owner)
        capture_ = nullptr;
}

bool DVDevice::Capturing() const
{
    std::lock_guard<std::mutex> l(busyMutex_);
    return capture_ != nullptr;
}

bool IsTransportMode(long Mode)
{
    switch (Mode) {
    case ED_MODE_PLAY:
    case ED_MODE_STOP:
    case ED_MODE_FREEZE:
    case ED_MODE_FF:
    case ED_MODE_REW:
    case ED_MODE_RECORD:
    case ED_MODE_STEP_FWD:
    case ED_MODE_RECORD_FREEZE:
    case ED_MODE_STEP_REV:
    case ED_MODE_PLAY_FASTEST_FWD:
    case ED_MODE_PLAY_SLOWEST_FWD:
    case ED_MODE_PLAY_FASTEST_REV:
    case ED_MODE_PLAY_SLOWEST_REV:
        return true;
    default:
        return false;
    }
}

const char *DeviceTypeText(long DeviceType)
{
    switch (DeviceType) {
    case ED_DEVTYPE_VCR:
        return "VCR";
    case ED_DEVTYPE_CAMERA:
        return "Camera";
    case ED_DEVTYPE_DVHS:
        return "DVHS";
    default:
        return "";
    }
}

} // namespace orvane::dv

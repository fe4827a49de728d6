/*
 * Implements the push source filter and the streaming pins it owns. Source keeps its pins in a
 * vector guarded by stateLock_, which it shares with the pins through StateLock(). Between Active
 * and Inactive, each SourceStream runs one worker thread. That thread loops: get a delivery
 * buffer, have the derived FillBuffer fill it, then let PassOn deliver it, end the stream or abort
 * it. The stop_ flag is shared between the control thread and the worker, and the loop checks it
 * before each buffer.
 */
#include "platform/graph/source.h"

#include "platform/logging/log.h"

namespace orvane {

namespace {

const logging::Category kLog("graph");

} // namespace

Source::Source(std::string ObjectName, const Guid &Clsid)
    : BaseFilter(std::move(ObjectName), &stateLock_, Clsid)
{
}

Source::~Source() = default;

int Source::GetPinCount()
{
    AutoLock l(stateLock_);
    return static_cast<int>(pins_.size());
}

BasePin *Source::GetPin(int Index)
{
    AutoLock l(stateLock_);
    // An index outside the vector gives null: with two pins, Index 2 or -1 returns nullptr.
    if (Index < 0 || Index >= static_cast<int>(pins_.size()))
        return nullptr;
    return pins_[size_t(Index)].get();
}

HRESULT Source::AddPin(std::unique_ptr<SourceStream> Pin)
{
    if (!Pin)
        return E_POINTER;
    AutoLock l(stateLock_);
    pins_.push_back(std::move(Pin));
    return S_OK;
}

SourceStream::SourceStream(std::string ObjectName, Source *Filter, std::string PinName)
    : BaseOutputPin(std::move(PinName), Filter, Filter->StateLock()),
      objectName_(std::move(ObjectName))
{
}

SourceStream::~SourceStream()
{
    // Setting stop_ before the join lets a worker that is still running leave its loop before the
    // pin's members are destroyed.
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

HRESULT SourceStream::GetMediaType(int Position, MediaType *Type)
{
    if (!Type)
        return E_POINTER;
    if (Position < 0)
        return E_INVALIDARG;
    if (Position > 0)
        return VFW_S_NO_MORE_ITEMS;
    return GetMediaType(Type);
}

HRESULT SourceStream::CheckMediaType(const MediaType *Type)
{
    if (!Type)
        return E_POINTER;
    MediaType mine;
    // A pin that does not override the one-type GetMediaType gets E_UNEXPECTED here, so it refuses
    // every type.
    if (GetMediaType(&mine) != S_OK)
        return E_FAIL;
    return mine == *Type ? S_OK : E_FAIL;
}

HRESULT SourceStream::Active()
{
    // A second Active while the worker runs changes nothing and does not activate the base pin
    // again.
    if (worker_.joinable())
        return S_OK;
    HRESULT hr = BaseOutputPin::Active();
    if (Failed(hr))
        return hr;
    // The flag is cleared because an earlier Inactive left it set, and the new loop would
    // otherwise end at once.
    stop_ = false;
    worker_ = std::thread([this] { ThreadProc(); });
    return S_OK;
}

HRESULT SourceStream::Inactive()
{
    // The flag is set before the base deactivates. The worker's GetDeliveryBuffer then fails with
    // stop_ already true, so the loop returns S_OK instead of reporting an abort.
    stop_ = true;
    HRESULT hr = BaseOutputPin::Inactive(); // wakes a worker waiting for a buffer
    if (worker_.joinable())
        worker_.join();
    return hr;
}

void SourceStream::ThreadProc()
{
    // What a fill or a delivery throws ends the stream as a failure does: end-of-stream
    // downstream, EC_ERRORABORT to the graph.
    const bool returned = logging::GuardBoundary(kLog, objectName_, [this] {
        if (Succeeded(OnThreadCreate()))
            DoBufferProcessingLoop();
    });
    if (!returned) {
        DeliverEndOfStream();
        filter_->NotifyEvent(EC_ERRORABORT, E_UNEXPECTED, 0);
    }
    // This runs whether OnThreadCreate failed, the loop ended normally, or something threw.
    OnThreadDestroy();
}

HRESULT SourceStream::DoBufferProcessingLoop()
{
    while (!stop_.load()) {
        SamplePtr sample;
        HRESULT hr = GetDeliveryBuffer(sample, nullptr, nullptr, 0);
        if (Failed(hr)) {
            if (stop_.load())
                return S_OK;
            DeliverEndOfStream();
            filter_->NotifyEvent(EC_ERRORABORT, hr, 0);
            return hr;
        }
        if (!PassOn(FillBuffer(sample), sample, hr))
            return hr;
    }
    return S_OK;
}

bool SourceStream::PassOn(HRESULT Filled, const SamplePtr &Sample, HRESULT &Result)
{
    if (Filled == S_OK) {
        const HRESULT hr = Deliver(Sample);
        // While stopping, a refused delivery is not an error; the loop goes on and exits on stop_.
        // A downstream S_FALSE ends the loop, returning S_FALSE, without end-of-stream.
        if (hr != S_OK && !stop_.load()) {
            // Downstream refused or stopped taking samples: nothing more to push.
            if (Failed(hr))
                filter_->NotifyEvent(EC_ERRORABORT, hr, 0);
            Result = hr;
            return false;
        }
        return true;
    }
    // Both S_FALSE and a failure from FillBuffer deliver end-of-stream first; only a failure is
    // also reported to the graph.
    DeliverEndOfStream();
    if (Filled == S_FALSE) {
        Result = S_OK;
        return false;
    }
    filter_->NotifyEvent(EC_ERRORABORT, Filled, 0);
    Result = Filled;
    return false;
}

} // namespace orvane

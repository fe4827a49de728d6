#include "platform/graph/source.h"

namespace orvane {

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
    if (GetMediaType(&mine) != S_OK)
        return E_FAIL;
    return mine == *Type ? S_OK : E_FAIL;
}

HRESULT SourceStream::Active()
{
    if (worker_.joinable())
        return S_OK;
    HRESULT hr = BaseOutputPin::Active();
    if (Failed(hr))
        return hr;
    stop_ = false;
    worker_ = std::thread([this] { ThreadProc(); });
    return S_OK;
}

HRESULT SourceStream::Inactive()
{
    stop_ = true;
    HRESULT hr = BaseOutputPin::Inactive(); // wakes a worker waiting for a buffer
    if (worker_.joinable())
        worker_.join();
    return hr;
}

void SourceStream::ThreadProc()
{
    if (Failed(OnThreadCreate())) {
        OnThreadDestroy();
        return;
    }
    DoBufferProcessingLoop();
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
        hr = FillBuffer(sample);
        if (hr == S_OK) {
            hr = Deliver(sample);
            if (hr != S_OK && !stop_.load()) {
                // Downstream refused or stopped taking samples: nothing more to push.
                if (Failed(hr))
                    filter_->NotifyEvent(EC_ERRORABORT, hr, 0);
                return hr;
            }
        } else if (hr == S_FALSE) {
            DeliverEndOfStream();
            return S_OK;
        } else {
            DeliverEndOfStream();
            filter_->NotifyEvent(EC_ERRORABORT, hr, 0);
            return hr;
        }
    }
    return S_OK;
}

} // namespace orvane

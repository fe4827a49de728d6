/*
 * Implements the in-place transform's two pins, which route everything through their owner filter.
 * The input pin asks the filter whether a type is acceptable. For each sample it runs the base
 * receive check, calls the filter's Transform and passes the same sample to the output pin.
 * Flushes, segments and end-of-stream are forwarded only while the output is connected; otherwise
 * they end at the input with S_OK. The output offers only the input's current type, and hands
 * downstream the allocator the input was given.
 */
#include "platform/graph/transform.h"

namespace orvane {

TransInPlaceInputPin::TransInPlaceInputPin(std::string Name, TransInPlaceFilter *Filter)
    : BaseInputPin(std::move(Name), Filter, Filter->FilterLock()), owner_(Filter)
{
}

HRESULT TransInPlaceInputPin::CheckMediaType(const MediaType *Type)
{
    if (!Type)
        return E_POINTER;
    return owner_->CheckInputType(Type);
}

HRESULT TransInPlaceInputPin::CompleteConnect(BasePin *ReceivePin)
{
    return S_OK;
}

HRESULT TransInPlaceInputPin::Receive(const SamplePtr &Sample)
{
    // When the base check answers anything but S_OK, that answer goes upstream and the sample is
    // not transformed.
    HRESULT hr = BaseInputPin::Receive(Sample);
    if (hr != S_OK)
        return hr;
    hr = owner_->Transform(Sample);
    // A dropped sample still reports S_OK, so the upstream keeps delivering.
    if (hr == S_FALSE)
        return S_OK;
    if (Failed(hr))
        return hr;
    TransInPlaceOutputPin *out = owner_->OutputPin();
    // With no downstream connection, the sample is transformed and then discarded.
    return out->IsConnected() ? out->Deliver(Sample) : S_OK;
}

HRESULT TransInPlaceInputPin::EndOfStream()
{
    TransInPlaceOutputPin *out = owner_->OutputPin();
    return out->IsConnected() ? out->DeliverEndOfStream() : S_OK;
}

HRESULT TransInPlaceInputPin::BeginFlush()
{
    // The base pin's own flush state is set before the flush is passed on; its result is not used.
    BaseInputPin::BeginFlush();
    TransInPlaceOutputPin *out = owner_->OutputPin();
    return out->IsConnected() ? out->DeliverBeginFlush() : S_OK;
}

HRESULT TransInPlaceInputPin::EndFlush()
{
    BaseInputPin::EndFlush();
    TransInPlaceOutputPin *out = owner_->OutputPin();
    return out->IsConnected() ? out->DeliverEndFlush() : S_OK;
}

HRESULT TransInPlaceInputPin::NewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate)
{
    BasePin::NewSegment(Start, Stop, Rate);
    TransInPlaceOutputPin *out = owner_->OutputPin();
    return out->IsConnected() ? out->DeliverNewSegment(Start, Stop, Rate) : S_OK;
}

TransInPlaceOutputPin::TransInPlaceOutputPin(std::string Name, TransInPlaceFilter *Filter)
    : BaseOutputPin(std::move(Name), Filter, Filter->FilterLock()), owner_(Filter),
      passThru_(Filter->InputPin())
{
}

HRESULT TransInPlaceOutputPin::GetMediaType(int Position, MediaType *Type)
{
    if (!Type)
        return E_POINTER;
    if (Position < 0)
        return E_INVALIDARG;
    // Nothing is offered until the input is connected, so the output can connect only after the
    // input does.
    if (Position > 0 || !owner_->InputPin()->IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    *Type = owner_->InputPin()->CurrentMediaType();
    return S_OK;
}

HRESULT TransInPlaceOutputPin::CheckMediaType(const MediaType *Type)
{
    if (!Type)
        return E_POINTER;
    TransInPlaceInputPin *in = owner_->InputPin();
    if (!in->IsConnected())
        return VFW_E_NOT_CONNECTED;
    return *Type == in->CurrentMediaType() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

IMediaSeeking *TransInPlaceOutputPin::GetSeeking()
{
    return &passThru_;
}

HRESULT TransInPlaceOutputPin::DecideAllocator(BaseInputPin *Pin,
                                               std::shared_ptr<IMemAllocator> &Allocator)
{
    // The samples are the upstream's; hand downstream the allocator they come from.
    Allocator = owner_->InputPin()->Allocator();
    // When the input has no allocator yet, the base pin chooses one as for any output pin.
    if (!Allocator)
        return BaseOutputPin::DecideAllocator(Pin, Allocator);
    return Pin->NotifyAllocator(Allocator, false);
}

TransInPlaceFilter::TransInPlaceFilter(std::string ObjectName, const Guid &Clsid)
    : BaseFilter(std::move(ObjectName), &filterLock_, Clsid)
{
    // The input must be created first because the output pin's constructor reads InputPin().
    input_ = std::make_unique<TransInPlaceInputPin>("Input", this);
    output_ = std::make_unique<TransInPlaceOutputPin>("Output", this);
}

TransInPlaceFilter::~TransInPlaceFilter() = default;

BasePin *TransInPlaceFilter::GetPin(int Index)
{
    // Index 0 is the input and 1 is the output; any other index gives null.
    if (Index == 0)
        return input_.get();
    if (Index == 1)
        return output_.get();
    return nullptr;
}

} // namespace orvane

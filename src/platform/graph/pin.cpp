/*
 * Implements the pin connection handshake and the streaming forwarders. An output pin's Connect
 * tries a complete type directly. Otherwise it tries the receiver's offered types and then its
 * own, filtered by any partial type. AttemptConnection takes each candidate on this side, asks the
 * peer with ReceiveConnection, then runs CompleteConnect, and undoes this side on any failure. For
 * output pins CompleteConnect agrees on an allocator with the input pin, and Active and Inactive
 * commit and decommit it. Delivery calls read the atomic input_ once and forward to the input pin.
 * PosPassThru forwards seeking calls to its pin's peer.
 */
#include "platform/graph/pin.h"

#include "platform/graph/filter.h"

namespace orvane {

namespace {

// A partial type matches when each of its non-null identifiers equals the full type's.
bool MatchesPartial(const MediaType &full, const MediaType *partial)
{
    // A null partial type restricts nothing, so every offered type matches.
    if (!partial)
        return true;
    if (partial->majortype != GUID_NULL && partial->majortype != full.majortype)
        return false;
    if (partial->subtype != GUID_NULL && partial->subtype != full.subtype)
        return false;
    if (partial->formattype != GUID_NULL && partial->formattype != full.formattype)
        return false;
    return true;
}

bool IsComplete(const MediaType *type)
{
    // Only a type with all three identifiers set is complete. Connect tries such a type alone,
    // without enumerating.
    return type && type->majortype != GUID_NULL && type->subtype != GUID_NULL &&
           type->formattype != GUID_NULL;
}

} // namespace

BasePin::BasePin(std::string Name, BaseFilter *Filter, CritSec *Lock, PinDirection Direction)
    : name_(std::move(Name)), filter_(Filter), lock_(Lock), direction_(Direction)
{
}

BasePin::~BasePin() = default;

HRESULT BasePin::ConnectedTo(BasePin **Peer)
{
    if (!Peer)
        return E_POINTER;
    *Peer = connected_;
    // Peer is written even when unconnected, so the caller gets null alongside
    // VFW_E_NOT_CONNECTED.
    return connected_ ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT BasePin::ConnectionMediaType(MediaType *Type)
{
    if (!Type)
        return E_POINTER;
    AutoLock l(*lock_);
    // When unconnected, the caller's type is reset to a blank one rather than left with old
    // contents.
    if (!connected_) {
        *Type = MediaType{};
        return VFW_E_NOT_CONNECTED;
    }
    *Type = mt_;
    return S_OK;
}

HRESULT BasePin::GetMediaType(int Position, MediaType *Type)
{
    // The base pin offers no types, so enumeration ends at position 0 unless a subclass overrides
    // this.
    return Position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

HRESULT BasePin::CheckConnect(BasePin *Pin)
{
    // Two inputs or two outputs cannot connect.
    if (Pin->Direction() == direction_)
        return VFW_E_INVALID_DIRECTION;
    return S_OK;
}

HRESULT BasePin::SetMediaType(const MediaType &Type)
{
    mt_ = Type;
    return S_OK;
}

HRESULT BasePin::NewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate)
{
    segmentStart_ = Start;
    segmentStop_ = Stop;
    segmentRate_ = Rate;
    return S_OK;
}

HRESULT BasePin::Connect(BasePin *ReceivePin, const MediaType *Type)
{
    if (!ReceivePin)
        return E_POINTER;
    AutoLock l(*lock_);
    if (connected_)
        return VFW_E_ALREADY_CONNECTED;
    if (filter_ && !filter_->IsStopped())
        return VFW_E_NOT_STOPPED;
    // A complete type gets one attempt, and its error is returned without trying other types.
    if (IsComplete(Type))
        return AttemptConnection(ReceivePin, *Type);
    // The receiver's types come first. If both lists fail, the first list's error wins unless it
    // is the generic VFW_E_NO_ACCEPTABLE_TYPES. For example, if the receiver's list ended with
    // VFW_E_NO_ALLOCATOR and this pin's list found nothing, VFW_E_NO_ALLOCATOR is returned.
    HRESULT hr = TryMediaTypes(ReceivePin, Type, ReceivePin);
    if (Succeeded(hr))
        return hr;
    HRESULT mine = TryMediaTypes(ReceivePin, Type, this);
    if (Succeeded(mine))
        return mine;
    return hr == VFW_E_NO_ACCEPTABLE_TYPES ? mine : hr;
}

HRESULT BasePin::TryMediaTypes(BasePin *ReceivePin, const MediaType *Partial, BasePin *Offerer)
{
    HRESULT result = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int i = 0;; ++i) {
        MediaType type;
        HRESULT hr = Offerer->GetMediaType(i, &type);
        // Any result other than exactly S_OK ends the loop, including VFW_S_NO_MORE_ITEMS and
        // errors.
        if (hr != S_OK)
            break;
        if (!MatchesPartial(type, Partial))
            continue;
        hr = AttemptConnection(ReceivePin, type);
        if (Succeeded(hr))
            return hr;
        // Ordinary refusals leave VFW_E_NO_ACCEPTABLE_TYPES in place. Any other failure is
        // remembered, the latest one winning, so it explains why nothing connected.
        if (hr != VFW_E_TYPE_NOT_ACCEPTED && hr != E_INVALIDARG && hr != E_FAIL)
            result = hr;
    }
    return result;
}

HRESULT BasePin::TakeConnection(BasePin *Peer, const MediaType &Type)
{
    HRESULT hr = CheckConnect(Peer);
    // BreakConnect runs on a failed check so that state a CheckConnect override set, such as the
    // output pin's input_, is cleared again.
    if (Failed(hr)) {
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(&Type);
    // Only S_OK means accepted: S_FALSE from CheckMediaType is reported as
    // VFW_E_TYPE_NOT_ACCEPTED.
    if (hr != S_OK) {
        BreakConnect();
        return Failed(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
    }
    connected_ = Peer;
    SetMediaType(Type);
    return S_OK;
}

HRESULT BasePin::AttemptConnection(BasePin *ReceivePin, const MediaType &Type)
{
    // This side is taken first, so a peer or type this pin refuses never reaches the receiving
    // pin.
    HRESULT hr = TakeConnection(ReceivePin, Type);
    if (Failed(hr))
        return hr;
    hr = ReceivePin->ReceiveConnection(this, Type);
    if (Succeeded(hr)) {
        hr = CompleteConnect(ReceivePin);
        if (Succeeded(hr))
            return S_OK;
        // The peer accepted but this side's CompleteConnect failed, so the peer is disconnected
        // before this side is cleared.
        ReceivePin->Disconnect();
    }
    // Reached on either failure; the result from the peer or from CompleteConnect is returned.
    connected_ = nullptr;
    BreakConnect();
    return hr;
}

HRESULT BasePin::ReceiveConnection(BasePin *Connector, const MediaType &Type)
{
    if (!Connector)
        return E_POINTER;
    AutoLock l(*lock_);
    if (connected_)
        return VFW_E_ALREADY_CONNECTED;
    if (filter_ && !filter_->IsStopped())
        return VFW_E_NOT_STOPPED;
    HRESULT hr = TakeConnection(Connector, Type);
    if (Failed(hr))
        return hr;
    // CompleteConnect runs after the peer and type are stored, so an override can use both.
    hr = CompleteConnect(Connector);
    if (Failed(hr)) {
        connected_ = nullptr;
        BreakConnect();
    }
    return hr;
}

HRESULT BasePin::Disconnect()
{
    AutoLock l(*lock_);
    if (!connected_)
        return S_FALSE;
    if (filter_ && !filter_->IsStopped())
        return VFW_E_NOT_STOPPED;
    // BreakConnect runs while the peer pointer is still set. Its failure is returned, but the
    // connection and type are cleared anyway.
    HRESULT hr = BreakConnect();
    connected_ = nullptr;
    mt_ = MediaType{};
    return Failed(hr) ? hr : S_OK;
}

// Input pins --------------------------------------------------------------------------------

BaseInputPin::BaseInputPin(std::string Name, BaseFilter *Filter, CritSec *Lock)
    : BasePin(std::move(Name), Filter, Lock, PinDirection::Input)
{
}

HRESULT BaseInputPin::Receive(const SamplePtr &Sample)
{
    if (!Sample)
        return E_POINTER;
    // The base pin keeps no sample. It only reports whether one could be taken now.
    return CheckStreaming();
}

HRESULT BaseInputPin::GetAllocator(std::shared_ptr<IMemAllocator> &Allocator)
{
    AutoLock l(*lock_);
    // Made on first request and kept, so repeated calls return the same allocator until
    // BreakConnect drops it.
    if (!allocator_)
        allocator_ = MemAllocator::Create();
    Allocator = allocator_;
    return S_OK;
}

HRESULT BaseInputPin::NotifyAllocator(const std::shared_ptr<IMemAllocator> &Allocator,
                                      bool ReadOnly)
{
    if (!Allocator)
        return E_POINTER;
    AutoLock l(*lock_);
    // The allocator upstream chose replaces any the pin made itself.
    allocator_ = Allocator;
    return S_OK;
}

HRESULT BaseInputPin::BeginFlush()
{
    flushing_ = true;
    return S_OK;
}

HRESULT BaseInputPin::EndFlush()
{
    flushing_ = false;
    return S_OK;
}

// The checks run in this order, so a pin that is stopped and flushing reports VFW_E_WRONG_STATE
// rather than S_FALSE.
HRESULT BaseInputPin::CheckStreaming()
{
    if (!connected_)
        return VFW_E_NOT_CONNECTED;
    if (filter_ && filter_->IsStopped())
        return VFW_E_WRONG_STATE;
    if (flushing_)
        return S_FALSE;
    return S_OK;
}

HRESULT BaseInputPin::BreakConnect()
{
    allocator_.reset();
    return S_OK;
}

void RenderedInputPin::SignalComplete()
{
    // EC_COMPLETE goes out only once the stream has ended and the filter runs, and exchange lets
    // only one caller send it. For example, an end-of-stream while paused just sets the flag, and
    // the later Run sends the event.
    if (atEndOfStream_ && filter_ && filter_->GetState() == FilterState::Running &&
        !completeSent_.exchange(true))
        filter_->NotifyEvent(EC_COMPLETE, S_OK, 0);
}

HRESULT RenderedInputPin::EndOfStream()
{
    atEndOfStream_ = true;
    SignalComplete();
    return S_OK;
}

HRESULT RenderedInputPin::Active()
{
    // Leaving the stopped state re-arms both flags, so each run can report completion once.
    atEndOfStream_ = false;
    completeSent_ = false;
    return BaseInputPin::Active();
}

HRESULT RenderedInputPin::Run(REFERENCE_TIME Start)
{
    SignalComplete();
    return S_OK;
}

// Output pins -------------------------------------------------------------------------------

BaseOutputPin::BaseOutputPin(std::string Name, BaseFilter *Filter, CritSec *Lock)
    : BasePin(std::move(Name), Filter, Lock, PinDirection::Output)
{
}

HRESULT BaseOutputPin::CheckConnect(BasePin *Pin)
{
    HRESULT hr = BasePin::CheckConnect(Pin);
    if (Failed(hr))
        return hr;
    // Only a BaseInputPin can be an output pin's peer. It is kept in input_ for delivery and
    // allocator negotiation and cleared in BreakConnect.
    input_ = dynamic_cast<BaseInputPin *>(Pin);
    return input_ ? S_OK : E_NOINTERFACE;
}

HRESULT BaseOutputPin::CompleteConnect(BasePin *ReceivePin)
{
    std::shared_ptr<IMemAllocator> allocator;
    // input_ was set by CheckConnect during TakeConnection, before the peer accepted.
    HRESULT hr = DecideAllocator(input_, allocator);
    if (Failed(hr))
        return hr;
    allocator_ = allocator;
    return S_OK;
}

HRESULT BaseOutputPin::BreakConnect()
{
    if (allocator_)
        allocator_->Decommit();
    allocator_.reset();
    input_ = nullptr;
    return S_OK;
}

HRESULT BaseOutputPin::DecideAllocator(BaseInputPin *Pin, std::shared_ptr<IMemAllocator> &Allocator)
{
    AllocatorProperties request;
    // An input pin without requirements leaves a value-initialised request, which DecideBufferSize
    // treats as keeping the allocator's settings.
    if (Failed(Pin->GetAllocatorRequirements(request)))
        request = AllocatorProperties{};
    HRESULT hr = Pin->GetAllocator(Allocator);
    if (Succeeded(hr) && Allocator) {
        hr = DecideBufferSize(Allocator.get(), request);
        if (Succeeded(hr)) {
            hr = Pin->NotifyAllocator(Allocator, false);
            if (Succeeded(hr))
                return S_OK;
        }
    }
    // A fresh allocator is made when the input pin offered none, or when its allocator could not
    // be sized or was refused.
    Allocator = MemAllocator::Create();
    hr = DecideBufferSize(Allocator.get(), request);
    if (Succeeded(hr))
        hr = Pin->NotifyAllocator(Allocator, false);
    if (Failed(hr))
        Allocator.reset();
    return hr;
}

HRESULT BaseOutputPin::DecideBufferSize(IMemAllocator *Allocator, AllocatorProperties &Request)
{
    // When no buffer count or size is requested, the allocator's current settings stand.
    if (Request.cBuffers <= 0 || Request.cbBuffer <= 0)
        return S_OK;
    AllocatorProperties actual;
    return Allocator->SetProperties(Request, actual);
}

HRESULT BaseOutputPin::GetDeliveryBuffer(SamplePtr &Sample, const REFERENCE_TIME *Start,
                                         const REFERENCE_TIME *Stop, uint32_t Flags)
{
    // A local copy keeps the allocator alive for the duration of the call.
    std::shared_ptr<IMemAllocator> allocator = allocator_;
    if (!allocator)
        return VFW_E_NO_ALLOCATOR;
    return allocator->GetBuffer(Sample, Start, Stop, Flags);
}

HRESULT BaseOutputPin::Deliver(const SamplePtr &Sample)
{
    // input_ is read once into a local, so the null check and the call use the same pointer.
    BaseInputPin *input = input_;
    if (!input)
        return VFW_E_NOT_CONNECTED;
    return input->Receive(Sample);
}

HRESULT BaseOutputPin::DeliverIfReady(const SamplePtr &Sample, bool &Taken)
{
    Taken = false;
    BaseInputPin *input = input_;
    if (!input)
        return VFW_E_NOT_CONNECTED;
    return input->ReceiveIfReady(Sample, Taken);
}

HRESULT BaseOutputPin::DeliverEndOfStream()
{
    BaseInputPin *input = input_;
    return input ? input->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT BaseOutputPin::DeliverBeginFlush()
{
    BaseInputPin *input = input_;
    return input ? input->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT BaseOutputPin::DeliverEndFlush()
{
    BaseInputPin *input = input_;
    return input ? input->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT BaseOutputPin::DeliverNewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate)
{
    BaseInputPin *input = input_;
    return input ? input->NewSegment(Start, Stop, Rate) : VFW_E_NOT_CONNECTED;
}

HRESULT BaseOutputPin::Active()
{
    std::shared_ptr<IMemAllocator> allocator = allocator_;
    // Leaving stopped without an agreed allocator fails with VFW_E_NO_ALLOCATOR, while stopping
    // without one succeeds.
    return allocator ? allocator->Commit() : VFW_E_NO_ALLOCATOR;
}

HRESULT BaseOutputPin::Inactive()
{
    std::shared_ptr<IMemAllocator> allocator = allocator_;
    return allocator ? allocator->Decommit() : S_OK;
}

// Position pass-through ---------------------------------------------------------------------

IMediaSeeking *PosPassThru::Upstream() const
{
    // Seeking comes from the peer of pin_. With no pin or no peer, each forwarded call returns
    // E_NOTIMPL.
    BasePin *peer = pin_ ? pin_->GetConnected() : nullptr;
    return peer ? peer->GetSeeking() : nullptr;
}

HRESULT PosPassThru::GetDuration(REFERENCE_TIME *Duration)
{
    IMediaSeeking *s = Upstream();
    return s ? s->GetDuration(Duration) : E_NOTIMPL;
}

HRESULT PosPassThru::GetCurrentPosition(REFERENCE_TIME *Current)
{
    IMediaSeeking *s = Upstream();
    return s ? s->GetCurrentPosition(Current) : E_NOTIMPL;
}

HRESULT PosPassThru::GetStopPosition(REFERENCE_TIME *Stop)
{
    IMediaSeeking *s = Upstream();
    return s ? s->GetStopPosition(Stop) : E_NOTIMPL;
}

HRESULT PosPassThru::SetPositions(REFERENCE_TIME *Current, uint32_t CurrentFlags,
                                  REFERENCE_TIME *Stop, uint32_t StopFlags)
{
    IMediaSeeking *s = Upstream();
    return s ? s->SetPositions(Current, CurrentFlags, Stop, StopFlags) : E_NOTIMPL;
}

} // namespace orvane

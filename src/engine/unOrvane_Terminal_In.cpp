#include "engine/unOrvane_Terminal_In.h"

#include <new>

namespace orvane {

// Pin ---------------------------------------------------------------------------------------

TTermInCustomPin::TTermInCustomPin(TTermIn *Filter, CritSec *ReceiveLock)
    : RenderedInputPin("Video In", Filter, ReceiveLock), FObjectName("DV Terminal Input pin"),
      FOwner(Filter), FReceiveLock(ReceiveLock)
{
}

TTermInCustomPin::~TTermInCustomPin()
{
    SetGate(false);
}

void TTermInCustomPin::SetGate(bool Closed)
{
    if (Closed)
        FGateEvent.Reset();
    else
        FGateEvent.Set();
}

bool TTermInCustomPin::Dropping()
{
    return FFlushEvent.Check() || FStopping.load() || (filter_ && filter_->IsStopped());
}

HRESULT TTermInCustomPin::DropResult()
{
    // Stopping: the refusal goes back upstream, so that the source stops reading at once
    // instead of reading frames that are only dropped here. A flush ends, and the source goes
    // on after it: its drops are silent.
    return FFlushEvent.Check() && !FStopping.load() && !(filter_ && filter_->IsStopped()) ? S_OK
                                                                                          : S_FALSE;
}

HRESULT TTermInCustomPin::EndOfStream()
{
    return RenderedInputPin::EndOfStream();
}

HRESULT TTermInCustomPin::BeginFlush()
{
    // The inherited flush takes no lock that a Receive waiting at the gate holds, so opening
    // the gate afterwards always releases that Receive, which then drops its sample.
    FFlushEvent.Set();
    HRESULT hr = RenderedInputPin::BeginFlush();
    SetGate(false);
    return hr;
}

HRESULT TTermInCustomPin::EndFlush()
{
    HRESULT hr = RenderedInputPin::EndFlush();
    SetGate(true);
    FFlushEvent.Reset();
    return hr;
}

HRESULT TTermInCustomPin::NewSegment(REFERENCE_TIME Start, REFERENCE_TIME, double)
{
    FSegmentStart = Start;
    FSampleStart = 0;
    if (FOwner->OnSample)
        FOwner->OnSample(Start);
    return S_OK;
}

HRESULT TTermInCustomPin::Active()
{
    AutoLock l(FStateLock);
    HRESULT hr = RenderedInputPin::Active();
    SetGate(true);
    FStopping = false;
    return hr;
}

HRESULT TTermInCustomPin::Inactive()
{
    AutoLock l(FStateLock);
    FStopping = true;
    HRESULT hr = RenderedInputPin::Inactive();
    SetGate(false);
    return hr;
}

HRESULT TTermInCustomPin::CheckMediaType(const MediaType *Type)
{
    if (!Type)
        return E_POINTER;
    if (Type->majortype != MEDIATYPE_Interleaved || Type->subtype != MEDIASUBTYPE_dvsd ||
        Type->formattype != FORMAT_DvInfo)
        return E_INVALIDARG;
    if (FQueue) {
        FQueue->SetMediaType(*Type);
        FQueue->FTypeSet = true;
    }
    return S_OK;
}

HRESULT TTermInCustomPin::GetAllocatorRequirements(AllocatorProperties &Props)
{
    Props = AllocatorProperties{kKeepPoolBuffers, 0, 0, 0};
    return S_OK;
}

HRESULT TTermInCustomPin::NotifyAllocator(const std::shared_ptr<IMemAllocator> &Allocator,
                                          bool ReadOnly)
{
    HRESULT hr = RenderedInputPin::NotifyAllocator(Allocator, ReadOnly);
    if (Allocator && FQueue) {
        AllocatorProperties request, actual;
        Allocator->GetProperties(request);
        // A smaller pool would make the upstream wait for the output side (for good, while the
        // queue repeats its last frame): its samples are copied.
        FKeepUpstream = request.cBuffers >= kKeepPoolBuffers;
        FQueue->SetProperties(request, actual);
    }
    return hr;
}

HRESULT TTermInCustomPin::Receive(const SamplePtr &Sample)
{
    if (!Sample)
        return E_POINTER;
    AutoLock l(*FReceiveLock);
    if (!FQueue)
        return S_OK;
    if (Dropping())
        return DropResult();
    if (!FWaitAtGate.load() && !FGateEvent.Check())
        return S_FALSE; // delivered on demand: a sample no step asked for

    FWaiting = true;
    const bool passed = FGateEvent.Wait(INFINITE);
    FWaiting = false;
    FGateEvent.Reset();
    // A stop or a flush opened the gate, or came while we waited: the step is used up and
    // the sample dropped.
    if (!passed || Dropping())
        return DropResult();

    if (FFirstSample) {
        MediaType type;
        if (ConnectionMediaType(&type) == S_OK)
            Sample->SetMediaType(&type);
        FFirstSample = false;
    }
    // Read before queueing: the output side stamps a kept sample with its own times.
    REFERENCE_TIME start = 0, end = 0;
    if (Sample->GetTime(&start, &end) == S_OK)
        FSampleStart = start;
    // An idle output sends the frame on this thread; a busy one finds it queued.
    HRESULT hr = S_OK;
    if (!FQueue->HandOver(Sample))
        hr = FKeepUpstream ? FQueue->KeepSample(Sample) : FQueue->AddSample(Sample);
    if (FOwner->OnSample)
        FOwner->OnSample(FSegmentStart.load() + FSampleStart.load());
    return hr;
}

// Filter ------------------------------------------------------------------------------------

std::shared_ptr<TTermIn> TTermIn::Create(TOrvaneBuffer *Queue, bool)
{
    return std::shared_ptr<TTermIn>(new TTermIn(Queue));
}

TTermIn::TTermIn(TOrvaneBuffer *Queue)
    : BaseFilter("DV Terminal Input", &FFilterLock, CLSID_TermIn),
      FPin(std::make_unique<TTermInCustomPin>(this, &FPinLock)), FQueue(Queue)
{
    FPin->FQueue = Queue;
}

TTermIn::~TTermIn() = default;

BasePin *TTermIn::GetPin(int Index)
{
    return Index == 0 ? FPin.get() : nullptr;
}

HRESULT TTermIn::JoinFilterGraph(FilterGraph *Graph, const std::string &Name)
{
    if (!Graph) {
        AutoLock l(FPassThruLock);
        FPosPassThru.reset();
    }
    return BaseFilter::JoinFilterGraph(Graph, Name);
}

HRESULT TTermIn::GetMediaPositionInterface(IMediaSeeking **Obj)
{
    if (!Obj)
        return E_POINTER;
    *Obj = nullptr;
    AutoLock l(FPassThruLock);
    if (!FPosPassThru) {
        if (!FPin)
            return E_NOINTERFACE;
        FPosPassThru.reset(new (std::nothrow) PosPassThru(FPin.get()));
        if (!FPosPassThru)
            return E_OUTOFMEMORY;
    }
    *Obj = FPosPassThru.get();
    return S_OK;
}

IMediaSeeking *TTermIn::GetSeeking()
{
    IMediaSeeking *seeking = nullptr;
    GetMediaPositionInterface(&seeking);
    return seeking;
}

void TTermIn::SetSegmentStart(int64_t Start)
{
    FPin->FSegmentStart = Start;
}

void TTermIn::Step()
{
    FPin->SetGate(false);
}

} // namespace orvane

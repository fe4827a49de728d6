// The renderer at the end of the DV terminal's input graph.
//
// The graph reads a DV file and delivers its frames, as one interleaved DV stream, to the
// filter's one input pin. The pin does not render: it lets exactly one sample through for each
// Step, puts it into the one-frame queue (or, when the output waits idle, hands it to the
// output's delivery on the calling thread) and reports the sample's position in the file
// (segment start + sample start) through OnSample. Position and duration queries go upstream.
//
// The gate is an event, not a count: any number of Steps before a sample arrives let one sample
// through, and a Step given while the graph is stopped is undone when the graph leaves the
// stopped state. So run the graph first and step after. Stopping the graph or flushing releases
// a sample waiting at the gate and drops it; nothing released that way reaches the queue. A
// sample dropped because the filter stops is refused (S_FALSE), so the upstream stops reading.
//
// The terminal makes a new filter for every file it opens; the graph holds it as a FilterPtr.
// The queue is not owned and must outlive the filter's streaming.
#pragma once

#include "engine/unOrvaneBuffer.h"
#include "platform/graph/filter.h"

#include <atomic>
#include <functional>
#include <memory>

namespace orvane {

class TTermIn;

class TTermInCustomPin : public RenderedInputPin {
public:
    // ReceiveLock is the pin's lock, owned by the filter; Receive holds it throughout.
    TTermInCustomPin(TTermIn *Filter, CritSec *ReceiveLock);
    ~TTermInCustomPin() override;

    // Closed: no sample passes until the gate is opened again.
    void SetGate(bool Closed);

    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate) override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    // Interleaved DV with a DVINFO format only (E_INVALIDARG otherwise); an accepted type
    // becomes the queue's type.
    HRESULT CheckMediaType(const MediaType *Type) override;
    // Asks the upstream for a pool of kKeepPoolBuffers buffers: the queue can then keep its
    // samples without copying them.
    HRESULT GetAllocatorRequirements(AllocatorProperties &Props) override;
    // Sizes the queue's buffers after the upstream allocator, and decides whether the queue
    // keeps the upstream samples (a pool of at least kKeepPoolBuffers) or copies them.
    HRESULT NotifyAllocator(const std::shared_ptr<IMemAllocator> &Allocator,
                            bool ReadOnly) override;
    HRESULT Receive(const SamplePtr &Sample) override;

    const std::string &ObjectName() const { return FObjectName; }
    // A Receive waits at the closed gate now (for tests and diagnostics).
    bool Waiting() const { return FWaiting.load(); }
    // The queued frame, the one the output sends and the one the upstream fills next: with one
    // to spare, an upstream never waits for the output side.
    static constexpr long kKeepPoolBuffers = 4;
    // The queue keeps the samples themselves (for tests and diagnostics).
    bool KeepsUpstreamSamples() const { return FKeepUpstream.load(); }

    // Off when the upstream delivers on demand on the thread that steps: a sample that finds
    // the gate closed is then refused (S_FALSE) at once instead of waiting for a step that
    // only its own thread could give.
    void SetWaitAtGate(bool Wait) { FWaitAtGate = Wait; }

private:
    friend class TTermIn;
    // Flushing, stopped or being stopped: a sample is dropped.
    bool Dropping();
    // What a dropped sample answers: S_FALSE while stopping, S_OK while only flushing.
    HRESULT DropResult();

    std::string FObjectName;
    TTermIn *FOwner;
    TOrvaneBuffer *FQueue = nullptr;
    CritSec *FReceiveLock;
    CritSec FStateLock;
    AMEvent FFlushEvent{true};
    AMEvent FGateEvent{true};
    // Set by Inactive before it opens the gate, cleared by Active: a sample released by a stop
    // must not pass even though the filter records its stopped state only afterwards.
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FWaiting{false};
    std::atomic<bool> FWaitAtGate{true};
    std::atomic<bool> FKeepUpstream{false};
    bool FFirstSample = true; // under the receive lock
    std::atomic<int64_t> FSegmentStart{0};
    std::atomic<int64_t> FSampleStart{0};
};

class TTermIn : public BaseFilter {
public:
    // Flag is kept for callers that pass it; nothing reads it.
    static std::shared_ptr<TTermIn> Create(TOrvaneBuffer *Queue, bool Flag = false);
    ~TTermIn() override;

    int GetPinCount() override { return 1; }
    BasePin *GetPin(int Index) override;
    TTermInCustomPin *Pin() const { return FPin.get(); }
    TOrvaneBuffer *Queue() const { return FQueue; }

    // Leaving the graph releases the position pass-through.
    HRESULT JoinFilterGraph(FilterGraph *Graph, const std::string &Name) override;
    // The position pass-through to the upstream filter, made on the first query. The pointer
    // stays valid while the filter is in its graph.
    IMediaSeeking *GetSeeking() override;
    virtual HRESULT GetMediaPositionInterface(IMediaSeeking **Obj);

    void SetSegmentStart(int64_t Start);
    // Lets the next sample through.
    void Step();

    // Called with each new position on the streaming thread (the receive lock held when it
    // comes from a sample). Set it before the graph runs.
    std::function<void(int64_t Position)> OnSample;

private:
    explicit TTermIn(TOrvaneBuffer *Queue);

    CritSec FFilterLock;
    CritSec FPinLock;
    std::unique_ptr<TTermInCustomPin> FPin;
    TOrvaneBuffer *FQueue;
    CritSec FPassThruLock;
    std::unique_ptr<PosPassThru> FPosPassThru;
};

// The filter's class identifier {1D1D51CF-52FE-4F6C-AC6D-1B5F829CBF88}.
inline constexpr Guid CLSID_TermIn{
    0x1D1D51CF, 0x52FE, 0x4F6C, {0xAC, 0x6D, 0x1B, 0x5F, 0x82, 0x9C, 0xBF, 0x88}};

} // namespace orvane

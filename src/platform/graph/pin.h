// Pins: the connection points of filters.
//
// An output pin connects to an input pin by agreeing on a media type (the input pin's offered
// types first, then its own) and then on an allocator (DecideAllocator). Once the filters run,
// the output pin delivers samples with Deliver, which calls the input pin's Receive on the
// delivering thread. Pins belong to their filter and share its lifetime; a pin and its peer
// refer to each other by pointers that Disconnect clears on both sides.
//
// A connection changes only while the pin's filter is stopped: Connect and Disconnect refuse
// with VFW_E_NOT_STOPPED otherwise, and FilterGraph::Disconnect also waits for the whole graph
// to stop, since a downstream filter stops before the upstream thread that delivers into it.
// The pointers are atomic, so a streaming thread that checks a pin while another thread
// breaks a connection of a stopped filter reads either the peer or null, never a torn value.
#pragma once

#include "platform/graph/allocator.h"
#include "platform/graph/media_type.h"
#include "platform/graph/seeking.h"
#include "platform/graph/sync.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace orvane {

class BaseFilter;

enum class PinDirection { Input = 0, Output = 1 };

class BasePin {
public:
    // Lock is the lock that connection and state changes of the pin take (the filter's lock
    // unless the filter gives another).
    BasePin(std::string Name, BaseFilter *Filter, CritSec *Lock, PinDirection Direction);
    virtual ~BasePin();
    BasePin(const BasePin &) = delete;
    BasePin &operator=(const BasePin &) = delete;

    const std::string &Name() const { return name_; }
    PinDirection Direction() const { return direction_; }
    BaseFilter *Filter() const { return filter_; }

    // The peer, or VFW_E_NOT_CONNECTED.
    virtual HRESULT ConnectedTo(BasePin **Peer);
    BasePin *GetConnected() const { return connected_; }
    bool IsConnected() const { return connected_ != nullptr; }
    HRESULT ConnectionMediaType(MediaType *Type);
    const MediaType &CurrentMediaType() const { return mt_; }

    // The Position-th type the pin prefers (0-based); VFW_S_NO_MORE_ITEMS past the last.
    virtual HRESULT GetMediaType(int Position, MediaType *Type);
    virtual HRESULT CheckMediaType(const MediaType *Type) = 0;
    HRESULT QueryAccept(const MediaType *Type) { return CheckMediaType(Type); }

    // Output pins start a connection; Type may be null or partly blank (GUID_NULL matches any).
    virtual HRESULT Connect(BasePin *ReceivePin, const MediaType *Type);
    // Input pins take a connection offered by Connector.
    virtual HRESULT ReceiveConnection(BasePin *Connector, const MediaType &Type);
    // Breaks this side of a connection only; FilterGraph::Disconnect breaks both.
    // VFW_E_NOT_STOPPED while the filter is not stopped; S_FALSE when not connected.
    virtual HRESULT Disconnect();

    // The seeking interface of the pin (output pins of sources and pass-throughs), or null.
    virtual IMediaSeeking *GetSeeking() { return nullptr; }

    // Called by the filter when it leaves or enters the stopped state.
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    // Called by the filter once it runs.
    virtual HRESULT Run(REFERENCE_TIME Start) { return S_OK; }

    // Streaming control, meaningful on input pins; on output pins they pass downstream.
    virtual HRESULT EndOfStream() { return S_OK; }
    virtual HRESULT BeginFlush() { return S_OK; }
    virtual HRESULT EndFlush() { return S_OK; }
    virtual HRESULT NewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate);

protected:
    virtual HRESULT CheckConnect(BasePin *Pin);
    virtual HRESULT SetMediaType(const MediaType &Type);
    virtual HRESULT CompleteConnect(BasePin *ReceivePin) { return S_OK; }
    virtual HRESULT BreakConnect() { return S_OK; }
    HRESULT TryMediaTypes(BasePin *ReceivePin, const MediaType *Partial, BasePin *Offerer);
    HRESULT AttemptConnection(BasePin *ReceivePin, const MediaType &Type);
    // Checks the peer and the type and, when both pass, takes them as the connection.
    HRESULT TakeConnection(BasePin *Peer, const MediaType &Type);

    std::string name_;
    BaseFilter *filter_;
    CritSec *lock_;
    PinDirection direction_;
    std::atomic<BasePin *> connected_{nullptr};
    MediaType mt_;
    REFERENCE_TIME segmentStart_ = 0;
    REFERENCE_TIME segmentStop_ = 0;
    double segmentRate_ = 1.0;
};

class BaseInputPin : public BasePin {
public:
    BaseInputPin(std::string Name, BaseFilter *Filter, CritSec *Lock);

    // Delivers one sample; runs on the upstream filter's streaming thread.
    virtual HRESULT Receive(const SamplePtr &Sample);
    // Receives Sample only when that takes no wait for the pin's own pace (a device's next
    // frame turn) nor for anything else that may take long; Taken says whether it did, and the
    // result is then Receive's. The default takes nothing: a pin must know that it is ready.
    virtual HRESULT ReceiveIfReady(const SamplePtr &Sample, bool &Taken)
    {
        Taken = false;
        return S_OK;
    }

    // The allocator the pin would like upstream to use, or VFW_E_NO_ALLOCATOR to let upstream
    // choose. The default makes a system memory allocator.
    virtual HRESULT GetAllocator(std::shared_ptr<IMemAllocator> &Allocator);
    // The allocator upstream has chosen.
    virtual HRESULT NotifyAllocator(const std::shared_ptr<IMemAllocator> &Allocator, bool ReadOnly);
    // The buffers the pin needs; E_NOTIMPL when it has no requirements.
    virtual HRESULT GetAllocatorRequirements(AllocatorProperties &Props) { return E_NOTIMPL; }
    std::shared_ptr<IMemAllocator> Allocator() const { return allocator_; }

    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    bool IsFlushing() const { return flushing_; }

protected:
    // S_OK when the pin may take a sample now: connected, not flushing, filter not stopped.
    HRESULT CheckStreaming();
    HRESULT BreakConnect() override;

    std::shared_ptr<IMemAllocator> allocator_;
    std::atomic<bool> flushing_{false};
};

// An input pin that takes samples at a pace of its own (a device's frame slots). A sender that
// asks it before taking its next sample waits for the slot with nothing in hand, so that it
// sends the newest sample at the slot instead of one that was overtaken while it waited.
class IPacedInput {
public:
    virtual ~IPacedInput() = default;
    // When a Receive will next take a sample without waiting for the pace: the device's next
    // free slot, now or earlier when the device is free. False when the pin does not pace.
    virtual bool NextFreeSlot(std::chrono::steady_clock::time_point &At) = 0;
    // When the sample the next Receive brings was asked for, and whether it was the only one
    // asked for since the sample before. A device whose slots may follow the sender moves its
    // next slot earlier, towards one period after the ask, while the sender is no faster than
    // the device, so that a sender in step with it is not kept a part of a period behind.
    virtual void NextAskedAt(std::chrono::steady_clock::time_point AskedAt, bool Alone) = 0;
    // Whether a sample sent before the slot takes the place of one still waiting for it (a bus
    // stream that takes the newest sample at each of its slots): the sender then sends each new
    // sample as soon as it comes, and waits for the slot only to send a sample again.
    virtual bool NewerReplacesWaiting() = 0;
};

// An input pin at the end of a stream: end-of-stream is reported to the graph (EC_COMPLETE)
// once, when the filter runs, also when the stream ended while the filter was only paused.
class RenderedInputPin : public BaseInputPin {
public:
    using BaseInputPin::BaseInputPin;
    HRESULT EndOfStream() override;
    HRESULT Active() override;
    HRESULT Run(REFERENCE_TIME Start) override;

private:
    void SignalComplete();
    std::atomic<bool> atEndOfStream_{false};
    std::atomic<bool> completeSent_{false};
};

class BaseOutputPin : public BasePin {
public:
    BaseOutputPin(std::string Name, BaseFilter *Filter, CritSec *Lock);

    // A buffer from the agreed allocator; waits while all buffers are in use.
    virtual HRESULT GetDeliveryBuffer(SamplePtr &Sample, const REFERENCE_TIME *Start,
                                      const REFERENCE_TIME *Stop, uint32_t Flags);
    HRESULT Deliver(const SamplePtr &Sample);
    // Deliver, but only when the input pin is ready to take the sample without a wait (see
    // BaseInputPin::ReceiveIfReady); Taken says whether it was.
    HRESULT DeliverIfReady(const SamplePtr &Sample, bool &Taken);
    HRESULT DeliverEndOfStream();
    HRESULT DeliverBeginFlush();
    HRESULT DeliverEndFlush();
    HRESULT DeliverNewSegment(REFERENCE_TIME Start, REFERENCE_TIME Stop, double Rate);

    // Commits the allocator when the filter leaves the stopped state, decommits it on stop.
    HRESULT Active() override;
    HRESULT Inactive() override;

    std::shared_ptr<IMemAllocator> Allocator() const { return allocator_; }

protected:
    HRESULT CompleteConnect(BasePin *ReceivePin) override;
    HRESULT BreakConnect() override;
    HRESULT CheckConnect(BasePin *Pin) override;
    // Chooses and sizes the allocator and tells the input pin about it.
    virtual HRESULT DecideAllocator(BaseInputPin *Pin, std::shared_ptr<IMemAllocator> &Allocator);
    // Sizes the allocator; the default applies the input pin's requirements when it has any,
    // else keeps what the allocator already has. Request carries the input pin's requirements.
    virtual HRESULT DecideBufferSize(IMemAllocator *Allocator, AllocatorProperties &Request);

    std::shared_ptr<IMemAllocator> allocator_;
    std::atomic<BaseInputPin *> input_{nullptr};
};

} // namespace orvane

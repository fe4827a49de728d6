// The source at the head of the DV terminal's output graph.
//
// Its one output pin is connected to the DV device. The pin's worker takes frames from the
// one-frame queue, waiting as long as none is there, stamps the n-th frame it sends (from 0)
// with media times n..n+1 and stream times n..n+1 frame times of the pin's standard, whatever
// its place in the file, and delivers it. A repeated frame gets a new number each time. A
// device that paces its input (IPacedInput) is waited for before the take, not after it: at
// the device's next free slot the worker takes the newest frame, so a frame waits only for
// the device, and one that a newer request overtook while the device was busy is never shown.
// A device that takes a new frame in place of one still waiting for its slot (a FireWire
// stream) gets each new frame at once; its slot is waited for only to send a kept frame again.
//
// A frame the queue gives up goes to the device as it is, without a copy; a frame the queue
// keeps to repeat goes out in a copy in a delivery buffer, so that a sample downstream may still
// hold is never stamped again. While the worker runs it leaves the queue a hand-over: a frame
// that comes while the worker waits idle, and that the device can take at once (its
// ReceiveIfReady), is stamped and delivered on the producer's thread, sparing the worker's
// wake-up; any other frame is queued for the worker, so the producer never waits for the
// device. The worker removes the hand-over when it ends, once a hand-over in progress has
// returned.
//
// The pin offers exactly one type, the queue's. It sizes no buffers: the device's input pin
// states what it needs. A frame larger than the delivery buffer is never cut or overrun: the
// fill fails with VFW_E_BUFFER_OVERFLOW, which ends the stream like any fill failure
// (end-of-stream downstream, EC_ERRORABORT to the graph).
//
// The worker leaves its wait only when a frame is queued or the queue is stopped: stop the
// queue before stopping or clearing the output graph. The terminal makes a new filter for every
// output start, so the count and the stream time start at 0 each time.
#pragma once

#include "engine/unOrvaneBuffer.h"
#include "engine/unOrvane_DSF_Consts.h"
#include "platform/graph/source.h"

#include <atomic>
#include <memory>

namespace orvane {

class TTermOut;

// A quality message from downstream.
struct TQuality {
    int32_t Type = 0;
    int32_t Proportion = 1000;
    REFERENCE_TIME Late = 0;
    REFERENCE_TIME TimeStamp = 0;
};

class TTermOutCustomPin : public SourceStream {
public:
    TTermOutCustomPin(TTermOut *Filter, HRESULT *Result);
    ~TTermOutCustomPin() override;

    // Quality messages are refused (E_FAIL).
    virtual HRESULT Notify(BaseFilter *Sender, const TQuality &Quality);
    // Takes the next frame from the queue and copies it into Sample.
    HRESULT FillBuffer(const SamplePtr &Sample) override;
    // A copy of the queue's type, under the filter's state lock.
    HRESULT GetMediaType(MediaType *Type) override;
    using SourceStream::GetMediaType;

    // A DV video type (VIDEOINFOHEADER format) of the pin's standard, and the image size of the
    // connection's video format plus 8. Kept for derived pins; the graph calls neither.
    virtual HRESULT FillMediaType(MediaType *Type) = 0;
    virtual HRESULT GetBufferSize(long *Size) = 0;

    // The pin pushes frames as they come and states no latency or offset.
    HRESULT GetLatency(REFERENCE_TIME *Latency);
    HRESULT GetPushSourceFlags(uint32_t *Flags);
    HRESULT SetPushSourceFlags(uint32_t Flags);
    HRESULT GetStreamOffset(REFERENCE_TIME *Offset);
    HRESULT SetStreamOffset(REFERENCE_TIME Offset);
    HRESULT GetMaxStreamOffset(REFERENCE_TIME *MaxOffset);
    HRESULT SetMaxStreamOffset(REFERENCE_TIME MaxOffset);
    uint32_t GetMiscFlags() const { return AM_FILTER_MISC_FLAGS_IS_SOURCE; }

    // The standard whose frame time spaces the stream times from the next frame on: the
    // terminal switches it when a file of the other standard is opened while the output runs.
    void SetStandard(TDVStandard Standard) { FStandard = Standard; }
    TDVStandard Standard() const { return FStandard.load(); }

protected:
    friend class TTermOut;
    // Under FFillLock once the filter is made: the worker and the hand-over stamp frames.
    int64_t FStreamTime = 0;
    int64_t FFrameCount = 0;
    TOrvaneBuffer *FQueue = nullptr;
    CritSec FFillLock;
    std::atomic<TDVStandard> FStandard{stdPAL};

    // The frame path runs its worker at a raised priority where the system allows it.
    HRESULT OnThreadCreate() override;
    HRESULT OnThreadDestroy() override;
    // SourceStream's loop, but a frame the queue gives up is delivered itself.
    HRESULT DoBufferProcessingLoop() override;

private:
    // The queue's hand-over: stamps and delivers Frame on the producer's thread; S_FALSE for a
    // frame that does not fit the delivery buffer or while stopping.
    HRESULT HandOver(const SamplePtr &Frame);
    // Gives Frame the next count and stream time.
    void Stamp(const SamplePtr &Frame);
    bool FitsDelivery(const SamplePtr &Frame) const;
    // Takes the next frame from the queue and stamps it with the next count and stream time;
    // Kept as the queue's Take says.
    HRESULT TakeFrame(SamplePtr &Frame, bool &Kept);
    // Copies Frame into a delivery buffer (Out), as FillBuffer does.
    HRESULT CopyToDeliveryBuffer(const SamplePtr &Frame, SamplePtr &Out);
};

class TTermOutDVStreamPin : public TTermOutCustomPin {
public:
    using TTermOutCustomPin::TTermOutCustomPin;
    HRESULT FillMediaType(MediaType *Type) override;
    HRESULT GetBufferSize(long *Size) override;
};

class TTermOut : public Source {
public:
    // Result: S_OK, or E_OUTOFMEMORY when the pin could not be made (the filter then has none).
    static std::shared_ptr<TTermOut> Create(TOrvaneBuffer *Queue, TDVStandard Standard,
                                            HRESULT *Result);
    ~TTermOut() override;

    TTermOutCustomPin *Pin() const;

protected:
    TTermOut();
    // Makes the pin; returns the pin's result code.
    virtual HRESULT CreatePins();
};

// The filter's class identifier {DEF35624-77B3-4D9F-94C7-7E629E66570C}.
inline constexpr Guid CLSID_TermOut{
    0xDEF35624, 0x77B3, 0x4D9F, {0x94, 0xC7, 0x7E, 0x62, 0x9E, 0x66, 0x57, 0x0C}};

} // namespace orvane

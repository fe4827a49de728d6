// The one-frame queue between the two graphs of the DV terminal.
//
// The terminal input filter puts every frame it lets through into the queue (AddSample or
// KeepSample, on the input graph's streaming thread); the terminal output filter takes them out
// (GetBuffer or Take, on its worker thread) and sends them to the device. The queue holds at
// most one frame: a new frame replaces one that was not taken yet, so the device always gets the
// newest frame and the input side never waits for the device. With FRepeatLast on, the last
// frame is handed out again and again until a new one replaces it.
//
// AddSample queues a copy in a buffer of an inner memory allocator that SetProperties sizes and
// commits (20 buffers, at least one PAL frame plus 8 bytes each); at most two are referenced at
// once, the queued frame and the one the output side is sending, so the pool never runs dry.
// KeepSample queues the upstream sample itself, without the copy: the queue and the taker then
// hold at most two buffers of the upstream pool, which must keep one more free for the frame
// that comes next (the input filter keeps samples only from pools that large).
//
// A taker waits until a frame is queued or the queue is stopped; it never times out while the
// queue runs. A taker that sends to a paced device first waits for the device's next free slot
// (WaitUntil) and takes only then: a frame asked for while the device was still busy goes out
// at the slot, unless a newer one took its place. Stop makes every take fail at once
// (VFW_E_NOT_COMMITTED), and wakes a waiting one with the queued frame or VFW_E_TIMEOUT; Start
// runs the queue again and withholds a frame left from before, so the next take waits for the
// next frame.
//
// A taker may leave a hand-over: while it waits with nothing queued, a producer offers its
// frame to the hand-over on the producer's own thread instead of queueing it and waking the
// taker (a wake-up costs more than reading a frame from the page cache); a frame the hand-over
// does not take is queued. Frames to repeat are always queued. The taker never runs while a
// hand-over does: the hand-over is the taker's own delivery.
//
// The terminal owns the queue and keeps it alive as long as either graph uses it.
#pragma once

#include "platform/graph/allocator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane {

class TOrvaneBuffer : public IMemAllocator {
public:
    // Makes the inner allocator; the queue starts running, empty, with the default DV type.
    TOrvaneBuffer();
    // With a given inner allocator; null stands for one whose creation failed.
    explicit TOrvaneBuffer(std::shared_ptr<IMemAllocator> Inner);
    ~TOrvaneBuffer() override;
    TOrvaneBuffer(const TOrvaneBuffer &) = delete;
    TOrvaneBuffer &operator=(const TOrvaneBuffer &) = delete;

    // Sets Request to 20 buffers of max(144008, requested) bytes, then decommits, sizes and
    // commits the inner allocator; returns the result of the commit. Without an inner
    // allocator these and the pass-through calls below return E_OUTOFMEMORY.
    HRESULT SetProperties(AllocatorProperties &Request, AllocatorProperties &Actual) override;
    HRESULT GetProperties(AllocatorProperties &Props) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    // The blocking take; the times and flags are ignored.
    HRESULT GetBuffer(SamplePtr &Sample, const REFERENCE_TIME *StartTime,
                      const REFERENCE_TIME *EndTime, uint32_t Flags) override;
    HRESULT ReleaseBuffer(MediaSample *Sample) override;
    // The take of GetBuffer; Kept (may be null) tells whether the queue keeps the frame to hand
    // it out again (repeat-last), so that the taker must not change it.
    HRESULT Take(SamplePtr &Sample, bool *Kept);
    // Waits with nothing in hand until Time (the device's next free slot) or until the queue
    // stops. Frames that come meanwhile replace each other as always, so the take after it
    // gets the newest. The hand-over is not offered while it waits. UntilNewFrame (a device
    // that takes a new frame in place of one waiting for its slot): a new frame not taken yet
    // ends the wait too. Says what ended it.
    enum class TWaitEnd { Time, NewFrame, Stopped };
    TWaitEnd WaitUntil(std::chrono::steady_clock::time_point Time, bool UntilNewFrame = false);
    // What the last successful take gave: when its frame was queued, and whether it was a new
    // frame that no other replaced since the take before (a repeat is no new frame). For the
    // taker, after its take.
    struct TTakeInfo {
        std::chrono::steady_clock::time_point QueuedAt{};
        bool Alone = false;
    };
    TTakeInfo LastTake();

    // Queues a copy of Sample in place of any frame not yet taken. S_FALSE without an inner
    // allocator; the inner allocator's error when it has no buffer (not committed); the copy's
    // error when the frame does not fit a buffer. Nothing is queued in those cases.
    HRESULT AddSample(const SamplePtr &Sample);
    // Queues Sample itself in place of any frame not yet taken; E_POINTER for none. The caller
    // hands the sample over: nobody changes it once it is queued but the taker.
    HRESULT KeepSample(const SamplePtr &Sample);
    // The delivery of a waiting taker, run on the producer's thread; S_OK when it delivered.
    // It must not wait for the device: a frame that cannot go at once is left to the queue.
    using THandOver = std::function<HRESULT(const SamplePtr &Sample)>;
    // Set by the taker (Owner names it) in place of any other.
    void SetHandOver(const void *Owner, THandOver HandOver);
    // Removes Owner's hand-over, if it is still the one set, once a hand-over in progress has
    // returned.
    void RemoveHandOver(const void *Owner);
    // Gives Sample to the hand-over when one is set, a taker waits, nothing is queued, the queue
    // runs and does not repeat. True when the hand-over delivered it; false when the caller is
    // to queue it (the taker then meets a failure of the delivery itself).
    bool HandOver(const SamplePtr &Sample);

    // Copies one sample into another: sync point, type change (when FrSample carries one),
    // length, data, media times and times (when FrSample has them), discontinuity; not the
    // preroll flag. A destination buffer smaller than the data gets nothing at all and the
    // result is VFW_E_BUFFER_OVERFLOW.
    static HRESULT SetBuffer(const SamplePtr &FrSample, const SamplePtr &ToSample);

    void Stop();
    void Start();
    bool IsStopped() const { return FStopped.load(); }

    // The type the output filter offers: the default DV type until the input pin accepts one.
    MediaType GetMediaType() const;
    void SetMediaType(const MediaType &Type);

    // Hands out the last frame again and again; written by the terminal at any time.
    std::atomic<bool> FRepeatLast{false};
    // Set by the input pin when it accepts a type; never reset.
    std::atomic<bool> FTypeSet{false};

    // Callers waiting in GetBuffer now (for tests and diagnostics).
    int Takers() const { return FTakers.load(); }

private:
    // Puts Sample in place of the queued frame and offers it; returns the replaced one, to be
    // released outside the lock. Under the list lock.
    SamplePtr Replace(SamplePtr Sample);

    std::shared_ptr<IMemAllocator> FAllocator;

    // The list lock guards the list, the frame-available state and its condition.
    std::mutex FSamplesLock;
    std::vector<SamplePtr> FSamples;
    std::condition_variable FEvent;
    bool FEventSet = false; // a frame is offered to takers
    // The queued frame is new (not taken yet), when it was queued, and whether it replaced
    // another new one; what the last take gave.
    bool FFresh = false;
    bool FReplaced = false;
    std::chrono::steady_clock::time_point FQueuedAt{};
    TTakeInfo FLastTake;
    std::atomic<bool> FStopped{false};
    std::atomic<int> FTakers{0};
    THandOver FHandOver;                  // under the list lock
    const void *FHandOverOwner = nullptr; // under the list lock
    bool FHandingOver = false;            // under the list lock
    std::condition_variable FHandOverDone;

    mutable std::mutex FTypeLock;
    MediaType FMediaType;
};

} // namespace orvane

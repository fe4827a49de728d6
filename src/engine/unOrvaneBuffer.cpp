/*
 * Frames enter the queue through Replace, which AddSample feeds with a copy in an inner-allocator
 * buffer and KeepSample with the sample itself, both under FSamplesLock. Takers wait on FEvent
 * until FEventSet and a queued frame, or FStopped, lets them through. WaitUntil uses the same
 * condition to wait for a device slot without taking anything. HandOver skips the list while a
 * taker waits, and FHandingOver with FHandOverDone keeps SetHandOver and RemoveHandOver from
 * finishing during a delivery. The media type has its own lock, FTypeLock, so reading it never
 * waits on the frame traffic.
 */
#include "engine/unOrvaneBuffer.h"

#include "engine/unOrvane_DSF_Util.h"
#include "platform/logging/log.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orvane {

namespace {

constexpr long kQueueBuffers = 20;
// One PAL DV frame (144000 bytes) plus 8.
constexpr long kMinQueueBufferSize = 144008;

// A failed allocation becomes a null inner allocator; every pass-through call then answers
// E_OUTOFMEMORY, and AddSample answers S_FALSE.
std::shared_ptr<IMemAllocator> MakeInnerAllocator()
{
    try {
        return MemAllocator::Create();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

} // namespace

TOrvaneBuffer::TOrvaneBuffer() : TOrvaneBuffer(MakeInnerAllocator()) {}

TOrvaneBuffer::TOrvaneBuffer(std::shared_ptr<IMemAllocator> Inner)
    : FAllocator(std::move(Inner)), FMediaType(DefaultDVMediaType())
{
}

TOrvaneBuffer::~TOrvaneBuffer() = default;

HRESULT TOrvaneBuffer::SetProperties(AllocatorProperties &Request, AllocatorProperties &Actual)
{
    // Request is adjusted before the allocator check, so the caller sees the new values even on
    // E_OUTOFMEMORY: a request for 120000 bytes becomes 144008, while 200000 stays 200000.
    Request.cBuffers = kQueueBuffers;
    Request.cbBuffer = std::max(kMinQueueBufferSize, Request.cbBuffer);
    if (!FAllocator)
        return E_OUTOFMEMORY;
    FAllocator->Decommit();
    // Refused while a queued frame holds a buffer: the previous size then stays.
    FAllocator->SetProperties(Request, Actual);
    return FAllocator->Commit();
}

HRESULT TOrvaneBuffer::GetProperties(AllocatorProperties &Props)
{
    return FAllocator ? FAllocator->GetProperties(Props) : E_OUTOFMEMORY;
}

HRESULT TOrvaneBuffer::Commit()
{
    return FAllocator ? FAllocator->Commit() : E_OUTOFMEMORY;
}

HRESULT TOrvaneBuffer::Decommit()
{
    return FAllocator ? FAllocator->Decommit() : E_OUTOFMEMORY;
}

HRESULT TOrvaneBuffer::ReleaseBuffer(MediaSample *Sample)
{
    return FAllocator ? FAllocator->ReleaseBuffer(Sample) : E_OUTOFMEMORY;
}

HRESULT TOrvaneBuffer::GetBuffer(SamplePtr &Sample, const REFERENCE_TIME *, const REFERENCE_TIME *,
                                 uint32_t)
{
    return Take(Sample, nullptr);
}

HRESULT TOrvaneBuffer::Take(SamplePtr &Sample, bool *Kept)
{
    // Cleared first, so every failing return leaves no sample and Kept false.
    Sample.reset();
    if (Kept)
        *Kept = false;
    if (FStopped.load())
        return VFW_E_NOT_COMMITTED;

    std::unique_lock<std::mutex> l(FSamplesLock);
    // The predicate is read under the list lock, so a frame taken by another call or replaced
    // by AddSample can never end the wait with nothing to hand out while the queue runs.
    ++FTakers;
    // The taker is counted in FTakers during the wait, and HandOver needs that count above zero
    // before it delivers in place of queueing.
    FEvent.wait(l, [this] { return FStopped.load() || (FEventSet && !FSamples.empty()); });
    --FTakers;

    HRESULT hr = VFW_E_TIMEOUT; // woken by Stop with nothing queued
    if (!FSamples.empty()) {
        Sample = FSamples.front();
        // With FRepeatLast on, a lone frame stays in the list for the next take and Kept reports
        // it; otherwise the take removes it.
        if (!FRepeatLast.load() || FSamples.size() >= 2)
            FSamples.erase(FSamples.begin());
        else if (Kept)
            *Kept = true;
        // Alone is true only if no fresh frame was replaced before this take. Two AddSamples
        // before one take set FReplaced, so Alone is false; a repeat of a kept frame finds FFresh
        // already cleared.
        FLastTake = {FQueuedAt, FFresh && !FReplaced};
        FFresh = false;
        FReplaced = false;
        hr = S_OK;
    }
    // An empty list makes later takers wait for the next Replace. While stopped the flag stays
    // set, so waiters keep passing.
    if (FSamples.empty() && !FStopped.load())
        FEventSet = false;
    return hr;
}

TOrvaneBuffer::TTakeInfo TOrvaneBuffer::LastTake()
{
    std::lock_guard<std::mutex> l(FSamplesLock);
    return FLastTake;
}

TOrvaneBuffer::TWaitEnd TOrvaneBuffer::WaitUntil(std::chrono::steady_clock::time_point Time,
                                                 bool UntilNewFrame)
{
    std::unique_lock<std::mutex> l(FSamplesLock);
    // Woken by every frame that comes; only a stop, or a new frame when asked, ends the wait
    // early.
    const auto newFrame = [&] { return UntilNewFrame && FFresh && FEventSet && !FSamples.empty(); };
    // Once the deadline passes the predicate is checked again below, and a stop takes precedence
    // over a new frame.
    FEvent.wait_until(l, Time, [&] { return FStopped.load() || newFrame(); });
    if (FStopped.load())
        return TWaitEnd::Stopped;
    return newFrame() ? TWaitEnd::NewFrame : TWaitEnd::Time;
}

SamplePtr TOrvaneBuffer::Replace(SamplePtr Sample)
{
    SamplePtr old;
    if (!FSamples.empty())
        old = std::move(FSamples.front());
    FSamples.clear();
    FSamples.push_back(std::move(Sample));
    FEventSet = true;
    // FReplaced stays set until the next take or Start once a fresh frame is overwritten: queue A,
    // then queue B, and the flag is true.
    FReplaced = FReplaced || FFresh;
    FFresh = true;
    FQueuedAt = std::chrono::steady_clock::now();
    return old;
}

HRESULT TOrvaneBuffer::AddSample(const SamplePtr &Sample)
{
    if (!Sample)
        return E_POINTER;
    if (!FAllocator)
        return S_FALSE;
    SamplePtr old;
    {
        std::lock_guard<std::mutex> l(FSamplesLock);
        FSamples.clear(); // a frame not taken yet goes back to the pool
        SamplePtr copy;
        HRESULT hr = FAllocator->GetBuffer(copy, nullptr, nullptr, 0);
        // On either failure the list stays empty, because the clear above already dropped the
        // untaken frame.
        if (Failed(hr))
            return hr;
        hr = SetBuffer(Sample, copy);
        if (Failed(hr))
            return hr;
        old = Replace(std::move(copy));
    }
    // The notify comes after the lock is released, so woken takers do not block on it at once.
    FEvent.notify_all();
    return S_OK;
}

HRESULT TOrvaneBuffer::KeepSample(const SamplePtr &Sample)
{
    if (!Sample)
        return E_POINTER;
    SamplePtr old;
    {
        std::lock_guard<std::mutex> l(FSamplesLock);
        old = Replace(Sample);
    }
    FEvent.notify_all();
    return S_OK; // the replaced frame goes back to its pool here, outside the lock
}

void TOrvaneBuffer::SetHandOver(const void *Owner, THandOver HandOver)
{
    THandOver old; // released outside the lock
    std::unique_lock<std::mutex> l(FSamplesLock);
    // Waiting out a delivery in progress means that no earlier hand-over is still running once
    // this returns.
    FHandOverDone.wait(l, [this] { return !FHandingOver; });
    old = std::move(FHandOver);
    FHandOver = std::move(HandOver);
    FHandOverOwner = Owner;
    l.unlock();
}

void TOrvaneBuffer::RemoveHandOver(const void *Owner)
{
    THandOver old;
    std::unique_lock<std::mutex> l(FSamplesLock);
    FHandOverDone.wait(l, [this] { return !FHandingOver; });
    // A stale owner's removal leaves a hand-over that another taker set afterwards in place.
    if (FHandOverOwner == Owner) {
        old = std::move(FHandOver);
        FHandOver = nullptr;
        FHandOverOwner = nullptr;
    }
    l.unlock();
}

bool TOrvaneBuffer::HandOver(const SamplePtr &Sample)
{
    if (!Sample)
        return false;
    THandOver handOver;
    {
        std::lock_guard<std::mutex> l(FSamplesLock);
        // A queued frame must be taken first, nobody waits when FTakers is zero, and frames to
        // repeat must sit in the list.
        if (!FHandOver || FHandingOver || FTakers.load() == 0 || !FSamples.empty() ||
            FStopped.load() || FRepeatLast.load())
            return false;
        // The delivery runs outside the lock on a copy. A concurrent HandOver sees FHandingOver
        // and returns false, so its caller queues the frame.
        FHandingOver = true;
        handOver = FHandOver;
    }
    // A hand-over that throws counts as not delivered: the sample is queued instead, and the
    // taker meets the failure itself.
    const bool delivered = logging::GuardBoundary(
                               logging::Category("buffer"), "handing a sample over",
                               [&] { return handOver(Sample) == S_OK; }, logging::Level::Warning)
                               .value_or(false);
    {
        std::lock_guard<std::mutex> l(FSamplesLock);
        FHandingOver = false;
    }
    FHandOverDone.notify_all();
    return delivered;
}

HRESULT TOrvaneBuffer::SetBuffer(const SamplePtr &FrSample, const SamplePtr &ToSample)
{
    if (!FrSample || !ToSample)
        return E_POINTER;
    const long length = FrSample->GetActualDataLength();
    // The size is checked before any write, so an overflow leaves the destination untouched;
    // 144000 bytes fit a 144008-byte buffer.
    if (length > ToSample->GetSize())
        return VFW_E_BUFFER_OVERFLOW;

    ToSample->SetSyncPoint(FrSample->IsSyncPoint() == S_OK);
    MediaType type;
    if (FrSample->GetMediaType(&type) == S_OK)
        ToSample->SetMediaType(&type);
    ToSample->SetActualDataLength(length);
    if (length > 0)
        std::memcpy(ToSample->GetPointer(), FrSample->GetPointer(), size_t(length));
    int64_t a = 0, b = 0;
    if (FrSample->GetMediaTime(&a, &b) == S_OK)
        ToSample->SetMediaTime(&a, &b);
    if (FrSample->GetTime(&a, &b) == S_OK)
        ToSample->SetTime(&a, &b);
    ToSample->SetDiscontinuity(FrSample->IsDiscontinuity() == S_OK);
    return S_OK;
}

void TOrvaneBuffer::Stop()
{
    {
        std::lock_guard<std::mutex> l(FSamplesLock);
        FStopped = true;
        // The flag stays set while stopped, so Take does not clear it and every waiter passes.
        FEventSet = true;
    }
    FEvent.notify_all();
}

void TOrvaneBuffer::Start()
{
    std::lock_guard<std::mutex> l(FSamplesLock);
    FStopped = false;
    // Clearing FEventSet withholds any frame left in the list: Take's predicate needs the flag,
    // which only the next Replace sets.
    FEventSet = false;
    FFresh = false;
    FReplaced = false;
}

MediaType TOrvaneBuffer::GetMediaType() const
{
    std::lock_guard<std::mutex> l(FTypeLock);
    return FMediaType;
}

void TOrvaneBuffer::SetMediaType(const MediaType &Type)
{
    std::lock_guard<std::mutex> l(FTypeLock);
    FMediaType = Type;
}

} // namespace orvane

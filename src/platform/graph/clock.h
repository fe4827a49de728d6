// Reference clocks: a monotonic time in 100-ns units with one-shot and periodic advice.
//
// SystemClock follows the machine's monotonic clock and serves advice from a thread of its
// own, joined when the clock goes. ManualClock moves only when a test advances it, and serves
// advice on the advancing thread, so timing logic can be tested without waiting.
#pragma once

#include "platform/graph/hresult.h"
#include "platform/graph/sync.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane {

using REFERENCE_TIME = int64_t;

class IReferenceClock {
public:
    virtual ~IReferenceClock() = default;
    virtual HRESULT GetTime(REFERENCE_TIME *Time) = 0;
    // Sets Event once at BaseTime + StreamTime.
    virtual HRESULT AdviseTime(REFERENCE_TIME BaseTime, REFERENCE_TIME StreamTime, AMEvent *Event,
                               uint32_t *Cookie) = 0;
    // Releases Sem once at StartTime and once every Period after it, until Unadvise.
    virtual HRESULT AdvisePeriodic(REFERENCE_TIME StartTime, REFERENCE_TIME Period, Semaphore *Sem,
                                   uint32_t *Cookie) = 0;
    // After Unadvise returns, the advice touches its event or semaphore no more.
    virtual HRESULT Unadvise(uint32_t Cookie) = 0;
};

// Shared bookkeeping of both clocks: the advice list and its dispatch up to a time.
class AdviseList {
public:
    HRESULT AddOneShot(REFERENCE_TIME at, AMEvent *event, uint32_t *cookie);
    HRESULT AddPeriodic(REFERENCE_TIME start, REFERENCE_TIME period, Semaphore *sem,
                        uint32_t *cookie);
    HRESULT Remove(uint32_t cookie);
    // Fires everything due at Now; returns the time of the next due advice (INT64_MAX if none).
    REFERENCE_TIME Dispatch(REFERENCE_TIME now);

private:
    struct Advice {
        REFERENCE_TIME next;
        REFERENCE_TIME period; // 0 for one-shot
        AMEvent *event;
        Semaphore *sem;
    };
    std::mutex m_;
    std::map<uint32_t, Advice> advices_;
    uint32_t nextCookie_ = 1;
};

class SystemClock : public IReferenceClock {
public:
    SystemClock();
    ~SystemClock() override;
    HRESULT GetTime(REFERENCE_TIME *Time) override;
    HRESULT AdviseTime(REFERENCE_TIME BaseTime, REFERENCE_TIME StreamTime, AMEvent *Event,
                       uint32_t *Cookie) override;
    HRESULT AdvisePeriodic(REFERENCE_TIME StartTime, REFERENCE_TIME Period, Semaphore *Sem,
                           uint32_t *Cookie) override;
    HRESULT Unadvise(uint32_t Cookie) override;

private:
    void Run();
    REFERENCE_TIME Now() const;

    AdviseList list_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool changed_ = false;
    std::thread thread_;
};

class ManualClock : public IReferenceClock {
public:
    explicit ManualClock(REFERENCE_TIME start = 0) : now_(start) {}
    HRESULT GetTime(REFERENCE_TIME *Time) override;
    HRESULT AdviseTime(REFERENCE_TIME BaseTime, REFERENCE_TIME StreamTime, AMEvent *Event,
                       uint32_t *Cookie) override;
    HRESULT AdvisePeriodic(REFERENCE_TIME StartTime, REFERENCE_TIME Period, Semaphore *Sem,
                           uint32_t *Cookie) override;
    HRESULT Unadvise(uint32_t Cookie) override;
    // Moves the time forward and fires what is due, on the calling thread.
    void Advance(REFERENCE_TIME delta);

private:
    std::mutex m_;
    REFERENCE_TIME now_;
    AdviseList list_;
};

} // namespace orvane

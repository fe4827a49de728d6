// Locks and events of the filter-graph layer.
//
// CritSec is re-entrant, as filter code takes the same lock again from nested calls.
// AMEvent is a manual- or auto-reset event; Semaphore is a counting semaphore that a clock
// releases periodically.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvane {

class CritSec {
public:
    void Lock() { m_.lock(); }
    void Unlock() { m_.unlock(); }
    // For std::lock_guard / std::unique_lock.
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }

private:
    std::recursive_mutex m_;
};

using AutoLock = std::lock_guard<CritSec>;

inline constexpr uint32_t INFINITE = 0xFFFFFFFF;

class AMEvent {
public:
    explicit AMEvent(bool manualReset = false) : manual_(manualReset) {}
    AMEvent(const AMEvent &) = delete;
    AMEvent &operator=(const AMEvent &) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within the time (milliseconds, INFINITE for none).
    // An auto-reset event is reset by the wait that sees it.
    bool Wait(uint32_t timeoutMs = INFINITE);
    // Signalled now, without waiting (and without resetting an auto-reset event).
    bool Check();

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool signalled_ = false;
    const bool manual_;
};

class Semaphore {
public:
    explicit Semaphore(int64_t initial = 0, int64_t maximum = 0x7FFFFFFF)
        : count_(initial), max_(maximum)
    {
    }
    Semaphore(const Semaphore &) = delete;
    Semaphore &operator=(const Semaphore &) = delete;

    // Adds n to the count; false (and no change) when that would pass the maximum. It wakes
    // the waiters after letting go of the count, so the semaphore must outlive a release in
    // progress (a clock's advice ends with Unadvise, which waits for the release).
    bool Release(int64_t n = 1);
    bool Wait(uint32_t timeoutMs = INFINITE);
    int64_t Count();

private:
    std::mutex m_;
    std::condition_variable cv_;
    int64_t count_;
    const int64_t max_;
};

} // namespace orvane

#include "platform/graph/sync.h"

namespace orvane {

void AMEvent::Set()
{
    // Notify under the lock: a waiter that wakes may destroy the event at once.
    std::lock_guard<std::mutex> l(m_);
    signalled_ = true;
    if (manual_)
        cv_.notify_all();
    else
        cv_.notify_one();
}

void AMEvent::Reset()
{
    std::lock_guard<std::mutex> l(m_);
    signalled_ = false;
}

bool AMEvent::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> l(m_);
    auto ready = [this] { return signalled_; };
    if (timeoutMs == INFINITE)
        cv_.wait(l, ready);
    else if (!cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    if (!manual_)
        signalled_ = false;
    return true;
}

bool AMEvent::Check()
{
    std::lock_guard<std::mutex> l(m_);
    return signalled_;
}

bool Semaphore::Release(int64_t n)
{
    {
        std::lock_guard<std::mutex> l(m_);
        if (n <= 0 || count_ > max_ - n)
            return false;
        count_ += n;
    }
    // After the unlock: a waiter woken under the lock would wake only to block on it again,
    // a second wake-up per release (a clock's period, a frame).
    cv_.notify_all();
    return true;
}

bool Semaphore::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> l(m_);
    auto ready = [this] { return count_ > 0; };
    if (timeoutMs == INFINITE)
        cv_.wait(l, ready);
    else if (!cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    --count_;
    return true;
}

int64_t Semaphore::Count()
{
    std::lock_guard<std::mutex> l(m_);
    return count_;
}

} // namespace orvane

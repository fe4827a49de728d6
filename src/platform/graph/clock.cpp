/*
 * Keeps one-shot and periodic advice in a cookie-keyed list and fires what is due, for two clocks
 * that share that list. SystemClock reads the steady clock in 100-ns units and runs a thread that
 * dispatches, then sleeps until the next due time or until a new advice or shutdown wakes it
 * through wakeMutex_, wake_ and the changed_ and quit_ flags. ManualClock holds its own time and
 * dispatches on the thread that advises or advances it. Unadvise only removes from the list; since
 * firing happens under the list lock, removal waits out any dispatch in progress.
 */
#include "platform/graph/clock.h"

#include "platform/desktop/thread_priority.h"

#include <chrono>
#include <climits>

namespace orvane {

HRESULT AdviseList::AddOneShot(REFERENCE_TIME at, AMEvent *event, uint32_t *cookie)
{
    if (!event || !cookie)
        return E_POINTER;
    std::lock_guard<std::mutex> l(m_);
    *cookie = nextCookie_++;
    advices_[*cookie] = Advice{at, 0, event, nullptr};
    return S_OK;
}

HRESULT AdviseList::AddPeriodic(REFERENCE_TIME start, REFERENCE_TIME period, Semaphore *sem,
                                uint32_t *cookie)
{
    if (!sem || !cookie)
        return E_POINTER;
    if (period <= 0 || start < 0)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> l(m_);
    *cookie = nextCookie_++;
    advices_[*cookie] = Advice{start, period, nullptr, sem};
    return S_OK;
}

HRESULT AdviseList::Remove(uint32_t cookie)
{
    std::lock_guard<std::mutex> l(m_);
    // S_FALSE for a cookie not in the list, which includes a one-shot that has already fired and
    // been erased.
    return advices_.erase(cookie) ? S_OK : S_FALSE;
}

REFERENCE_TIME AdviseList::Dispatch(REFERENCE_TIME now)
{
    // Fired under the list lock, so that Unadvise returning means no later touch.
    std::lock_guard<std::mutex> l(m_);
    REFERENCE_TIME next = INT64_MAX;
    for (auto it = advices_.begin(); it != advices_.end();) {
        Advice &a = it->second;
        if (a.next <= now) {
            if (a.period == 0) {
                a.event->Set();
                it = advices_.erase(it);
                continue;
            }
            // A late clock releases once per period missed, as a periodic advice does.
            const int64_t due = (now - a.next) / a.period + 1;
            a.sem->Release(due);
            // Example: next 100, period 40, now 190 gives due (90 / 40) + 1 = 3, three releases,
            // and next 220, the first time past now.
            a.next += due * a.period;
        }
        if (a.next < next)
            next = a.next;
        ++it;
    }
    return next;
}

// thread_ is the last member, so the list, mutex and flags exist before Run starts on the new
// thread.
SystemClock::SystemClock() : thread_([this] { Run(); }) {}

SystemClock::~SystemClock()
{
    {
        std::lock_guard<std::mutex> l(wakeMutex_);
        // Set under wakeMutex_ so Run, which checks quit_ under that lock, cannot miss it between
        // its check and its wait.
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

REFERENCE_TIME SystemClock::Now() const
{
    using namespace std::chrono;
    // Steady-clock nanoseconds divided by 100: 1,234,567 ns reads as 12,345.
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
}

HRESULT SystemClock::GetTime(REFERENCE_TIME *Time)
{
    if (!Time)
        return E_POINTER;
    *Time = Now();
    return S_OK;
}

HRESULT SystemClock::AdviseTime(REFERENCE_TIME BaseTime, REFERENCE_TIME StreamTime, AMEvent *Event,
                                uint32_t *Cookie)
{
    HRESULT hr = list_.AddOneShot(BaseTime + StreamTime, Event, Cookie);
    if (Succeeded(hr)) {
        std::lock_guard<std::mutex> l(wakeMutex_);
        changed_ = true;
    }
    wake_.notify_all();
    return hr;
}

HRESULT SystemClock::AdvisePeriodic(REFERENCE_TIME StartTime, REFERENCE_TIME Period, Semaphore *Sem,
                                    uint32_t *Cookie)
{
    HRESULT hr = list_.AddPeriodic(StartTime, Period, Sem, Cookie);
    if (Succeeded(hr)) {
        std::lock_guard<std::mutex> l(wakeMutex_);
        changed_ = true;
    }
    wake_.notify_all();
    return hr;
}

HRESULT SystemClock::Unadvise(uint32_t Cookie)
{
    return list_.Remove(Cookie);
}

void SystemClock::Run()
{
    // The clock wakes the frame path: it runs at the program's class (a thread made by a
    // thread the real-time service raised starts at the ordinary level).
    desktop::TakeProcessLevel();
    using namespace std::chrono;
    std::unique_lock<std::mutex> l(wakeMutex_);
    while (!quit_) {
        // wakeMutex_ is released while Dispatch fires; an advice added meanwhile sets changed_ and
        // is handled below.
        l.unlock();
        const REFERENCE_TIME next = list_.Dispatch(Now());
        l.lock();
        if (quit_)
            break;
        // A new advice may be due before next, so the list is dispatched again rather than slept
        // on with a stale time.
        if (changed_) {
            changed_ = false;
            continue;
        }
        if (next == INT64_MAX) {
            wake_.wait(l, [this] { return quit_ || changed_; });
        } else {
            const auto wait = nanoseconds((next - Now()) * 100);
            if (wait > nanoseconds(0))
                wake_.wait_for(l, wait, [this] { return quit_ || changed_; });
        }
    }
}

HRESULT ManualClock::GetTime(REFERENCE_TIME *Time)
{
    if (!Time)
        return E_POINTER;
    std::lock_guard<std::mutex> l(m_);
    *Time = now_;
    return S_OK;
}

HRESULT ManualClock::AdviseTime(REFERENCE_TIME BaseTime, REFERENCE_TIME StreamTime, AMEvent *Event,
                                uint32_t *Cookie)
{
    HRESULT hr = list_.AddOneShot(BaseTime + StreamTime, Event, Cookie);
    std::lock_guard<std::mutex> l(m_);
    // Dispatching here fires at once an advice whose time has already come, since nothing else
    // checks the list before the next Advance.
    if (Succeeded(hr))
        list_.Dispatch(now_);
    return hr;
}

HRESULT ManualClock::AdvisePeriodic(REFERENCE_TIME StartTime, REFERENCE_TIME Period, Semaphore *Sem,
                                    uint32_t *Cookie)
{
    HRESULT hr = list_.AddPeriodic(StartTime, Period, Sem, Cookie);
    std::lock_guard<std::mutex> l(m_);
    if (Succeeded(hr))
        list_.Dispatch(now_);
    return hr;
}

HRESULT ManualClock::Unadvise(uint32_t Cookie)
{
    return list_.Remove(Cookie);
}

void ManualClock::Advance(REFERENCE_TIME delta)
{
    std::lock_guard<std::mutex> l(m_);
    now_ += delta;
    list_.Dispatch(now_);
}

} // namespace orvane

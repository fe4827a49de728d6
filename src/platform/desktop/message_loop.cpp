/*
 * Implements the handler registry and a queue pumped by hand. MessageHandlers keeps a list of
 * shared Handler records per type. EventWindow gives its loop a procedure that forwards each
 * message to those handlers. QueuedMessageLoop keeps its windows and a FIFO queue under one mutex.
 * PostMessage appends to the queue and wakes waiters; RunOne pops one message and calls its
 * window's procedure with the lock released, so a procedure may post, create or destroy windows.
 */
#include "platform/desktop/message_loop.h"

namespace orvane {

void MessageHandlers::Add(std::type_index Type, std::function<void(const void *)> Call)
{
    auto h = std::make_shared<Handler>();
    h->call = std::move(Call);
    // operator[] creates the list on first use, so Handles stays true for that type until Clear.
    handlers_[Type].push_back(std::move(h));
}

bool MessageHandlers::Run(std::type_index Type, const void *Event) const
{
    auto it = handlers_.find(Type);
    if (it == handlers_.end())
        return false;
    // A copy: a handler may add or clear handlers (and the cleared ones must stop at once).
    const std::vector<std::shared_ptr<Handler>> run = it->second;
    for (const auto &h : run)
        if (h->live)
            h->call(Event);
    return true;
}

bool MessageHandlers::Dispatch(const Message &M) const
{
    return Run(M.Type(), M.Value());
}

bool MessageHandlers::Handles(std::type_index Type) const
{
    return handlers_.count(Type) != 0;
}

void MessageHandlers::Clear()
{
    // Running deliveries hold copies of these records; marking them dead is what stops those
    // deliveries, since clearing the map does not reach the copies.
    for (auto &[type, list] : handlers_)
        for (auto &h : list)
            h->live = false;
    handlers_.clear();
}

EventWindow::EventWindow(MessageLoop &Loop)
    : loop_(Loop), wnd_(loop_.CreateWindow([this](const Message &M) { handlers_.Dispatch(M); }))
{
}

EventWindow::~EventWindow()
{
    loop_.DestroyWindow(wnd_);
}

HWND QueuedMessageLoop::CreateWindow(WindowProc Proc)
{
    std::lock_guard<std::mutex> l(m_);
    // Ids start at 1 and only grow, so an id is never reused and id 0 never names a window.
    const uint64_t id = nextId_++;
    windows_[id] = std::move(Proc);
    return HWND{this, id};
}

void QueuedMessageLoop::DestroyWindow(HWND Wnd)
{
    std::lock_guard<std::mutex> l(m_);
    // Messages already queued for this window stay in the queue; RunOne drops them when it finds
    // no window.
    windows_.erase(Wnd.id);
}

bool QueuedMessageLoop::PostMessage(HWND Wnd, Message M)
{
    {
        std::lock_guard<std::mutex> l(m_);
        // The loop check rejects an HWND from another loop whose id happens to exist here.
        if (Wnd.loop != this || !windows_.count(Wnd.id))
            return false;
        queue_.push_back({Wnd.id, std::move(M)});
    }
    cv_.notify_all();
    return true;
}

bool QueuedMessageLoop::RunOne(std::unique_lock<std::mutex> &Lock)
{
    if (queue_.empty())
        return false;
    Queued q = std::move(queue_.front());
    queue_.pop_front();
    auto it = windows_.find(q.window);
    if (it == windows_.end())
        return true;
    // The procedure is copied because it may destroy its own window, erasing the stored one while
    // it runs.
    WindowProc proc = it->second;
    Lock.unlock();
    proc(q.message);
    Lock.lock();
    return true;
}

int QueuedMessageLoop::ProcessMessages()
{
    std::unique_lock<std::mutex> l(m_);
    int n = 0;
    // Messages posted by a running procedure join the same queue and also run in this call.
    while (RunOne(l))
        ++n;
    return n;
}

bool QueuedMessageLoop::RunUntil(const std::function<bool()> &Done,
                                 std::chrono::milliseconds Timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        while (RunOne(l)) {
        }
        // Done runs unlocked, so it may post messages or call Pending without deadlock.
        l.unlock();
        if (Done())
            return true;
        l.lock();
        // A message arrived while Done ran, so it is drained before any wait.
        if (!queue_.empty())
            continue;
        // A wakeup by a post, or a spurious one, loops back; only a timeout with an empty queue
        // ends the loop, after one last check of Done.
        if (cv_.wait_until(l, deadline) == std::cv_status::timeout && queue_.empty()) {
            l.unlock();
            return Done();
        }
    }
}

size_t QueuedMessageLoop::Pending()
{
    std::lock_guard<std::mutex> l(m_);
    return queue_.size();
}

} // namespace orvane

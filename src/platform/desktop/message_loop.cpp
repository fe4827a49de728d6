#include "platform/desktop/message_loop.h"

namespace orvane {

HWND QueuedMessageLoop::CreateWindow(WindowProc Proc)
{
    std::lock_guard<std::mutex> l(m_);
    const uint64_t id = nextId_++;
    windows_[id] = std::move(Proc);
    return HWND{this, id};
}

void QueuedMessageLoop::DestroyWindow(HWND Wnd)
{
    std::lock_guard<std::mutex> l(m_);
    windows_.erase(Wnd.id);
}

bool QueuedMessageLoop::PostMessage(HWND Wnd, uint32_t Msg, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard<std::mutex> l(m_);
        if (Wnd.loop != this || !windows_.count(Wnd.id))
            return false;
        queue_.push_back({Wnd.id, Msg, wParam, lParam});
    }
    cv_.notify_all();
    return true;
}

bool QueuedMessageLoop::RunOne(std::unique_lock<std::mutex> &Lock)
{
    if (queue_.empty())
        return false;
    Message m = queue_.front();
    queue_.pop_front();
    auto it = windows_.find(m.window);
    if (it == windows_.end())
        return true;
    WindowProc proc = it->second;
    Lock.unlock();
    proc(m.msg, m.wParam, m.lParam);
    Lock.lock();
    return true;
}

int QueuedMessageLoop::ProcessMessages()
{
    std::unique_lock<std::mutex> l(m_);
    int n = 0;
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
        l.unlock();
        if (Done())
            return true;
        l.lock();
        if (!queue_.empty())
            continue;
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

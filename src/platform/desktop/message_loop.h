// Posted messages: (message, wParam, lParam) delivered later, in order, on the thread that runs
// a message loop, to a handler that stands for a window.
//
// Worker and streaming threads report to the main thread only this way, never by a blocking
// call. The application's loop is Qt's; QueuedMessageLoop is a loop of our own that tests (and
// code without Qt) pump by hand.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace orvane {

using WPARAM = uint64_t;
using LPARAM = int64_t;
using WindowProc = std::function<void(uint32_t Msg, WPARAM wParam, LPARAM lParam)>;

class MessageLoop;

// A message target: which loop, which window. Posting to a destroyed window does nothing.
struct HWND {
    MessageLoop *loop = nullptr;
    uint64_t id = 0;
    explicit operator bool() const { return loop != nullptr && id != 0; }
    friend bool operator==(const HWND &, const HWND &) = default;
};

class MessageLoop {
public:
    virtual ~MessageLoop() = default;
    // A hidden window whose procedure runs on the loop's thread. Call on that thread.
    virtual HWND CreateWindow(WindowProc Proc) = 0;
    // Messages still queued for it are dropped. Call on the loop's thread.
    virtual void DestroyWindow(HWND Wnd) = 0;
    // Thread-safe; false when the window does not exist (any more).
    virtual bool PostMessage(HWND Wnd, uint32_t Msg, WPARAM wParam, LPARAM lParam) = 0;
};

inline bool PostMessage(HWND Wnd, uint32_t Msg, WPARAM wParam, LPARAM lParam)
{
    return Wnd.loop ? Wnd.loop->PostMessage(Wnd, Msg, wParam, lParam) : false;
}

class QueuedMessageLoop : public MessageLoop {
public:
    HWND CreateWindow(WindowProc Proc) override;
    void DestroyWindow(HWND Wnd) override;
    bool PostMessage(HWND Wnd, uint32_t Msg, WPARAM wParam, LPARAM lParam) override;

    // Runs every message queued now (and those they post); returns how many ran.
    int ProcessMessages();
    // Runs messages as they come until Done() holds or the time is up; true when Done() held.
    bool RunUntil(const std::function<bool()> &Done,
                  std::chrono::milliseconds Timeout = std::chrono::seconds(10));
    size_t Pending();

private:
    struct Message {
        uint64_t window;
        uint32_t msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    bool RunOne(std::unique_lock<std::mutex> &Lock);

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Message> queue_;
    std::map<uint64_t, WindowProc> windows_;
    uint64_t nextId_ = 1;
};

} // namespace orvane

// Posted messages: typed events delivered later, in order, on the thread that runs a message
// loop, to a handler that stands for a window.
//
// Worker and streaming threads report to the main thread only this way, never by a blocking
// call. A message is one value of an event type that names its message number (a
// `static constexpr uint32_t Msg`) and carries its own fields; the loop does not look inside.
// The application's loop is Qt's; QueuedMessageLoop is a loop of our own that tests (and code
// without Qt) pump by hand.
#pragma once

#include <chrono>
#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace orvane {

// An event type: copyable, with its message number.
template <class E>
concept PostedEvent = std::copy_constructible<E> && std::convertible_to<decltype(E::Msg), uint32_t>;

// One posted message: its number and its event, read back by type. Copies share the event,
// which nobody changes once it is posted.
class Message {
public:
    template <PostedEvent E> static Message Of(E Event)
    {
        Message m;
        m.msg_ = E::Msg;
        m.type_ = typeid(E);
        m.value_ = std::make_shared<const E>(std::move(Event));
        return m;
    }
    uint32_t Msg() const { return msg_; }
    std::type_index Type() const { return type_; }
    // The event when it is an E, else null.
    template <class E> const E *As() const
    {
        return type_ == typeid(E) ? static_cast<const E *>(value_.get()) : nullptr;
    }
    const void *Value() const { return value_.get(); }

private:
    Message() = default;
    uint32_t msg_ = 0;
    std::type_index type_ = typeid(void);
    std::shared_ptr<const void> value_;
};

using WindowProc = std::function<void(const Message &)>;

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
    virtual bool PostMessage(HWND Wnd, Message M) = 0;
};

inline bool PostMessage(HWND Wnd, Message M)
{
    return Wnd.loop ? Wnd.loop->PostMessage(Wnd, std::move(M)) : false;
}

template <PostedEvent E> bool PostMessage(HWND Wnd, E Event)
{
    return PostMessage(Wnd, Message::Of(std::move(Event)));
}

// Typed handlers on one thread: On<E> adds a handler for the events of type E; Dispatch runs
// those of a posted message and Deliver those of an event raised on the spot, in the order
// they were added. Types nobody handles are ignored. A handler may add or clear handlers;
// one cleared while an event is being delivered is not called any more.
class MessageHandlers {
public:
    MessageHandlers() = default;
    MessageHandlers(const MessageHandlers &) = delete;
    MessageHandlers &operator=(const MessageHandlers &) = delete;

    template <class E, class F>
    requires std::invocable<F &, const E &>
    void On(F Handler)
    {
        Add(typeid(E), [h = std::move(Handler)](const void *Event) mutable {
            h(*static_cast<const E *>(Event));
        });
    }
    template <class E> void Deliver(const E &Event) const { Run(typeid(E), &Event); }
    // True when a handler of the message's type exists.
    bool Dispatch(const Message &M) const;
    template <class E> bool Handles() const { return Handles(typeid(E)); }
    bool Empty() const { return handlers_.empty(); }
    void Clear();

private:
    struct Handler {
        std::function<void(const void *)> call;
        bool live = true;
    };
    void Add(std::type_index Type, std::function<void(const void *)> Call);
    bool Run(std::type_index Type, const void *Event) const;
    bool Handles(std::type_index Type) const;

    std::map<std::type_index, std::vector<std::shared_ptr<Handler>>> handlers_;
};

// A window whose posted messages go to typed handlers. Made and destroyed on the loop's
// thread; messages still queued when it goes are dropped.
class EventWindow {
public:
    explicit EventWindow(MessageLoop &Loop);
    ~EventWindow();
    EventWindow(const EventWindow &) = delete;
    EventWindow &operator=(const EventWindow &) = delete;

    // The target that workers post to.
    HWND Window() const { return wnd_; }
    template <class E, class F> void On(F Handler) { handlers_.On<E>(std::move(Handler)); }
    // An event raised on the loop's thread goes to the same handlers at once.
    template <class E> void Deliver(const E &Event) const { handlers_.Deliver(Event); }
    MessageHandlers &Handlers() { return handlers_; }

private:
    MessageLoop &loop_;
    MessageHandlers handlers_;
    HWND wnd_;
};

class QueuedMessageLoop : public MessageLoop {
public:
    HWND CreateWindow(WindowProc Proc) override;
    void DestroyWindow(HWND Wnd) override;
    bool PostMessage(HWND Wnd, Message M) override;

    // Runs every message queued now (and those they post); returns how many ran.
    int ProcessMessages();
    // Runs messages as they come until Done() holds or the time is up; true when Done() held.
    bool RunUntil(const std::function<bool()> &Done,
                  std::chrono::milliseconds Timeout = std::chrono::seconds(10));
    size_t Pending();

private:
    struct Queued {
        uint64_t window;
        Message message;
    };
    bool RunOne(std::unique_lock<std::mutex> &Lock);

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Queued> queue_;
    std::map<uint64_t, WindowProc> windows_;
    uint64_t nextId_ = 1;
};

} // namespace orvane

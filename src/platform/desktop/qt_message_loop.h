// The application's MessageLoop: posted messages become Qt events for a receiver object that
// lives on the thread that created the window, so the window procedure runs in Qt's event loop
// on that thread (the main thread for every window of the program).
//
// PostMessage may be called from any thread. Messages to one window arrive in the order they
// were posted; those still queued when the window is destroyed are dropped.
#pragma once

#include "platform/desktop/message_loop.h"

#include <QEvent>
#include <map>
#include <memory>
#include <mutex>

namespace orvane::desktop {

class QtMessageLoop : public MessageLoop {
public:
    QtMessageLoop();
    ~QtMessageLoop() override;
    QtMessageLoop(const QtMessageLoop &) = delete;
    QtMessageLoop &operator=(const QtMessageLoop &) = delete;

    HWND CreateWindow(WindowProc Proc) override;
    void DestroyWindow(HWND Wnd) override;
    bool PostMessage(HWND Wnd, Message M) override;

    // The event type that carries a message.
    static QEvent::Type MessageEventType();

private:
    class Receiver;
    // Guards windows_ against a post racing a destroy; shared with the receivers.
    std::shared_ptr<std::mutex> m_;
    std::map<uint64_t, std::unique_ptr<Receiver>> windows_;
    uint64_t nextId_ = 1;
};

} // namespace orvane::desktop

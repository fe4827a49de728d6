#include "platform/desktop/qt_message_loop.h"

#include "platform/logging/log.h"

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <cstdio>
#include <string_view>

namespace orvane::desktop {

namespace {

const logging::Category kLog("desktop");

class MessageEvent : public QEvent {
public:
    explicit MessageEvent(Message M)
        : QEvent(QtMessageLoop::MessageEventType()), message(std::move(M))
    {
    }
    Message message;
};

} // namespace

class QtMessageLoop::Receiver : public QObject {
public:
    Receiver(std::shared_ptr<std::mutex> Lock, WindowProc Proc)
        : lock_(std::move(Lock)), proc_(std::move(Proc))
    {
    }

    bool event(QEvent *e) override
    {
        const Message *message = nullptr;
        WindowProc proc;
        {
            // The poster filled the event under this lock; taking it before the event is read
            // orders the two for every observer, whatever Qt's queue uses inside. The lock is
            // shared: a receiver deleted later may outlive its loop.
            std::lock_guard<std::mutex> hold(*lock_);
            if (e->type() == MessageEventType()) {
                auto *m = static_cast<MessageEvent *>(e);
                message = &m->message;
                // A copy: the procedure may destroy its own window.
                proc = proc_;
            }
        }
        if (!proc)
            return QObject::event(e);
        // Nothing may leave an event handler into Qt's loop. The place is named without a
        // heap string: every posted message passes here.
        char where[24];
        const int n = std::snprintf(where, sizeof where, "message %u", unsigned(message->Msg()));
        logging::GuardBoundary(kLog, std::string_view(where, size_t(std::max(n, 0))),
                               [&] { proc(*message); });
        return true;
    }

private:
    std::shared_ptr<std::mutex> lock_;
    WindowProc proc_;
};

QEvent::Type QtMessageLoop::MessageEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QtMessageLoop::QtMessageLoop() : m_(std::make_shared<std::mutex>()) {}

QtMessageLoop::~QtMessageLoop()
{
    std::lock_guard<std::mutex> l(*m_);
    windows_.clear();
}

HWND QtMessageLoop::CreateWindow(WindowProc Proc)
{
    auto receiver = std::make_unique<Receiver>(m_, std::move(Proc));
    std::lock_guard<std::mutex> l(*m_);
    const uint64_t id = nextId_++;
    windows_[id] = std::move(receiver);
    return HWND{this, id};
}

void QtMessageLoop::DestroyWindow(HWND Wnd)
{
    std::unique_ptr<Receiver> gone;
    {
        std::lock_guard<std::mutex> l(*m_);
        auto it = windows_.find(Wnd.id);
        if (Wnd.loop != this || it == windows_.end())
            return;
        gone = std::move(it->second);
        windows_.erase(it);
    }
    // Deleting the receiver drops the events still queued for it. When its own procedure
    // destroys the window, the receiver is inside event(); it goes once that returns.
    QObject *receiver = gone.release();
    receiver->deleteLater();
    QCoreApplication::removePostedEvents(receiver, MessageEventType());
}

bool QtMessageLoop::PostMessage(HWND Wnd, Message M)
{
    std::lock_guard<std::mutex> l(*m_);
    auto it = windows_.find(Wnd.id);
    if (Wnd.loop != this || it == windows_.end())
        return false;
    QCoreApplication::postEvent(it->second.get(), new MessageEvent(std::move(M)));
    return true;
}

} // namespace orvane::desktop

#include "platform/desktop/qt_message_loop.h"

#include "platform/logging/log.h"

#include <QCoreApplication>
#include <QObject>
#include <string>

namespace orvane::desktop {

namespace {

const logging::Category kLog("desktop");

class MessageEvent : public QEvent {
public:
    MessageEvent(uint32_t Msg, WPARAM wParam, LPARAM lParam)
        : QEvent(QtMessageLoop::MessageEventType()), msg(Msg), wparam(wParam), lparam(lParam)
    {
    }
    uint32_t msg;
    WPARAM wparam;
    LPARAM lparam;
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
        uint32_t msg = 0;
        WPARAM w = 0;
        LPARAM l = 0;
        WindowProc proc;
        {
            // The poster filled the event under this lock; taking it before the event is read
            // orders the two for every observer, whatever Qt's queue uses inside. The lock is
            // shared: a receiver deleted later may outlive its loop.
            std::lock_guard<std::mutex> hold(*lock_);
            if (e->type() == MessageEventType()) {
                auto *m = static_cast<MessageEvent *>(e);
                msg = m->msg;
                w = m->wparam;
                l = m->lparam;
                // A copy: the procedure may destroy its own window.
                proc = proc_;
            }
        }
        if (!proc)
            return QObject::event(e);
        // Nothing may leave an event handler into Qt's loop.
        logging::GuardBoundary(kLog, "message " + std::to_string(msg), [&] { proc(msg, w, l); });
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

bool QtMessageLoop::PostMessage(HWND Wnd, uint32_t Msg, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> l(*m_);
    auto it = windows_.find(Wnd.id);
    if (Wnd.loop != this || it == windows_.end())
        return false;
    QCoreApplication::postEvent(it->second.get(), new MessageEvent(Msg, wParam, lParam));
    return true;
}

} // namespace orvane::desktop

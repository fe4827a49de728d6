/*
 * Builds the hot-key grabber on Qt's own X connection, and passes every event of that connection
 * to the hot-key manager.
 */
#include "panel/HotKeyNativeFilter.h"

#include <QGuiApplication>

namespace orvane {

std::unique_ptr<desktop::X11KeyGrabber> MakeApplicationKeyGrabber()
{
    void *connection = nullptr;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>())
            connection = x11->connection();
    return std::make_unique<desktop::X11KeyGrabber>(connection, 0);
}

bool THotKeyNativeFilter::nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *)
{
    // Non-xcb events never reach WndProc; returning true makes Qt drop our hot-key events.
    return EventType == "xcb_generic_event_t" && FManager.WndProc(Message);
}

} // namespace orvane

// The application side of the hot keys: the key grabber on the application's own X connection,
// and the native event filter that hands that connection's events to the hot-key manager, so
// that presses arrive on the main thread through the application's event loop.
//
//     THotKeyManager HotKeyMan(MakeApplicationKeyGrabber());
//     THotKeyNativeFilter filter(HotKeyMan);
//     qApp->installNativeEventFilter(&filter); // remove it before HotKeyMan goes
//
// The grabber borrows Qt's connection: HotKeyMan must go before the QGuiApplication does.
#pragma once

#include "panel/HotKeyManager.h"

#include <QAbstractNativeEventFilter>
#include <memory>

namespace orvane {

// A grabber on the application's X connection when it runs on X11 (the platform plugin "xcb");
// otherwise a closed one, with which every registration fails. Needs the QGuiApplication.
std::unique_ptr<desktop::X11KeyGrabber> MakeApplicationKeyGrabber();

class THotKeyNativeFilter : public QAbstractNativeEventFilter {
public:
    explicit THotKeyNativeFilter(THotKeyManager &Manager) : FManager(Manager) {}
    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *Result) override;

private:
    THotKeyManager &FManager;
};

} // namespace orvane

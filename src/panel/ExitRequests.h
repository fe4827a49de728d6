// Requests to end the program that come from outside the window: SIGTERM and the end of the
// desktop session. Each calls OnExit on the main thread, which the program handles as the
// menu's Exit (settings saved). The signal handler only writes to a socket; the rest runs in
// the event loop.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace orvane {

class TExitRequests : public QObject {
public:
    // One at a time per process: it owns the SIGTERM handler until it is destroyed.
    explicit TExitRequests(std::function<void()> OnExit, QObject *Parent = nullptr);
    ~TExitRequests() override;

private:
    std::function<void()> FOnExit;
    QSocketNotifier *FNotifier = nullptr;
};

} // namespace orvane

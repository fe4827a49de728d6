// Deferred calls on Qt's event loop: each posted call runs from the loop of the thread that
// made the object, after the current call has returned, in the order posted. Calls still
// queued when the object is destroyed are dropped.
#pragma once

#include "connections/ConnectionParts.h"

#include <QObject>

namespace orvane {

class TQtDeferredCalls : public IDeferredCalls {
public:
    void Post(std::function<void()> Call) override;

private:
    QObject FContext; // the queued calls' receiver; its destruction drops them
};

} // namespace orvane

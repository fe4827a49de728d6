/*
 * Posts each call to Qt's event loop through FContext as a queued invocation.
 */
#include "panel/QtDeferredCalls.h"

#include <QMetaObject>

namespace orvane {

void TQtDeferredCalls::Post(std::function<void()> Call)
{
    QMetaObject::invokeMethod(&FContext, std::move(Call), Qt::QueuedConnection);
}

} // namespace orvane

// The program's window until the control panel's main window exists: it owns the connection
// records and the window's own automation client, and says what is built so far.
#pragma once

#include "connections/ConnectionRecords.h"
#include "connections/unOrvaneTransport.h"
#include "platform/automation/qt_timer_clock.h"

#include <QLabel>
#include <QWidget>

namespace orvane {

class TPlaceholderWindow : public QWidget, private TConnectionHooks {
public:
    TPlaceholderWindow();

    TConnectionRecords &Connections() { return Records; }
    IOrvaneTransport &Transport() { return SelfTransport; }
    int32_t SelfConnID = -1;

private:
    void ConnectionAdded(TConnectionInfo &Info) override;
    void ApplyConnectionParams() override;
    void ShowConnectionCount();

    automation::QtTimerClock Clock;
    TConnectionRecords Records;
    // The window's own client: it calls the handlers in-process and is never on the bus.
    TOrvaneTransport SelfTransport;
    QLabel *Status;
};

} // namespace orvane

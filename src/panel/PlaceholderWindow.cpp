#include "panel/PlaceholderWindow.h"

#include "connections/Orvane_Config_TLB.h"
#include "panel/Orvane_Config.h"

#include <QVBoxLayout>
#include <unistd.h>

namespace orvane {

// Records must be built before SelfTransport, which is handed a reference to it in the initializer
// list.
TPlaceholderWindow::TPlaceholderWindow()
    : Records(Clock, TConnectionParts{.Rows = this, .Params = this}), SelfTransport(Records),
      Status(new QLabel(this))
{
    setObjectName(QStringLiteral("fmProp"));
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    auto *layout = new QVBoxLayout(this);
    auto *about = new QLabel(
        QStringLiteral("<b>%1</b> %2<br><br>"
                       "Built so far: the DV engine (files to the DV device frame by frame, seek, "
                       "step and shuttle), DV AVI reading and writing, the special AVI "
                       "generator, the virtual DV deck and FireWire devices, the settings "
                       "store, linked project files, the automation interface on the session "
                       "bus (%3), program start with its registration, and the connection "
                       "records with their liveness probe."
                       "<br>The control panel window itself is not built yet.")
            .arg(QString::fromLatin1(ApplicationTitle), QStringLiteral(ORVANE_VERSION),
                 QString::fromLatin1(OrvaneTransportBusName)),
        this);
    about->setWordWrap(true);
    layout->addWidget(about);
    layout->addWidget(Status);
    // This size is only the starting size; the layout can still change it.
    resize(602, 200);

    // Registers this process under its pid with the records, and the new id is written to
    // SelfConnID. The label is then set straight away, because the records' callbacks may not have
    // run yet.
    SelfTransport.ID("", SelfServConnType, "", uint32_t(getpid()), 0, &SelfConnID);
    ShowConnectionCount();
}

// The new connection itself is not read; the total comes from Records.
void TPlaceholderWindow::ConnectionAdded(TConnectionInfo &)
{
    ShowConnectionCount();
}

void TPlaceholderWindow::ApplyConnectionParams()
{
    // Runs after every removal.
    ShowConnectionCount();
}

void TPlaceholderWindow::ShowConnectionCount()
{
    // Redrawn from Records.Count() each time rather than kept as a running total, so additions and
    // removals cannot drift apart.
    Status->setText(QStringLiteral("Connected clients: %1").arg(Records.Count()));
}

} // namespace orvane

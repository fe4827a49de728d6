// The anchor of bench_receive_rate: a bare QtDBus service that owns the program's bus name and
// object path with the same interface and members, and answers every call at once with S_OK (a
// hello with a new ID) without doing anything else. What a call costs here is the bus and Qt.
#include "connections/Orvane_Config_TLB.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace {

class BareTransport : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override
    {
        return QString::fromStdString(orvane::OrvaneTransportInterfaceXml());
    }
    bool handleMessage(const QDBusMessage &Message, const QDBusConnection &Connection) override
    {
        if (Message.interface() != QLatin1String(orvane::OrvaneTransportInterface))
            return false;
        QList<QVariant> reply{0};
        if (Message.member() == QLatin1String("ID"))
            reply << int(++ids_);
        Connection.send(Message.createReply(reply));
        return true;
    }

private:
    int ids_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    BareTransport object;
    if (!bus.registerVirtualObject(QLatin1String(orvane::OrvaneTransportObjectPath), &object) ||
        !bus.registerService(QLatin1String(orvane::OrvaneTransportBusName)))
        return 1;
    return app.exec();
}

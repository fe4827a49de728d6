/*
 * Serves one D-Bus object from a table of methods. handleMessage takes method calls addressed to
 * the object's interface or to no interface, watches the caller through WatchPeer, and passes the
 * call to Serve. Serve finds the member by name, checks its signature and runs its handler,
 * filling an Outcome. handleMessage turns that Outcome into a reply or an error reply when the
 * caller expects one. A member the table lacks is answered with UnknownMethod, unless it is a
 * standard member called without an interface, which goes back to the connection. RequestBusName,
 * separately, claims a well-known name.
 */
#include "platform/automation/bus_object.h"

#include "platform/logging/log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <string>

namespace orvane::automation {

namespace {

const logging::Category kLog("automation");

// Members of the standard interfaces the connection answers for every object; a call of one
// of them without an interface name is left to it.
bool IsStandardMember(const QString &member)
{
    for (const char *m : {"Introspect", "Ping", "GetMachineId", "Get", "Set", "GetAll"})
        if (member == QLatin1String(m))
            return true;
    return false;
}

} // namespace

BusObject::BusObject(QString interfaceName, QString interfaceXml, std::vector<BusMethod> methods,
                     QObject *parent)
    : QDBusVirtualObject(parent), interfaceName_(std::move(interfaceName)),
      interfaceXml_(std::move(interfaceXml)), methods_(std::move(methods))
{
}

QString BusObject::introspect(const QString &) const
{
    return interfaceXml_;
}

bool BusObject::Serve(const QString &Member, const QString &Signature, const QList<QVariant> &Args,
                      Outcome &Out, const QString &Sender) const
{
    for (const BusMethod &m : methods_) {
        if (m.name != Member)
            continue;
        // Reset first, so that a reply or error left in Out by an earlier call cannot leak into
        // this one.
        Out = Outcome{};
        // The signatures are compared as strings, so a member declared "su" called with "s" is
        // refused before its handler sees Args.
        if (Signature != m.inSignature) {
            Out.failed = true;
            Out.error = QDBusError::InvalidArgs;
            Out.message =
                QStringLiteral("%1 takes (%2), not (%3)").arg(m.name, m.inSignature, Signature);
            return true;
        }
        std::string what;
        // When GuardBoundary reports a failure of the handler, it is logged under the method's
        // name and answered as Failed with the text it gave; otherwise Out.reply holds the
        // handler's result.
        if (!logging::GuardBoundary(
                kLog, "method " + m.name.toStdString(), [&] { Out.reply = m.call(Args, Sender); },
                logging::Level::Error, &what)) {
            Out.failed = true;
            Out.error = QDBusError::Failed;
            Out.message = QString::fromStdString(what);
        }
        return true;
    }
    // No member of that name; handleMessage decides between passing the call on and answering
    // UnknownMethod.
    return false;
}

bool BusObject::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // A call without an interface name is matched by member name alone, as the bus allows.
    if (!message.interface().isEmpty() && message.interface() != interfaceName_)
        return false;
    // The caller is watched before the call is served, so a caller whose call fails is still
    // reported when it leaves.
    WatchPeer(message.service(), connection);
    Outcome out;
    if (!Serve(message.member(), message.signature(), message.arguments(), out,
               message.service())) {
        if (message.interface().isEmpty() && IsStandardMember(message.member()))
            return false;
        // Our interface, a member it does not have.
        if (message.isReplyRequired())
            connection.send(message.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("No method %1 in %2").arg(message.member(), interfaceName_)));
        return true;
    }
    // A call that expects no reply still runs its handler; only the answer is dropped.
    if (!message.isReplyRequired())
        return true;
    return connection.send(out.failed ? message.createErrorReply(out.error, out.message)
                                      : message.createReply(out.reply));
}

void BusObject::SetOnPeerGone(std::function<void(const QString &peer)> onPeerGone)
{
    onPeerGone_ = std::move(onPeerGone);
}

void BusObject::WatchPeer(const QString &peer, const QDBusConnection &connection)
{
    if (!onPeerGone_ || peer.isEmpty())
        return;
    if (!watcher_) {
        // Created on the first call from a named caller with no service name, so it watches
        // nothing until peers are added one by one; as a child of this object it is freed with it.
        watcher_ = new QDBusServiceWatcher(QString(), connection,
                                           QDBusServiceWatcher::WatchForUnregistration, this);
        QObject::connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
                         [this](const QString &name) {
                             // Unique names are never handed out again: the peer is gone.
                             watcher_->removeWatchedService(name);
                             if (onPeerGone_)
                                 onPeerGone_(name);
                         });
    }
    // Each peer is added only once, however many calls it makes.
    if (!watcher_->watchedServices().contains(peer))
        watcher_->addWatchedService(peer);
}

bool BusObject::Register(QDBusConnection &connection, const QString &path)
{
    // With SingleNode the object answers only at path itself, not at paths below it.
    return connection.registerVirtualObject(path, this, QDBusConnection::SingleNode);
}

BusNameResult RequestBusName(QDBusConnection &connection, const QString &name, QString *error)
{
    QDBusConnectionInterface *bus = connection.interface();
    if (!connection.isConnected() || !bus) {
        if (error)
            *error = connection.lastError().message();
        return BusNameResult::Failed;
    }
    QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus->registerService(name, QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        if (error)
            *error = reply.error().message();
        return BusNameResult::Failed;
    }
    // Only ServiceRegistered means this connection now holds the name; since the request neither
    // queues nor replaces, any other reply value is reported as OwnedByOther.
    return reply.value() == QDBusConnectionInterface::ServiceRegistered
               ? BusNameResult::Owned
               : BusNameResult::OwnedByOther;
}

} // namespace orvane::automation

// One object on a D-Bus connection whose interface is described by introspection XML written
// by hand (so the description carries exactly the annotations and order its owner wants) and
// whose methods are served from a table. Calls are served on the thread the object lives in.
// A call of a member the table does not have is answered with UnknownMethod.
#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace orvane::automation {

struct BusMethod {
    QString name;
    QString inSignature; // a call with any other signature is refused with InvalidArgs
    // Returns the reply's arguments. sender is the caller's unique bus name (empty for a call
    // served without a bus). An exception is answered with org.freedesktop.DBus.Error.Failed.
    std::function<QList<QVariant>(const QList<QVariant> &args, const QString &sender)> call;
};

class BusObject : public QDBusVirtualObject {
public:
    // interfaceXml: the <interface> element(s) as the object's introspection shows them.
    BusObject(QString interfaceName, QString interfaceXml, std::vector<BusMethod> methods,
              QObject *parent = nullptr);

    // The outcome of one call: the reply's arguments, or an error reply.
    struct Outcome {
        bool failed = false;
        QDBusError::ErrorType error = QDBusError::NoError;
        QString message;
        QList<QVariant> reply;
    };
    // Serves a call to Member whose arguments, of that wire signature, are Args; false when the
    // table has no such member. Arguments that do not match the member's signature are refused
    // (InvalidArgs) before any is unpacked. Sender is the caller's unique bus name.
    bool Serve(const QString &Member, const QString &Signature, const QList<QVariant> &Args,
               Outcome &Out, const QString &Sender = {}) const;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

    // Registers this object at path on the connection.
    bool Register(QDBusConnection &connection, const QString &path);

    // Called on the object's thread when a peer that has called this object leaves the bus.
    // Callers are watched from their first call until they leave.
    void SetOnPeerGone(std::function<void(const QString &peer)> onPeerGone);

private:
    void WatchPeer(const QString &peer, const QDBusConnection &connection);

    QString interfaceName_;
    QString interfaceXml_;
    std::vector<BusMethod> methods_;
    std::function<void(const QString &)> onPeerGone_;
    QDBusServiceWatcher *watcher_ = nullptr; // a child of this object
};

enum class BusNameResult { Owned, OwnedByOther, Failed };

// Asks for a well-known name without queueing and without letting another take it over.
BusNameResult RequestBusName(QDBusConnection &connection, const QString &name,
                             QString *error = nullptr);

} // namespace orvane::automation

// The folder's former namespace name, so that code written before the rename still compiles.
namespace orvane {
namespace platform = automation;
} // namespace orvane

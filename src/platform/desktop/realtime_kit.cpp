/*
 * Talks to the RealtimeKit1 service on the system bus through blocking calls that each time out
 * after TimeoutMs. Call sends one method call and sorts the result into three answers: Granted on
 * a reply, Absent when the bus reports that no service was reached, and Refused for any other
 * error. Property reads one property through the standard Properties interface of the same object.
 * ReadLimits reads three such properties and converts them, stopping at the first that is not
 * granted.
 */
#include "platform/desktop/realtime_kit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>

namespace orvane::desktop {

namespace {

const QString Service = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString Path = QStringLiteral("/org/freedesktop/RealtimeKit1");
const QString Interface = QStringLiteral("org.freedesktop.RealtimeKit1");
// ReadLimits makes up to three calls in a row, so it may block for about nine seconds.
constexpr int TimeoutMs = 3000;

// The bus's own errors mean nobody was reached; anything else is the service's answer.
bool NobodyThere(const QString &ErrorName)
{
    // These errors come from the bus or from its start of the service. Timeouts count among them,
    // so a service that never answers is reported as absent, not as refusing.
    static const QStringList names = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
        QStringLiteral("org.freedesktop.DBus.Error.Spawn.ChildExited"),
        QStringLiteral("org.freedesktop.DBus.Error.Spawn.ExecFailed"),
        QStringLiteral("org.freedesktop.DBus.Error.Spawn.ServiceNotFound"),
    };
    return names.contains(ErrorName);
}

RealtimeKit::Answer Call(const QString &Member, const QList<QVariant> &Args, QDBusMessage &Reply,
                         const QString &OnInterface = Interface)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus nothing can be asked; the bus's own error text becomes the reason.
    if (!bus.isConnected())
        return {ServiceAnswer::Absent, "no system bus: " + bus.lastError().message().toStdString()};
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, OnInterface, Member);
    call.setArguments(Args);
    // QDBus::Block waits for the reply without running an event loop, so nothing else on this
    // thread runs meanwhile.
    Reply = bus.call(call, QDBus::Block, TimeoutMs);
    if (Reply.type() == QDBusMessage::ReplyMessage)
        return {ServiceAnswer::Granted, {}};
    const QString name = Reply.errorName();
    std::string why = Reply.errorMessage().toStdString();
    // When an error carries no message, its name serves as the reason.
    if (why.empty())
        why = name.toStdString();
    return {NobodyThere(name) ? ServiceAnswer::Absent : ServiceAnswer::Refused, why};
}

RealtimeKit::Answer Property(const char *Name, QVariant &Value)
{
    QDBusMessage reply;
    // Properties.Get takes the interface name and the property name, and it replies with one value
    // wrapped in a QDBusVariant.
    RealtimeKit::Answer a = Call(QStringLiteral("Get"), {Interface, QString::fromLatin1(Name)},
                                 reply, QStringLiteral("org.freedesktop.DBus.Properties"));
    if (a.answer != ServiceAnswer::Granted)
        return a;
    // The service was reached but gave an unusable reply, so this counts as Refused, not Absent.
    if (reply.arguments().size() != 1)
        return {ServiceAnswer::Refused, std::string("no value of ") + Name};
    Value = qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    return a;
}

} // namespace

RealtimeKit::Answer RealtimeKit::ReadLimits(Limits &Out) const
{
    QVariant maxPriority, minNice, rtTime;
    // Each property is a separate bus call. The first answer that is not Granted is returned as it
    // is, and Out is left unchanged.
    for (auto [name, value] :
         {std::pair{"MaxRealtimePriority", &maxPriority}, std::pair{"MinNiceLevel", &minNice},
          std::pair{"RTTimeUSecMax", &rtTime}}) {
        Answer a = Property(name, *value);
        if (a.answer != ServiceAnswer::Granted)
            return a;
    }
    // The flags turn false when a value cannot be converted, for example a string that is not
    // numeric. All three fields of Out are written before this check, so a refusal may leave them
    // partly filled.
    bool ok1 = false, ok2 = false, ok3 = false;
    Out.maxRealtimePriority = maxPriority.toInt(&ok1);
    Out.minNiceLevel = minNice.toInt(&ok2);
    Out.rtTimeUSecMax = rtTime.toLongLong(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return {ServiceAnswer::Refused, "its limits are not numbers"};
    return {ServiceAnswer::Granted, {}};
}

RealtimeKit::Answer RealtimeKit::MakeThreadHighPriority(uint64_t Thread, int Nice) const
{
    QDBusMessage reply;
    // The thread id is sent as an unsigned 64-bit integer and the nice level as a signed 32-bit
    // one; only the answer is kept, not the reply's contents.
    return Call(QStringLiteral("MakeThreadHighPriority"),
                {QVariant::fromValue(qulonglong(Thread)), QVariant::fromValue(qint32(Nice))},
                reply);
}

RealtimeKit::Answer RealtimeKit::MakeThreadRealtime(uint64_t Thread, uint32_t Priority) const
{
    QDBusMessage reply;
    // The priority is sent as an unsigned 32-bit integer. As with the nice level, only the answer
    // is returned.
    return Call(QStringLiteral("MakeThreadRealtime"),
                {QVariant::fromValue(qulonglong(Thread)), QVariant::fromValue(quint32(Priority))},
                reply);
}

} // namespace orvane::desktop

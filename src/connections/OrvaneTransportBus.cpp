/*
 * Builds the session bus object for IOrvaneTransport from the record variant. Each record becomes
 * one bus method, named and typed by the record. Its handler fills a fresh record from the bus
 * arguments in In order and passes it to ServeTransportCall, with the sender as peer only under
 * TPeerRule::Owned. It answers with the HRESULT followed by the record's out fields. Every handler
 * and the peer-gone hook hold Calls by reference, so Calls must outlive the returned object.
 */
#include "connections/OrvaneTransportBus.h"

#include "connections/Orvane_Config_TLB.h"

#include <string>
#include <type_traits>

namespace orvane {

namespace {

// Argument types are checked against the member's signature before a call gets here.
template <typename T> T FromVariant(const QVariant &v)
{
    // Types not listed fall through to double; DBusType admits only these six, so any other field
    // type fails to compile before it can reach here.
    if constexpr (std::is_same_v<T, std::string>)
        return v.toString().toStdString();
    else if constexpr (std::is_same_v<T, int32_t>)
        return int32_t(v.toInt());
    else if constexpr (std::is_same_v<T, uint32_t>)
        return uint32_t(v.toUInt());
    else if constexpr (std::is_same_v<T, int64_t>)
        return int64_t(v.toLongLong());
    else if constexpr (std::is_same_v<T, uint64_t>)
        return uint64_t(v.toULongLong());
    else
        return v.toDouble();
}

template <typename Record> TOrvaneTransportCall Unpack(const QList<QVariant> &Args)
{
    // The variant is built already holding a default Record, so the fields are written in place
    // and the same variant is handed on.
    TOrvaneTransportCall call{std::in_place_type<Record>};
    Record &record = std::get<Record>(call);
    // n walks Args in the order of Record::In, because the comma fold runs left to right; for
    // TRunCall, Args[0] goes to ID and Args[1] to tStart.
    int n = 0;
    std::apply(
        [&](const auto &...arg) {
            ((record.*arg.Member =
                  FromVariant<std::remove_cvref_t<decltype(record.*arg.Member)>>(Args[n++])),
             ...);
        },
        Record::In);
    return call;
}

// The HRESULT, then the record's out fields.
template <typename Record> QList<QVariant> Reply(HRESULT hr, const TOrvaneTransportCall &Call)
{
    // The HRESULT is sent as an int, matching the "hr" "i" that OutArgs puts first.
    QList<QVariant> reply{QVariant(int(hr))};
    const Record &record = std::get<Record>(Call);
    // The only out field is the hello's ID.
    std::apply([&](const auto &...arg) { (reply.append(QVariant(int(record.*arg.Member))), ...); },
               Record::Out);
    return reply;
}

template <typename Record>
automation::BusMethod Method(IOrvaneTransportCalls &Calls, TPeerRule Rule)
{
    // The signature is one type code per In field; for the hello it is "sssut".
    return {QString::fromLatin1(Record::Row.name),
            QString::fromLatin1(tlb_detail::kSignature<Record>.data()),
            [&Calls, Rule](const QList<QVariant> &Args, const QString &Sender) {
                TOrvaneTransportCall call = Unpack<Record>(Args);
                // Under Open no peer is passed, whoever the sender is.
                const TCallPeer peer =
                    Rule == TPeerRule::Owned ? TCallPeer(Sender.toStdString()) : std::nullopt;
                const HRESULT hr = ServeTransportCall(Calls, call, peer);
                // The reply is read from the served call, so fields the serve filled, such as the
                // hello's ID, go back to the caller.
                return Reply<Record>(hr, call);
            }};
}

// The null pointer only carries the variant type, so that Records can be deduced.
template <typename... Records>
std::vector<automation::BusMethod> Methods(IOrvaneTransportCalls &Calls, TPeerRule Rule,
                                           std::variant<Records...> *)
{
    return {Method<Records>(Calls, Rule)...};
}

} // namespace

std::unique_ptr<automation::BusObject> MakeOrvaneTransportBusObject(IOrvaneTransportCalls &Calls,
                                                                    TPeerRule Rule)
{
    auto object = std::make_unique<automation::BusObject>(
        QString::fromLatin1(OrvaneTransportInterface),
        QString::fromStdString(OrvaneTransportInterfaceXml()),
        Methods(Calls, Rule, static_cast<TOrvaneTransportCall *>(nullptr)));
    // Only Owned tracks peers: a bus peer that leaves is reported to Calls.PeerLeft under its bus
    // name.
    if (Rule == TPeerRule::Owned)
        object->SetOnPeerGone(
            [&Calls](const QString &peer) { Calls.PeerLeft(peer.toStdString()); });
    return object;
}

} // namespace orvane

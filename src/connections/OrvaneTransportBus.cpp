#include "connections/OrvaneTransportBus.h"

#include "connections/Orvane_Config_TLB.h"

#include <string>

namespace orvane {

namespace {

std::string Str(const QVariant &v)
{
    return v.toString().toStdString();
}

QList<QVariant> Hr(HRESULT hr)
{
    return {QVariant(int(hr))};
}

} // namespace

std::unique_ptr<automation::BusObject> MakeOrvaneTransportBusObject(IOrvaneTransport &T,
                                                                    IConnectionPeers *Peers)
{
    using Args = QList<QVariant>;
    // Argument types are checked against the signature before a call gets here.
    auto i = [](const Args &a, int n) { return int32_t(a[n].toInt()); };
    auto u = [](const Args &a, int n) { return uint32_t(a[n].toUInt()); };
    auto x = [](const Args &a, int n) { return int64_t(a[n].toLongLong()); };
    auto t = [](const Args &a, int n) { return uint64_t(a[n].toULongLong()); };
    auto d = [](const Args &a, int n) { return a[n].toDouble(); };
    // A call for another peer's connection is answered as one for an ID that names none.
    auto foreign = [Peers](int32_t ID, const QString &Sender) {
        return Peers && Peers->IsForeignCall(ID, Sender.toStdString());
    };
    auto bind = [Peers](int32_t ID, const QString &Sender) {
        if (Peers && ID != 0)
            Peers->BindPeer(ID, Sender.toStdString());
    };

    std::vector<automation::BusMethod> methods;
    auto add = [&](const char *name,
                   std::function<QList<QVariant>(const Args &, const QString &)> call) {
        for (const TTypeLibMember &m : OrvaneTransportMembers())
            if (std::string(m.name) == name)
                methods.push_back({QString::fromLatin1(name), QString::fromLatin1(m.inSignature),
                                   std::move(call)});
    };
    add("Play", [&T, i](const Args &a, const QString &) { return Hr(T.Play(i(a, 0))); });
    add("Pause", [&T, i](const Args &a, const QString &) { return Hr(T.Pause(i(a, 0))); });
    add("Stop", [&T, i](const Args &a, const QString &) { return Hr(T.Stop(i(a, 0))); });
    add("Run", [&T, i, x](const Args &a, const QString &) { return Hr(T.Run(i(a, 0), x(a, 1))); });
    add("SetPositions", [&T, i, x, u](const Args &a, const QString &) {
        return Hr(T.SetPositions(i(a, 0), x(a, 1), u(a, 2), x(a, 3), u(a, 4)));
    });
    add("put_CurrentPosition", [&T, i, d](const Args &a, const QString &) {
        return Hr(T.put_CurrentPosition(i(a, 0), d(a, 1)));
    });
    add("ID", [&T, u, t, bind](const Args &a, const QString &sender) {
        int32_t id = 0;
        const HRESULT hr = T.ID(Str(a[0]), Str(a[1]), Str(a[2]), u(a, 3), t(a, 4), &id);
        bind(id, sender);
        return QList<QVariant>{QVariant(int(hr)), QVariant(int(id))};
    });
    // A client that comes back over a new bus connection brings the ID it holds; the
    // connection is its own from then on. Another peer's connection is not taken over while
    // that peer is still on the bus.
    add("HalloAgain", [&T, i, u, t, bind, Peers](const Args &a, const QString &sender) {
        if (Peers && !Peers->MayClaim(i(a, 5), sender.toStdString()))
            return Hr(S_FALSE);
        const HRESULT hr = T.HalloAgain(Str(a[0]), Str(a[1]), Str(a[2]), u(a, 3), t(a, 4), i(a, 5));
        if (hr == S_OK && Str(a[1]) != SelfServConnType)
            bind(i(a, 5), sender);
        return Hr(hr);
    });
    add("ByeBye", [&T, i, foreign](const Args &a, const QString &sender) {
        return Hr(foreign(i(a, 0), sender) ? S_OK : T.ByeBye(i(a, 0)));
    });
    add("EndOfStream",
        [&T, i](const Args &a, const QString &) { return Hr(T.EndOfStream(i(a, 0))); });
    add("NewSegment", [&T, i, x, d, foreign](const Args &a, const QString &sender) {
        return Hr(foreign(i(a, 0), sender) ? S_FALSE
                                           : T.NewSegment(i(a, 0), x(a, 1), x(a, 2), d(a, 3)));
    });
    add("Receive", [&T, i, x, foreign](const Args &a, const QString &sender) {
        return Hr(foreign(i(a, 0), sender) ? S_FALSE
                                           : T.Receive(i(a, 0), x(a, 1), x(a, 2), Str(a[3])));
    });
    auto object = std::make_unique<automation::BusObject>(
        QString::fromLatin1(OrvaneTransportInterface),
        QString::fromStdString(OrvaneTransportInterfaceXml()), std::move(methods));
    if (Peers)
        object->SetOnPeerGone(
            [Peers](const QString &peer) { Peers->PeerLeft(peer.toStdString()); });
    return object;
}

} // namespace orvane

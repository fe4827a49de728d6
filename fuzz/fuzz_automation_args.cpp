// Automation calls arrive from any process with any member name and any arguments. Each input
// is one call (a member of the interface or any name, arguments of any D-Bus basic types). The
// bus object must refuse every call whose arguments do not match the member, and pass the
// arguments of every call that does to the transport exactly as they were sent; nothing may
// crash or throw.
#include "connections/OrvaneTransportBus.h"
#include "connections/Orvane_Config_TLB.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

using namespace orvane;

namespace {

// Records each call that reaches it with its arguments, flattened to text.
class Recorder : public IOrvaneTransportCalls {
public:
    std::vector<std::string> calls;
    HRESULT Serve(TOrvaneTransportCall &Call, const TCallPeer &) override
    {
        std::visit(
            [&]<typename R>(R &c) {
                std::string s = R::Row.name;
                std::apply([&](const auto &...arg) { ((s += "|" + Text(c.*arg.Member)), ...); },
                           R::In);
                calls.push_back(s);
                if constexpr (std::is_same_v<R, THalloCall>)
                    c.ID = 7;
            },
            Call);
        return S_OK;
    }
    void PeerLeft(const std::string &) override {}

    static std::string Double(double V)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%a", V);
        return b;
    }

private:
    static std::string Text(const std::string &V) { return V; }
    static std::string Text(double V) { return Double(V); }
    template <typename T> static std::string Text(T V) { return std::to_string(V); }
};

template <typename... R> bool IsIgnoredMember(std::string_view Name, std::variant<R...> *)
{
    return ((IsIgnoredCall<R> && Name == R::Row.name) || ...);
}

struct Input {
    const uint8_t *p;
    size_t n;
    uint8_t Byte() { return n ? (--n, *p++) : 0; }
    uint64_t Bits(int Bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < Bytes; ++i)
            v = v << 8 | Byte();
        return v;
    }
    // Any bytes but NUL, which no D-Bus string can carry.
    std::string Text()
    {
        const size_t len = std::min<size_t>(Byte() % 40, n);
        std::string s(reinterpret_cast<const char *>(p), len);
        p += len, n -= len;
        std::erase(s, '\0');
        return s;
    }
};

// One argument of the given D-Bus type and its text as the recorder writes it.
QVariant MakeArg(char Type, Input &In, std::string &Text)
{
    switch (Type) {
    case 'i': {
        const auto v = int32_t(In.Bits(4));
        Text = std::to_string(v);
        return QVariant::fromValue(v);
    }
    case 'u': {
        const auto v = uint32_t(In.Bits(4));
        Text = std::to_string(v);
        return QVariant::fromValue(v);
    }
    case 'x': {
        const auto v = qlonglong(In.Bits(8));
        Text = std::to_string(v);
        return QVariant::fromValue(v);
    }
    case 't': {
        const auto v = qulonglong(In.Bits(8));
        Text = std::to_string(v);
        return QVariant::fromValue(v);
    }
    case 'd': {
        const uint64_t bits = In.Bits(8);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        Text = Recorder::Double(v);
        return QVariant::fromValue(v);
    }
    case 'y': {
        const auto v = uchar(In.Byte());
        Text = std::to_string(v);
        return QVariant::fromValue(v);
    }
    case 'b': {
        const bool v = In.Byte() & 1;
        Text = std::string(1, v ? '1' : '0');
        return QVariant::fromValue(v);
    }
    default: { // 's': any bytes, as a client that does not send UTF-8 would
        const QString v = QString::fromUtf8(QByteArray::fromStdString(In.Text()));
        Text = v.toStdString();
        return QVariant::fromValue(v);
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Recorder transport;
    const auto object = MakeOrvaneTransportBusObject(transport, TPeerRule::Open);
    Input in{data, size};
    const uint8_t mode = in.Byte();

    const auto members = OrvaneTransportMembers();
    const TTypeLibMember &member = members[in.Byte() % members.size()];
    // Most calls take the member's own signature; the others any number of any basic types,
    // as the bus hands them over (the signature always that of the arguments).
    std::string signature = member.inSignature;
    if (mode & 1) {
        static const char kTypes[] = "iuxtdybs";
        signature.clear();
        for (size_t k = in.Byte() % 8; k > 0; --k)
            signature += kTypes[in.Byte() % 8];
    }
    QList<QVariant> args;
    std::string expected = member.name;
    for (char t : signature) {
        std::string text;
        args << MakeArg(t, in, text);
        expected.append("|").append(text);
    }
    const QString name = mode & 2 ? QString::fromLatin1(member.name)
                                  : QString::fromUtf8(QByteArray::fromStdString(in.Text()));
    platform::BusObject::Outcome out;
    const bool served = object->Serve(name, QString::fromLatin1(signature), args, out);
    const bool known = name == QString::fromLatin1(member.name) ||
                       std::any_of(members.begin(), members.end(), [&](const auto &m) {
                           return name == QString::fromLatin1(m.name);
                       });
    if (served != known)
        std::abort();
    if (!served)
        return transport.calls.empty() ? 0 : (std::abort(), 0);
    const bool matches =
        name == QString::fromLatin1(member.name) && signature == member.inSignature;
    if (matches) {
        // Every argument reaches the host as it was sent; the reply is the result. The
        // notifications without effect succeed without reaching it.
        const bool ignored =
            IsIgnoredMember(member.name, static_cast<TOrvaneTransportCall *>(nullptr));
        const std::vector<std::string> reached =
            ignored ? std::vector<std::string>{} : std::vector<std::string>{expected};
        if (out.failed || transport.calls != reached || out.reply.isEmpty() ||
            out.reply[0].toInt() != 0)
            std::abort();
    } else if (name == QString::fromLatin1(member.name)) {
        if (!out.failed || out.error != QDBusError::InvalidArgs || !transport.calls.empty())
            std::abort();
    }
    return 0;
}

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
#include <vector>

using namespace orvane;

namespace {

// Records the last call with its arguments, flattened to text.
class Recorder : public IOrvaneTransport {
public:
    std::vector<std::string> calls;
    HRESULT Play(int32_t ID) override { return Note("Play", {std::to_string(ID)}); }
    HRESULT Pause(int32_t ID) override { return Note("Pause", {std::to_string(ID)}); }
    HRESULT Stop(int32_t ID) override { return Note("Stop", {std::to_string(ID)}); }
    HRESULT Run(int32_t ID, int64_t T) override
    {
        return Note("Run", {std::to_string(ID), std::to_string(T)});
    }
    HRESULT SetPositions(int32_t ID, int64_t C, uint32_t CF, int64_t S, uint32_t SF) override
    {
        return Note("SetPositions", {std::to_string(ID), std::to_string(C), std::to_string(CF),
                                     std::to_string(S), std::to_string(SF)});
    }
    HRESULT put_CurrentPosition(int32_t ID, double T) override
    {
        return Note("put_CurrentPosition", {std::to_string(ID), Double(T)});
    }
    HRESULT ID(const std::string &D, const std::string &C, const std::string &A, uint32_t P,
               uint64_t W, int32_t *Id) override
    {
        *Id = 7;
        return Note("ID", {D, C, A, std::to_string(P), std::to_string(W)});
    }
    HRESULT HalloAgain(const std::string &D, const std::string &C, const std::string &A, uint32_t P,
                       uint64_t W, int32_t Id) override
    {
        return Note("HalloAgain",
                    {D, C, A, std::to_string(P), std::to_string(W), std::to_string(Id)});
    }
    HRESULT ByeBye(int32_t ID) override { return Note("ByeBye", {std::to_string(ID)}); }
    HRESULT EndOfStream(int32_t ID) override { return Note("EndOfStream", {std::to_string(ID)}); }
    HRESULT NewSegment(int32_t ID, int64_t S, int64_t E, double R) override
    {
        return Note("NewSegment",
                    {std::to_string(ID), std::to_string(S), std::to_string(E), Double(R)});
    }
    HRESULT Receive(int32_t ID, int64_t S, int64_t E, const std::string &L) override
    {
        return Note("Receive", {std::to_string(ID), std::to_string(S), std::to_string(E), L});
    }

    static std::string Double(double V)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%a", V);
        return b;
    }

private:
    HRESULT Note(const char *Name, std::vector<std::string> Args)
    {
        std::string s = Name;
        for (const auto &a : Args)
            s.append("|").append(a);
        calls.push_back(s);
        return S_OK;
    }
};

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
    const auto object = MakeOrvaneTransportBusObject(transport);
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
        // Every argument reaches the transport as it was sent; the reply is the result.
        if (out.failed || transport.calls != std::vector<std::string>{expected} ||
            out.reply.isEmpty() || out.reply[0].toInt() != 0)
            std::abort();
    } else if (name == QString::fromLatin1(member.name)) {
        if (!out.failed || out.error != QDBusError::InvalidArgs || !transport.calls.empty())
            std::abort();
    }
    return 0;
}

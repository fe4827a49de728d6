// The automation interface as a filter in another process sees it: the program runs on a
// private session bus and is called over it.
#include "connections/ConnectionRecords.h"
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"

#include <QDBusMessage>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

using testing::BusSession;

// One test client process, driven line by line.
class Client {
public:
    Client(BusSession &bus) : p_(bus.Start(ORVANE_TEST_CLIENT, {})) {}
    std::string Send(const std::string &line)
    {
        p_->write((line + "\n").c_str());
        p_->waitForBytesWritten(5000);
        while (!p_->canReadLine())
            if (!p_->waitForReadyRead(60000))
                return "no answer";
        return p_->readLine().trimmed().toStdString();
    }
    int32_t Hello(const std::string &desc = "Editor")
    {
        std::istringstream in(Send("hello " + desc + " Filter /clips/take.avi"));
        int hr = -1, id = 0;
        in >> hr >> id;
        EXPECT_EQ(hr, 0);
        return id;
    }
    void Kill()
    {
        p_->kill();
        p_->waitForFinished(5000);
    }
    void Exit()
    {
        p_->write("exit\n");
        p_->waitForFinished(5000);
    }

private:
    QProcess *p_;
};

class TransportBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Ok());
        program = bus.Start(ORVANE_PROGRAM, {});
        ASSERT_TRUE(bus.WaitForName(OrvaneTransportBusName));
    }

    QDBusMessage Call(const QString &member, const QList<QVariant> &args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            OrvaneTransportBusName, OrvaneTransportObjectPath, OrvaneTransportInterface, member);
        m.setArguments(args);
        return bus.Connection().call(m, QDBus::Block, 20000);
    }
    int Hr(const QDBusMessage &reply)
    {
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).toInt();
    }

    BusSession bus;
    QProcess *program = nullptr;
};

struct Method {
    QString name, in, out;
    int memberId;
    QString kind;
};

std::vector<Method> ParseInterface(const QString &xml, const QString &interface)
{
    std::vector<Method> methods;
    QXmlStreamReader r(xml);
    bool inside = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"interface")
            inside = r.attributes().value("name") == interface;
        else if (r.isEndElement() && r.name() == u"interface")
            inside = false;
        if (!inside || !r.isStartElement())
            continue;
        if (r.name() == u"method") {
            methods.push_back({r.attributes().value("name").toString(), {}, {}, -1, {}});
        } else if (r.name() == u"arg" && !methods.empty()) {
            auto &m = methods.back();
            (r.attributes().value("direction") == u"out" ? m.out : m.in) +=
                r.attributes().value("type");
        } else if (r.name() == u"annotation" && !methods.empty()) {
            const auto name = r.attributes().value("name");
            if (name == u"Orvane_Config.MemberId")
                methods.back().memberId = r.attributes().value("value").toInt();
            else if (name == u"Orvane_Config.InvokeKind")
                methods.back().kind = r.attributes().value("value").toString();
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return methods;
}

TEST_F(TransportBusTest, IntrospectionIsTheTypeLibrary)
{
    QDBusMessage m =
        QDBusMessage::createMethodCall(OrvaneTransportBusName, OrvaneTransportObjectPath,
                                       "org.freedesktop.DBus.Introspectable", "Introspect");
    QDBusMessage reply = bus.Connection().call(m, QDBus::Block, 20000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const auto methods =
        ParseInterface(reply.arguments().value(0).toString(), OrvaneTransportInterface);
    const Method expected[] = {
        {"Play", "i", "i", 1, "func"},
        {"Pause", "i", "i", 2, "func"},
        {"Stop", "i", "i", 3, "func"},
        {"Run", "ix", "i", 4, "func"},
        {"SetPositions", "ixuxu", "i", 5, "func"},
        {"put_CurrentPosition", "id", "i", 6, "func"},
        {"ID", "sssut", "ii", 8, "propget"},
        {"HalloAgain", "sssuti", "i", 12, "func"},
        {"ByeBye", "i", "i", 9, "func"},
        {"EndOfStream", "i", "i", 7, "func"},
        {"NewSegment", "ixxd", "i", 10, "func"},
        {"Receive", "ixxs", "i", 11, "func"},
    };
    ASSERT_EQ(methods.size(), std::size(expected));
    for (size_t i = 0; i < methods.size(); ++i) {
        EXPECT_EQ(methods[i].name, expected[i].name);
        EXPECT_EQ(methods[i].in, expected[i].in) << i;
        EXPECT_EQ(methods[i].out, expected[i].out) << i;
        EXPECT_EQ(methods[i].memberId, expected[i].memberId) << i;
        EXPECT_EQ(methods[i].kind, expected[i].kind) << i;
    }

    // Every start installs the same description beside the activation file.
    std::ifstream installed(bus.DataHome() +
                            "/dbus-1/interfaces/Orvane_Config.IOrvaneTransport.xml");
    std::stringstream text;
    text << installed.rdbuf();
    const auto fromFile =
        ParseInterface(QString::fromStdString(text.str()), OrvaneTransportInterface);
    ASSERT_EQ(fromFile.size(), methods.size());
    for (size_t i = 0; i < methods.size(); ++i)
        EXPECT_EQ(fromFile[i].name + fromFile[i].in + fromFile[i].out,
                  methods[i].name + methods[i].in + methods[i].out);
}

// The interface file installed under share/dbus-1/interfaces is written at build time from the
// member table that serves the calls: its interface is what the running object answers, to the
// byte, and so is the file the program writes beside its activation file.
TEST_F(TransportBusTest, TheInstalledInterfaceFileIsTheServedInterface)
{
    EXPECT_EQ(std::filesystem::path(ORVANE_INTERFACE_XML).filename().string(),
              std::string(OrvaneTransportInterface) + ".xml");
    auto read = [](const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string file = read(ORVANE_INTERFACE_XML);
    QDBusMessage m =
        QDBusMessage::createMethodCall(OrvaneTransportBusName, OrvaneTransportObjectPath,
                                       "org.freedesktop.DBus.Introspectable", "Introspect");
    QDBusMessage reply = bus.Connection().call(m, QDBus::Block, 20000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const std::string served = reply.arguments().value(0).toString().toStdString();

    // The <interface> element of ours, from its start tag to its end tag.
    auto element = [](const std::string &xml) {
        const std::string start = "<interface name=\"" + std::string(OrvaneTransportInterface);
        const size_t from = xml.find(start);
        const size_t to = xml.find("</interface>", from);
        return from == std::string::npos || to == std::string::npos ? std::string()
                                                                    : xml.substr(from, to - from);
    };
    ASSERT_FALSE(element(file).empty()) << file;
    EXPECT_EQ(element(file), element(served));
    // A whole introspection document of the object, with our interface alone.
    EXPECT_EQ(file.rfind("<!DOCTYPE node", 0), 0u);
    EXPECT_EQ(ParseInterface(QString::fromStdString(file), OrvaneTransportInterface).size(), 12u);
    EXPECT_EQ(file.find("<interface", file.find("</interface>")), std::string::npos);
    EXPECT_EQ(read(bus.DataHome() + "/dbus-1/interfaces/" + OrvaneTransportInterface + ".xml"),
              file);
}

TEST_F(TransportBusTest, HellosTransportCallsAndGoodbye)
{
    Client first(bus), second(bus);
    const int32_t a = first.Hello("A");
    const int32_t b = second.Hello("B");
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);

    // The system's own client type gets ID 0 over the bus too, and no record.
    QDBusMessage self = Call("ID", {QString(), QString("SelfServ"), QString(), 1u, qulonglong(0)});
    ASSERT_EQ(self.arguments().size(), 2);
    EXPECT_EQ(Hr(self), 0);
    EXPECT_EQ(self.arguments()[1].toInt(), 0);
    EXPECT_EQ(Hr(Call("NewSegment", {0, qlonglong(0), qlonglong(0), 1.0})), 1);

    ASSERT_EQ(first.Send("lock " + std::to_string(a)), "locked");
    for (int32_t id : {a, 0, 12345}) {
        EXPECT_EQ(Hr(Call("Play", {id})), 0);
        EXPECT_EQ(Hr(Call("Pause", {id})), 0);
        EXPECT_EQ(Hr(Call("Stop", {id})), 0);
        EXPECT_EQ(Hr(Call("Run", {id, qlonglong(-1)})), 0);
        EXPECT_EQ(Hr(Call("SetPositions", {id, qlonglong(1), 2u, qlonglong(3), 4u})), 0);
        EXPECT_EQ(Hr(Call("put_CurrentPosition", {id, 2.5})), 0);
        EXPECT_EQ(Hr(Call("EndOfStream", {id})), 0);
    }

    EXPECT_EQ(first.Send("segment " + std::to_string(a) + " 4000000"), "0");
    EXPECT_EQ(first.Send("receive " + std::to_string(a) + " 400000"), "0");
    EXPECT_EQ(first.Send("receive 12345 400000"), "1");
    EXPECT_EQ(first.Send("segment 12345 0"), "1");

    // Hello again under a listed ID keeps the one record; a goodbye ends it.
    EXPECT_EQ(first.Send("again A " + std::to_string(a)), "0");
    EXPECT_EQ(first.Send("call ByeBye " + std::to_string(a)), "0");
    EXPECT_EQ(first.Send("receive " + std::to_string(a) + " 400000"), "1");
    EXPECT_EQ(first.Send("segment " + std::to_string(a) + " 0"), "1");
    EXPECT_EQ(first.Send("call ByeBye " + std::to_string(a)), "0");
    EXPECT_EQ(first.Send("call ByeBye 0"), "0");

    // A wrong signature is refused by the bus object, not misread.
    QDBusMessage wrong = Call("Receive", {a, 5, QString("x")});
    EXPECT_EQ(wrong.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(wrong.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(TransportBusTest, ClientsWithoutTheirLockAreRemovedWithinAboutTwoSeconds)
{
    Client holds(bus), never(bus), killed(bus), drops(bus);
    const int32_t h = holds.Hello(), n = never.Hello(), k = killed.Hello(), d = drops.Hello();
    ASSERT_EQ(holds.Send("lock " + std::to_string(h)), "locked");
    ASSERT_EQ(killed.Send("lock " + std::to_string(k)), "locked");
    ASSERT_EQ(drops.Send("lock " + std::to_string(d)), "locked");
    killed.Kill();
    EXPECT_EQ(drops.Send("unlock"), "unlocked");

    // Only a connection's own client may call for it; one whose client has gone shows by its
    // lock file, which goes with the connection.
    auto live = [&](Client &owner, int32_t id) {
        return owner.Send("receive " + std::to_string(id) + " 0") == "0";
    };
    auto fileLeft = [&](int32_t id) {
        return std::filesystem::exists(bus.RuntimeDir() + "/orvane/" + ConnectionMutexName(id));
    };
    QElapsedTimer t;
    t.start();
    // The next probe (every 2 s) removes them. A loaded machine may hold up a probe and every
    // call made here, so the bound only tells a probe apart from no probe at all.
    while ((live(never, n) || fileLeft(k) || live(drops, d)) && t.elapsed() < 60000)
        QThread::msleep(50);
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_FALSE(live(never, n));
    EXPECT_FALSE(fileLeft(k));
    EXPECT_FALSE(live(drops, d));
    EXPECT_FALSE(fileLeft(d));
    // The client holding its lock outlives several probes.
    QThread::msleep(2500);
    EXPECT_TRUE(live(holds, h));
    EXPECT_TRUE(fileLeft(h));
    holds.Exit(); // ends without goodbye; its lock goes with its process
    t.restart();
    while (fileLeft(h) && t.elapsed() < 60000)
        QThread::msleep(50);
    EXPECT_LT(t.elapsed(), 20000);
}

// A member the interface does not have is an unknown method, with or without the interface
// name; the standard members of the object stay the connection's.
TEST_F(TransportBusTest, AnUnknownMemberIsAnUnknownMethod)
{
    auto call = [&](const QString &interface, const QString &member) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            OrvaneTransportBusName, OrvaneTransportObjectPath, interface, member);
        return bus.Connection().call(m, QDBus::Block, 20000);
    };
    for (const QString &interface : {QString(OrvaneTransportInterface), QString()}) {
        const QDBusMessage r = call(interface, "Rewind");
        EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(r.errorName(), "org.freedesktop.DBus.Error.UnknownMethod")
            << interface.toStdString();
    }
    EXPECT_EQ(call(QString(), "Introspect").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(call("org.freedesktop.DBus.Peer", "Ping").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(program->state(), QProcess::Running);
}

} // namespace
} // namespace orvane

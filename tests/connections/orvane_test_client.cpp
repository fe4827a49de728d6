// A client of IOrvaneTransport as the editors' filters are: it says hello, holds or drops its
// liveness lock, reports segments and samples, says goodbye or just exits. Driven by one
// command per line on stdin, one answer per line on stdout:
//   hello DESC CONNTYPE AVI [VIDEOWINDOW] -> "<hr> <ID>"  ("_" stands for an empty text)
//   window X Y CAPTION        -> "<window id>"      (a window of this process on $DISPLAY)
//   again DESC ID             -> "<hr>"
//   lock ID | unlock          -> "locked" / "failed" / "unlocked"
//   segment ID START          -> "<hr>"
//   receive ID TIME           -> "<hr>"
//   call MEMBER ID            -> "<hr>"             (Play, Pause, Stop, EndOfStream, ByeBye)
//   exit                      -> ends without a goodbye
#include "connections/ConnectionRecords.h"
#include "connections/Orvane_Config_TLB.h"
#include "platform/automation/named_mutex.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <iostream>
#include <sstream>
#include <unistd.h>

using namespace orvane;

namespace orvane::testing {
uint64_t OpenClientWindow(int X, int Y, const std::string &Caption);
}

namespace {

QString Text(const std::string &s)
{
    return s == "_" ? QString() : QString::fromStdString(s);
}

std::string Call(const QString &member, const QList<QVariant> &args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        OrvaneTransportBusName, OrvaneTransportObjectPath, OrvaneTransportInterface, member);
    call.setArguments(args);
    QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return "error " + reply.errorName().toStdString();
    std::string out;
    for (const QVariant &v : reply.arguments())
        out += (out.empty() ? "" : " ") + v.toString().toStdString();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    automation::NamedMutex lock;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd, a, b, c;
        in >> cmd;
        std::string answer;
        if (cmd == "hello") {
            qulonglong window = 0;
            in >> a >> b >> c >> window;
            answer = Call("ID", {Text(a), Text(b), Text(c), uint(getpid()), window});
        } else if (cmd == "window") {
            int x = 0, y = 0;
            in >> x >> y >> std::ws;
            std::getline(in, a);
            answer = std::to_string(testing::OpenClientWindow(x, y, a));
        } else if (cmd == "again") {
            int id = 0;
            in >> a >> id;
            answer = Call("HalloAgain", {Text(a), QString("Filter"), QString(), uint(getpid()),
                                         qulonglong(0), id});
        } else if (cmd == "lock") {
            int id = 0;
            in >> id;
            answer = lock.Acquire(ConnectionMutexName(id)) == automation::NamedMutex::Status::Owned
                         ? "locked"
                         : "failed";
        } else if (cmd == "unlock") {
            lock.Release();
            answer = "unlocked";
        } else if (cmd == "segment") {
            int id = 0;
            qlonglong start = 0;
            in >> id >> start;
            answer = Call("NewSegment", {id, start, start + 10000000, 1.0});
        } else if (cmd == "receive") {
            int id = 0;
            qlonglong t = 0;
            in >> id >> t;
            answer = Call("Receive", {id, t, t + 400000, QString("link")});
        } else if (cmd == "call") {
            int id = 0;
            in >> a >> id;
            answer = Call(QString::fromStdString(a), {id});
        } else if (cmd == "exit") {
            return 0;
        } else {
            answer = "unknown command";
        }
        std::cout << answer << std::endl;
    }
    return 0;
}

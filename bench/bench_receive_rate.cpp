// One editor calling Receive back to back, as fast as the answers come: calls per second of the
// program with its window shown, against a bare QtDBus service with the same members on the
// same bus (bare_transport_service), run alternately. The program's editor is the selected
// connection, so every call moves the Ext time that the window shows. Run it on a display
// (xvfb-run or a desktop) to include what drawing there costs; without DISPLAY the program
// draws offscreen.
//
// Counters: calls/s; p50_us and p99_us of one call's round trip.
#include "connections/ConnectionRecords.h"
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"
#include "platform/automation/named_mutex.h"

#include <QDBusMessage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

QDBusMessage MakeCall(const char *Member, const QList<QVariant> &Args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        OrvaneTransportBusName, OrvaneTransportObjectPath, OrvaneTransportInterface, Member);
    m.setArguments(Args);
    return m;
}

void OneClientBackToBack(benchmark::State &State, const char *Program, bool Window)
{
    testing::BusSession bus;
    testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", bus.RuntimeDir()};
    QProcessEnvironment env = bus.Environment();
    if (const char *display = std::getenv("DISPLAY")) {
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
    }
    QStringList args;
    if (Window)
        args << "/show";
    // A display that is slow to take a new client now and then refuses it: tried again.
    QProcess *service = nullptr;
    bool up = false;
    for (int attempt = 0; attempt < 3 && bus.Ok() && !up; ++attempt) {
        service = bus.Start(Program, args, &env);
        for (int wait = 0; wait < 300 && !up; ++wait)
            if (bus.Connection().interface()->isServiceRegistered(OrvaneTransportBusName))
                up = true;
            else if (service->waitForFinished(200))
                break; // it ended without coming up
    }
    if (!up) {
        const std::string why =
            "the service did not come up on the bus: " +
            (service ? service->readAllStandardError().right(300).toStdString() : std::string());
        State.SkipWithError(why.c_str());
        return;
    }
    static int serial = 0;
    const QString name = QStringLiteral("rate-%1").arg(++serial);
    QDBusConnection client =
        QDBusConnection::connectToBus(env.value("DBUS_SESSION_BUS_ADDRESS"), name);
    const QDBusMessage hello = client.call(
        MakeCall("ID", {QString("Editor"), QString("Filter"), QString(), 1u, qulonglong(0)}));
    const int id = hello.arguments().value(1).toInt();
    automation::NamedMutex alive;
    if (id == 0 ||
        alive.Acquire(ConnectionMutexName(id)) != automation::NamedMutex::Status::Owned) {
        State.SkipWithError("no connection");
        return;
    }
    client.call(MakeCall("NewSegment", {id, qlonglong(0), qlonglong(0), 1.0}));
    std::vector<double> micros;
    qlonglong t = 400000;
    for (auto _ : State) {
        const auto start = Clock::now();
        const QDBusMessage reply = client.call(MakeCall("Receive", {id, t, t + 400000, QString()}));
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (reply.arguments().value(0).toInt() != 0) {
            State.SkipWithError("Receive did not answer S_OK");
            break;
        }
        t += 400000;
    }
    State.counters["calls/s"] =
        benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        State.counters["p50_us"] = micros[micros.size() / 2];
        State.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    client.call(MakeCall("ByeBye", {id}));
    QDBusConnection::disconnectFromBus(name);
}

} // namespace

int main(int argc, char **argv)
{
    testing::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("BM_OneClient/bare_service", OneClientBackToBack,
                                     ORVANE_BARE_SERVICE, false)
            ->UseRealTime()
            ->MinTime(3.0);
        benchmark::RegisterBenchmark("BM_OneClient/program_window_shown", OneClientBackToBack,
                                     ORVANE_PROGRAM, true)
            ->UseRealTime()
            ->MinTime(3.0);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

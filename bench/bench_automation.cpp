// Round trips of Receive over the session bus from 16 concurrent clients, each on its own bus
// connection with its own connection ID and liveness lock, against the running program.
// After the benchmark table the latency percentiles of the largest run are printed.
#include "connections/ConnectionRecords.h"
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"
#include "platform/automation/named_mutex.h"

#include <QDBusMessage>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

// Set by main before any benchmark runs; each client thread reads the session bus address from its
// environment.
orvane::testing::BusSession *session = nullptr;
std::mutex samplesLock;
// All 16 threads of one run share the same max_iterations, so their samples pool under one key,
// and rbegin() later picks the run with the largest count.
std::map<int64_t, std::vector<double>> samples; // per run (by its iteration count), in µs
std::atomic<int> connectionSerial{0};

QDBusMessage MakeCall(const char *member, const QList<QVariant> &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        OrvaneTransportBusName, OrvaneTransportObjectPath, OrvaneTransportInterface, member);
    m.setArguments(args);
    return m;
}

void BM_ReceiveRoundTrip(benchmark::State &state)
{
    // A unique name per thread matters because connectToBus with a name already in use returns
    // that existing connection instead of opening a new one.
    const QString name = QStringLiteral("bench-%1").arg(connectionSerial++);
    QDBusConnection bus = QDBusConnection::connectToBus(
        session->Environment().value("DBUS_SESSION_BUS_ADDRESS"), name);
    QDBusMessage hello = bus.call(
        MakeCall("ID", {QString("bench"), QString("Filter"), QString(), 1u, qulonglong(0)}));
    // The hello reply carries the result in argument 0 and the new connection ID in argument 1; an
    // ID of 0 means no connection was made.
    const int id = hello.arguments().value(1).toInt();
    automation::NamedMutex lock;
    // The client must hold the lock named for its ID; the run is skipped when the hello failed or
    // the lock is not owned.
    if (id == 0 || lock.Acquire(ConnectionMutexName(id)) != automation::NamedMutex::Status::Owned) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<double> local;
    // Reserving up front keeps reallocation out of the timed loop.
    local.reserve(size_t(state.max_iterations));
    qlonglong t = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Each call asks for the next window, so t goes 0, 400000, 800000 and so on.
        QDBusMessage reply = bus.call(MakeCall("Receive", {id, t, t + 400000, QString()}));
        local.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (reply.arguments().value(0).toInt() != 0) {
            state.SkipWithError("Receive did not answer S_OK");
            break;
        }
        t += 400000;
    }
    state.counters["calls/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The ID is released before the connection is dropped.
    bus.call(MakeCall("ByeBye", {id}));
    QDBusConnection::disconnectFromBus(name);
    // The 16 threads append their samples concurrently.
    std::lock_guard guard(samplesLock);
    auto &all = samples[state.max_iterations];
    all.insert(all.end(), local.begin(), local.end());
}
BENCHMARK(BM_ReceiveRoundTrip)->Threads(16)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    orvane::testing::BusSession bus;
    session = &bus;
    // The clients' liveness locks live where the program looks for them.
    setenv("XDG_RUNTIME_DIR", bus.RuntimeDir().c_str(), 1);
    bus.Start(ORVANE_PROGRAM, {});
    if (!bus.Ok() || !bus.WaitForName(OrvaneTransportBusName)) {
        std::fprintf(stderr, "the program did not come up on the bus\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (!samples.empty()) {
        auto &v = samples.rbegin()->second;
        std::sort(v.begin(), v.end());
        auto pct = [&](double p) {
            // With 1000 samples, p = 0.99 gives index 990; the min keeps the index inside the
            // vector.
            return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
        };
        std::printf("Receive round trips, 16 clients: %zu calls, p50 %.1f us, p90 %.1f us, "
                    "p99 %.1f us, max %.1f us\n",
                    v.size(), pct(0.50), pct(0.90), pct(0.99), v.back());
    }
    benchmark::Shutdown();
    return 0;
}

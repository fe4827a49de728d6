// The main thread's wake-ups for liveness with 200 connected clients on the application's timer
// clock (Qt timers on the event loop): every client's lock is probed every 2 s by one timer
// for all of them, so the main thread wakes at most once a second for it. The figure a timer
// per connection gives, the anchor, is 200 / 2 s = 100 wake-ups a second.
//
// Counters: wakeups_per_s (main-thread passes that probed; the timer itself ticks once a
// second, every other tick finding the clients of one hello burst due), probes_per_s.
#include "connections/ConnectionRecords.h"
#include "platform/automation/qt_timer_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace orvane;

void BM_LivenessOf200Connections(benchmark::State &State)
{
    automation::QtTimerClock clock;
    long probes = 0, wakeUps = 0;
    auto last = std::chrono::steady_clock::time_point{};
    TConnectionRecords records(clock, {}, [&](const std::string &) {
        // Probes less than a millisecond apart ran in the same pass of the loop.
        const auto now = std::chrono::steady_clock::now();
        if (now - last > std::chrono::milliseconds(1))
            ++wakeUps;
        last = now;
        ++probes;
        return true;
    });
    for (int i = 0; i < 200; ++i) {
        int32_t id = 0;
        records.Hallo("client " + std::to_string(i), "Filter", "", 1, 0, id);
    }
    double seconds = 0;
    for (auto _ : State) {
        const auto start = std::chrono::steady_clock::now();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    State.counters["wakeups_per_s"] = double(wakeUps) / seconds;
    State.counters["probes_per_s"] = double(probes) / seconds;
    records.Clear();
}
BENCHMARK(BM_LivenessOf200Connections)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

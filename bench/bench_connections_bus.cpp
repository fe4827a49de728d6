// How long an editor waits for its picture: from a Receive call on the session bus to the
// frame it asks for arriving at an unpaced virtual deck, through the automation object, the
// connection records, the sync engine and the real DV player. Measured for the one selected
// editor, alone and with 15 more editors reporting as fast as they can (every connected
// editor reports each rendered frame). Median and 99th percentile in microseconds.
#include "connections/ConnectionsHost.h"
#include "connections/OrvaneTransportBus.h"
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"
#include "platform/dv/virtual_device.h"
#include "platform/media/media_fixtures.h"
#include "support/connections_doubles.h"
#include "support/special_avi.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

constexpr RefTime FT = 400000;
constexpr int kCalls = 1000;

struct Files {
    testing::TempDir dir;
    std::string dv = dir.File("clip.avi");
    std::string special = dir.File("special.avi");
    bool ok = false;

    Files()
    {
        const std::string raw = dir.File("clip.dv");
        ok = testing::MakeRawDv(raw, true, 2) && testing::MakeType2(raw, dv) &&
             testing::MakeSpecialAVI(special, dv, 10 * FT, stdPAL);
    }
};

int32_t Hello(QDBusConnection &Bus, const std::string &AVI)
{
    const QDBusMessage reply =
        testing::CallTransport(Bus, "ID",
                               {QString("Editor"), QString("Filter"), QString::fromStdString(AVI),
                                uint(getpid()), qulonglong(0)});
    return reply.arguments().value(1).toInt();
}

void BM_ReceiveToFrame(benchmark::State &state)
{
    static Files files;
    if (!files.ok) {
        state.SkipWithError("ffmpeg is needed for the fixtures");
        return;
    }
    const int clients = int(state.range(0));
    testing::BusSession bus;
    testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", bus.RuntimeDir()};
    QueuedMessageLoop loop;
    platform::ManualClock clock{1000}; // no timer fires: no liveness probe, no stop
    auto deck = dv::VirtualDevice::Create("bench", {}, "", "");
    deck->SetPaced(false);
    deck->SetRecordLimit(64);
    TDVPlayer player{loop};
    testing::PlayerPlayState play{player, deck->CreateFilter(), stdPAL};
    testing::NoTimecodeView view;
    testing::NoParamsStorage storage;
    TConnectionsHost host{{.Loop = loop,
                           .Player = player,
                           .Clock = clock,
                           .PlayState = play,
                           .TimecodeView = view,
                           .ParamsStorage = storage}};
    play.host = &host;
    auto object = MakeOrvaneTransportBusObject(host, TPeerRule::Open);
    QDBusConnection server = bus.Connection();
    object->Register(server, OrvaneTransportObjectPath);
    platform::RequestBusName(server, OrvaneTransportBusName);

    // Connection names are per run: a name that was used before gives its old connection back.
    static int run = 0;
    ++run;
    const QString address = bus.Environment().value("DBUS_SESSION_BUS_ADDRESS");
    std::vector<QString> names;
    std::vector<QDBusConnection> buses;
    for (int i = 0; i < clients; ++i) {
        names.push_back(QString("client%1-%2").arg(run).arg(i));
        buses.push_back(QDBusConnection::connectToBus(address, names.back()));
    }

    // The main thread serves while the clients call from threads of their own.
    std::atomic<int> phase{0}; // 0 connecting, 1 measuring, 2 done
    std::atomic<int32_t> driverId{0};
    std::atomic<bool> othersGo{false};
    std::atomic<int> othersConnected{0};
    std::vector<double> micros;
    long wrongFrames = 0;
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        const int32_t id = Hello(buses[0], files.special);
        testing::CallTransport(buses[0], "NewSegment",
                               {id, qlonglong(0), qlonglong(10000000), 1.0});
        testing::CallTransport(buses[0], "Receive",
                               {id, qlonglong(FT), qlonglong(2 * FT), QString("l")});
        driverId = id;
        while (phase == 0)
            std::this_thread::yield();
        for (int k = 0; k < kCalls; ++k) {
            const long frame = k % 2 ? 3 : 20; // never adjacent: a seek every time
            const uint64_t before = deck->ReceivedCount();
            const auto t0 = Clock::now();
            testing::CallTransport(buses[0], "Receive",
                                   {id, qlonglong(frame * FT), qlonglong(0), QString("l")});
            while (deck->ReceivedCount() <= before)
                std::this_thread::yield();
            // The record and its count read together: the first frame after the call.
            std::vector<dv::ReceivedFrame> frames;
            uint64_t count = 0;
            do {
                count = deck->ReceivedCount();
                frames = deck->Received();
            } while (count != deck->ReceivedCount());
            const dv::ReceivedFrame &f = frames[frames.size() - size_t(count - before)];
            if (testing::TimecodeOf(f.data) != 10000000 + frame)
                ++wrongFrames;
            micros.push_back(std::chrono::duration<double, std::micro>(f.at - t0).count());
        }
        phase = 2;
    });
    for (int i = 1; i < clients; ++i)
        threads.emplace_back([&, i] {
            while (!othersGo)
                std::this_thread::yield();
            const int32_t id = Hello(buses[size_t(i)], files.special);
            testing::CallTransport(buses[size_t(i)], "NewSegment",
                                   {id, qlonglong(0), qlonglong(0), 1.0});
            ++othersConnected;
            for (qlonglong t = 0; phase != 2; t = (t + 1) % 50)
                testing::CallTransport(buses[size_t(i)], "Receive",
                                       {id, qlonglong(t * FT), qlonglong(0), QString("l")});
        });

    auto pumpUntil = [&](const std::function<bool()> &Done) {
        while (!Done()) {
            QCoreApplication::processEvents();
            loop.ProcessMessages();
        }
    };
    // The driver's connection is selected, its file open and the Shift locked; then no other
    // connection takes the selection over.
    pumpUntil([&] {
        if (driverId == 0 || !host.Timecodes().ShiftLocked() || deck->ReceivedCount() == 0)
            return false;
        return testing::TimecodeOf(deck->Received().back().data) == 10000001; // Ext + Shift
    });
    host.List().SetAutoSelLastActiveCon(false);
    othersGo = true;
    pumpUntil([&] { return othersConnected == clients - 1; });
    for (auto _ : state) {
        phase = 1;
        pumpUntil([&] { return phase == 2; });
    }
    for (auto &t : threads)
        t.join();
    server.unregisterObject(OrvaneTransportObjectPath);
    buses.clear();
    for (const QString &name : names)
        QDBusConnection::disconnectFromBus(name);

    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 90 / 100];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["calls"] = double(micros.size());
    state.counters["wrong_frames"] = double(wrongFrames);
}
BENCHMARK(BM_ReceiveToFrame)
    ->ArgName("clients")
    ->Arg(1)
    ->Arg(16)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    orvane::testing::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

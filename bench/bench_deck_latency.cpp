// How late an editor's frame reaches the deck: one editor client on a private session bus
// (hello, liveness lock held, NewSegment, then one Receive per rendered frame at a steady
// rate) against the program's own parts — the automation object on Qt's event loop, the
// connection records, the sync engine, the real DV player — and the paced virtual deck that
// publishes every frame it shows. Measured from the start of a call to the deck publishing
// that call's frame, at 10, 25 (PAL) and 29.97 (NTSC) calls per second, and at 25.05 (a PAL
// editor whose clock runs 0.2 % fast, which once kept every frame a whole period late), for
// an editor that plays (the next frame each call) and one that scrubs (a random frame each
// call), quiet and with every core kept busy by spinning threads that end with the run. The
// scratch folders (the deck's published frame among them) are in memory, as the runtime folder
// is on a desktop, unless TMPDIR names another place. Priorities are the system's, as the
// account running this gets them (root, or an ordinary user with or without the desktop's
// real-time service); the first line on stderr says what the default class got.
//
// Counters: p50/p90/p99 in milliseconds over the calls whose frame was shown; call_p99: how
// long the editor's Receive call itself took (the bus and the main thread), 99th percentile;
// replaced: calls whose frame a newer call's frame overtook before the deck's slot (never shown);
// late_order: frames shown after a newer call's frame (must be 0); wrong: frames no call asked for.
#include "connections/ConnectionsHost.h"
#include "connections/OrvaneTransportBus.h"
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"
#include "platform/automation/qt_timer_clock.h"
#include "platform/desktop/qt_message_loop.h"
#include "platform/desktop/system_process_priority.h"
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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 10;      // length of the fixture
constexpr double kRunSeconds = 8; // calls per run: this long at the rate

// A DV file of one standard, its special AVI and the frame index of every timecode.
struct Files {
    testing::TempDir dir;
    std::string dv, special;
    std::map<long, long> indexOf; // timecode -> frame
    bool ok = false;

    explicit Files(bool Pal)
    {
        dv = dir.File("clip.avi");
        special = dir.File("special.avi");
        const std::string raw = dir.File("clip.dv");
        if (!testing::MakeRawDv(raw, Pal, kSeconds) || !testing::MakeType2(raw, dv))
            return;
        const auto frames = testing::ReadRawFrames(raw, Pal);
        for (size_t i = 0; i < frames.size(); ++i)
            indexOf[testing::TimecodeOf(frames[i])] = long(i);
        if (indexOf.size() != frames.size())
            return; // the frames must be told apart by their timecodes
        ok = testing::MakeSpecialAVI(special, dv, kSeconds * 10000000LL, Pal ? stdPAL : stdNTSC);
    }
    long Index(const std::vector<uint8_t> &Frame) const
    {
        const auto it = indexOf.find(testing::TimecodeOf(Frame));
        return it == indexOf.end() ? -1 : it->second;
    }
    long Frames() const { return long(indexOf.size()); }
};

// Spinning threads on every core, for the length of one run.
class Load {
public:
    explicit Load(bool On)
    {
        if (!On)
            return;
        for (unsigned i = 0, n = std::max(1u, std::thread::hardware_concurrency()); i < n; ++i)
            threads_.emplace_back([this] {
                // Other programs' work: at nice 0 whatever the program's class.
                orvane::desktop::LowerThisThread(0);
                volatile uint64_t x = 1;
                while (!stop_.load(std::memory_order_relaxed))
                    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            });
    }
    ~Load()
    {
        stop_ = true;
        for (auto &t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

double Percentile(std::vector<double> Sorted, int P)
{
    if (Sorted.empty())
        return -1;
    return Sorted[std::min(Sorted.size() - 1, Sorted.size() * size_t(P) / 100)];
}

// Arguments: calls per second x 1000, 1 = scrub (0 = play), 1 = every core busy.
void BM_CallToDeck(benchmark::State &state)
{
    const double rate = double(state.range(0)) / 1000.0;
    const bool scrub = state.range(1) != 0;
    const bool busy = state.range(2) != 0;
    const bool pal = state.range(0) != 29970;
    static Files palFiles{true}, ntscFiles{false};
    const Files &files = pal ? palFiles : ntscFiles;
    if (!files.ok) {
        state.SkipWithError("ffmpeg is needed for the fixtures");
        return;
    }
    const TDVStandard standard = pal ? stdPAL : stdNTSC;
    const RefTime ft = FrameTime(standard);

    testing::BusSession bus;
    testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", bus.RuntimeDir()};
    testing::TempDir publish;
    desktop::QtMessageLoop loop;
    automation::QtTimerClock clock;
    auto deck = dv::VirtualDevice::Create("bench", {}, "", publish.File("deck"));
    const int calls = std::min<int>(int(rate * kRunSeconds), int(files.Frames()) - 4);
    deck->SetRecordLimit(size_t(calls) + 64);
    TDVPlayer player{loop};
    testing::PlayerPlayState play{player, deck->CreateFilter(), standard};
    testing::NoTimecodeView view;
    testing::NoParamsStorage storage;
    TConnectionsHost host{{.Loop = loop,
                           .Player = player,
                           .Clock = clock,
                           .PlayState = play,
                           .TimecodeView = view,
                           .ParamsStorage = storage,
                           .MutexExists = [](const std::string &) { return true; }}};
    play.host = &host;
    auto object = MakeOrvaneTransportBusObject(host, TPeerRule::Open);
    QDBusConnection server = bus.Connection();
    object->Register(server, OrvaneTransportObjectPath);
    platform::RequestBusName(server, OrvaneTransportBusName);

    static int run = 0;
    const QString name = QString("editor-%1").arg(++run);
    QDBusConnection client =
        QDBusConnection::connectToBus(bus.Environment().value("DBUS_SESSION_BUS_ADDRESS"), name);

    // The frames asked for: the play pattern runs on from frame 2, the scrub pattern jumps
    // through a shuffled run of frames, never to a neighbour of the last one.
    std::vector<long> asked;
    for (long f = 2; f < 2 + calls; ++f)
        asked.push_back(f);
    if (scrub) {
        std::mt19937 random(42);
        std::shuffle(asked.begin(), asked.end(), random);
        for (size_t i = 1; i < asked.size(); ++i)
            if (std::abs(asked[i] - asked[i - 1]) <= 1 && i + 1 < asked.size())
                std::swap(asked[i], asked[i + 1]);
    }

    std::atomic<int> phase{0}; // 0 connecting, 1 measuring, 2 done
    std::atomic<int32_t> editorId{0};
    std::vector<Clock::time_point> sent(asked.size()), answered(asked.size());
    auto wake = [] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    };
    std::thread editor([&] {
        const QDBusMessage hello = testing::CallTransport(client, "ID",
                                                          {QString("Editor"), QString("Filter"),
                                                           QString::fromStdString(files.special),
                                                           uint(getpid()), qulonglong(0)});
        const int32_t id = hello.arguments().value(1).toInt();
        testing::CallTransport(client, "NewSegment", {id, qlonglong(0), qlonglong(0), 1.0});
        testing::CallTransport(client, "Receive",
                               {id, qlonglong(ft), qlonglong(2 * ft), QString("l")});
        editorId = id;
        while (phase == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto period = std::chrono::duration<double>(1.0 / rate);
        const auto start = Clock::now() + std::chrono::milliseconds(50);
        for (size_t k = 0; k < asked.size(); ++k) {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(period * double(k)));
            sent[k] = Clock::now();
            testing::CallTransport(
                client, "Receive",
                {id, qlonglong(asked[k] * ft), qlonglong((asked[k] + 1) * ft), QString("l")});
            answered[k] = Clock::now();
        }
        // The last frame has its slot to arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        phase = 2;
        wake();
    });

    // Connecting: the editor's connection is selected, its file open and the first frame
    // shown; the rate of the later calls is the editor's own.
    auto pumpFor = [](std::chrono::milliseconds Time) {
        for (const auto end = Clock::now() + Time; Clock::now() < end;) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    while (editorId == 0 || !host.Timecodes().ShiftLocked() || deck->ReceivedCount() == 0)
        pumpFor(std::chrono::milliseconds(1));
    pumpFor(std::chrono::milliseconds(300)); // the first Receive's frame is out
    const long first = files.Index(deck->Received().back().data);
    const long shift = first - 1; // the frame the deck shows for frame 0 of the timeline
    const size_t before = deck->Received().size();

    {
        Load load{busy};
        for (auto _ : state) {
            phase = 1;
            while (phase != 2)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    editor.join();
    server.unregisterObject(OrvaneTransportObjectPath);
    QDBusConnection::disconnectFromBus(name);

    std::map<long, size_t> callOf; // deck frame -> call
    for (size_t k = 0; k < asked.size(); ++k)
        callOf[asked[k] + shift] = k;
    const auto frames = deck->Received();
    std::vector<double> millis;
    std::vector<bool> shown(asked.size(), false);
    long wrong = 0, lateOrder = 0;
    long newest = -1;
    for (size_t i = before; i < frames.size(); ++i) {
        const auto it = callOf.find(files.Index(frames[i].data));
        if (it == callOf.end()) {
            ++wrong;
            continue;
        }
        const size_t k = it->second;
        if (long(k) < newest) {
            ++lateOrder;
            continue;
        }
        newest = long(k);
        if (!shown[k] && frames[i].at >= sent[k]) {
            shown[k] = true;
            millis.push_back(
                std::chrono::duration<double, std::milli>(frames[i].at - sent[k]).count());
        }
    }
    std::sort(millis.begin(), millis.end());
    std::vector<double> callMillis;
    for (size_t k = 0; k < asked.size(); ++k)
        callMillis.push_back(
            std::chrono::duration<double, std::milli>(answered[k] - sent[k]).count());
    std::sort(callMillis.begin(), callMillis.end());
    state.counters["call_p99_ms"] = Percentile(callMillis, 99);
    state.counters["p50_ms"] = Percentile(millis, 50);
    state.counters["p90_ms"] = Percentile(millis, 90);
    state.counters["p99_ms"] = Percentile(millis, 99);
    state.counters["period_ms"] = double(ft) / 10000.0;
    state.counters["calls"] = double(asked.size());
    state.counters["replaced"] = double(asked.size() - millis.size());
    state.counters["late_order"] = double(lateOrder);
    state.counters["wrong"] = double(wrong);
}

void Rates(benchmark::internal::Benchmark *B)
{
    B->ArgNames({"calls_x1000", "scrub", "busy"});
    for (int busy : {0, 1})
        for (int scrub : {0, 1})
            for (int rate : {10000, 25000, 29970, 25050})
                B->Args({rate, scrub, busy});
}
BENCHMARK(BM_CallToDeck)->Apply(Rates)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // The program publishes the deck's frame into the user's runtime folder, which a desktop
    // keeps in memory; a scratch folder on the disk would time the disk instead. TMPDIR, when
    // set, still wins.
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm"))
        ::setenv("TMPDIR", "/dev/shm", 0);
    orvane::testing::EnsureApplication();
    // The program's priorities as the account running this gets them: the default class
    // (high) for the process, the output thread's own raised level.
    orvane::desktop::SystemProcessPriority priority;
    orvane::desktop::InstallProcessPriority(&priority);
    const orvane::desktop::PriorityOutcome outcome = priority.SetProcessLevel({-10, false});
    std::fprintf(stderr, "priority class high: %s%s\n", outcome.ok ? "" : "not set: ",
                 orvane::desktop::DescribePriorityOutcome(outcome).c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    orvane::desktop::InstallProcessPriority(nullptr);
    return 0;
}

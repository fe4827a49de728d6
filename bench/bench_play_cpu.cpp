// What playing costs the machine: the CPU time of the whole process (every thread) while a PAL
// DV AVI file plays at its speed to a paced virtual deck with the main window shown and hidden,
// against anchors that send the same frames, read from the raw DV file one by one, to the same
// kind of deck at the same rate from a thread of their own, one of them also showing each
// frame's time in two line edits of a shown window. Run it on a display (xvfb-run) to include
// what drawing there costs; without DISPLAY it draws offscreen.
//
// Counters: cpu_percent (of one core, over the measured seconds), frames the deck showed, and
// wakeups_per_s (voluntary and involuntary context switches of the process per second).
#include "panel/OrvaneApp.h"
#include "panel/PlayControl.h"
#include "panel/PlayUI.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/unOrvane_RegUtils.h"
#include "platform/dv/dv_devices.h"
#include "platform/dv/virtual_device.h"
#include "platform/media/media_fixtures.h"
#include "support/special_avi.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace orvane;

constexpr int kMeasureMs = 8000;
constexpr size_t kPalFrameSize = 144000;

struct Usage {
    double cpu = 0;
    long switches = 0;
    static Usage Now()
    {
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        const auto secs = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
        return {secs(u.ru_utime) + secs(u.ru_stime), u.ru_nvcsw + u.ru_nivcsw};
    }
};

struct Files {
    testing::TempDir dir;
    std::string raw = dir.File("clip.dv");
    std::string avi = dir.File("clip.avi");
    bool ok = Make();

    bool Make()
    {
        if (!testing::MakeRawDv(raw, true, 20) || !testing::MakeType2(raw, avi) ||
            !testing::MakeSpecialAVI(dir.File("special.avi"), avi, 20 * 10000000LL, stdPAL))
            return false;
        // The special AVI is made: opening the file asks nothing.
        testing::WriteLinkedProjectFile(avi, "Feature", "00:00:00.00");
        return true;
    }
};

Files &TheFiles()
{
    static Files files;
    return files;
}

void Report(benchmark::State &State, const Usage &From, const Usage &To, double WallS,
            uint64_t Frames)
{
    State.counters["cpu_percent"] = 100 * (To.cpu - From.cpu) / WallS;
    State.counters["wakeups_per_s"] = double(To.switches - From.switches) / WallS;
    State.counters["frames"] = double(Frames);
}

void PumpFor(int Ms)
{
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The process over the measured seconds of the main thread's loop, and the frames the deck got.
void Measure(benchmark::State &State, const dv::VirtualDevice &Deck)
{
    const uint64_t frames = Deck.ReceivedCount();
    const Usage from = Usage::Now();
    QElapsedTimer wall;
    wall.start();
    PumpFor(kMeasureMs);
    const Usage to = Usage::Now();
    Report(State, from, to, double(wall.nsecsElapsed()) / 1e9, Deck.ReceivedCount() - frames);
}

void ShownAndHidden(benchmark::internal::Benchmark *B)
{
    B->ArgName("shown")->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
}

void BM_PlayWithWindow(benchmark::State &State)
{
    Files &files = TheFiles();
    if (!files.ok) {
        State.SkipWithError("ffmpeg is needed for the fixtures");
        return;
    }
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "filters");
    std::filesystem::create_directories(dir / "virtual-devices");
    std::ofstream(dir / "filters/Orvane Video Decoder");
    UseSettingsFolder(dir / "settings");
    TOrvaneApp::Options o;
    // Shown, or hidden in a notification area: what the window's drawing costs on top.
    const bool shown = State.range(0) != 0;
    if (shown)
        o.Params = {"/show"};
    o.TrayAvailable = true;
    o.FilterCatalog = dir / "filters";
    o.ProgramFolder = dir.Path();
    o.Devices.virtualFolder = dir / "virtual-devices";
    o.Devices.publishDir.clear();
    o.Devices.fireWire = false;
    for (auto _ : State) {
        auto app = std::make_unique<TOrvaneApp>(o);
        auto deck = app->PlayUI().Devices()->Virtual().Find("default");
        TPlayControl &play = app->PlayUI().Play();
        play.OpenChosenFile(files.avi);
        QElapsedTimer waited;
        waited.start();
        while ((!play.IsPlayerReady() || deck->ReceivedCount() == 0) && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!play.IsPlayerReady()) {
            State.SkipWithError("the file did not open");
            break;
        }
        PumpFor(500); // the window drawn, the start settled
        app->Window().tsControlAVI->buPlay->click();
        PumpFor(500);
        Measure(State, *deck);
        app->Window().tsControlAVI->buPause->click();
        app.reset();
    }
    CloseSettingsRegistry();
}
BENCHMARK(BM_PlayWithWindow)->Apply(ShownAndHidden);

// The anchors: the same frames from the raw file to a paced deck at 25 per second; with
// shown:1 each frame's time also goes to a shown window of two line edits, as a DV time and a
// Shift time, which is what any Qt window costs that shows two times changing at every frame.
void BM_SendFramesAnchor(benchmark::State &State)
{
    Files &files = TheFiles();
    if (!files.ok) {
        State.SkipWithError("ffmpeg is needed for the fixtures");
        return;
    }
    auto deck = dv::VirtualDevice::Create("anchor", {}, "", "");
    const int fd = ::open(files.raw.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const long count = long(size / off_t(kPalFrameSize));
    const bool shown = State.range(0) != 0;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *dvTime = new QLineEdit;
    auto *shiftTime = new QLineEdit;
    layout->addWidget(dvTime);
    layout->addWidget(shiftTime);
    if (shown)
        window.show();
    const auto showTimes = [&](long Frame) {
        const auto text = [](long F) {
            return QString::asprintf(" %02ld:%02ld:%02ld.%02ld", F / 90000 % 24, F / 1500 % 60,
                                     F / 25 % 60, F % 25);
        };
        dvTime->setText(text(Frame));
        shiftTime->setText(text(90000 - Frame));
    };
    for (auto _ : State) {
        std::atomic<bool> stop{false};
        std::thread sender([&] {
            std::vector<uint8_t> frame(kPalFrameSize);
            const dv::DVFrameInfo info{dv::DVStandard::PAL, kPalFrameSize};
            auto due = std::chrono::steady_clock::now();
            for (long i = 0; !stop; i = (i + 1) % count) {
                if (::pread(fd, frame.data(), frame.size(), off_t(i) * off_t(kPalFrameSize)) !=
                    ssize_t(frame.size()))
                    break;
                deck->ShowFrame(frame.data(), info);
                if (shown)
                    QMetaObject::invokeMethod(&window, [&showTimes, i] { showTimes(i); });
                due += std::chrono::milliseconds(40);
                std::this_thread::sleep_until(due);
            }
        });
        PumpFor(500);
        Measure(State, *deck);
        stop = true;
        sender.join();
        QCoreApplication::removePostedEvents(&window); // the last times reach no one
    }
    ::close(fd);
}
BENCHMARK(BM_SendFramesAnchor)->Apply(ShownAndHidden);

} // namespace

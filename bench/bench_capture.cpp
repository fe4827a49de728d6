// The capture path from the device's capture pin through the timecode filter (and the DV
// splitter for Type-2) into the file: CPU time per captured frame (every thread of the
// process, the virtual deck's tape reads included) and the write throughput as a multiple of
// DV real time (3.6 MB/s), into tmpfs (/dev/shm) and onto the disk ($ORVANE_BENCH_DISK, else
// /var/tmp). The deck delivers its tape as fast as it can be read, not in real time.
#include "capture/capture_test_util.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace orvane;
using namespace std::chrono_literals;

constexpr double kDvBytesPerSecond = 3.6e6;
constexpr int kTapeSeconds = 20;

const std::string &Tape()
{
    static testing::TempDir dir;
    static const std::string path = dir / "tape.dv";
    static const bool made = !test::MakeTape(path, kTapeSeconds).empty();
    return made ? path : *new std::string();
}

double CpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Capture(benchmark::State &state, const std::string &folder, uint8_t type)
{
    if (Tape().empty()) {
        state.SkipWithError("ffmpeg could not make the tape");
        return;
    }
    const size_t frames = size_t(kTapeSeconds) * 25;
    const std::string file =
        folder + "/orvane-bench-capture-" + std::to_string(::getpid()) + ".avi";
    double cpu = 0, bytes = 0, wall = 0, dropped = 0;
    for (auto _ : state) {
        std::filesystem::remove(file);
        dv::CaptureSimulation sim;
        sim.realTime = false;
        auto deck = test::MakeDeck(Tape(), sim);
        test::CaptureWindow w;
        TDVCapture c(file, deck->CreateFilter(), type, w.Wnd());
        if (!w.WaitFor<TCapturePrepared>(10s)) {
            state.SkipWithError("no preparation");
            break;
        }
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        c.Run();
        if (!w.WaitForCount<TCaptureTimecodePAL>(frames + 1, 120s)) {
            state.SkipWithError("frames missing");
            break;
        }
        c.StopGraph();
        c.Finish();
        const auto finished = w.WaitFor<TCaptureFinished>(60s); // the file is closed and synced
        dropped += finished ? double(finished->Dropped) : 0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += CpuSeconds() - cpu0;
        bytes += double(std::filesystem::file_size(file));
    }
    std::filesystem::remove(file);
    const double n = double(state.iterations()) * double(frames);
    state.counters["cpu_us_per_frame"] = 1e6 * cpu / n;
    // Frames the writer's queue had no room for (it is bounded: the deck runs ahead of the disk).
    state.counters["dropped"] = dropped;
    state.counters["MB_per_s"] = bytes / wall / 1e6;
    state.counters["x_realtime"] = bytes / wall / kDvBytesPerSecond;
}

std::string DiskFolder()
{
    const char *env = std::getenv("ORVANE_BENCH_DISK");
    return env ? env : "/var/tmp";
}

void BM_CaptureType1Tmpfs(benchmark::State &s)
{
    Capture(s, "/dev/shm", 0);
}
void BM_CaptureType2Tmpfs(benchmark::State &s)
{
    Capture(s, "/dev/shm", 1);
}
void BM_CaptureType1Disk(benchmark::State &s)
{
    Capture(s, DiskFolder(), 0);
}
void BM_CaptureType2Disk(benchmark::State &s)
{
    Capture(s, DiskFolder(), 1);
}
BENCHMARK(BM_CaptureType1Tmpfs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CaptureType2Tmpfs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CaptureType1Disk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CaptureType2Disk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();

// The capture as it runs for a user: the virtual deck delivering its tape in real time into a
// Type-1 or Type-2 file on tmpfs (/dev/shm).
// - CPU time per captured frame (every thread of the process, the deck's tape reads included;
//   and without the window thread that takes the posted messages), with the machine quiet and
//   with every core kept busy by spinning processes;
// - the same capture while one write stalls for 5 s or 10 s: frames lost (tape frames not in
//   the file), the dropped count, and the process's resident memory before the capture, at its
//   peak during the stall, and once the writer has caught up again (the queue back at idle).
#include "capture/capture_test_util.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace orvane;
using namespace std::chrono_literals;

const std::string &Tape(int Seconds)
{
    static testing::TempDir dir;
    static std::map<int, std::string> made;
    auto it = made.find(Seconds);
    if (it == made.end()) {
        const std::string path = dir / ("tape" + std::to_string(Seconds) + ".dv");
        it = made.emplace(Seconds, test::MakeTape(path, Seconds).empty() ? "" : path).first;
    }
    return it->second;
}

// The whole process, or the calling thread only (RUSAGE_THREAD).
double CpuSeconds(int Who = RUSAGE_SELF)
{
    rusage u{};
    ::getrusage(Who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ResidentMB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// Keeps every core busy while it lives, from child processes, so that their time is not
// counted as the capture's (the capture's own threads compete with them).
class BusyCores {
public:
    explicit BusyCores(bool On)
    {
        if (!On)
            return;
        for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i) {
            const pid_t pid = ::fork();
            if (pid == 0)
                for (volatile uint64_t x = 0;; x = x + 1) {
                }
            if (pid > 0)
                children_.push_back(pid);
        }
    }
    ~BusyCores()
    {
        for (pid_t pid : children_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

private:
    std::vector<pid_t> children_;
};

struct Run {
    double cpu = 0;
    double window = 0; // of it, the window thread's share: the posted messages it takes
    size_t frames = 0;
    bool ok = false;
};

// One real-time capture of the whole tape; Options may stall the writer.
Run CaptureTape(const std::string &TapePath, size_t Frames, uint8_t Type, const std::string &File,
                TDVCaptureOptions Options, int32_t *Dropped = nullptr)
{
    Run r;
    std::filesystem::remove(File);
    auto deck = test::MakeDeck(TapePath);
    test::CaptureWindow w;
    TDVCapture c(File, deck->CreateFilter(), Type, w.Wnd(), std::move(Options));
    if (!w.WaitFor<TCapturePrepared>(10s))
        return r;
    const double cpu0 = CpuSeconds(), window0 = CpuSeconds(RUSAGE_THREAD);
    c.Run();
    r.ok = w.WaitForCount<TCaptureTimecodePAL>(Frames + 1, 120s);
    r.cpu = CpuSeconds() - cpu0;
    r.window = CpuSeconds(RUSAGE_THREAD) - window0;
    r.frames = Frames;
    c.StopGraph();
    c.Finish();
    const auto finished = w.WaitFor<TCaptureFinished>(60s);
    if (Dropped && finished)
        *Dropped = finished->Dropped;
    return r;
}

void CpuPerFrame(benchmark::State &state, uint8_t Type, bool Busy)
{
    constexpr int kSeconds = 10;
    const std::string &tape = Tape(kSeconds);
    if (tape.empty()) {
        state.SkipWithError("ffmpeg could not make the tape");
        return;
    }
    const std::string file = "/dev/shm/orvane-bench-queue-" + std::to_string(::getpid()) + ".avi";
    double cpu = 0, window = 0, frames = 0;
    for (auto _ : state) {
        BusyCores busy(Busy);
        const Run r = CaptureTape(tape, size_t(kSeconds) * 25, Type, file, {});
        if (!r.ok) {
            state.SkipWithError("frames missing");
            break;
        }
        cpu += r.cpu;
        window += r.window;
        frames += double(r.frames);
    }
    std::filesystem::remove(file);
    state.counters["cpu_us_per_frame"] = 1e6 * cpu / frames;
    // The capture's own threads: the device's streaming thread, the writer, the capture thread.
    state.counters["capture_us_per_frame"] = 1e6 * (cpu - window) / frames;
}

void BM_CpuType1Quiet(benchmark::State &s)
{
    CpuPerFrame(s, 0, false);
}
void BM_CpuType2Quiet(benchmark::State &s)
{
    CpuPerFrame(s, 1, false);
}
void BM_CpuType1Busy(benchmark::State &s)
{
    CpuPerFrame(s, 0, true);
}
void BM_CpuType2Busy(benchmark::State &s)
{
    CpuPerFrame(s, 1, true);
}
BENCHMARK(BM_CpuType1Quiet)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CpuType2Quiet)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CpuType1Busy)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CpuType2Busy)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// Write stalls ----------------------------------------------------------------------------------

void WriteStall(benchmark::State &state, uint8_t Type)
{
    constexpr int kSeconds = 16;
    const auto stall = std::chrono::seconds(state.range(0));
    const std::string &tape = Tape(kSeconds);
    if (tape.empty()) {
        state.SkipWithError("ffmpeg could not make the tape");
        return;
    }
    const size_t frames = size_t(kSeconds) * 25;
    const std::string file = "/dev/shm/orvane-bench-stall-" + std::to_string(::getpid()) + ".avi";
    for (auto _ : state) {
        const double idle = ResidentMB();
        std::atomic<double> peak{idle};
        std::atomic<bool> sampling{true};
        std::thread sampler([&] {
            while (sampling) {
                peak = std::max(peak.load(), ResidentMB());
                std::this_thread::sleep_for(20ms);
            }
        });
        // The stall starts one second in and is over well before the tape ends.
        TDVCaptureOptions options;
        double after = 0;
        options.BeforeWrite = [stall, &after, frames](uint32_t Frame) {
            if (Frame == 25)
                std::this_thread::sleep_for(stall);
            if (Frame == frames - 1)
                after = ResidentMB(); // caught up: the queue is empty again
        };
        int32_t dropped = 0;
        const Run r = CaptureTape(tape, frames, Type, file, options, &dropped);
        sampling = false;
        sampler.join();
        if (!r.ok) {
            state.SkipWithError("frames missing");
            break;
        }
        const long inFile = test::ReaderFrames(file, Type == 1);
        state.counters["frames_lost"] = double(long(frames) - inFile);
        state.counters["dropped"] = double(dropped);
        state.counters["rss_idle_MB"] = idle;
        state.counters["rss_peak_MB"] = peak.load();
        state.counters["rss_after_MB"] = after;
        state.counters["cpu_us_per_frame"] = 1e6 * r.cpu / double(frames);
    }
    std::filesystem::remove(file);
}

void BM_StallType1(benchmark::State &s)
{
    WriteStall(s, 0);
}
void BM_StallType2(benchmark::State &s)
{
    WriteStall(s, 1);
}
BENCHMARK(BM_StallType1)->Arg(5)->Arg(10)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_StallType2)->Arg(5)->Arg(10)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();

// The main road's figures: seek-to-device latency (SetPosition on the calling thread until the
// frame reaches an unpaced virtual deck, by the stamp the deck takes once it has shown the
// frame; it publishes no file and keeps no copies of frames here) side by side with a bare
// libavformat seek + read of the same frames; the same through the player (a posted seek, as the
// sync engine makes it) interleaved with the bare read, quiet and with every core kept busy, with
// the bytes read per seek; the shuttle at speed 30 on the clock-driven timer (21 frames a period)
// with its CPU time; and the resident memory with a file open.
#include "engine/unOrvane_DVPlayer.h"
#include "engine/unOrvane_Terminal.h"
#include "engine/unOrvane_Timers.h"
#include "platform/desktop/system_process_priority.h"
#include "platform/dv/virtual_device.h"
#include "platform/media/media_fixtures.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace orvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSeconds = 60;

struct File {
    testing::TempDir dir;
    std::string path, type1;
    int frames = 0;
    File()
    {
        const std::string raw = dir.File("bench.dv");
        path = dir.File("bench.avi");
        type1 = dir.File("bench1.avi");
        if (testing::MakeRawDv(raw, true, kSeconds) && testing::MakeType2(raw, path)) {
            auto all = testing::ReadRawFrames(raw, true);
            frames = int(all.size());
            testing::WriteFile(type1, testing::BuildType1(all, true, 400000, 10000000));
        }
    }
};

File &TheFile()
{
    static File f;
    return f;
}

std::vector<int> Targets(int frames, size_t n)
{
    std::mt19937 rng(7);
    std::vector<int> t(n);
    for (auto &x : t)
        x = int(rng() % uint32_t(frames));
    return t;
}

void Percentiles(benchmark::State &state, std::vector<double> us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

struct Rig {
    QueuedMessageLoop loop;
    HWND wnd = loop.CreateWindow([](const Message &) {});
    std::shared_ptr<dv::VirtualDevice> deck = dv::VirtualDevice::Create("bench", {}, "", "");
    FilterPtr device;
    Rig()
    {
        // Count frames only: the deck's record of frame copies is a test aid, not the device.
        deck->SetRecordLimit(0);
        deck->SetPaced(false);
        device = deck->CreateFilter();
    }
    void WaitFrameAfter(uint64_t count)
    {
        while (deck->ReceivedCount() <= count)
            std::this_thread::yield();
    }
};

// Arg 2: the Type-2 file (video and audio joined by the muxer); 1: the Type-1 file.
void BM_SeekToDevice(benchmark::State &state)
{
    File &f = TheFile();
    if (f.frames == 0) {
        state.SkipWithError("ffmpeg is needed for the fixture");
        return;
    }
    Rig rig;
    TDVTerminal term(rig.wnd, stdPAL);
    term.OpenFile(state.range(0) == 1 ? f.type1 : f.path, 0, stdPAL);
    term.StartOutput(rig.device);
    rig.WaitFrameAfter(0);
    const auto targets = Targets(f.frames, 4096);
    std::vector<double> us;
    size_t i = 0;
    for (auto _ : state) {
        const uint64_t count = rig.deck->ReceivedCount();
        int64_t pos = int64_t(targets[i++ % targets.size()]) * 400000;
        const auto t0 = Clock::now();
        term.SetPosition(pos, AM_SEEKING_AbsolutePositioning);
        rig.WaitFrameAfter(count);
        const auto shown = rig.deck->LastShownAt();
        us.push_back(std::chrono::duration<double, std::micro>(shown - t0).count());
        if (i % 64 == 0)
            rig.loop.ProcessMessages();
    }
    Percentiles(state, us);
    state.counters["rss_kib"] = double(ResidentKiB());
}

void BM_LibavformatSeekRead(benchmark::State &state)
{
    File &f = TheFile();
    if (f.frames == 0) {
        state.SkipWithError("ffmpeg is needed for the fixture");
        return;
    }
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, f.path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(ctx, nullptr) < 0) {
        state.SkipWithError("libavformat cannot open the file");
        return;
    }
    const int video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket *pkt = av_packet_alloc();
    const auto targets = Targets(f.frames, 4096);
    std::vector<double> us;
    size_t i = 0;
    for (auto _ : state) {
        const int64_t frame = targets[i++ % targets.size()];
        const auto t0 = Clock::now();
        av_seek_frame(ctx, video, frame, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD);
        while (av_read_frame(ctx, pkt) >= 0) {
            const bool done = pkt->stream_index == video;
            if (done)
                benchmark::DoNotOptimize(pkt->data[pkt->size - 1]);
            av_packet_unref(pkt);
            if (done)
                break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    Percentiles(state, us);
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
}

// Keeps every core busy for as long as it lives (bounded by its owner's scope).
class LoadGenerator {
public:
    explicit LoadGenerator(unsigned Threads)
    {
        for (unsigned i = 0; i < Threads; ++i)
            threads_.emplace_back([this, i] {
                std::vector<uint64_t> scratch(1 << 16, i); // some memory traffic too
                uint64_t x = i + 1;
                size_t k = 0;
                while (!stop_.load(std::memory_order_relaxed)) {
                    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
                    scratch[k++ & (scratch.size() - 1)] += x;
                }
                benchmark::DoNotOptimize(scratch.data());
            });
    }
    ~LoadGenerator()
    {
        stop_ = true;
        for (auto &t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// The bare read: libavformat seeks to a frame and reads its video packet.
class BareReader {
public:
    explicit BareReader(const std::string &Path)
    {
        if (avformat_open_input(&ctx_, Path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(ctx_, nullptr) < 0)
            return;
        video_ = av_find_best_stream(ctx_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        pkt_ = av_packet_alloc();
    }
    ~BareReader()
    {
        av_packet_free(&pkt_);
        if (ctx_)
            avformat_close_input(&ctx_);
    }
    bool Ok() const { return video_ >= 0 && pkt_; }
    void Read(int64_t Frame)
    {
        av_seek_frame(ctx_, video_, Frame, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD);
        while (av_read_frame(ctx_, pkt_) >= 0) {
            const bool done = pkt_->stream_index == video_;
            if (done)
                benchmark::DoNotOptimize(pkt_->data[pkt_->size - 1]);
            av_packet_unref(pkt_);
            if (done)
                break;
        }
    }

private:
    AVFormatContext *ctx_ = nullptr;
    AVPacket *pkt_ = nullptr;
    int video_ = -1;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double P99(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// Arg 0: 0 quiet, 1 every core busy; arg 1: the file's type (2: video and audio streams,
// 1: one interleaved DV stream). Each iteration seeks through the player (posted to the
// terminal's thread, read, muxed, queued, sent to an unpaced deck) and then reads the same
// frame bare with libavformat, so both see the same machine.
void BM_SeekVsBareRead(benchmark::State &state)
{
    File &f = TheFile();
    if (f.frames == 0) {
        state.SkipWithError("ffmpeg is needed for the fixture");
        return;
    }
    const std::string &path = state.range(1) == 1 ? f.type1 : f.path;
    BareReader bare(path);
    if (!bare.Ok()) {
        state.SkipWithError("libavformat cannot open the file");
        return;
    }
    Rig rig;
    TDVPlayer player(rig.loop);
    player.Open(path, stdPAL, -1, rig.device, 0);
    rig.loop.RunUntil([&] { return player.State == PLAYER_READY; });
    rig.WaitFrameAfter(0);
    std::shared_ptr<TDVTerminal> term = player.Terminal();
    const auto targets = Targets(f.frames, 4096);
    std::unique_ptr<LoadGenerator> load;
    if (state.range(0) == 1)
        load = std::make_unique<LoadGenerator>(std::max(1u, std::thread::hardware_concurrency()));
    // The deck stamps each frame as it takes it, so the watching thread's own delays under
    // load do not count; the bare read runs at the frame path's priority, like the path.
    const auto raisedPriority = [] { desktop::RaiseThisThread(-10); };
    const auto normalPriority = [] { desktop::LowerThisThread(0); };
    std::vector<double> seekUs, bareUs, coldUs;
    uint64_t bytes = 0, seeks = 0;
    size_t i = 0;
    std::mt19937 coldRng(11);
    for (auto _ : state) {
        const int64_t frame = targets[i++ % targets.size()];
        const uint64_t count = rig.deck->ReceivedCount();
        const uint64_t read0 = term->InputBytesRead();
        const auto t0 = Clock::now();
        player.Seek(AM_SEEKING_AbsolutePositioning, frame * 400000);
        rig.WaitFrameAfter(count);
        const auto shown = rig.deck->LastShownAt();
        raisedPriority();
        const auto t1 = Clock::now();
        bare.Read(frame);
        const auto t2 = Clock::now();
        normalPriority();
        seekUs.push_back(std::chrono::duration<double, std::micro>(shown - t0).count());
        bareUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        // The bare read above finds the frame where the seek has just left it, in the
        // processor's caches; the seek itself reads a frame from the page cache alone. This
        // read of a frame no seek has just read gives the bare read the seek's conditions; it
        // comes last, so that the reads above meet what they met without it.
        raisedPriority();
        const int64_t other = int64_t(coldRng() % uint32_t(f.frames));
        const auto c0 = Clock::now();
        bare.Read(other);
        coldUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - c0).count());
        normalPriority();
        term->WaitIdle(); // the position report trails the frame
        bytes += term->InputBytesRead() - read0;
        ++seeks;
        if (i % 64 == 0)
            rig.loop.ProcessMessages();
    }
    load.reset();
    state.counters["seek_p50_us"] = Median(seekUs);
    state.counters["seek_p99_us"] = P99(seekUs);
    state.counters["bare_p50_us"] = Median(bareUs);
    state.counters["bare_p99_us"] = P99(bareUs);
    state.counters["p50_ratio"] = Median(bareUs) > 0 ? Median(seekUs) / Median(bareUs) : 0;
    state.counters["bare_cold_p50_us"] = Median(coldUs);
    state.counters["p50_ratio_cold"] = Median(coldUs) > 0 ? Median(seekUs) / Median(coldUs) : 0;
    state.counters["read_bytes_per_seek"] = seeks ? double(bytes) / double(seeks) : 0;
    state.counters["frame_and_audio_bytes"] = 144000 + 1920 * 4;
}

// Counts the shuttle's ticks and the longest one.
class TimedStepper : public IDVStepper {
public:
    explicit TimedStepper(TDVPlayer &p) : player_(p) {}
    void StepBy(int32_t N) override
    {
        Time([&] { player_.StepBy(N); });
    }
    void StepPrev() override
    {
        Time([&] { player_.StepPrev(); });
    }
    TDVStandard CurrentStandard() override { return player_.CurrentStandard(); }
    std::atomic<int> ticks{0};
    std::atomic<int64_t> longestUs{0};

private:
    template <typename F> void Time(F f)
    {
        const auto t0 = Clock::now();
        f();
        const int64_t us =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
        int64_t prev = longestUs;
        while (us > prev && !longestUs.compare_exchange_weak(prev, us)) {
        }
        ++ticks;
    }
    TDVPlayer &player_;
};

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_ShuttleSpeed30(benchmark::State &state)
{
    File &f = TheFile();
    if (f.frames == 0) {
        state.SkipWithError("ffmpeg is needed for the fixture");
        return;
    }
    Rig rig;
    rig.deck->SetPaced(true); // a real deck's pace
    TDVPlayer player(rig.loop);
    player.Open(f.path, stdPAL, -1, rig.device, 0);
    rig.loop.RunUntil([&] { return player.State == PLAYER_READY; });
    for (auto _ : state) {
        TimedStepper stepper(player);
        TSeekTimer2 timer;
        timer.SetPlayer(&stepper);
        const uint64_t shown = rig.deck->ReceivedCount();
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        timer.SetSpeed(30);
        // 2.5 s at 21 frames a period stays inside the 60 s file.
        while (Clock::now() - t0 < std::chrono::milliseconds(2500)) {
            rig.loop.ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        timer.Stop();
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        state.counters["ticks_per_s"] = stepper.ticks / wall;
        state.counters["expected_per_s"] = 25;
        state.counters["longest_tick_ms"] = double(stepper.longestUs) / 1000.0;
        state.counters["frames_shown_per_s"] = double(rig.deck->ReceivedCount() - shown) / wall;
        state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / wall;
    }
    state.counters["rss_kib"] = double(ResidentKiB());
}

} // namespace

BENCHMARK(BM_SeekToDevice)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_LibavformatSeekRead)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_SeekVsBareRead)
    ->ArgNames({"loaded", "type"})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);
BENCHMARK(BM_ShuttleSpeed30)->Unit(benchmark::kMillisecond)->Iterations(1);
// The system's priorities, as the account running this gets them (the frame path raises its
// threads through them).
int main(int argc, char **argv)
{
    orvane::desktop::SystemProcessPriority priority;
    orvane::desktop::InstallProcessPriority(&priority);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    orvane::desktop::InstallProcessPriority(nullptr);
    return 0;
}

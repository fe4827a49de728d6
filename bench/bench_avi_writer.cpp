// Writing speed as a multiple of real time: a one-hour PAL special AVI, and PAL DV frames into
// a Type-2 file on tmpfs (the audio taken out of every frame).
#include "capture/unOrvane_AviGen2.h"
#include "engine/WindowMessages.h"
#include "platform/media/dv_avi_writer.h"
#include "platform/media/dv_pack.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string ScratchName(const char *folder, const char *what)
{
    return std::string(folder) + "/orvane-bench-" + std::to_string(::getpid()) + "-" + what +
           ".avi";
}

void BM_SpecialAviOneHourPal(benchmark::State &state)
{
    const std::string file = ScratchName("/tmp", "special");
    for (auto _ : state) {
        orvane::QueuedMessageLoop loop;
        bool done = false;
        orvane::HWND wnd = loop.CreateWindow([&](const orvane::Message &M) {
            if (const auto *d = M.As<orvane::TAVIGenDone>())
                done = d->Generated;
        });
        orvane::TAVIGen2 gen(file, "/v/a.avi", 36000000000LL, orvane::stdPAL, wnd, 100);
        loop.RunUntil([&] { return !gen.Running(); }, std::chrono::minutes(5));
        loop.ProcessMessages();
        if (!done)
            state.SkipWithError("generation failed");
    }
    state.counters["x_realtime"] =
        benchmark::Counter(3600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    std::remove(file.c_str());
}
BENCHMARK(BM_SpecialAviOneHourPal)->Unit(benchmark::kMillisecond)->UseRealTime();

// A PAL frame with an AAUX source pack (48 kHz, 16 bit) in every audio block and some
// changing bytes elsewhere; the writer does not decode the picture.
std::vector<uint8_t> SyntheticPalFrame()
{
    std::vector<uint8_t> f(orvane::dv::kPalFrameSize);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = uint8_t(i * 13);
    for (size_t s = 0; s < 12; ++s) {
        // The header block of each sequence: section 0 with the DSF bit of the 625 system.
        f[s * 12000] = 0x1F;
        f[s * 12000 + 3] = 0xBF;
    }
    for (size_t s = 0; s < 12; ++s)
        for (size_t a = 0; a < 9; ++a) {
            uint8_t *block = f.data() + s * 12000 + (6 + 16 * a) * 80;
            const uint8_t pack[5] = {0x50, 0xD8, 0x00, 0xE0, 0xC0}; // 1920 samples, 48 kHz
            std::copy(pack, pack + 5, block + 3);
        }
    return f;
}

void BM_DvFramesToType2OnTmpfs(benchmark::State &state)
{
    const std::string file = ScratchName("/dev/shm", "type2");
    const std::vector<uint8_t> frame = SyntheticPalFrame();
    const int frames = 1500; // one minute of PAL
    for (auto _ : state) {
        orvane::media::DvAviWriter w(orvane::media::DvAviType::Type2);
        if (!w.Open(file, false)) {
            state.SkipWithError("cannot create the file in /dev/shm");
            break;
        }
        for (int i = 0; i < frames; ++i)
            w.WriteFrame(frame.data(), frame.size());
        if (!w.Close() || !w.HasAudio())
            state.SkipWithError("write failed");
    }
    state.counters["x_realtime"] =
        benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * frames * int64_t(frame.size()));
    std::remove(file.c_str());
}
BENCHMARK(BM_DvFramesToType2OnTmpfs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

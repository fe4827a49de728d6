// The monitor's work per frame the deck publishes: the DV decode and the conversion to the
// RGB pixels the window paints, on one thread, for a 625/50 frame of the built-in tape and a
// 525/60 frame. "share" is the part of one frame period (25 and 29.97 frames a second) that the
// work takes: far below 1 keeps up with little CPU.
#include "monitor/dv_pictures.h"
#include "platform/dv/builtin_tape.h"
#include "platform/media/dv_picture.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

// Arg 0: PAL, 1: NTSC.
void BM_MonitorDecodeAndConvert(benchmark::State &state)
{
    const bool pal = state.range(0) == 0;
    std::vector<uint8_t> frame;
    if (pal) {
        dv::DVFrameInfo info;
        std::string error;
        if (!dv::BuiltInTape::Get()->Frame(1234, frame, info, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    } else {
        frame = testing::EncodeDvFrame(dv::DVStandard::NTSC, 300, 200);
    }
    media::DvPictureDecoder decoder;
    media::DvPicture picture;
    std::string error;
    for (auto _ : state) {
        if (!decoder.Decode(frame.data(), frame.size(), picture, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(picture.pixels.data());
        benchmark::ClobberMemory();
    }
    const double period = pal ? 1.0 / 25 : 1001.0 / 30000;
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["share"] =
        benchmark::Counter(double(state.iterations()) * period,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_MonitorDecodeAndConvert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

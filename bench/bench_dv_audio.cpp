// The placing of one frame's audio into its DIF blocks, as the muxer does for every frame of
// a Type-2 file it passes on (the frame lies in the cache, as it does after its read).
#include "platform/dv/dv_frame.h"
#include "platform/media/dv_stream_format.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

using namespace orvane;

namespace {

// Arg 0: PAL, 1: NTSC; the second arg is the sample count.
void BM_InjectDvAudio(benchmark::State &state)
{
    const dv::DVStandard standard =
        state.range(0) == 0 ? dv::DVStandard::PAL : dv::DVStandard::NTSC;
    const dv::DVProfile &p = dv::Profile(standard);
    std::vector<uint8_t> frame = dv::MakeSkeletonDVFrame(standard);
    const uint8_t pack[5] = {0x50, 0xC0, 0x00,
                             uint8_t(p.standard == dv::DVStandard::PAL ? 0xE0 : 0xC0), 0x80};
    for (size_t s = 0; s < p.sequences; ++s)
        for (size_t a = 0; a < 9; ++a)
            std::memcpy(frame.data() + s * dv::kDifSequenceSize + (6 + 16 * a) * 80 + 3, pack, 5);
    const int samples = int(state.range(1));
    std::vector<uint8_t> pcm(size_t(samples) * 4);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = uint8_t(i * 131);
    for (auto _ : state) {
        const bool ok =
            media::InjectDvAudio(frame.data(), frame.size(), pcm.data(), samples, 48000);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_InjectDvAudio)
    ->ArgNames({"ntsc", "samples"})
    ->Args({0, 1920})
    ->Args({0, 1944})
    ->Args({1, 1602})
    ->Unit(benchmark::kNanosecond);
BENCHMARK_MAIN();

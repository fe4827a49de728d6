// The per-packet work of a FireWire DV transmit callback (it runs 7500 times a second for
// PAL and must never block), and the per-frame DIF check of a device's input pin.
#include "platform/dv/firewire_feeder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace orvane::dv;

void BM_FeederFillPacket(benchmark::State &state)
{
    const auto frame = MakeSkeletonDVFrame(DVStandard::PAL, 7);
    fw::FrameFeeder feeder(DVStandard::PAL);
    feeder.Submit(frame.data(), {DVStandard::PAL, kPalFrameSize});
    uint8_t packet[480];
    long n = 0;
    for (auto _ : state) {
        if (++n % 300 == 0) // a new frame every frame, as the graph sends them
            feeder.Submit(frame.data(), {DVStandard::PAL, kPalFrameSize});
        benchmark::DoNotOptimize(feeder.Fill(packet, 6));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeederFillPacket);

void BM_SubmitFrame(benchmark::State &state)
{
    const auto frame = MakeSkeletonDVFrame(DVStandard::PAL, 7);
    fw::FrameFeeder feeder(DVStandard::PAL);
    for (auto _ : state)
        feeder.Submit(frame.data(), {DVStandard::PAL, kPalFrameSize});
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPalFrameSize));
}
BENCHMARK(BM_SubmitFrame);

void BM_ParseDVFrame(benchmark::State &state)
{
    const auto frame = MakeSkeletonDVFrame(DVStandard::PAL, 7);
    DVFrameInfo info;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseDVFrame(frame.data(), frame.size(), &info));
}
BENCHMARK(BM_ParseDVFrame);

} // namespace

BENCHMARK_MAIN();

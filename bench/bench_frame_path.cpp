// Step -> frame at the device: the time from a step of the terminal input to the arrival of
// the frame (144000 bytes, PAL) at the device's input pin, through the one-frame queue and the
// terminal output's worker. The frame already waits at the gate when the step is given, as it
// does in the terminal, so the figure is the path's own latency.
#include "engine/fake_dv_source.h"
#include "engine/unOrvane_Terminal_In.h"
#include "engine/unOrvane_Terminal_Out.h"
#include "platform/graph/filter_graph.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvane {
namespace {

// A device that only counts what it receives.
class CountingDevice : public BaseFilter {
public:
    CountingDevice() : BaseFilter("Counting Device", &lock_), pin_(this) {}
    int GetPinCount() override { return 1; }
    BasePin *GetPin(int Index) override { return Index == 0 ? &pin_ : nullptr; }

    uint64_t Count()
    {
        std::lock_guard<std::mutex> l(m_);
        return count_;
    }
    void WaitAbove(uint64_t n)
    {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [&] { return count_ > n; });
    }

private:
    class Pin : public RenderedInputPin {
    public:
        explicit Pin(CountingDevice *d) : RenderedInputPin("In", d, &d->lock_), device_(d) {}
        HRESULT CheckMediaType(const MediaType *Type) override { return Type ? S_OK : E_POINTER; }
        HRESULT GetAllocatorRequirements(AllocatorProperties &Props) override
        {
            Props = AllocatorProperties{4, 144008, 1, 0};
            return S_OK;
        }
        HRESULT Receive(const SamplePtr &Sample) override
        {
            HRESULT hr = RenderedInputPin::Receive(Sample);
            if (hr != S_OK)
                return hr;
            {
                std::lock_guard<std::mutex> l(device_->m_);
                ++device_->count_;
            }
            device_->cv_.notify_all();
            return S_OK;
        }

    private:
        CountingDevice *device_;
    };

    CritSec lock_;
    Pin pin_;
    std::mutex m_;
    std::condition_variable cv_;
    uint64_t count_ = 0;
};

void BM_StepToFrameAtDevice(benchmark::State &state)
{
    TOrvaneBuffer queue;
    FilterGraph in, out;
    auto src = std::make_shared<testing::FakeDVSource>();
    src->paced = false;
    auto term = TTermIn::Create(&queue);
    HRESULT hr = E_FAIL;
    auto termOut = TTermOut::Create(&queue, stdPAL, &hr);
    auto device = std::make_shared<CountingDevice>();
    in.AddFilter(src, "File Source");
    in.AddFilter(term, "DV Terminal Input");
    out.AddFilter(termOut, "DV Terminal Output");
    out.AddFilter(device, "DV device");
    if (Failed(hr) || in.Connect(src->Out(), term->Pin()) != S_OK ||
        out.Connect(termOut->Pin(), device->GetPin(0)) != S_OK) {
        state.SkipWithError("cannot build the graphs");
        return;
    }
    in.Run();
    queue.Start();
    out.Run();

    for (auto _ : state) {
        while (!term->Pin()->Waiting())
            std::this_thread::yield();
        const uint64_t before = device->Count();
        const auto t0 = std::chrono::steady_clock::now();
        term->Step();
        device->WaitAbove(before);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));

    queue.Stop();
    out.Clear();
    in.Clear();
}
BENCHMARK(BM_StepToFrameAtDevice)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane

BENCHMARK_MAIN();

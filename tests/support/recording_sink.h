// A renderer for tests: takes what reaches its one input pin and keeps a copy of each sample
// (bytes, times, media times, flags, type change), so a test can look at exactly what a
// filter delivered. It accepts the types its AcceptType allows (every type by default) and can
// ask upstream for buffers of a given size.
#pragma once

#include "platform/graph/filter.h"
#include "support/wait_until.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvane::testing {

struct RecordedSample {
    std::vector<uint8_t> data;
    std::optional<std::pair<REFERENCE_TIME, REFERENCE_TIME>> time;
    std::optional<std::pair<int64_t, int64_t>> mediaTime;
    bool syncPoint = false;
    bool discontinuity = false;
    std::optional<MediaType> typeChange;
    std::thread::id thread; // the thread that delivered it
};

class RecordingSink : public BaseFilter {
public:
    static std::shared_ptr<RecordingSink> Create(std::string Name = "Recording Sink");

    int GetPinCount() override { return 1; }
    BasePin *GetPin(int Index) override;
    uint32_t GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

    // Which types the pin accepts; null accepts all.
    std::function<bool(const MediaType &)> AcceptType;
    // Buffers the pin asks upstream for (cBuffers 0: no requirement).
    AllocatorProperties Requirements;
    // Called on the delivering thread after a sample is recorded (for pacing in tests).
    std::function<void(const RecordedSample &)> OnSample;
    // The pin says it takes a sample at once (ReceiveIfReady), as an unpaced device does; off,
    // it is never ready and takes samples only through Receive.
    std::atomic<bool> ReadyAtOnce{false};

    std::vector<RecordedSample> Samples();
    size_t Count();
    int EndOfStreamCount();
    std::vector<std::pair<REFERENCE_TIME, REFERENCE_TIME>> Segments();
    // Waits until at least N samples have arrived; false on time-out (a hang).
    bool WaitForCount(size_t N, std::chrono::milliseconds Timeout = EventDeadline);
    void ClearRecord();

private:
    class Pin;
    explicit RecordingSink(std::string Name);
    void Record(const SamplePtr &Sample);

    CritSec filterLock_;
    std::unique_ptr<Pin> pin_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<RecordedSample> samples_;
    std::vector<std::pair<REFERENCE_TIME, REFERENCE_TIME>> segments_;
    int endOfStream_ = 0;
};

} // namespace orvane::testing

// The buffers a capture pin fills with the device's frames: a pool that grows while the
// receiving side keeps frames (a file writer that queues them while the disk is slow) and
// shrinks back once they have come back, so that a frame is handed on as it is, never copied
// into a queue of its own, and the device's thread does not wait for a buffer.
//
// SetProperties' cBuffers is what the pool keeps while nothing is held; up to MaxBuffers are
// made as they are asked for. GetBuffer waits only when MaxBuffers are out. Buffers that stayed
// free for kIdleTime, while buffers came and went, go back to the system (down to cBuffers), on
// the thread that returns one: a burst is not paid for twice, a stall's memory goes once it is
// over.
#pragma once

#include "platform/graph/allocator.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane::dv {

class CaptureAllocator : public IMemAllocator,
                         public std::enable_shared_from_this<CaptureAllocator> {
public:
    static std::shared_ptr<CaptureAllocator> Create(long MaxBuffers);
    ~CaptureAllocator() override;

    HRESULT SetProperties(AllocatorProperties &Request, AllocatorProperties &Actual) override;
    HRESULT GetProperties(AllocatorProperties &Props) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(SamplePtr &Sample, const REFERENCE_TIME *StartTime,
                      const REFERENCE_TIME *EndTime, uint32_t Flags) override;
    HRESULT ReleaseBuffer(MediaSample *Sample) override;

    // Buffers that exist now (handed out or free), and the most that existed at once.
    long Buffers();
    long PeakBuffers();

    static constexpr std::chrono::milliseconds kIdleTime{500};

private:
    explicit CaptureAllocator(long MaxBuffers);
    struct Buffer;
    void Return(Buffer *B);
    std::unique_ptr<Buffer> Make(const AllocatorProperties &Props);

    const long max_;
    std::mutex m_;
    std::condition_variable cv_;
    AllocatorProperties props_;
    bool propsSet_ = false;
    bool committed_ = false;
    std::vector<std::unique_ptr<Buffer>> free_;
    long outstanding_ = 0;
    long count_ = 0; // free and outstanding, those being made included
    long peak_ = 0;
    // The fewest buffers that were free since since_.
    size_t leastFree_ = 0;
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

} // namespace orvane::dv

// Memory allocators: pools of equal buffers handed out as media samples.
//
// IMemAllocator is the allocator role that pins negotiate; MemAllocator is the system memory
// allocator. A committed allocator hands out its buffers with GetBuffer, which waits while all
// are in use; Decommit wakes such waiters and makes GetBuffer fail until the next Commit.
#pragma once

#include "platform/graph/media_sample.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane {

struct AllocatorProperties {
    long cBuffers = 0;
    long cbBuffer = 0;
    long cbAlign = 0;
    long cbPrefix = 0;
    friend bool operator==(const AllocatorProperties &, const AllocatorProperties &) = default;
};

// GetBuffer flags.
inline constexpr uint32_t AM_GBF_NOWAIT = 4;

class IMemAllocator {
public:
    virtual ~IMemAllocator() = default;
    // May change the request (some allocators insist on their own values); Actual receives what
    // the allocator will use.
    virtual HRESULT SetProperties(AllocatorProperties &Request, AllocatorProperties &Actual) = 0;
    virtual HRESULT GetProperties(AllocatorProperties &Props) = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT Decommit() = 0;
    virtual HRESULT GetBuffer(SamplePtr &Sample, const REFERENCE_TIME *StartTime,
                              const REFERENCE_TIME *EndTime, uint32_t Flags) = 0;
    // Buffers go back when their last SamplePtr goes; kept for callers that release explicitly.
    virtual HRESULT ReleaseBuffer(MediaSample *Sample) = 0;
};

class MemAllocator : public IMemAllocator, public std::enable_shared_from_this<MemAllocator> {
public:
    static std::shared_ptr<MemAllocator> Create();
    ~MemAllocator() override;

    HRESULT SetProperties(AllocatorProperties &Request, AllocatorProperties &Actual) override;
    HRESULT GetProperties(AllocatorProperties &Props) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(SamplePtr &Sample, const REFERENCE_TIME *StartTime,
                      const REFERENCE_TIME *EndTime, uint32_t Flags) override;
    HRESULT ReleaseBuffer(MediaSample *Sample) override;

    // Buffers handed out and not yet returned.
    long Outstanding();

private:
    MemAllocator() = default;
    struct Buffer;
    void Return(Buffer *buffer);

    std::mutex m_;
    std::condition_variable cv_;
    AllocatorProperties props_;
    bool propsSet_ = false;
    bool committed_ = false;
    uint64_t generation_ = 0;
    std::vector<std::unique_ptr<Buffer>> free_;
    long outstanding_ = 0;
};

} // namespace orvane

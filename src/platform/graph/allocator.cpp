#include "platform/graph/allocator.h"

#include "platform/graph/allocator_request.h"

#include <cstdlib>
#include <new>

namespace orvane {

// One buffer of the pool: its storage (prefix and alignment included) and the sample over it.
struct MemAllocator::Buffer {
    std::unique_ptr<uint8_t[]> storage;
    std::unique_ptr<MediaSample> sample;
    uint64_t generation = 0;
};

std::shared_ptr<MemAllocator> MemAllocator::Create()
{
    return std::shared_ptr<MemAllocator>(new MemAllocator());
}

MemAllocator::~MemAllocator() = default;

HRESULT MemAllocator::SetProperties(AllocatorProperties &Request, AllocatorProperties &Actual)
{
    std::lock_guard<std::mutex> l(m_);
    if (committed_)
        return VFW_E_ALREADY_COMMITTED;
    if (outstanding_ > 0)
        return VFW_E_BUFFERS_OUTSTANDING;
    long align = 1;
    if (const HRESULT hr = CheckAllocatorRequest(Request, align); hr != S_OK)
        return hr;
    // Keep whole buffers (prefix included) a multiple of the alignment, as callers expect.
    long size = Request.cbBuffer + Request.cbPrefix;
    size = (size + align - 1) / align * align - Request.cbPrefix;
    const AllocatorProperties props{Request.cBuffers, size, align, Request.cbPrefix};
    if (!propsSet_ || !(props == props_)) {
        // Buffers kept from an earlier commit no longer fit.
        free_.clear();
        ++generation_;
    }
    props_ = props;
    propsSet_ = true;
    Actual = props_;
    return S_OK;
}

HRESULT MemAllocator::GetProperties(AllocatorProperties &Props)
{
    std::lock_guard<std::mutex> l(m_);
    Props = props_;
    return S_OK;
}

HRESULT MemAllocator::Commit()
{
    std::lock_guard<std::mutex> l(m_);
    if (committed_)
        return S_OK;
    if (!propsSet_)
        return VFW_E_SIZENOTSET;
    // Buffers kept since the last decommit are used again: a graph that is stopped and run for
    // every seek must not allocate and fault in its whole pool each time.
    const long count = props_.cBuffers - long(free_.size()) - outstanding_;
    try {
        for (long i = 0; i < count; ++i) {
            auto b = std::make_unique<Buffer>();
            const size_t total =
                size_t(props_.cbPrefix) + size_t(props_.cbBuffer) + size_t(props_.cbAlign);
            b->storage.reset(new uint8_t[total]);
            b->sample = std::make_unique<MediaSample>(AlignedBufferData(b->storage.get(), props_),
                                                      props_.cbBuffer);
            b->generation = generation_;
            free_.push_back(std::move(b));
        }
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    }
    committed_ = true;
    return S_OK;
}

HRESULT MemAllocator::Decommit()
{
    {
        std::lock_guard<std::mutex> l(m_);
        committed_ = false;
    }
    cv_.notify_all();
    return S_OK;
}

HRESULT MemAllocator::GetBuffer(SamplePtr &Sample, const REFERENCE_TIME *StartTime,
                                const REFERENCE_TIME *EndTime, uint32_t Flags)
{
    Sample.reset();
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        if (!committed_)
            return VFW_E_NOT_COMMITTED;
        if (!free_.empty())
            break;
        if (Flags & AM_GBF_NOWAIT)
            return VFW_E_TIMEOUT;
        cv_.wait(l);
    }
    Buffer *buffer = free_.back().release();
    free_.pop_back();
    ++outstanding_;
    l.unlock();

    buffer->sample->ResetProperties();
    if (StartTime)
        buffer->sample->SetTime(StartTime, EndTime);
    // The deleter keeps the allocator alive until the buffer is back.
    auto self = shared_from_this();
    Sample =
        SamplePtr(buffer->sample.get(), [self, buffer](MediaSample *) { self->Return(buffer); });
    return S_OK;
}

void MemAllocator::Return(Buffer *buffer)
{
    std::unique_ptr<Buffer> owned(buffer);
    {
        std::lock_guard<std::mutex> l(m_);
        --outstanding_;
        if (buffer->generation == generation_)
            free_.push_back(std::move(owned));
    }
    cv_.notify_one();
}

HRESULT MemAllocator::ReleaseBuffer(MediaSample *Sample)
{
    return Sample ? S_OK : E_POINTER;
}

long MemAllocator::Outstanding()
{
    std::lock_guard<std::mutex> l(m_);
    return outstanding_;
}

} // namespace orvane

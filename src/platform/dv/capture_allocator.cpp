#include "platform/dv/capture_allocator.h"

#include "platform/graph/allocator_request.h"

#include <algorithm>
#include <iterator>
#include <sys/mman.h>
#include <unistd.h>

namespace orvane::dv {

// One buffer: its own mapping, so that a buffer let go returns to the system at once.
struct CaptureAllocator::Buffer {
    Buffer(void *Base, size_t Length, uint8_t *Data, long Size)
        : base(Base), length(Length), sample(Data, Size)
    {
    }
    ~Buffer() { ::munmap(base, length); }
    void *base;
    size_t length;
    MediaSample sample;
};

std::shared_ptr<CaptureAllocator> CaptureAllocator::Create(long MaxBuffers)
{
    return std::shared_ptr<CaptureAllocator>(new CaptureAllocator(std::max(MaxBuffers, 1L)));
}

CaptureAllocator::CaptureAllocator(long MaxBuffers) : max_(MaxBuffers) {}

CaptureAllocator::~CaptureAllocator() = default;

HRESULT CaptureAllocator::SetProperties(AllocatorProperties &Request, AllocatorProperties &Actual)
{
    std::lock_guard<std::mutex> l(m_);
    if (committed_)
        return VFW_E_ALREADY_COMMITTED;
    if (outstanding_ > 0)
        return VFW_E_BUFFERS_OUTSTANDING;
    long align = 1;
    if (const HRESULT hr = CheckAllocatorRequest(Request, align); hr != S_OK)
        return hr;
    const AllocatorProperties props{std::min(Request.cBuffers, max_), Request.cbBuffer, align,
                                    Request.cbPrefix};
    if (!propsSet_ || !(props == props_)) {
        count_ -= long(free_.size());
        free_.clear();
    }
    props_ = props;
    propsSet_ = true;
    Actual = props_;
    return S_OK;
}

HRESULT CaptureAllocator::GetProperties(AllocatorProperties &Props)
{
    std::lock_guard<std::mutex> l(m_);
    Props = props_;
    return S_OK;
}

HRESULT CaptureAllocator::Commit()
{
    std::lock_guard<std::mutex> l(m_);
    if (!propsSet_)
        return VFW_E_SIZENOTSET;
    committed_ = true;
    return S_OK;
}

HRESULT CaptureAllocator::Decommit()
{
    {
        std::lock_guard<std::mutex> l(m_);
        committed_ = false;
    }
    cv_.notify_all();
    return S_OK;
}

std::unique_ptr<CaptureAllocator::Buffer> CaptureAllocator::Make(const AllocatorProperties &Props)
{
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t want = size_t(Props.cbPrefix) + size_t(Props.cbBuffer) + size_t(Props.cbAlign);
    const size_t length = (want + page - 1) / page * page;
    // The pages are made in this one call rather than one fault at a time as the frame goes in.
    void *p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    return std::make_unique<Buffer>(p, length, AlignedBufferData(p, Props), Props.cbBuffer);
}

HRESULT CaptureAllocator::GetBuffer(SamplePtr &Sample, const REFERENCE_TIME *StartTime,
                                    const REFERENCE_TIME *EndTime, uint32_t Flags)
{
    Sample.reset();
    std::unique_ptr<Buffer> buffer;
    AllocatorProperties props;
    {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            if (!committed_)
                return VFW_E_NOT_COMMITTED;
            if (!free_.empty() || count_ < max_)
                break;
            if (Flags & AM_GBF_NOWAIT)
                return VFW_E_TIMEOUT;
            cv_.wait(l);
        }
        ++outstanding_;
        if (!free_.empty()) {
            buffer = std::move(free_.back());
            free_.pop_back();
            leastFree_ = std::min(leastFree_, free_.size());
        } else {
            leastFree_ = 0;
            ++count_;
            peak_ = std::max(peak_, count_);
        }
        props = props_;
    }
    if (!buffer) {
        // Made outside the lock: buffers coming back meanwhile do not wait for the system.
        buffer = Make(props);
        if (!buffer) {
            std::lock_guard<std::mutex> l(m_);
            --count_;
            --outstanding_;
            return E_OUTOFMEMORY;
        }
    }
    buffer->sample.ResetProperties();
    if (StartTime)
        buffer->sample.SetTime(StartTime, EndTime);
    // The deleter keeps the allocator alive until the buffer is back.
    auto self = shared_from_this();
    Buffer *b = buffer.release();
    Sample = SamplePtr(&b->sample, [self, b](MediaSample *) { self->Return(b); });
    return S_OK;
}

void CaptureAllocator::Return(Buffer *B)
{
    std::unique_ptr<Buffer> owned(B);
    std::vector<std::unique_ptr<Buffer>> extra;
    {
        std::lock_guard<std::mutex> l(m_);
        --outstanding_;
        free_.push_back(std::move(owned)); // props cannot change while buffers are out
        const auto now = std::chrono::steady_clock::now();
        if (now - since_ >= kIdleTime) {
            // Buffers that stayed free the whole time (the receiving side has caught up) go
            // back, down to the usual number: those longest unused, at the bottom of the list.
            const size_t used = free_.size() - std::min(leastFree_, free_.size());
            const size_t keep = std::max(size_t(props_.cBuffers), used);
            const size_t drop = free_.size() > keep ? free_.size() - keep : 0;
            extra.assign(std::make_move_iterator(free_.begin()),
                         std::make_move_iterator(free_.begin() + long(drop)));
            free_.erase(free_.begin(), free_.begin() + long(drop));
            count_ -= long(drop);
            since_ = now;
            leastFree_ = free_.size();
        }
    }
    cv_.notify_one();
    // extra is unmapped here, outside the lock.
}

HRESULT CaptureAllocator::ReleaseBuffer(MediaSample *Sample)
{
    return Sample ? S_OK : E_POINTER;
}

long CaptureAllocator::Buffers()
{
    std::lock_guard<std::mutex> l(m_);
    return count_;
}

long CaptureAllocator::PeakBuffers()
{
    std::lock_guard<std::mutex> l(m_);
    return peak_;
}

} // namespace orvane::dv

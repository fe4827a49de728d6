#include "platform/media/capture_queue.h"

#include "platform/media/dv_pack.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace orvane::media {

namespace {

constexpr size_t kPage = 4096;
// A PAL frame (144000 bytes) with room for a capture buffer's slack, then its audio.
constexpr size_t kVideoArea = 144016;
constexpr size_t kAudioArea = 4 * kDvMaxAudioSamples;
constexpr size_t kBlockSize = (kVideoArea + kAudioArea + kPage - 1) / kPage * kPage;

} // namespace

CaptureQueue::CaptureQueue(size_t Limit) : capacity_(std::max<size_t>(1, Limit / kBlockSize)) {}

CaptureQueue::~CaptureQueue()
{
    Clear();
    for (uint8_t *b : spare_)
        ::munmap(b, kBlockSize);
}

uint8_t *CaptureQueue::TakeBlock()
{
    if (!spare_.empty()) {
        uint8_t *b = spare_.back();
        spare_.pop_back();
        return b;
    }
    // Mapped rather than taken from the heap: it goes back to the system when unmapped.
    void *p =
        ::mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    ++mapped_;
    peak_ = std::max(peak_, mapped_);
    return static_cast<uint8_t *>(p);
}

void CaptureQueue::GiveBack(uint8_t *Block)
{
    spare_.push_back(Block);
}

std::vector<uint8_t *> CaptureQueue::TrimSpares()
{
    std::vector<uint8_t *> out;
    if (!items_.empty() || spare_.size() <= kSpareBlocks)
        return out;
    out.assign(spare_.begin() + kSpareBlocks, spare_.end());
    spare_.resize(kSpareBlocks);
    mapped_ -= out.size();
    return out;
}

void CaptureQueue::Unmap(const std::vector<uint8_t *> &Blocks)
{
    for (uint8_t *b : Blocks)
        ::munmap(b, kBlockSize);
}

CaptureQueue::PushResult CaptureQueue::Push(const uint8_t *Video, size_t Size, const int16_t *Pcm,
                                            size_t Pairs, uint32_t Tag)
{
    Size = std::min(Size, kVideoArea);
    Pairs = Pcm ? std::min(Pairs, kDvMaxAudioSamples) : 0;
    uint8_t *block;
    {
        std::lock_guard<std::mutex> l(m_);
        if (closed_)
            return PushResult::Closed;
        if (items_.size() >= capacity_)
            return PushResult::Full;
        block = TakeBlock();
    }
    if (!block)
        return PushResult::Full; // the system has no memory left for it: as good as full
    // The copy runs outside the lock: the writer goes on with older frames meanwhile.
    std::memcpy(block, Video, Size);
    if (Pairs)
        std::memcpy(block + kVideoArea, Pcm, Pairs * 4);
    std::lock_guard<std::mutex> l(m_);
    items_.push_back({block, Size, Pairs, Tag});
    if (waiting_)
        cv_.notify_all();
    return PushResult::Queued;
}

bool CaptureQueue::Front(Frame &F)
{
    std::unique_lock<std::mutex> l(m_);
    waiting_ = true;
    cv_.wait(l, [this] { return !items_.empty() || closed_; });
    waiting_ = false;
    if (items_.empty())
        return false;
    const Item &i = items_.front();
    F.video = i.block;
    F.size = i.size;
    F.pcm = i.pairs ? reinterpret_cast<const int16_t *>(i.block + kVideoArea) : nullptr;
    F.pairs = i.pairs;
    F.tag = i.tag;
    reading_ = true;
    return true;
}

void CaptureQueue::Pop()
{
    std::vector<uint8_t *> unused;
    {
        std::lock_guard<std::mutex> l(m_);
        reading_ = false;
        if (items_.empty())
            return;
        GiveBack(items_.front().block);
        items_.pop_front();
        unused = TrimSpares();
    }
    Unmap(unused); // outside the lock: the device's thread never waits for it
}

void CaptureQueue::Close()
{
    std::lock_guard<std::mutex> l(m_);
    closed_ = true;
    cv_.notify_all();
}

void CaptureQueue::Clear()
{
    std::vector<uint8_t *> unused;
    {
        std::lock_guard<std::mutex> l(m_);
        // The frame the consumer reads stays until its Pop.
        const size_t keep = reading_ && !items_.empty() ? 1 : 0;
        for (size_t i = keep; i < items_.size(); ++i)
            GiveBack(items_[i].block);
        items_.resize(keep);
        unused = TrimSpares();
    }
    Unmap(unused);
}

size_t CaptureQueue::Queued() const
{
    std::lock_guard<std::mutex> l(m_);
    return items_.size();
}

size_t CaptureQueue::MappedBytes() const
{
    std::lock_guard<std::mutex> l(m_);
    return mapped_ * kBlockSize;
}

size_t CaptureQueue::PeakMappedBytes() const
{
    std::lock_guard<std::mutex> l(m_);
    return peak_ * kBlockSize;
}

} // namespace orvane::media

/*
 * Implements the bounded frame queue. Push runs on the producer's thread: it reuses a spare audio
 * block or allocates one, copies the frame's PCM into it outside the lock, then appends the item.
 * Front waits on cv_ for the oldest item and exposes it without removing it. Pop and Clear take
 * items off the books through Release, which moves their audio blocks to spare_, and TrimSpares
 * frees spares beyond kSpareBlocks once nothing is queued. m_ guards every field, and buffers let
 * go are destroyed only after the lock is dropped.
 */
#include "platform/media/capture_queue.h"

#include "platform/media/dv_pack.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orvane::media {

namespace {

// Bytes one audio block counts for: a block holds kDvMaxAudioSamples stereo pairs of two 16-bit
// samples each.
constexpr size_t kAudioBytes = 4 * kDvMaxAudioSamples;

} // namespace

// The queue is bounded in frames, not bytes. The default 40 MiB over 155648 gives 269 frames, and
// any Limit below kFrameCost still gives one.
CaptureQueue::CaptureQueue(size_t Limit) : capacity_(std::max<size_t>(1, Limit / kFrameCost)) {}

CaptureQueue::~CaptureQueue() = default;

void CaptureQueue::Account()
{
    // Called after each Push, the only place the held bytes grow, so peak_ records the highest
    // total reached.
    peak_ = std::max(peak_, videoBytes_ + audioBlocks_ * kAudioBytes);
}

std::shared_ptr<const uint8_t> CaptureQueue::Release(Item &I)
{
    // The audio block moves to spare_ instead of being freed, so audioBlocks_, which counts spares
    // too, stays unchanged.
    videoBytes_ -= I.size;
    if (I.audio)
        spare_.push_back(std::move(I.audio));
    return std::move(I.video);
}

void CaptureQueue::TrimSpares(std::vector<Audio> &Unused)
{
    // Runs only when no frame waits, so a queue that still holds frames keeps all its blocks for
    // reuse.
    if (!items_.empty() || spare_.size() <= kSpareBlocks)
        return;
    for (size_t i = kSpareBlocks; i < spare_.size(); ++i)
        Unused.push_back(std::move(spare_[i]));
    spare_.resize(kSpareBlocks);
    // Each caller passes a fresh empty vector, so its size is exactly the number of blocks moved
    // out here.
    audioBlocks_ -= Unused.size();
}

CaptureQueue::PushResult CaptureQueue::Push(std::shared_ptr<const uint8_t> Video, size_t Size,
                                            const int16_t *Pcm, size_t Pairs, uint32_t Tag)
{
    // Audio longer than one block is cut to kDvMaxAudioSamples pairs, and a null Pcm means no
    // audio at all.
    Pairs = Pcm ? std::min(Pairs, kDvMaxAudioSamples) : 0;
    Audio audio;
    {
        std::lock_guard<std::mutex> l(m_);
        if (closed_)
            return PushResult::Closed;
        // With a single producer, the queue can only shrink between this check and the append
        // below, so the frame still fits then.
        if (items_.size() >= capacity_)
            return PushResult::Full;
        if (Pairs && !spare_.empty()) {
            audio = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    if (Pairs) {
        if (!audio) {
            // Allocated outside the lock; only the counter update below needs it.
            audio.reset(new (std::nothrow) int16_t[2 * kDvMaxAudioSamples]);
            if (!audio)
                return PushResult::Full; // no memory left for it: as good as full
            std::lock_guard<std::mutex> l(m_);
            ++audioBlocks_;
        }
        // Copied outside the lock: the writer goes on with older frames meanwhile.
        std::memcpy(audio.get(), Pcm, Pairs * 4);
    }
    std::lock_guard<std::mutex> l(m_);
    videoBytes_ += Size;
    items_.push_back({std::move(Video), Size, std::move(audio), Pairs, Tag});
    Account();
    // Front sets waiting_, so a notify is sent only when the consumer actually sleeps on cv_.
    if (waiting_)
        cv_.notify_one();
    return PushResult::Queued;
}

bool CaptureQueue::Front(Frame &F)
{
    std::unique_lock<std::mutex> l(m_);
    waiting_ = true;
    // False comes only when the queue is closed and drained, so frames queued before Close are
    // still handed out.
    cv_.wait(l, [this] { return !items_.empty() || closed_; });
    waiting_ = false;
    if (items_.empty())
        return false;
    const Item &i = items_.front();
    F.video = i.video.get();
    F.size = i.size;
    F.pcm = i.pairs ? i.audio.get() : nullptr;
    F.pairs = i.pairs;
    F.tag = i.tag;
    // Tells Clear to keep the front item, whose buffer pointers F now holds.
    reading_ = true;
    return true;
}

void CaptureQueue::Pop()
{
    std::vector<Audio> unused;
    std::shared_ptr<const uint8_t> video;
    {
        std::lock_guard<std::mutex> l(m_);
        reading_ = false;
        if (items_.empty())
            return;
        video = Release(items_.front());
        items_.pop_front();
        TrimSpares(unused);
    }
    // The frame's buffer goes back to the device, and unused to the system, here, outside the
    // lock: the device's thread never waits for it.
}

void CaptureQueue::Close()
{
    std::lock_guard<std::mutex> l(m_);
    closed_ = true;
    cv_.notify_all();
}

void CaptureQueue::Clear()
{
    std::vector<Audio> unused;
    std::vector<std::shared_ptr<const uint8_t>> gone;
    {
        std::lock_guard<std::mutex> l(m_);
        // The frame the consumer reads stays until its Pop.
        const size_t keep = reading_ && !items_.empty() ? 1 : 0;
        for (size_t i = keep; i < items_.size(); ++i)
            gone.push_back(Release(items_[i]));
        items_.erase(items_.begin() + long(keep), items_.end());
        TrimSpares(unused);
    }
}

size_t CaptureQueue::Queued() const
{
    std::lock_guard<std::mutex> l(m_);
    return items_.size();
}

size_t CaptureQueue::HeldBytes() const
{
    std::lock_guard<std::mutex> l(m_);
    return videoBytes_ + audioBlocks_ * kAudioBytes;
}

size_t CaptureQueue::PeakHeldBytes() const
{
    std::lock_guard<std::mutex> l(m_);
    return peak_;
}

} // namespace orvane::media

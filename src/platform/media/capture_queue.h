// The frames a capture has received and not yet written: a bounded first-in first-out queue
// between the device's streaming thread, which only hands each frame in and goes back to the
// device, and the file's writer thread.
//
// A frame is kept in the buffer it came in (the queue holds that buffer until the writer is
// done with it), so queueing copies no picture; the audio a splitter took out of it is copied
// into a small block of the queue's. Blocks are made as the queue grows and reused while frames
// wait; once the queue is empty again all but a few are freed, so a long stall costs memory
// only while it lasts and a steady capture allocates nothing.
//
// One producer and one consumer, any threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane::media {

class CaptureQueue {
public:
    // About eleven seconds of DV (3.6 MB a second): a ten-second stall of the disk loses nothing.
    static constexpr size_t kDefaultLimit = size_t(40) << 20;
    // What one queued frame counts against the limit: a PAL frame's buffer and its audio.
    static constexpr size_t kFrameCost = 155648;
    // Audio blocks kept while the queue is empty (the frame being written and a few more).
    static constexpr size_t kSpareBlocks = 4;

    struct Frame {
        const uint8_t *video = nullptr;
        size_t size = 0;
        const int16_t *pcm = nullptr; // Pairs interleaved stereo pairs
        size_t pairs = 0;
        uint32_t tag = 0; // the producer's own word, handed on unchanged
    };
    enum class PushResult { Queued, Full, Closed };

    // Limit counts kFrameCost a frame; at least one frame always fits.
    explicit CaptureQueue(size_t Limit = kDefaultLimit);
    ~CaptureQueue();
    CaptureQueue(const CaptureQueue &) = delete;
    CaptureQueue &operator=(const CaptureQueue &) = delete;

    // Takes the frame's buffer (held until Pop or Clear lets it go) and copies its audio in
    // (Pairs up to a DV frame's); never waits. A frame refused is let go at once.
    PushResult Push(std::shared_ptr<const uint8_t> Video, size_t Size, const int16_t *Pcm,
                    size_t Pairs, uint32_t Tag);
    // Waits for the oldest frame; false once the queue is closed and empty. The frame stays
    // valid, and in the queue, until Pop.
    bool Front(Frame &F);
    void Pop();
    // No more frames are taken; Front answers what is left, then false.
    void Close();
    // Forgets every frame still queued (a file that takes no more), except one being read.
    void Clear();

    size_t Queued() const;
    // Memory the queue holds now (the frames' buffers, queued and spare audio blocks), and the
    // most it held.
    size_t HeldBytes() const;
    size_t PeakHeldBytes() const;
    size_t Capacity() const { return capacity_; }

private:
    using Audio = std::unique_ptr<int16_t[]>;
    struct Item {
        std::shared_ptr<const uint8_t> video;
        size_t size;
        Audio audio;
        size_t pairs;
        uint32_t tag;
    };
    // Under m_.
    void Account();
    // Takes the item off the books; its frame's buffer, to be let go outside the lock.
    std::shared_ptr<const uint8_t> Release(Item &I);
    // The spares beyond kSpareBlocks once nothing waits, taken off the books to be freed.
    void TrimSpares(std::vector<Audio> &Unused);

    const size_t capacity_; // frames
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<Item> items_;
    std::vector<Audio> spare_;
    size_t audioBlocks_ = 0; // queued and spare
    size_t videoBytes_ = 0;  // of the queued frames
    size_t peak_ = 0;
    bool closed_ = false;
    bool reading_ = false; // the consumer holds the front frame
    bool waiting_ = false; // the consumer waits for a frame
};

} // namespace orvane::media

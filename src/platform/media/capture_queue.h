// The frames a capture has received and not yet written: a bounded first-in first-out queue
// between the device's streaming thread, which only copies each frame in and goes back to the
// device, and the file's writer thread.
//
// Each frame (with the audio a splitter took out of it) sits in a block of its own. Blocks are
// mapped from the system as the queue grows and reused while frames wait; once the queue is
// empty again all but a few go back to the system, so a long stall costs memory only while it
// lasts and a steady capture maps nothing.
//
// One producer and one consumer, any threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace orvane::media {

class CaptureQueue {
public:
    // About eleven seconds of DV (3.6 MB a second): a ten-second stall of the disk loses nothing.
    static constexpr size_t kDefaultLimit = size_t(40) << 20;
    // Blocks kept mapped while the queue is empty (the frame being written and a few more).
    static constexpr size_t kSpareBlocks = 4;

    struct Frame {
        const uint8_t *video = nullptr;
        size_t size = 0;
        const int16_t *pcm = nullptr; // Pairs interleaved stereo pairs
        size_t pairs = 0;
        uint32_t tag = 0; // the producer's own word, handed on unchanged
    };
    enum class PushResult { Queued, Full, Closed };

    // Limit counts whole blocks; at least one frame always fits.
    explicit CaptureQueue(size_t Limit = kDefaultLimit);
    ~CaptureQueue();
    CaptureQueue(const CaptureQueue &) = delete;
    CaptureQueue &operator=(const CaptureQueue &) = delete;

    // Copies a frame in (Size up to a DV frame, Pairs up to a DV frame's audio); never waits.
    PushResult Push(const uint8_t *Video, size_t Size, const int16_t *Pcm, size_t Pairs,
                    uint32_t Tag);
    // Waits for the oldest frame; false once the queue is closed and empty. The frame stays
    // valid, and in the queue, until Pop.
    bool Front(Frame &F);
    void Pop();
    // No more frames are taken; Front answers what is left, then false.
    void Close();
    // Forgets every frame still queued (a file that takes no more), except one being read.
    void Clear();

    size_t Queued() const;
    // Memory the queue holds now (queued and spare blocks), and the most it held.
    size_t MappedBytes() const;
    size_t PeakMappedBytes() const;
    size_t Capacity() const { return capacity_; }

private:
    struct Item {
        uint8_t *block;
        size_t size;
        size_t pairs;
        uint32_t tag;
    };
    // Under m_.
    uint8_t *TakeBlock();
    void GiveBack(uint8_t *Block);
    // The spares beyond kSpareBlocks once nothing waits, taken off the books for Unmap.
    std::vector<uint8_t *> TrimSpares();
    static void Unmap(const std::vector<uint8_t *> &Blocks);

    const size_t capacity_; // frames
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<Item> items_;
    std::vector<uint8_t *> spare_;
    size_t mapped_ = 0; // blocks
    size_t peak_ = 0;
    bool closed_ = false;
    bool reading_ = false; // the consumer holds the front frame
    bool waiting_ = false; // the consumer waits for a frame
};

} // namespace orvane::media

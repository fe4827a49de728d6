// The queue between a capture's device and its file: order, the bound, the frames' buffers held
// until written and memory that goes back after a burst, and the ends (Close lets the writer
// finish, Clear spares the frame it reads).
#include "platform/media/capture_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvane::media {
namespace {

constexpr size_t kFrame = 144000;

// A frame in a buffer of its own, as a capture pin's sample holds it.
std::shared_ptr<const uint8_t> FrameOf(uint8_t Fill)
{
    auto v = std::make_shared<std::vector<uint8_t>>(kFrame, Fill);
    return std::shared_ptr<const uint8_t>(v, v->data());
}

TEST(CaptureQueue, KeepsOrderAndAudioRefusesPastItsBoundAndGivesMemoryBack)
{
    CaptureQueue q(30u << 20);
    const size_t n = q.Capacity();
    ASSERT_GE(n, 150u); // 30 MB hold over five seconds of DV
    const size_t idle = q.HeldBytes();
    EXPECT_EQ(idle, 0u); // nothing held before the first frame

    const std::vector<int16_t> pcm(2 * 1920, 7);
    std::vector<std::weak_ptr<const uint8_t>> buffers;
    for (size_t i = 0; i < n; ++i) {
        auto frame = FrameOf(uint8_t(i));
        buffers.push_back(frame);
        ASSERT_EQ(q.Push(std::move(frame), kFrame, pcm.data(), i % 2 ? 1920 : 0, uint32_t(i)),
                  CaptureQueue::PushResult::Queued);
    }
    std::weak_ptr<const uint8_t> refused;
    {
        auto frame = FrameOf(0);
        refused = frame;
        EXPECT_EQ(q.Push(std::move(frame), kFrame, nullptr, 0, 0), CaptureQueue::PushResult::Full);
    }
    EXPECT_TRUE(refused.expired()); // a frame refused is let go at once
    const size_t full = q.HeldBytes();
    EXPECT_LE(full, (31u << 20) + (1u << 20));

    CaptureQueue::Frame f;
    for (size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(q.Front(f));
        EXPECT_EQ(f.tag, uint32_t(i));
        ASSERT_EQ(f.size, kFrame);
        EXPECT_EQ(f.video[0], uint8_t(i));
        EXPECT_EQ(f.video[kFrame - 1], uint8_t(i));
        EXPECT_EQ(f.pairs, i % 2 ? 1920u : 0u);
        if (f.pairs)
            EXPECT_EQ(f.pcm[2 * 1920 - 1], 7);
        EXPECT_FALSE(buffers[i].expired()); // the frame's buffer is held until it is written
        q.Pop();
        EXPECT_TRUE(buffers[i].expired());
    }
    // Drained: only a few spare audio blocks stay; the peak says what the burst took.
    EXPECT_EQ(q.Queued(), 0u);
    EXPECT_LE(q.HeldBytes(), CaptureQueue::kSpareBlocks * full / n);
    EXPECT_EQ(q.PeakHeldBytes(), full);
    // Room again.
    EXPECT_EQ(q.Push(FrameOf(1), kFrame, nullptr, 0, 0), CaptureQueue::PushResult::Queued);
}

TEST(CaptureQueue, CloseLetsTheWriterFinishAndClearSparesTheFrameItReads)
{
    CaptureQueue q(10 * kFrame * 2);
    std::vector<uint32_t> written;
    std::thread writer([&] {
        CaptureQueue::Frame f;
        while (q.Front(f)) { // waits for frames until closed and empty
            written.push_back(f.tag);
            q.Pop();
        }
    });
    for (uint32_t i = 0; i < 3; ++i)
        q.Push(FrameOf(uint8_t(i)), kFrame, nullptr, 0, i);
    q.Close();
    writer.join();
    EXPECT_EQ(written, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(q.Push(FrameOf(0), kFrame, nullptr, 0, 9), CaptureQueue::PushResult::Closed);

    CaptureQueue r(10 * kFrame * 2);
    std::vector<std::weak_ptr<const uint8_t>> buffers;
    for (uint32_t i = 0; i < 3; ++i) {
        auto frame = FrameOf(uint8_t(10 + i));
        buffers.push_back(frame);
        r.Push(std::move(frame), kFrame, nullptr, 0, i);
    }
    CaptureQueue::Frame f;
    ASSERT_TRUE(r.Front(f));
    r.Clear(); // a write error while frame 0 is being written
    EXPECT_EQ(r.Queued(), 1u);
    EXPECT_TRUE(buffers[1].expired() && buffers[2].expired()); // back to the device at once
    EXPECT_EQ(f.video[0], 10);                                 // still there to read
    r.Pop();
    r.Close();
    EXPECT_FALSE(r.Front(f));
}

} // namespace
} // namespace orvane::media

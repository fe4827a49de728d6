// The queue between a capture's device and its file: order, the bound, memory that goes back
// after a burst, and the ends (Close lets the writer finish, Clear spares the frame it reads).
#include "platform/media/capture_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvane::media {
namespace {

constexpr size_t kFrame = 144000;

std::vector<uint8_t> FrameOf(uint8_t Fill)
{
    return std::vector<uint8_t>(kFrame, Fill);
}

TEST(CaptureQueue, KeepsOrderAndAudioRefusesPastItsBoundAndGivesMemoryBack)
{
    CaptureQueue q(30u << 20);
    const size_t n = q.Capacity();
    ASSERT_GE(n, 150u); // 30 MB hold over five seconds of DV
    const size_t idle = q.MappedBytes();
    EXPECT_EQ(idle, 0u); // nothing mapped before the first frame

    const std::vector<int16_t> pcm(2 * 1920, 7);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(
            q.Push(FrameOf(uint8_t(i)).data(), kFrame, pcm.data(), i % 2 ? 1920 : 0, uint32_t(i)),
            CaptureQueue::PushResult::Queued);
    EXPECT_EQ(q.Push(FrameOf(0).data(), kFrame, nullptr, 0, 0), CaptureQueue::PushResult::Full);
    const size_t full = q.MappedBytes();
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
        q.Pop();
    }
    // Drained: only the few spare blocks stay mapped; the peak says what the burst took.
    EXPECT_EQ(q.Queued(), 0u);
    EXPECT_LE(q.MappedBytes(), CaptureQueue::kSpareBlocks * full / n);
    EXPECT_EQ(q.PeakMappedBytes(), full);
    // Room again.
    EXPECT_EQ(q.Push(FrameOf(1).data(), kFrame, nullptr, 0, 0), CaptureQueue::PushResult::Queued);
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
        q.Push(FrameOf(uint8_t(i)).data(), kFrame, nullptr, 0, i);
    q.Close();
    writer.join();
    EXPECT_EQ(written, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(q.Push(FrameOf(0).data(), kFrame, nullptr, 0, 9), CaptureQueue::PushResult::Closed);

    CaptureQueue r(10 * kFrame * 2);
    for (uint32_t i = 0; i < 3; ++i)
        r.Push(FrameOf(uint8_t(10 + i)).data(), kFrame, nullptr, 0, i);
    CaptureQueue::Frame f;
    ASSERT_TRUE(r.Front(f));
    r.Clear(); // a write error while frame 0 is being written
    EXPECT_EQ(r.Queued(), 1u);
    EXPECT_EQ(f.video[0], 10); // still there to read
    r.Pop();
    r.Close();
    EXPECT_FALSE(r.Front(f));
}

} // namespace
} // namespace orvane::media

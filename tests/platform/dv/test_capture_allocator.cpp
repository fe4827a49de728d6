// The capture pin's buffer pool: it grows while the receiving side holds frames, waits only at
// its most, and gives a burst's buffers back once they stayed unused.
#include "platform/dv/capture_allocator.h"
#include "platform/dv/dv_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace orvane::dv {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<CaptureAllocator> Pool(long Max, long Keep = 4)
{
    auto a = CaptureAllocator::Create(Max);
    AllocatorProperties want{Keep, kDVBufferSize, 16, 0}, actual;
    EXPECT_EQ(a->SetProperties(want, actual), S_OK);
    EXPECT_EQ(actual, want);
    EXPECT_EQ(a->Commit(), S_OK);
    return a;
}

TEST(CaptureAllocator, GrowsWhileBuffersAreHeldAndWaitsOnlyAtItsMost)
{
    auto a = Pool(12);
    EXPECT_EQ(a->Buffers(), 0); // made as they are asked for
    std::vector<SamplePtr> held;
    for (int i = 0; i < 12; ++i) {
        SamplePtr s;
        ASSERT_EQ(a->GetBuffer(s, nullptr, nullptr, AM_GBF_NOWAIT), S_OK) << i;
        ASSERT_EQ(s->GetSize(), kDVBufferSize);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s->GetPointer()) % 16, 0u);
        s->GetPointer()[kDVBufferSize - 1] = uint8_t(i); // the whole buffer is there
        held.push_back(std::move(s));
    }
    SamplePtr s;
    EXPECT_EQ(a->GetBuffer(s, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);

    // At its most it waits for a buffer to come back, and is woken by a decommit.
    auto waiter = std::async(std::launch::async, [&] {
        SamplePtr w;
        return a->GetBuffer(w, nullptr, nullptr, 0);
    });
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    held.pop_back();
    EXPECT_EQ(waiter.get(), S_OK);
    held.push_back(nullptr); // the waiter's buffer, back again
    ASSERT_EQ(a->GetBuffer(held.back(), nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
    auto stopped = std::async(std::launch::async, [&] {
        SamplePtr w;
        return a->GetBuffer(w, nullptr, nullptr, 0);
    });
    a->Decommit();
    EXPECT_EQ(stopped.get(), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(a->PeakBuffers(), 12);
}

TEST(CaptureAllocator, ABurstsBuffersGoBackOnceUnusedWhileFramesGoOn)
{
    auto a = Pool(64);
    {
        std::vector<SamplePtr> burst(40); // a writer stalled on the disk holds them
        for (SamplePtr &s : burst)
            ASSERT_EQ(a->GetBuffer(s, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
    }
    EXPECT_EQ(a->Buffers(), 40); // all back, kept for the moment

    // Frames go on one at a time: the same few buffers serve, the rest goes back.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (a->Buffers() > 4 && std::chrono::steady_clock::now() < deadline) {
        SamplePtr s;
        ASSERT_EQ(a->GetBuffer(s, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(a->Buffers(), 4);
    EXPECT_EQ(a->PeakBuffers(), 40);
}

} // namespace
} // namespace orvane::dv

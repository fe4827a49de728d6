/*
 * Tests a pooled sample allocator and the event and semaphore types beside it. Properties are
 * checked and rounded before Commit makes the pool usable. GetBuffer then hands out samples that
 * go back to the pool when their last reference drops, with their length, flags and times cleared.
 * Decommit wakes any blocked taker with an error, and a later Commit makes the pool usable again.
 */
#include "platform/graph/allocator.h"
#include "platform/graph/sync.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

// Returns an allocator that is already committed with the given properties; the EXPECTs record a
// failure without stopping, so the caller still gets the allocator.
std::shared_ptr<MemAllocator> Committed(long count, long size, long align = 1, long prefix = 0)
{
    auto a = MemAllocator::Create();
    AllocatorProperties req{count, size, align, prefix}, actual;
    EXPECT_EQ(a->SetProperties(req, actual), S_OK);
    EXPECT_EQ(a->Commit(), S_OK);
    return a;
}

TEST(MemAllocator, PropertiesAreCheckedAndKeptAligned)
{
    auto a = MemAllocator::Create();
    AllocatorProperties actual;
    AllocatorProperties none{0, 100, 1, 0};
    EXPECT_EQ(a->SetProperties(none, actual), E_INVALIDARG);
    AllocatorProperties odd{1, 100, 3, 0};
    EXPECT_EQ(a->SetProperties(odd, actual), VFW_E_BADALIGN);
    // Both calls above were refused, so no size was ever set and Commit fails.
    EXPECT_EQ(a->Commit(), VFW_E_SIZENOTSET);
    AllocatorProperties req{2, 100, 64, 8};
    ASSERT_EQ(a->SetProperties(req, actual), S_OK);
    EXPECT_EQ(actual.cBuffers, 2);
    // With align 64 and prefix 8, a 100-byte request grows until size plus prefix is a multiple of
    // 64, such as 128.
    EXPECT_EQ((actual.cbBuffer + actual.cbPrefix) % 64, 0);
    ASSERT_EQ(a->Commit(), S_OK);
    // Properties cannot change once the pool is committed.
    EXPECT_EQ(a->SetProperties(req, actual), VFW_E_ALREADY_COMMITTED);
    SamplePtr s;
    ASSERT_EQ(a->GetBuffer(s, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s->GetPointer()) % 64, 0u);
    EXPECT_GE(s->GetSize(), 100);
}

TEST(MemAllocator, SampleLengthNeverPassesTheBuffer)
{
    auto a = Committed(1, 64);
    SamplePtr s;
    ASSERT_EQ(a->GetBuffer(s, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(s->SetActualDataLength(s->GetSize() + 1), VFW_E_BUFFER_OVERFLOW);
    // A negative length is refused like an overlong one, and neither refused call changes the
    // length from 0.
    EXPECT_EQ(s->SetActualDataLength(-1), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(s->GetActualDataLength(), 0);
    EXPECT_EQ(s->SetActualDataLength(s->GetSize()), S_OK);
}

TEST(MemAllocator, BuffersComeBackWithTheirLastReferenceAndFreshProperties)
{
    auto a = Committed(1, 16);
    SamplePtr s;
    ASSERT_EQ(a->GetBuffer(s, nullptr, nullptr, 0), S_OK);
    s->SetActualDataLength(5);
    s->SetSyncPoint(true);
    REFERENCE_TIME t = 7;
    s->SetTime(&t, nullptr);
    SamplePtr again;
    // The only buffer is out, so a no-wait request times out instead of blocking.
    EXPECT_EQ(a->GetBuffer(again, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
    // The buffer stays outstanding until the copy, its last reference, is dropped.
    SamplePtr copy = s;
    s.reset();
    EXPECT_EQ(a->Outstanding(), 1);
    copy.reset();
    EXPECT_EQ(a->Outstanding(), 0);
    ASSERT_EQ(a->GetBuffer(again, nullptr, nullptr, 0), S_OK);
    REFERENCE_TIME b, e;
    EXPECT_EQ(again->GetActualDataLength(), 0);
    EXPECT_EQ(again->IsSyncPoint(), S_FALSE);
    EXPECT_NE(again->GetTime(&b, &e), S_OK);
}

TEST(MemAllocator, DecommitWakesAWaitingTaker)
{
    auto a = Committed(1, 16);
    SamplePtr held;
    ASSERT_EQ(a->GetBuffer(held, nullptr, nullptr, 0), S_OK);
    std::atomic<HRESULT> result{S_OK};
    std::thread taker([&] {
        SamplePtr s;
        result = a->GetBuffer(s, nullptr, nullptr, 0);
    });
    // The sleep lets the taker block on the empty pool before Decommit, so the test covers the
    // wake-up and not just a refused request.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    a->Decommit();
    taker.join();
    EXPECT_EQ(result.load(), VFW_E_NOT_COMMITTED);
    // A buffer returned after the decommit is freed, not pooled; a new commit starts afresh.
    held.reset();
    EXPECT_EQ(a->Outstanding(), 0);
    ASSERT_EQ(a->Commit(), S_OK);
    SamplePtr s;
    EXPECT_EQ(a->GetBuffer(s, nullptr, nullptr, 0), S_OK);
}

TEST(MemAllocator, ManyThreadsShareAPool)
{
    auto a = Committed(3, 32);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    // Six threads take 500 buffers each from three, 3000 in all; they block until each sample
    // returns at the end of its loop pass.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                SamplePtr s;
                ASSERT_EQ(a->GetBuffer(s, nullptr, nullptr, 0), S_OK);
                s->GetPointer()[0] = uint8_t(i);
                ++taken;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(taken.load(), 3000);
    EXPECT_EQ(a->Outstanding(), 0);
}

TEST(Events, ManualAndAutoReset)
{
    // A manual event stays set across waits until Reset; an automatic one clears after one
    // successful wait.
    AMEvent manual(true), automatic(false);
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Check());
    automatic.Set();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
    // Starting at 0 with a maximum of 2, releasing 2 reaches the maximum, so one more release
    // fails and only two waits succeed.
    Semaphore sem(0, 2);
    EXPECT_TRUE(sem.Release(2));
    EXPECT_FALSE(sem.Release(1));
    EXPECT_TRUE(sem.Wait(0));
    EXPECT_TRUE(sem.Wait(0));
    EXPECT_FALSE(sem.Wait(0));
}

} // namespace
} // namespace orvane

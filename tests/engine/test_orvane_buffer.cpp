// The one-frame queue: newest frame wins, repeat-last, stop and start, sizing, sample copies.
#include "engine/unOrvaneBuffer.h"
#include "engine/unOrvane_DSF_Util.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Frames made by an upstream allocator, numbered in their first four bytes.
class Frames {
public:
    explicit Frames(long count = 4, long size = 144000) : alloc_(MemAllocator::Create())
    {
        AllocatorProperties req{count, size, 1, 0}, actual;
        EXPECT_EQ(alloc_->SetProperties(req, actual), S_OK);
        EXPECT_EQ(alloc_->Commit(), S_OK);
    }
    SamplePtr Make(uint32_t number, long length = 144000)
    {
        SamplePtr s;
        EXPECT_EQ(alloc_->GetBuffer(s, nullptr, nullptr, 0), S_OK);
        std::memset(s->GetPointer(), int(number & 0xFF), size_t(length));
        std::memcpy(s->GetPointer(), &number, 4);
        s->SetActualDataLength(length);
        return s;
    }

private:
    std::shared_ptr<MemAllocator> alloc_;
};

uint32_t Number(const SamplePtr &s)
{
    uint32_t n = 0;
    std::memcpy(&n, s->GetPointer(), 4);
    return n;
}

// A running queue whose inner allocator the test can look at.
struct Queue {
    std::shared_ptr<MemAllocator> inner = MemAllocator::Create();
    TOrvaneBuffer q{inner};
    Queue()
    {
        AllocatorProperties req{1, 1000, 1, 0}, actual;
        EXPECT_EQ(q.SetProperties(req, actual), S_OK);
    }
};

// Runs GetBuffer on another thread and waits until it blocks in the queue.
std::future<std::pair<HRESULT, SamplePtr>> TakeAsync(TOrvaneBuffer &q)
{
    const int before = q.Takers();
    auto f = std::async(std::launch::async, [&q] {
        SamplePtr s;
        HRESULT hr = q.GetBuffer(s, nullptr, nullptr, 0);
        return std::make_pair(hr, s);
    });
    while (q.Takers() == before && f.wait_for(0ms) != std::future_status::ready)
        std::this_thread::sleep_for(1ms);
    return f;
}

TEST(OrvaneBuffer, StartsRunningEmptyWithTheDefaultDVType)
{
    TOrvaneBuffer q;
    EXPECT_FALSE(q.IsStopped());
    EXPECT_FALSE(q.FRepeatLast);
    EXPECT_FALSE(q.FTypeSet);
    EXPECT_EQ(q.GetMediaType(), DefaultDVMediaType());
    // Not committed until sized: nothing can be queued yet.
    Frames f;
    EXPECT_EQ(q.AddSample(f.Make(1)), VFW_E_NOT_COMMITTED);
}

TEST(OrvaneBuffer, NewestFrameWinsAndEachIsHandedOutOnce)
{
    Queue t;
    Frames f;
    ASSERT_EQ(t.q.AddSample(f.Make(1)), S_OK);
    ASSERT_EQ(t.q.AddSample(f.Make(2)), S_OK);
    EXPECT_EQ(t.inner->Outstanding(), 1) << "the replaced frame's buffer went back";
    SamplePtr s;
    ASSERT_EQ(t.q.GetBuffer(s, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(Number(s), 2u);
    EXPECT_EQ(s->GetActualDataLength(), 144000);

    // The queue is empty now: the next take waits for the next frame.
    auto next = TakeAsync(t.q);
    EXPECT_EQ(next.wait_for(20ms), std::future_status::timeout);
    ASSERT_EQ(t.q.AddSample(f.Make(3)), S_OK);
    auto [hr, got] = next.get();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Number(got), 3u);
}

TEST(OrvaneBuffer, RepeatLastHandsOutTheSameFrameUntilReplaced)
{
    Queue t;
    Frames f;
    t.q.FRepeatLast = true;
    ASSERT_EQ(t.q.AddSample(f.Make(7)), S_OK);
    SamplePtr a, b;
    ASSERT_EQ(t.q.GetBuffer(a, nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(t.q.GetBuffer(b, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(a, b) << "the same sample object, at once";
    ASSERT_EQ(t.q.AddSample(f.Make(8)), S_OK);
    ASSERT_EQ(t.q.GetBuffer(b, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(Number(b), 8u);
    EXPECT_EQ(Number(a), 7u) << "a frame being copied out is not touched by its replacement";

    // Switched off while repeating: handed out once more, then the queue waits.
    t.q.FRepeatLast = false;
    ASSERT_EQ(t.q.GetBuffer(b, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(Number(b), 8u);
    auto next = TakeAsync(t.q);
    EXPECT_EQ(next.wait_for(20ms), std::future_status::timeout);
    t.q.Stop();
    EXPECT_EQ(next.get().first, VFW_E_TIMEOUT);
}

TEST(OrvaneBuffer, StopAndStart)
{
    Queue t;
    Frames f;
    // Stopped: refused at once, even with a frame queued; AddSample goes on queueing.
    ASSERT_EQ(t.q.AddSample(f.Make(1)), S_OK);
    t.q.Stop();
    EXPECT_TRUE(t.q.IsStopped());
    SamplePtr s = f.Make(99);
    EXPECT_EQ(t.q.GetBuffer(s, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(t.q.AddSample(f.Make(2)), S_OK);

    // Started with a frame left over: it is not offered; the next AddSample replaces it.
    t.q.Start();
    auto next = TakeAsync(t.q);
    EXPECT_EQ(next.wait_for(20ms), std::future_status::timeout);
    ASSERT_EQ(t.q.AddSample(f.Make(3)), S_OK);
    EXPECT_EQ(Number(next.get().second), 3u);

    // Stop while a taker waits on an empty queue.
    auto waiting = TakeAsync(t.q);
    t.q.Stop();
    auto [hr, got] = waiting.get();
    EXPECT_EQ(hr, VFW_E_TIMEOUT);
    EXPECT_EQ(got, nullptr);
}

TEST(OrvaneBuffer, StopWakesAWaitingTakerWithAQueuedFrame)
{
    // A frame queued while the taker waits but not offered (left from before Start) goes to
    // the taker that Stop wakes.
    Queue t;
    Frames f;
    ASSERT_EQ(t.q.AddSample(f.Make(5)), S_OK);
    t.q.Start();
    auto waiting = TakeAsync(t.q);
    t.q.Stop();
    auto [hr, got] = waiting.get();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Number(got), 5u);
}

TEST(OrvaneBuffer, SetPropertiesFixesCountAndMinimumSize)
{
    struct Case {
        long count, size, wantSize;
    };
    for (const Case c :
         {Case{4, 120000, 144008}, Case{1, 200000, 200000}, Case{20, 144008, 144008}}) {
        auto inner = MemAllocator::Create();
        TOrvaneBuffer q(inner);
        AllocatorProperties req{c.count, c.size, 1, 0}, actual;
        EXPECT_EQ(q.SetProperties(req, actual), S_OK);
        EXPECT_EQ(req.cBuffers, 20) << "the caller's record is changed";
        EXPECT_EQ(req.cbBuffer, c.wantSize);
        AllocatorProperties props;
        ASSERT_EQ(q.GetProperties(props), S_OK);
        EXPECT_EQ(props.cBuffers, 20);
        EXPECT_EQ(props.cbBuffer, c.wantSize);
        // Committed: all 20 can be taken.
        std::vector<SamplePtr> held(20);
        for (auto &s : held)
            ASSERT_EQ(inner->GetBuffer(s, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
    }
}

TEST(OrvaneBuffer, WithoutAnInnerAllocatorNothingIsQueued)
{
    TOrvaneBuffer q(nullptr);
    Frames f;
    EXPECT_EQ(q.AddSample(f.Make(1)), S_FALSE);
    AllocatorProperties req{1, 1, 0, 0}, actual;
    EXPECT_EQ(q.SetProperties(req, actual), E_OUTOFMEMORY);
    EXPECT_EQ(req.cbBuffer, 144008);
    EXPECT_EQ(q.Commit(), E_OUTOFMEMORY);
    EXPECT_EQ(q.GetProperties(actual), E_OUTOFMEMORY);
    auto waiting = TakeAsync(q);
    EXPECT_EQ(waiting.wait_for(20ms), std::future_status::timeout);
    q.Stop();
    EXPECT_EQ(waiting.get().first, VFW_E_TIMEOUT);
}

TEST(OrvaneBuffer, InnerFailureLeavesTheQueueEmpty)
{
    Queue t;
    Frames f;
    ASSERT_EQ(t.q.AddSample(f.Make(1)), S_OK);
    t.q.Decommit();
    EXPECT_EQ(t.q.AddSample(f.Make(2)), VFW_E_NOT_COMMITTED);
    auto waiting = TakeAsync(t.q);
    EXPECT_EQ(waiting.wait_for(20ms), std::future_status::timeout) << "frame 1 was dropped too";
    t.q.Stop();
    EXPECT_EQ(waiting.get().first, VFW_E_TIMEOUT);
}

TEST(OrvaneBuffer, FrameLargerThanTheQueueBuffersIsRefused)
{
    auto inner = MemAllocator::Create();
    TOrvaneBuffer q(inner);
    AllocatorProperties req{1, 144008, 1, 0}, actual;
    ASSERT_EQ(q.SetProperties(req, actual), S_OK);
    Frames f(1, 200000);
    EXPECT_EQ(q.AddSample(f.Make(1, 200000)), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(inner->Outstanding(), 0);
}

TEST(OrvaneBuffer, SetBufferCopiesEverythingButPreroll)
{
    Frames f;
    SamplePtr from = f.Make(42, 1000), to = f.Make(0, 10);
    REFERENCE_TIME a = 400000, b = 800000;
    int64_t ma = 3, mb = 4;
    from->SetTime(&a, &b);
    from->SetMediaTime(&ma, &mb);
    from->SetSyncPoint(true);
    from->SetDiscontinuity(true);
    from->SetPreroll(true);
    MediaType type = DefaultDVMediaType();
    type.lSampleSize = 144000;
    from->SetMediaType(&type);

    ASSERT_EQ(TOrvaneBuffer::SetBuffer(from, to), S_OK);
    EXPECT_EQ(to->GetActualDataLength(), 1000);
    EXPECT_EQ(std::memcmp(to->GetPointer(), from->GetPointer(), 1000), 0);
    REFERENCE_TIME ta, tb;
    ASSERT_EQ(to->GetTime(&ta, &tb), S_OK);
    EXPECT_EQ(std::make_pair(ta, tb), std::make_pair(a, b));
    int64_t tma, tmb;
    ASSERT_EQ(to->GetMediaTime(&tma, &tmb), S_OK);
    EXPECT_EQ(std::make_pair(tma, tmb), std::make_pair(ma, mb));
    EXPECT_EQ(to->IsSyncPoint(), S_OK);
    EXPECT_EQ(to->IsDiscontinuity(), S_OK);
    EXPECT_EQ(to->IsPreroll(), S_FALSE);
    MediaType got;
    ASSERT_EQ(to->GetMediaType(&got), S_OK);
    EXPECT_EQ(got, type);

    // A source without a type change, times or flags leaves the destination's type and times
    // as they were and clears its flags.
    SamplePtr plain = f.Make(43, 500);
    ASSERT_EQ(TOrvaneBuffer::SetBuffer(plain, to), S_OK);
    EXPECT_EQ(to->GetActualDataLength(), 500);
    ASSERT_EQ(to->GetMediaType(&got), S_OK);
    EXPECT_EQ(got, type);
    ASSERT_EQ(to->GetTime(&ta, &tb), S_OK);
    EXPECT_EQ(ta, a);
    EXPECT_EQ(to->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(to->IsDiscontinuity(), S_FALSE);
}

TEST(OrvaneBuffer, SetBufferNeverOverrunsTheDestination)
{
    Frames small(1, 100), big(1, 144000);
    SamplePtr to = small.Make(9, 100);
    SamplePtr from = big.Make(1, 144000);
    from->SetSyncPoint(true);
    EXPECT_EQ(TOrvaneBuffer::SetBuffer(from, to), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(Number(to), 9u) << "nothing copied";
    EXPECT_EQ(to->GetActualDataLength(), 100);
    EXPECT_EQ(to->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(TOrvaneBuffer::SetBuffer(nullptr, to), E_POINTER);
    EXPECT_EQ(TOrvaneBuffer::SetBuffer(from, nullptr), E_POINTER);
}

TEST(OrvaneBuffer, KeepSampleQueuesTheUpstreamSampleItself)
{
    Queue t;
    Frames f(4);
    SamplePtr first = f.Make(1);
    ASSERT_EQ(t.q.KeepSample(first), S_OK);
    ASSERT_EQ(t.q.KeepSample(f.Make(2)), S_OK);
    EXPECT_EQ(first.use_count(), 1) << "the replaced sample is let go";
    EXPECT_EQ(t.inner->Outstanding(), 0) << "no copy in the queue's own pool";
    SamplePtr s;
    bool kept = true;
    ASSERT_EQ(t.q.Take(s, &kept), S_OK);
    EXPECT_EQ(Number(s), 2u);
    EXPECT_FALSE(kept);
    // Repeating, the queue keeps the sample: the taker is told, so it changes nothing in it.
    t.q.FRepeatLast = true;
    SamplePtr third = f.Make(3);
    ASSERT_EQ(t.q.KeepSample(third), S_OK);
    ASSERT_EQ(t.q.Take(s, &kept), S_OK);
    EXPECT_EQ(s, third);
    EXPECT_TRUE(kept);
    EXPECT_EQ(t.q.KeepSample(nullptr), E_POINTER);
}

// The hand-over takes a frame only from a producer that finds the taker waiting idle; in every
// other case, and when the hand-over does not deliver, the producer queues the frame.
TEST(OrvaneBuffer, HandOverOnlyToAnIdleWaitingTaker)
{
    struct Case {
        const char *what;
        bool set, waiting, queued, repeat, stopped;
        HRESULT delivers;
        bool handedOver;
    } cases[] = {
        {"idle taker", true, true, false, false, false, S_OK, true},
        {"no hand-over", false, true, false, false, false, S_OK, false},
        {"no taker waits", true, false, false, false, false, S_OK, false},
        {"a frame is queued", true, true, true, false, false, S_OK, false},
        {"repeating", true, true, false, true, false, S_OK, false},
        {"stopped", true, true, false, false, true, S_OK, false},
        {"device not ready", true, true, false, false, false, S_FALSE, false},
    };
    for (const Case &c : cases) {
        Queue t;
        Frames f;
        std::atomic<int> calls{0};
        int owner = 0;
        if (c.set)
            t.q.SetHandOver(&owner, [&](const SamplePtr &) {
                ++calls;
                return c.delivers;
            });
        if (c.queued)
            ASSERT_EQ(t.q.AddSample(f.Make(1)), S_OK);
        t.q.FRepeatLast = c.repeat;
        std::future<std::pair<HRESULT, SamplePtr>> taker;
        if (c.waiting && !c.queued)
            taker = TakeAsync(t.q);
        if (c.stopped)
            t.q.Stop();
        EXPECT_EQ(t.q.HandOver(f.Make(2)), c.handedOver) << c.what;
        const bool offered = c.set && c.waiting && !c.queued && !c.repeat && !c.stopped;
        EXPECT_EQ(calls.load(), offered ? 1 : 0) << c.what;
        if (taker.valid() && !c.stopped) {
            // A frame handed over is not queued: the taker still waits.
            EXPECT_EQ(taker.wait_for(10ms), std::future_status::timeout) << c.what;
        }
        t.q.Stop();
        if (taker.valid())
            taker.get();
    }
}

// The taker's pin goes right after its hand-over is removed: removing must wait for a
// hand-over in progress, and must not remove a newer taker's.
TEST(OrvaneBuffer, RemovingAHandOverWaitsForOneInProgress)
{
    Queue t;
    Frames f;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> inside{false};
    int owner = 0, other = 0;
    t.q.SetHandOver(&owner, [&](const SamplePtr &) {
        inside = true;
        released.wait();
        return S_OK;
    });
    auto taker = TakeAsync(t.q);
    auto producer = std::async(std::launch::async, [&] { return t.q.HandOver(f.Make(1)); });
    while (!inside.load())
        std::this_thread::sleep_for(1ms);
    auto removal = std::async(std::launch::async, [&] { t.q.RemoveHandOver(&owner); });
    EXPECT_EQ(removal.wait_for(30ms), std::future_status::timeout);
    release.set_value();
    EXPECT_TRUE(producer.get());
    removal.get();
    EXPECT_FALSE(t.q.HandOver(f.Make(2))) << "removed";

    std::atomic<int> calls{0};
    t.q.SetHandOver(&other, [&](const SamplePtr &) {
        ++calls;
        return S_OK;
    });
    t.q.RemoveHandOver(&owner); // an old taker's late removal
    EXPECT_TRUE(t.q.HandOver(f.Make(3)));
    EXPECT_EQ(calls.load(), 1);
    t.q.Stop();
    EXPECT_EQ(taker.get().first, VFW_E_TIMEOUT);
}

// A producer replaces frames as fast as it can while a consumer takes them: the consumer never
// gets a failure while the queue runs, sees frames only in rising order, and the producer never
// waits for it.
TEST(OrvaneBuffer, ProducerAndConsumerNeverSeeATimeOut)
{
    Queue t;
    constexpr uint32_t kFrames = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::atomic<uint32_t> taken{0};
    std::atomic<bool> consumerEnded{false};
    std::thread consumer([&] {
        struct Ended {
            std::atomic<bool> &flag;
            ~Ended() { flag = true; }
        } ended{consumerEnded};
        uint32_t last = 0;
        for (;;) {
            SamplePtr s;
            HRESULT hr = t.q.GetBuffer(s, nullptr, nullptr, 0);
            if (hr != S_OK) {
                if (!done.load())
                    ++failures;
                return;
            }
            const uint32_t n = Number(s);
            if (n <= last)
                ++failures;
            last = n;
            ++taken;
        }
    });
    Frames f(4, 64);
    for (uint32_t n = 1; n <= kFrames; ++n) {
        ASSERT_EQ(t.q.AddSample(f.Make(n, 64)), S_OK);
        if (n % 7 == 0)
            std::this_thread::yield();
    }
    // Let the consumer take the last frame, then stop it.
    while (!consumerEnded.load() && t.inner->Outstanding() > 0)
        std::this_thread::sleep_for(1ms);
    done = true;
    t.q.Stop();
    consumer.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(taken.load(), 0u);
    EXPECT_LE(t.inner->Outstanding(), 1);
}

} // namespace
} // namespace orvane

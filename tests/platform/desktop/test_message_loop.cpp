/*
 * Tests a queued message loop, windows that dispatch typed events, and a list of typed handlers.
 * Messages are plain structs, each tagged by its static Msg number. Producer threads post them to
 * a window handle, and nothing runs until the test thread pumps the loop with RunUntil or
 * ProcessMessages. The tests check delivery order and thread, that destroyed windows and their
 * queued messages get nothing, that a typed handler receives its struct whole, and how handlers
 * behave when added or cleared during delivery.
 */
#include "platform/desktop/message_loop.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

// Each event type has its own Msg number, and a message posted as one type reads back as null when
// asked for as another.
struct Tick {
    static constexpr uint32_t Msg = 1000;
    int i = 0;
};
struct Time {
    static constexpr uint32_t Msg = 1001;
    int64_t value = 0;
};
struct Named {
    static constexpr uint32_t Msg = 1002;
    std::string name;
};

TEST(QueuedMessageLoop, DeliversInOrderOnThePumpingThread)
{
    QueuedMessageLoop loop;
    std::vector<int> seen;
    const auto pump = std::this_thread::get_id();
    HWND wnd = loop.CreateWindow([&](const Message &M) {
        EXPECT_EQ(std::this_thread::get_id(), pump);
        EXPECT_EQ(M.Msg(), Tick::Msg);
        ASSERT_NE(M.As<Tick>(), nullptr);
        EXPECT_EQ(M.As<Time>(), nullptr); // read back only as what was posted
        seen.push_back(M.As<Tick>()->i);
    });
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(PostMessage(wnd, Tick{i}));
    });
    // The handler asserts it runs on this thread, so seen is only touched here and needs no lock;
    // all 100 arriving also means the producer has finished posting.
    ASSERT_TRUE(loop.RunUntil([&] { return seen.size() == 100; }));
    producer.join();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[size_t(i)], i);
}

TEST(QueuedMessageLoop, DestroyedWindowsGetNothing)
{
    QueuedMessageLoop loop;
    int a = 0, b = 0;
    HWND wa = loop.CreateWindow([&](const Message &) { ++a; });
    HWND wb = loop.CreateWindow([&](const Message &) { ++b; });
    PostMessage(wa, Tick{});
    PostMessage(wb, Tick{});
    loop.DestroyWindow(wa);
    EXPECT_FALSE(PostMessage(wa, Tick{}));
    EXPECT_FALSE(PostMessage(HWND{}, Tick{}));
    // Two posts succeeded before the destroy, so the count is 2 even though a stays 0: the message
    // queued for wa is taken off the queue but not delivered.
    EXPECT_EQ(loop.ProcessMessages(), 2);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Nothing is queued and the predicate never holds, so RunUntil gives up after 10 ms and
    // returns false.
    EXPECT_FALSE(loop.RunUntil([] { return false; }, std::chrono::milliseconds(10)));
}

// A 64-bit value is one field: no value loses its sign or its high half on the way.
TEST(EventWindow, TypedHandlersGetTheirOwnEventsWhole)
{
    QueuedMessageLoop loop;
    EventWindow w(loop);
    std::vector<int64_t> times;
    std::vector<std::string> order;
    w.On<Time>([&](const Time &e) {
        times.push_back(e.value);
        order.push_back("time");
    });
    w.On<Named>([&](const Named &e) { order.push_back(e.name); });
    // Covers zero, the 32-bit sign bit, an all-ones low half, a value wider than 32 bits,
    // negatives and both int64 extremes.
    const int64_t values[] = {
        0,  4000000, 0x80000000LL, 0xFFFFFFFFLL, 5LL * 3600 * 10000000 + 400000,
        -1, -400000, INT64_MAX,    INT64_MIN};
    std::thread producer([&] {
        for (int64_t v : values)
            PostMessage(w.Window(), Time{v});
        PostMessage(w.Window(), Tick{7}); // nobody handles it: ignored
        PostMessage(w.Window(), Named{"last"});
    });
    // Joining first means every post has happened, so an empty times proves that posting alone
    // runs no handler.
    producer.join();
    EXPECT_TRUE(times.empty()); // nothing before the loop runs
    // 9 Time values plus the Tick and the Named give 11; the unhandled Tick still counts as
    // processed.
    EXPECT_EQ(loop.ProcessMessages(), int(std::size(values)) + 2);
    EXPECT_EQ(times, std::vector<int64_t>(std::begin(values), std::end(values)));
    EXPECT_EQ(order.back(), "last");
    // 9 "time" entries plus "last" make 10.
    EXPECT_EQ(order.size(), std::size(values) + 1);
}

TEST(EventWindow, QueuedMessagesGoWithTheWindow)
{
    QueuedMessageLoop loop;
    int calls = 0;
    HWND gone;
    {
        EventWindow w(loop);
        w.On<Tick>([&](const Tick &) { ++calls; });
        // The handle is copied out before w's scope ends; destroying w drops the Tick already
        // queued for it.
        gone = w.Window();
        PostMessage(gone, Tick{});
    }
    EXPECT_FALSE(PostMessage(gone, Tick{}));
    loop.ProcessMessages();
    EXPECT_EQ(calls, 0);
}

// Several handlers of one type run in the order they were added; one cleared while an event is
// delivered is not called any more, and one added then first sees the next event.
TEST(MessageHandlers, OrderAndChangesWhileDelivering)
{
    MessageHandlers h;
    std::vector<std::string> log;
    EXPECT_FALSE(h.Handles<Tick>());
    // Trace: event 1 logs a1 and b1, and the c added during it is not called for 1; event 2 logs
    // a2, b2, c2; event 3 logs a3, and Clear stops b and c.
    h.On<Tick>([&](const Tick &e) {
        log.push_back("a" + std::to_string(e.i));
        if (e.i == 1)
            h.On<Tick>([&](const Tick &e2) { log.push_back("c" + std::to_string(e2.i)); });
        if (e.i == 3)
            h.Clear();
    });
    h.On<Tick>([&](const Tick &e) { log.push_back("b" + std::to_string(e.i)); });
    EXPECT_TRUE(h.Handles<Tick>());
    // Dispatch returns false when no handler takes the message's type.
    EXPECT_FALSE(h.Dispatch(Message::Of(Named{"nobody"})));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(h.Dispatch(Message::Of(Tick{i})));
    h.Deliver(Tick{4}); // all cleared
    // 3: Message-loop test checks; 196 words.
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2", "b2", "c2", "a3"}));
    EXPECT_TRUE(h.Empty());
}

} // namespace
} // namespace orvane

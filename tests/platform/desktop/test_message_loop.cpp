#include "platform/desktop/message_loop.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace orvane {
namespace {

TEST(QueuedMessageLoop, DeliversInOrderOnThePumpingThread)
{
    QueuedMessageLoop loop;
    std::vector<std::pair<uint32_t, int64_t>> seen;
    const auto pump = std::this_thread::get_id();
    HWND wnd = loop.CreateWindow([&](uint32_t msg, WPARAM w, LPARAM l) {
        EXPECT_EQ(std::this_thread::get_id(), pump);
        seen.emplace_back(msg, int64_t(w) + l);
    });
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(PostMessage(wnd, 1000 + i, WPARAM(i), 0));
    });
    ASSERT_TRUE(loop.RunUntil([&] { return seen.size() == 100; }));
    producer.join();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[size_t(i)], std::make_pair(uint32_t(1000 + i), int64_t(i)));
}

TEST(QueuedMessageLoop, DestroyedWindowsGetNothing)
{
    QueuedMessageLoop loop;
    int a = 0, b = 0;
    HWND wa = loop.CreateWindow([&](uint32_t, WPARAM, LPARAM) { ++a; });
    HWND wb = loop.CreateWindow([&](uint32_t, WPARAM, LPARAM) { ++b; });
    PostMessage(wa, 1, 0, 0);
    PostMessage(wb, 1, 0, 0);
    loop.DestroyWindow(wa);
    EXPECT_FALSE(PostMessage(wa, 1, 0, 0));
    EXPECT_FALSE(PostMessage(HWND{}, 1, 0, 0));
    EXPECT_EQ(loop.ProcessMessages(), 2);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(loop.RunUntil([] { return false; }, std::chrono::milliseconds(10)));
}

} // namespace
} // namespace orvane

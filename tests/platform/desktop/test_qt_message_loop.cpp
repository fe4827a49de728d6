// The application's message loop: messages posted from worker threads reach the window
// procedure on the thread that runs Qt's event loop, in order, and never after the window is
// gone.
#include "platform/desktop/qt_message_loop.h"

#include "support/log_lines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvane::desktop {
namespace {

class QtMessageLoopTest : public ::testing::Test {
protected:
    // QCoreApplication needs argc and argv to stay valid for its lifetime, hence the statics; the
    // instance check reuses an application already created by an earlier suite.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_qt_message_loop";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    // Runs the event loop until Done holds or 10 s passed.
    static bool RunUntil(const std::function<bool()> &Done)
    {
        QElapsedTimer t;
        t.start();
        // Each pass handles events for at most 10 ms, and the timer bounds the total wait at 10000
        // ms; Done is checked once more so the result reflects the last pass.
        while (!Done() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return Done();
    }
};

TEST_F(QtMessageLoopTest, WorkersPostInOrderToTheLoopThread)
{
    QtMessageLoop loop;
    const auto main = std::this_thread::get_id();
    std::vector<std::vector<int64_t>> seen(4);
    // The counter is atomic so that a call from a wrong thread would still be counted correctly.
    std::atomic<int> wrongThread{0};
    // msg carries the worker index 0 to 3 and selects that worker's vector in seen.
    HWND wnd = loop.CreateWindow([&](uint32_t msg, WPARAM w, LPARAM l) {
        if (std::this_thread::get_id() != main)
            ++wrongThread;
        // Both parameters are packed into one number: with l = -1, message i from any worker
        // becomes i*1000-1, for example 2999 for i = 3.
        seen[msg].push_back(int64_t(w) * 1000 + l);
    });
    std::vector<std::thread> workers;
    for (uint32_t t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            // 4 workers times 500 posts gives the 2000 that RunUntil waits for.
            for (int i = 0; i < 500; ++i)
                ASSERT_TRUE(PostMessage(wnd, t, WPARAM(i), LPARAM(-1)));
        });
    for (auto &w : workers)
        w.join();
    ASSERT_TRUE(RunUntil([&] {
        size_t n = 0;
        for (auto &s : seen)
            n += s.size();
        return n == 2000;
    }));
    EXPECT_EQ(wrongThread.load(), 0);
    // Order is checked per worker, since posts from different workers may interleave.
    for (auto &s : seen)
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ(s[size_t(i)], int64_t(i) * 1000 - 1);
    loop.DestroyWindow(wnd);
}

TEST_F(QtMessageLoopTest, DestroyedWindowsGetNothingMore)
{
    QtMessageLoop loop;
    int a = 0, b = 0;
    HWND wa = loop.CreateWindow([&](uint32_t, WPARAM, LPARAM) { ++a; });
    HWND wb = loop.CreateWindow([&](uint32_t, WPARAM, LPARAM) { ++b; });
    ASSERT_TRUE(PostMessage(wa, 1, 0, 0));
    ASSERT_TRUE(PostMessage(wb, 1, 0, 0));
    loop.DestroyWindow(wa);
    EXPECT_FALSE(PostMessage(wa, 1, 0, 0));
    EXPECT_FALSE(PostMessage(HWND{}, 1, 0, 0));
    QtMessageLoop other;
    // A handle from loop is refused by a different loop's PostMessage.
    EXPECT_FALSE(other.PostMessage(wb, 1, 0, 0)); // another loop's window
    ASSERT_TRUE(RunUntil([&] { return b == 1; }));
    // One more pass after b arrives gives any stray delivery to wa a chance to show up before a is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(a, 0);
    loop.DestroyWindow(wb);
}

TEST_F(QtMessageLoopTest, AProcedureMayDestroyItsOwnWindow)
{
    QtMessageLoop loop;
    int calls = 0;
    HWND wnd;
    // wnd is assigned before the procedure can run, because calls only happen from the event loop.
    wnd = loop.CreateWindow([&](uint32_t, WPARAM, LPARAM) {
        ++calls;
        loop.DestroyWindow(wnd);
    });
    PostMessage(wnd, 1, 0, 0);
    // Message 2 is already queued when the procedure destroys the window during message 1, so
    // calls must stay at 1.
    PostMessage(wnd, 2, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

// Nothing a procedure throws reaches Qt's loop (which would end the program): it is logged
// with the message, and the messages after it are still delivered.
TEST_F(QtMessageLoopTest, AProcedureThatThrowsIsLoggedAndTheNextMessageArrives)
{
    test::LogLines log;
    QtMessageLoop loop;
    std::vector<uint32_t> seen;
    HWND wnd = loop.CreateWindow([&](uint32_t msg, WPARAM, LPARAM) {
        seen.push_back(msg);
        // Message 1025 throws; the expected log line shows the message number followed by the
        // exception text.
        if (msg == 1025)
            throw std::runtime_error("no such frame");
    });
    ASSERT_TRUE(PostMessage(wnd, 1025, 0, 0));
    ASSERT_TRUE(PostMessage(wnd, 1026, 0, 0));
    ASSERT_TRUE(RunUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<uint32_t>{1025, 1026}));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"error desktop: message 1025: no such frame"}));
    loop.DestroyWindow(wnd);
}

TEST_F(QtMessageLoopTest, PostsRacingADestroyNeverReachAGoneWindow)
{
    // Repeated because whether a post lands just before or just after the destroy depends on
    // timing.
    for (int round = 0; round < 20; ++round) {
        QtMessageLoop loop;
        std::atomic<bool> gone{false};
        std::atomic<int> late{0};
        HWND wnd = loop.CreateWindow([&](uint32_t, WPARAM, LPARAM) {
            // gone is set on this thread right after DestroyWindow returns, so any call that sees
            // it came after the destroy.
            if (gone)
                ++late;
        });
        std::atomic<bool> stop{false};
        std::thread poster([&] {
            while (!stop)
                PostMessage(wnd, 1, 0, 0);
        });
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        loop.DestroyWindow(wnd);
        gone = true;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The poster is stopped and joined before the last pass, so no post runs alongside the
        // final check.
        stop = true;
        poster.join();
        QCoreApplication::processEvents();
        EXPECT_EQ(late.load(), 0);
    }
}

} // namespace
} // namespace orvane::desktop

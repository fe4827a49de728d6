// The log: levels and categories reach the sink the program sets, exceptions keep their text,
// and replacing the sink while other threads log loses no line and mixes none.
#include "platform/logging/log.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvane::logging {
namespace {

// One call to the sink; the defaulted == compares level, category and message.
struct Line {
    Level level;
    std::string category, message;
    bool operator==(const Line &) const = default;
};

// Collects lines until destroyed, then puts the previous sink back.
class Collect {
public:
    Collect()
        : previous_(SetLogSink([this](Level L, std::string_view C, std::string_view M) {
              std::lock_guard<std::mutex> l(m_);
              lines_.push_back({L, std::string(C), std::string(M)});
          }))
    {
    }
    // Restores the earlier sink, so later code gets back the default stderr writer.
    ~Collect() { SetLogSink(std::move(previous_)); }
    std::vector<Line> Lines()
    {
        std::lock_guard<std::mutex> l(m_);
        return lines_;
    }

private:
    std::mutex m_;
    std::vector<Line> lines_;
    Sink previous_;
};

const Category kTest("test");

TEST(Log, TheSinkTakesLevelCategoryAndMessageAndTheDefaultWritesStderr)
{
    {
        Collect c;
        kTest.Debug("d");
        kTest.Warning("w");
        Write(Level::Error, "other", "e");
        EXPECT_EQ(c.Lines(), (std::vector<Line>{{Level::Debug, "test", "d"},
                                                {Level::Warning, "test", "w"},
                                                {Level::Error, "other", "e"}}));
    }
    // The format is "orvane.<category> <level>: <message>"; the stderr sink adds a newline.
    EXPECT_EQ(FormatLine(Level::Info, "engine", "file opened"), "orvane.engine info: file opened");
    ::testing::internal::CaptureStderr();
    kTest.Error("to stderr");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvane.test error: to stderr\n");
}

TEST(Log, AnExceptionBeingHandledIsLoggedWithItsText)
{
    Collect c;
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        // The level defaults to Error, and the line is the context, ": ", and the exception's
        // what() text.
        CurrentException(kTest, "saving the list");
    }
    try {
        throw 42;
    } catch (...) {
        // An exception that is not a std::exception gets the text "unknown exception".
        CurrentException(kTest, "a hook", Level::Warning);
    }
    EXPECT_EQ(c.Lines(),
              (std::vector<Line>{{Level::Error, "test", "saving the list: disk full"},
                                 {Level::Warning, "test", "a hook: unknown exception"}}));
}

// Whatever crosses the boundary is logged with the place and its text, and goes no further;
// a function that returns passes its result through and logs nothing.
TEST(Log, TheBoundaryLogsWhatEscapesWithItsPlace)
{
    struct Nonstandard {};
    const struct {
        const char *where;
        std::function<int()> fn;
        std::optional<int> result;
        std::string what; // the text handed back; the log line is "<where>: <what>"
    } cases[] = {
        {"a job", [] { return 7; }, 7, ""},
        {"a job", []() -> int { throw std::runtime_error("disk full"); }, std::nullopt,
         "disk full"},
        {"message 1025", []() -> int { throw std::out_of_range("List index out of bounds (3)"); },
         std::nullopt, "List index out of bounds (3)"},
        {"a hook", []() -> int { throw Nonstandard{}; }, std::nullopt, "unknown exception"},
        {"a hook", []() -> int { throw 42; }, std::nullopt, "unknown exception"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Collect log;
        // The sentinel shows that the text is written only when something was thrown.
        std::string what = "untouched";
        // The result passes through as the optional's value; anything thrown gives nullopt.
        EXPECT_EQ(GuardBoundary(kTest, c.where, c.fn, Level::Warning, &what), c.result);
        if (c.result) {
            EXPECT_EQ(what, "untouched");
            EXPECT_TRUE(log.Lines().empty());
        } else {
            EXPECT_EQ(what, c.what);
            EXPECT_EQ(log.Lines(), (std::vector<Line>{{Level::Warning, "test",
                                                       std::string(c.where) + ": " + c.what}}));
        }
    }
    // Without a result: whether the function returned; errors by default.
    Collect log;
    int ran = 0;
    // Without a result, the call tells only whether the function returned, and it logs at Error.
    EXPECT_TRUE(GuardBoundary(kTest, "step", [&] { ++ran; }));
    EXPECT_FALSE(GuardBoundary(kTest, "step", [&] {
        ++ran;
        throw std::runtime_error("boom");
    }));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(log.Lines(), (std::vector<Line>{{Level::Error, "test", "step: boom"}}));
}

TEST(Log, ASinkThatLogsOrThrowsDoesNotLoopOrEscape)
{
    std::vector<std::string> seen;
    Sink previous = SetLogSink([&](Level, std::string_view, std::string_view M) {
        seen.emplace_back(M);
        // A line logged from inside the sink is dropped, so seen holds only the two outer
        // messages.
        kTest.Error("from inside the sink"); // dropped, not recursed
        if (M == "throw")
            throw std::runtime_error("sink broken");
    });
    kTest.Info("one");
    ::testing::internal::CaptureStderr();
    // The sink's exception is caught and reported on stderr instead of reaching the caller.
    kTest.Info("throw");
    const std::string err = ::testing::internal::GetCapturedStderr();
    SetLogSink(std::move(previous));
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "throw"}));
    EXPECT_NE(err.find("the log sink failed"), std::string::npos);
}

TEST(Log, LinesFromManyThreadsWhileTheSinkChanges)
{
    // 4 x 500 = 2000 lines must each be counted once.
    constexpr int kThreads = 4, kLines = 500;
    std::atomic<int> counted{0};
    std::atomic<bool> stop{false};
    auto counter = [&](Level, std::string_view, std::string_view M) {
        if (M == "line")
            ++counted;
    };
    Sink previous = SetLogSink(counter);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([] {
            for (int i = 0; i < kLines; ++i)
                kTest.Info("line");
        });
    // Keeps replacing the sink while the writers run; an exact count shows no line was lost or
    // delivered twice across a swap.
    std::thread swapper([&] {
        while (!stop)
            SetLogSink(counter); // a fresh copy of the same sink each time
    });
    for (auto &w : writers)
        w.join();
    stop = true;
    swapper.join();
    SetLogSink(std::move(previous));
    EXPECT_EQ(counted.load(), kThreads * kLines);
}

} // namespace
} // namespace orvane::logging

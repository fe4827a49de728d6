// The ordered device worker: a job that throws is logged and ends only itself; the jobs after
// it still run, in order, and the worker still drains its queue when it is destroyed.
#include "platform/dv/serial_worker.h"

#include "support/log_lines.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace orvane::dv {
namespace {

TEST(SerialWorker, AJobThatThrowsIsLoggedAndTheWorkerKeepsServing)
{
    test::LogLines log;
    std::vector<int> ran; // written by the worker only, read after Flush
    {
        SerialWorker worker;
        worker.Post([&] { ran.push_back(1); });
        worker.Post([&] {
            ran.push_back(2);
            throw std::runtime_error("the deck did not answer");
        });
        worker.Post([&] { ran.push_back(3); });
        worker.Flush();
        EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"error dv: a device job: the deck did not answer"}));
        worker.Post([] { throw 5; });
        worker.Post([&] { ran.push_back(4); }); // queued when the owner destroys the worker
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(log.Lines().back(), "error dv: a device job: unknown exception");
}

} // namespace
} // namespace orvane::dv

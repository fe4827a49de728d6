// An ordered worker: one thread that runs posted jobs one after another, in the order they
// were posted. Blocking device transactions run here, off the main thread. The owner joins
// the thread when it destroys the worker; jobs still queued then are run first. What a job
// throws is logged and ends only that job.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvane::dv {

class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void Post(std::function<void()> Job);
    // Waits until every job posted before the call has run (not from a job).
    void Flush();

private:
    void Run();
    std::mutex m_;
    std::condition_variable cv_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool quit_ = false;
    bool busy_ = false;
    std::thread thread_;
};

} // namespace orvane::dv

/*
 * Runs posted jobs one at a time, in order, on a single thread. The mutex m_ guards the queue and
 * the flags. cv_ wakes the thread for new jobs or for quitting, and idle_ wakes Flush once the
 * queue is empty and no job is running.
 */
#include "platform/dv/serial_worker.h"

#include "platform/logging/log.h"

namespace orvane::dv {

SerialWorker::SerialWorker() : thread_([this] { Run(); }) {}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard<std::mutex> l(m_);
        quit_ = true;
    }
    cv_.notify_all();
    // Run returns only when jobs_ is empty, so jobs still queued here run before the join
    // completes.
    thread_.join();
}

void SerialWorker::Post(std::function<void()> Job)
{
    {
        std::lock_guard<std::mutex> l(m_);
        jobs_.push_back(std::move(Job));
    }
    cv_.notify_all();
}

void SerialWorker::Flush()
{
    std::unique_lock<std::mutex> l(m_);
    // busy_ covers the job that has been popped but is still running. Called from inside a job,
    // this would wait forever.
    idle_.wait(l, [this] { return jobs_.empty() && !busy_; });
}

void SerialWorker::Run()
{
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        cv_.wait(l, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) // quit_ with nothing left
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // The lock is released while the job runs, so Post and Flush do not block on it.
        l.unlock();
        // A job that fails is logged; the jobs after it still run.
        logging::GuardBoundary(logging::Category("dv"), "a device job", job);
        l.lock();
        busy_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
}

} // namespace orvane::dv

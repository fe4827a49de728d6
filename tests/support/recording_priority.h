// A priority path for window tests: it records the levels asked of it and answers as told,
// and changes no priority of the process that tests.
#pragma once

#include "platform/desktop/thread_priority.h"

#include <functional>
#include <mutex>
#include <vector>

namespace orvane::testing {

class RecordingPriority final : public desktop::IProcessPriority {
public:
    desktop::PriorityOutcome SetProcessLevel(desktop::PriorityLevel Level) override
    {
        std::lock_guard<std::mutex> l(m_);
        levels_.push_back(Level);
        if (refuse_ && refuse_(Level))
            return refusal_;
        desktop::PriorityOutcome granted;
        granted.ok = true;
        granted.route = desktop::PriorityRoute::System;
        granted.threads = 1;
        granted.nice = Level.nice;
        return granted;
    }
    void SetThreadLevel(ThreadKind, int) override {}

    // Levels for which Refuses holds get Refusal; null: every level is granted.
    void Refuse(std::function<bool(desktop::PriorityLevel)> Refuses,
                desktop::PriorityOutcome Refusal = {})
    {
        std::lock_guard<std::mutex> l(m_);
        refuse_ = std::move(Refuses);
        refusal_ = std::move(Refusal);
    }
    std::vector<desktop::PriorityLevel> Levels()
    {
        std::lock_guard<std::mutex> l(m_);
        return levels_;
    }

private:
    std::mutex m_;
    std::vector<desktop::PriorityLevel> levels_;
    std::function<bool(desktop::PriorityLevel)> refuse_;
    desktop::PriorityOutcome refusal_;
};

// The one every window test's program asks.
inline RecordingPriority &TestPriority()
{
    static RecordingPriority priority;
    return priority;
}

} // namespace orvane::testing

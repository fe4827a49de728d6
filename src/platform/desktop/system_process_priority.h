// The system's thread priorities: setpriority where the process has the right itself (root,
// CAP_SYS_NICE, RLIMIT_NICE), otherwise the desktop's real-time service, RealtimeKit, which
// grants an ordinary user raised nice levels (and takes a thread back from a lowered one) and
// the real-time policy within its limits.
#pragma once

#include "platform/desktop/realtime_kit.h"
#include "platform/desktop/thread_priority.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/types.h>

namespace orvane::desktop {

class SystemProcessPriority final : public IProcessPriority {
public:
    PriorityOutcome SetProcessLevel(PriorityLevel Level) override;
    void SetThreadLevel(ThreadKind Kind, int Nice) override;

    // The real-time priority asked of the service (it may allow less).
    static constexpr uint32_t RealtimePriority = 10;

private:
    struct Own {
        ThreadKind kind;
        int nice;
    };
    std::optional<PriorityLevel> TargetOf(pid_t Thread) const;
    // One thread to Level; false when it was refused. Out collects the route and the reasons.
    bool Apply(pid_t Thread, PriorityLevel Level, PriorityOutcome &Out);
    bool ApplyThroughService(pid_t Thread, PriorityLevel Level, PriorityOutcome &Out);
    void SayThreadRefusal(PriorityLevel Level, const PriorityOutcome &Out);

    // One change at a time: the service is asked in order, and a thread's own level and the
    // process's level are never applied over each other.
    std::mutex m_;
    std::optional<PriorityLevel> process_;
    std::map<pid_t, Own> own_;
    std::optional<RealtimeKit::Limits> limits_;
    std::set<std::string> saidRefusals_; // each refusal of a thread's own level is logged once
    RealtimeKit kit_;
};

} // namespace orvane::desktop

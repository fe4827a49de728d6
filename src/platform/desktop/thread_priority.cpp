/*
 * Keeps one process-wide pointer to the installed priority path and sends each thread-start call
 * through it. With nothing installed, every such call returns without effect.
 * InstallProcessPriority swaps the pointer atomically and returns the one it replaced, so a caller
 * can put the previous path back. DescribePriorityOutcome turns a PriorityOutcome into one
 * sentence: on success the level and thread count, otherwise the system's errno text, what the
 * real-time service answered, and which right would allow the change.
 */
#include "platform/desktop/thread_priority.h"

#include <atomic>
#include <cstring>

namespace orvane::desktop {

namespace {

// Read at the start of every thread and replaced by InstallProcessPriority; being atomic, neither
// side needs a lock.
std::atomic<IProcessPriority *> installed{nullptr};

void SetThisThread(IProcessPriority::ThreadKind Kind, int Nice)
{
    // Loads the pointer once, so a replacement made between the test and the call cannot turn it
    // null.
    if (IProcessPriority *p = installed.load())
        p->SetThreadLevel(Kind, Nice);
}

constexpr const char *Capability = "the capability CAP_SYS_NICE (setcap cap_sys_nice=ep on the "
                                   "program)";

} // namespace

IProcessPriority *InstallProcessPriority(IProcessPriority *Priority)
{
    return installed.exchange(Priority);
}

IProcessPriority *InstalledProcessPriority()
{
    return installed.load();
}

void TakeProcessLevel()
{
    SetThisThread(IProcessPriority::ThreadKind::Process, 0);
}

void RaiseThisThread(int Nice)
{
    SetThisThread(IProcessPriority::ThreadKind::Raised, Nice);
}

void LowerThisThread(int Nice)
{
    SetThisThread(IProcessPriority::ThreadKind::Lowered, Nice);
}

std::string DescribePriorityOutcome(const PriorityOutcome &Outcome)
{
    if (Outcome.ok) {
        // Example: realtime with 7 threads through RealtimeKit gives "real-time on 7 threads
        // through RealtimeKit"; nice -10 on 1 thread gives "nice -10 on 1 thread".
        std::string level =
            Outcome.realtime ? std::string("real-time") : "nice " + std::to_string(Outcome.nice);
        std::string text = level + " on " + std::to_string(Outcome.threads) +
                           (Outcome.threads == 1 ? " thread" : " threads");
        if (Outcome.route == PriorityRoute::RealtimeKit)
            text += " through RealtimeKit";
        return text;
    }
    std::string text = "the system refused it";
    if (Outcome.systemError != 0)
        text += std::string(" (") + std::strerror(Outcome.systemError) + ")";
    const std::string why = Outcome.serviceError.empty() ? "" : " (" + Outcome.serviceError + ")";
    switch (Outcome.service) {
    case ServiceAnswer::Absent:
        return text + " and the real-time service RealtimeKit is not there" + why +
               "; the package rtkit, or " + Capability + ", would allow it";
    case ServiceAnswer::Refused:
        return text + " and RealtimeKit refused it too" + why + "; " + Capability +
               ", or RealtimeKit's limits raised, would allow it";
    // NotAsked and Granted leave the switch and get the general advice, which names only the
    // capability.
    case ServiceAnswer::NotAsked:
    case ServiceAnswer::Granted:
        break;
    }
    return text + "; " + Capability + " would allow it";
}

} // namespace orvane::desktop

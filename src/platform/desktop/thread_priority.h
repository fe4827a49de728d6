// Thread priorities as the program asks for them: a level for the whole process (the priority
// class of the options) and the levels of the few threads that need their own (the frame
// output, capture, background work).
//
// The program installs the system's path at its start. Until one is installed a thread keeps
// the priority it was started with, so that code under test never changes the priority of the
// process that tests it.
#pragma once

#include <string>

namespace orvane::desktop {

// A nice value; Realtime: where the system refuses the nice value, the real-time policy that
// the desktop's real-time service grants instead.
struct PriorityLevel {
    int nice = 0;
    bool realtime = false;
    bool operator==(const PriorityLevel &) const = default;
};

// Which way a change went.
enum class PriorityRoute {
    None,        // nothing was set
    System,      // the process's own right (root, CAP_SYS_NICE, RLIMIT_NICE)
    RealtimeKit, // the desktop's real-time service on the system bus
};

// What the service answered when it was asked.
enum class ServiceAnswer {
    NotAsked, // the system allowed the change, or refused it for another reason
    Absent,   // no system bus, or nobody serves the real-time service on it
    Refused,  // the service said no (its limits, its policy, its rate of requests)
    Granted,
};

struct PriorityOutcome {
    bool ok = false;
    PriorityRoute route = PriorityRoute::None;
    int threads = 0; // threads set
    int nice = 0;    // the nice value they got (the service's floor may raise it)
    bool realtime = false;
    int systemError = 0; // the system's refusal (an errno), 0 when it allowed the change
    ServiceAnswer service = ServiceAnswer::NotAsked;
    std::string serviceError; // the service's reason, or why it was not reached
};

// "nice -10 on 7 threads through RealtimeKit", or the refusal with its cause and what would
// allow it: "the system refused it (Permission denied) and ...; ... would allow it".
std::string DescribePriorityOutcome(const PriorityOutcome &Outcome);

class IProcessPriority {
public:
    virtual ~IProcessPriority() = default;
    // Puts every thread of the process at Level, threads with a raised level of their own at the
    // more urgent of both; threads started later take it when they announce themselves. Blocks
    // on the system bus: never called on the main thread.
    virtual PriorityOutcome SetProcessLevel(PriorityLevel Level) = 0;
    // The calling thread, at its start: the process's level (Nice unset), a raised level kept
    // also when the process's level changes (Raise), or a lowered one for background work.
    enum class ThreadKind { Process, Raised, Lowered };
    virtual void SetThreadLevel(ThreadKind Kind, int Nice) = 0;
};

// The path threads use; returns the one it replaces. The program installs the system's before
// it starts any thread of its own and keeps it until they have ended.
IProcessPriority *InstallProcessPriority(IProcessPriority *Priority);
IProcessPriority *InstalledProcessPriority();

// For thread bodies, at their start: nothing when no path is installed.
void TakeProcessLevel();        // timers, the terminal's own thread
void RaiseThisThread(int Nice); // the frame output, capture
void LowerThisThread(int Nice); // background work that must not slow the rest

} // namespace orvane::desktop

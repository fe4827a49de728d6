#include "platform/desktop/system_process_priority.h"

#include "platform/logging/log.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace orvane::desktop {

namespace {

const logging::Category kLog("priority");

std::vector<pid_t> Threads()
{
    std::vector<pid_t> out;
    if (DIR *tasks = opendir("/proc/self/task")) {
        while (dirent *e = readdir(tasks)) {
            if (e->d_name[0] != '.')
                out.push_back(pid_t(std::strtol(e->d_name, nullptr, 10)));
        }
        closedir(tasks);
    }
    if (out.empty())
        out.push_back(gettid());
    return out;
}

bool RealtimePolicy(int Policy)
{
    Policy &= ~SCHED_RESET_ON_FORK;
    return Policy == SCHED_FIFO || Policy == SCHED_RR;
}

} // namespace

std::optional<PriorityLevel> SystemProcessPriority::TargetOf(pid_t Thread) const
{
    const auto own = own_.find(Thread);
    if (own == own_.end() || own->second.kind == ThreadKind::Process)
        return process_;
    const PriorityLevel mine{own->second.nice, false};
    if (own->second.kind == ThreadKind::Lowered || !process_)
        return mine;
    // A raised thread stays raised under a lower class and follows a higher one.
    return process_->realtime || process_->nice < mine.nice ? *process_ : mine;
}

bool SystemProcessPriority::Apply(pid_t Thread, PriorityLevel Level, PriorityOutcome &Out)
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(Thread));
    const bool niceKnown = errno == 0;
    const int policy = sched_getscheduler(Thread);
    if (policy < 0 && errno == ESRCH)
        return true; // ended meanwhile: no refusal
    const bool realtime = policy >= 0 && RealtimePolicy(policy);
    // Already there: the service is not asked again (it limits how often it may be asked).
    if (Level.realtime && realtime)
        return true;
    if (!realtime && niceKnown && nice == Level.nice)
        return true;

    // The process's own right first; a real-time thread goes back to the ordinary policy for
    // a nice value to mean anything. (A thread the service made real-time may not leave it by
    // itself: the service takes it back.)
    const sched_param ordinary{};
    if (realtime && sched_setscheduler(Thread, SCHED_OTHER, &ordinary) != 0) {
        if (errno == ESRCH)
            return true;
        Out.systemError = errno;
        return ApplyThroughService(Thread, Level, Out);
    }
    if (setpriority(PRIO_PROCESS, id_t(Thread), Level.nice) == 0) {
        if (Out.route == PriorityRoute::None)
            Out.route = PriorityRoute::System;
        return true;
    }
    if (errno == ESRCH)
        return true;
    Out.systemError = errno;
    if (errno != EACCES && errno != EPERM)
        return false;
    return ApplyThroughService(Thread, Level, Out);
}

bool SystemProcessPriority::ApplyThroughService(pid_t Thread, PriorityLevel Level,
                                                PriorityOutcome &Out)
{
    auto fail = [&Out](const RealtimeKit::Answer &A) {
        Out.service = A.answer;
        Out.serviceError = A.error;
        return false;
    };
    if (!limits_) {
        RealtimeKit::Limits l;
        const RealtimeKit::Answer a = kit_.ReadLimits(l);
        if (a.answer != ServiceAnswer::Granted)
            return fail(a);
        limits_ = l;
    }
    RealtimeKit::Answer a;
    if (Level.realtime) {
        // The service grants the real-time policy only to a process that limits its real-time
        // CPU time within the service's limit, so that a runaway thread cannot hang the system.
        rlimit rt{};
        getrlimit(RLIMIT_RTTIME, &rt);
        const auto most = rlim_t(std::max<int64_t>(limits_->rtTimeUSecMax, 1));
        if (rt.rlim_max == RLIM_INFINITY || rt.rlim_max > most) {
            rt.rlim_max = most;
            rt.rlim_cur = std::min(rt.rlim_cur, most);
            if (setrlimit(RLIMIT_RTTIME, &rt) != 0)
                return fail(
                    {ServiceAnswer::Refused, "the real-time CPU time limit could not be set"});
        }
        const int priority = std::min<int>(int(RealtimePriority), limits_->maxRealtimePriority);
        if (priority < 1)
            return fail({ServiceAnswer::Refused, "it allows no real-time priority"});
        a = kit_.MakeThreadRealtime(uint64_t(Thread), uint32_t(priority));
    } else {
        // Within the service's floor: a little less than asked is better than nothing.
        const int nice = std::max(Level.nice, limits_->minNiceLevel);
        Out.nice = std::max(Out.nice, nice);
        a = kit_.MakeThreadHighPriority(uint64_t(Thread), nice);
    }
    if (a.answer != ServiceAnswer::Granted)
        return fail(a);
    Out.service = ServiceAnswer::Granted;
    Out.route = PriorityRoute::RealtimeKit;
    Out.realtime = Level.realtime;
    return true;
}

PriorityOutcome SystemProcessPriority::SetProcessLevel(PriorityLevel Level)
{
    std::lock_guard<std::mutex> l(m_);
    process_ = Level;
    PriorityOutcome out;
    out.nice = Level.nice;
    bool ok = true;
    const std::vector<pid_t> threads = Threads();
    for (pid_t t : threads) {
        const std::optional<PriorityLevel> target = TargetOf(t);
        if (!target)
            continue;
        PriorityOutcome mine;
        mine.nice = target->nice;
        // A thread's own level is its own affair; the outcome is the class's.
        if (*target != Level) {
            if (!Apply(t, *target, mine))
                SayThreadRefusal(*target, mine);
            continue;
        }
        if (!ok && out.service == ServiceAnswer::Absent)
            continue; // the others would wait for the bus in vain
        if (Apply(t, *target, mine)) {
            ++out.threads;
            if (mine.route != PriorityRoute::None)
                out.route = mine.route;
            out.nice = mine.nice;
            out.realtime = out.realtime || mine.realtime;
            continue;
        }
        ok = false;
        out.systemError = mine.systemError;
        out.service = mine.service;
        out.serviceError = mine.serviceError;
    }
    out.ok = ok;
    // Threads that ended keep no level; a new thread may get the same id.
    std::erase_if(own_, [&threads](const auto &o) {
        return std::find(threads.begin(), threads.end(), o.first) == threads.end();
    });
    return out;
}

void SystemProcessPriority::SayThreadRefusal(PriorityLevel Level, const PriorityOutcome &Out)
{
    const std::string why = DescribePriorityOutcome(Out);
    if (saidRefusals_.insert(why).second)
        kLog.Warning("a thread's priority (nice " + std::to_string(Level.nice) +
                     (Level.realtime ? ", real-time" : "") + ") not set: " + why);
}

void SystemProcessPriority::SetThreadLevel(ThreadKind Kind, int Nice)
{
    const pid_t self = gettid();
    std::lock_guard<std::mutex> l(m_);
    if (Kind == ThreadKind::Process)
        own_.erase(self);
    else
        own_[self] = {Kind, Nice};
    const std::optional<PriorityLevel> target = TargetOf(self);
    if (!target)
        return;
    PriorityOutcome out;
    out.nice = target->nice;
    if (!Apply(self, *target, out))
        SayThreadRefusal(*target, out);
}

} // namespace orvane::desktop

// A client of the desktop's real-time service, RealtimeKit (org.freedesktop.RealtimeKit1 on
// the system bus): it raises the threads of an ordinary user's process within limits the
// service sets, as the desktop's audio servers use it. Calls block for at most a few seconds;
// they are made off the main thread.
#pragma once

#include "platform/desktop/thread_priority.h"

#include <cstdint>
#include <string>

namespace orvane::desktop {

class RealtimeKit {
public:
    struct Answer {
        ServiceAnswer answer = ServiceAnswer::Absent;
        std::string error; // the bus's or the service's reason when not granted
    };
    struct Limits {
        int maxRealtimePriority = 0;
        int minNiceLevel = 0;
        int64_t rtTimeUSecMax = 0; // a process must limit its real-time CPU time at this
    };

    // The limits the service grants within.
    Answer ReadLimits(Limits &Out) const;
    // Thread: a thread id of the calling process.
    Answer MakeThreadHighPriority(uint64_t Thread, int Nice) const;
    Answer MakeThreadRealtime(uint64_t Thread, uint32_t Priority) const;
};

} // namespace orvane::desktop

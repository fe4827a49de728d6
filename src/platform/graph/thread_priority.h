// Raises the calling thread's scheduling priority for the frame path, best effort.
#pragma once

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvane {

// A nice value of -10 for this thread only. (Measured: a real-time policy made seeks slower,
// its wake-ups moving the thread and the frame it copies to another core.) An unprivileged
// process is usually not allowed to raise its priority; the thread then keeps its priority and
// nothing is reported.
inline void RaiseThreadPriority()
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), -10);
}

} // namespace orvane

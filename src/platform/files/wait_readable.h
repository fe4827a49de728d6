// The wait of a watcher thread: until its descriptor has something to read, or its owner
// signals the stop descriptor (an eventfd or a pipe) to end the thread.
#pragma once

#include <cerrno>
#include <poll.h>

namespace orvane::files {

// True when Fd has something to read (or an error a read will report); false when StopFd was
// signalled or the wait itself failed. An interrupted wait goes on.
inline bool WaitReadableUnlessStopped(int Fd, int StopFd)
{
    for (;;) {
        pollfd fds[2] = {{Fd, POLLIN, 0}, {StopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (fds[1].revents)
            return false;
        if (fds[0].revents)
            return true;
    }
}

} // namespace orvane::files

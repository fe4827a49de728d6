/*
 * Starts Xvfb as a child process that chooses its own display number and writes it to a pipe; the
 * constructor reads that number into display_, and the destructor sends SIGTERM and reaps the
 * child. If Xvfb is missing, the pipe or fork fails, or no number arrives, display_ stays empty.
 */
#include "platform/desktop/xvfb_fixture.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::testing {

Xvfb::Xvfb()
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        return;
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a test that aborts
        ::close(fds[0]);
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                 "1280x800x24", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Reads one byte at a time until a newline, end of file or ten seconds without data; the bytes
    // 9, 9, newline give display ":99".
    while (::poll(&p, 1, 10000) > 0) {
        char c;
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    if (!number.empty())
        display_ = ":" + number;
}

Xvfb::~Xvfb()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Retries when a signal interrupts the wait, so the child is always reaped before the
        // object is gone.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

} // namespace orvane::testing

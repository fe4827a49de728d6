/*
 * Turns SIGTERM and the session's commit-data request into calls of OnExit on the Qt event loop.
 * The signal handler writes one byte into a process-wide socket pair, and a notifier on the other
 * end calls OnExit.
 */
#include "panel/ExitRequests.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane {

namespace {

int g_fds[2] = {-1, -1};

extern "C" void OnTerm(int)
{
    // write may change errno, which the interrupted code could be reading, so errno is restored.
    const int saved = errno;
    const char c = 'T';
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &c, 1);
    errno = saved;
}

} // namespace

TExitRequests::TExitRequests(std::function<void()> OnExit, QObject *Parent)
    : QObject(Parent), FOnExit(std::move(OnExit))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) == 0) {
        FNotifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, [this] {
            char buf[16];
            // The socket is nonblocking, so the loop drains every queued byte and stops. Bytes
            // from several signals give one call.
            while (::read(g_fds[1], buf, sizeof buf) > 0) {
            }
            FOnExit();
        });
        struct sigaction sa {};
        sa.sa_handler = OnTerm;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &sa, nullptr);
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &) { FOnExit(); });
}

TExitRequests::~TExitRequests()
{
    // A failed socket pair set nothing up here.
    if (g_fds[0] < 0)
        return;
    ::signal(SIGTERM, SIG_DFL);
    delete FNotifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

} // namespace orvane

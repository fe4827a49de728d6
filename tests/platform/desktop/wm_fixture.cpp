/*
 * Starts helper processes for desktop tests. WindowManager runs fluxbox on a given display with a
 * temporary HOME and waits until a window manager is announced on the root window. WindowClient
 * runs a window program with pipes on its stdin and stdout and reads back the "<top> <child>" line
 * it prints. Both children are killed if the parent dies, and the destructors reap them. A client
 * is ended by closing its stdin, and killed if it does not exit in time.
 */
#include "platform/desktop/wm_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane::testing {

namespace {

void Reap(pid_t pid)
{
    int status = 0;
    // Retries only when a signal interrupts waitpid; any other error ends the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool ReapWithin(pid_t pid, int Ms)
{
    // Polls every 10 ms, so Ms = 2000 allows about 200 tries. A waitpid error other than EINTR
    // also counts as done, so the caller does not kill a child it cannot wait for.
    for (int waited = 0; waited < Ms; waited += 10) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool HasWindowManager(const std::string &Display)
{
    ::Display *d = XOpenDisplay(Display.c_str());
    if (!d)
        return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    // A window manager is taken to be present only when the root holds exactly one window in
    // _NET_SUPPORTING_WM_CHECK.
    const bool has = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &n, &after, &data) == Success &&
                     n == 1;
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return has;
}

} // namespace

WindowManager::WindowManager(const std::string &Display)
{
    // Without a display name or a fluxbox on PATH, nothing starts and running_ stays false.
    if (Display.empty() || std::system("command -v fluxbox >/dev/null 2>&1") != 0)
        return;
    char tmpl[] = "/tmp/orvane-wm-XXXXXX";
    // mkdtemp replaces the X's in place, so tmpl then holds the new directory's name.
    if (!::mkdtemp(tmpl))
        return;
    home_ = tmpl;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a test that aborts
        // The child's stdin, stdout and stderr go to /dev/null.
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::setenv("DISPLAY", Display.c_str(), 1);
        ::setenv("HOME", home_.c_str(), 1); // fluxbox writes its first-start files there
        ::execlp("fluxbox", "fluxbox", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // When fork fails, the destructor still removes the temporary HOME.
    if (pid_ < 0)
        return;
    // Checks every 50 ms for up to 20 s until the manager announces itself.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!running_ && std::chrono::steady_clock::now() < until) {
        running_ = HasWindowManager(Display);
        if (!running_)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

WindowManager::~WindowManager()
{
    if (pid_ > 0) {
        // fluxbox does not always heed SIGTERM, and has nothing to save.
        ::kill(pid_, SIGKILL);
        Reap(pid_);
    }
    if (!home_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
}

WindowClient::WindowClient(const std::string &Program, const std::string &Display, int X, int Y,
                           const std::string &Caption, const std::string &ChildCaption)
{
    // in becomes the child's stdin and out its stdout; the parent keeps the write end of in and
    // the read end of out.
    int in[2], out[2];
    if (::pipe(in) != 0)
        return;
    if (::pipe(out) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a test that aborts
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[1]);
        ::close(out[0]);
        ::setenv("DISPLAY", Display.c_str(), 1);
        const std::string x = std::to_string(X), y = std::to_string(Y);
        if (ChildCaption.empty())
            ::execl(Program.c_str(), Program.c_str(), x.c_str(), y.c_str(), Caption.c_str(),
                    static_cast<char *>(nullptr));
        else
            ::execl(Program.c_str(), Program.c_str(), x.c_str(), y.c_str(), Caption.c_str(),
                    ChildCaption.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // in_ is kept even when fork failed, so the destructor closes it.
    in_ = in[1];
    if (pid_ < 0) {
        ::close(out[0]);
        return;
    }
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // Reads one byte at a time up to the newline; EOF or 20 s without data ends the read.
    while (::poll(&p, 1, 20000) > 0) {
        char c;
        if (::read(out[0], &c, 1) <= 0 || c == '\n')
            break;
        line += c;
    }
    ::close(out[0]);
    char *end = nullptr;
    // If the line does not start with a number, top_ and child_ keep their defaults; strtoull
    // skips the space before the child id.
    const unsigned long long top = std::strtoull(line.c_str(), &end, 10);
    if (end && end != line.c_str()) {
        top_ = top;
        child_ = std::strtoull(end, nullptr, 10);
    }
}

WindowClient::~WindowClient()
{
    // Closing the write end gives the child EOF on its stdin, which is the signal for it to exit.
    if (in_ >= 0)
        ::close(in_);
    // It ends when its input closes; a hung one is killed after a while.
    if (pid_ > 0 && !ReapWithin(pid_, 2000)) {
        ::kill(pid_, SIGKILL);
        Reap(pid_);
    }
}

} // namespace orvane::testing

// Test helpers for X11 with a window manager: a small EWMH window manager (fluxbox) on a test
// display, and a client process (orvane_test_window) that owns a captioned window.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace orvane::testing {

// fluxbox on Display, with a home folder of its own; Running() once it has announced itself
// (_NET_SUPPORTING_WM_CHECK on the root). Stopped and reaped with the object.
class WindowManager {
public:
    explicit WindowManager(const std::string &Display);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    bool Running() const { return running_; }

private:
    pid_t pid_ = -1;
    std::string home_;
    bool running_ = false;
};

// The program at Program run on Display with X, Y, Caption and ChildCaption (none when empty);
// Top() and Child() are its windows once Started(). Closing its standard input ends it.
class WindowClient {
public:
    WindowClient(const std::string &Program, const std::string &Display, int X, int Y,
                 const std::string &Caption, const std::string &ChildCaption = std::string());
    ~WindowClient();
    WindowClient(const WindowClient &) = delete;
    WindowClient &operator=(const WindowClient &) = delete;
    bool Started() const { return top_ != 0; }
    pid_t Pid() const { return pid_; }
    uint64_t Top() const { return top_; }
    uint64_t Child() const { return child_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    uint64_t top_ = 0, child_ = 0;
};

} // namespace orvane::testing

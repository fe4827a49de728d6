// The display check the program makes before anything else, with the environments it meets:
// an X server, a dead display, a Wayland socket, the toolkit's platform list and argument; and
// the X connection it keeps for the toolkit's start.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "platform/automation/temp_env.h"
#include "platform/desktop/graphical_session.h"
#include "platform/desktop/xvfb_fixture.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace orvane::desktop {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// A listening Unix socket at Path, as a compositor makes one.
int ListenAt(const std::string &Path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", Path.c_str());
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::listen(fd, 1) != 0)
        return -1;
    return fd;
}

TEST(GraphicalSession, WhatTheToolkitWouldUseMustBeThere)
{
    testing::Xvfb x;
    TempDir run;
    const int compositor = ListenAt(run / "wayland-7");
    ASSERT_GE(compositor, 0);
    {
        std::ofstream(run / "wayland-file") << "not a socket";
    }
    ScopedEnv runtime("XDG_RUNTIME_DIR", run.Path());
    const std::string fullPath = run / "wayland-7";

    struct Case {
        const char *what;
        const char *platform; // QT_QPA_PLATFORM, null: unset
        const char *display;  // DISPLAY, null: unset
        const char *wayland;  // WAYLAND_DISPLAY, null: unset
        std::vector<std::string> args;
        bool expected;
    } cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, {}, false},
        {"dead X display", nullptr, ":9876", nullptr, {}, false},
        {"Wayland socket, no X", nullptr, nullptr, "wayland-7", {}, true},
        {"Wayland name without socket", "wayland", nullptr, "wayland-file", {}, false},
        {"Wayland asked, not there", "wayland", nullptr, nullptr, {}, false},
        {"Wayland by full path", "wayland", nullptr, fullPath.c_str(), {}, true},
        {"offscreen", "offscreen", nullptr, nullptr, {}, true},
        {"offscreen with options", "offscreen:enable_fonts", nullptr, nullptr, {}, true},
        {"X first, then offscreen", "xcb;offscreen", nullptr, nullptr, {}, true},
        {"argument wins over environment",
         "offscreen",
         nullptr,
         nullptr,
         {"-platform", "xcb"},
         false},
        {"argument allows what the environment lacks",
         "xcb",
         nullptr,
         nullptr,
         {"/show", "-platform", "minimal"},
         true},
    };
    for (const Case &c : cases) {
        std::vector<std::unique_ptr<ScopedEnv>> env;
        for (auto [name, value] : {std::pair{"QT_QPA_PLATFORM", c.platform},
                                   {"DISPLAY", c.display},
                                   {"WAYLAND_DISPLAY", c.wayland}}) {
            env.push_back(std::make_unique<ScopedEnv>(name, value ? value : ""));
            if (!value)
                unsetenv(name);
        }
        std::string why;
        std::unique_ptr<HeldDisplay> held;
        EXPECT_EQ(HaveGraphicalSession(c.args, why, &held), c.expected) << c.what;
        EXPECT_EQ(why.empty(), c.expected) << c.what << ": " << why;
        EXPECT_FALSE(held) << c.what << ": no X display was opened";
    }
    if (x.Running()) {
        ScopedEnv display("DISPLAY", x.Display());
        ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
        std::string why;
        EXPECT_TRUE(HaveGraphicalSession({}, why)) << why;
    }
    ::close(compositor);
}

TEST(GraphicalSession, TheCheckedDisplayStaysOpenUntilFreed)
{
    testing::Xvfb x;
    if (!x.Running())
        GTEST_SKIP() << "no Xvfb";
    ScopedEnv display("DISPLAY", x.Display());
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    std::string why;
    std::unique_ptr<HeldDisplay> held;
    ASSERT_TRUE(HaveGraphicalSession({}, why, &held)) << why;
    ASSERT_TRUE(held);

    // A client that comes and goes meanwhile is not the server's last: the server does not
    // reset, so what that client left there is still there for the held connection to find.
    Display *other = XOpenDisplay(x.Display().c_str());
    ASSERT_NE(other, nullptr);
    const Atom mark = XInternAtom(other, "ORVANE_CHECK_MARK", False);
    XSync(other, False);
    XCloseDisplay(other);
    EXPECT_EQ(XInternAtom(held->Display(), "ORVANE_CHECK_MARK", True), mark);
}

} // namespace
} // namespace orvane::desktop

// Timers, control lists, extensions, wildcard masks and the off-screen moves of client windows.
#include <gtest/gtest.h>

#include "engine/unOrvane_DSF_Util_Window.h"
#include "platform/desktop/xvfb_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

using namespace orvane;

namespace {

// Only SetEnabled does anything: it records "on " or "off " in log, so the order of calls can be
// checked.
class FakeTimer : public automation::Timer {
public:
    void SetInterval(uint32_t) override {}
    uint32_t Interval() const override { return 0; }
    void SetOnTimer(std::function<void()>) override {}
    void SetEnabled(bool E) override
    {
        enabled_ = E;
        log += E ? "on " : "off ";
    }
    bool Enabled() const override { return enabled_; }
    std::string log;

private:
    bool enabled_ = false;
};

// Writes its name plus "+ " or "- " into a log string held by reference and shared by several
// controls, so one string shows the order across them. That string must outlive the control.
class FakeControl : public IControl {
public:
    FakeControl(std::string N, std::string &Log) : name_(std::move(N)), log_(Log) {}
    void SetEnabled(bool E) override { log_ += name_ + (E ? "+ " : "- "); }

private:
    std::string name_;
    std::string &log_;
};

} // namespace

// The timer starts disabled, yet RestartTimer still turns it off before on. EnableControls keeps
// the list order b, a. DisableControls writes nothing for the null entry and goes on to b.
TEST(WindowHelpers, TimerRestartsAndControlsFollowListOrder)
{
    FakeTimer t;
    RestartTimer(t);
    EXPECT_EQ(t.log, "off on ");
    EXPECT_TRUE(t.Enabled());

    std::string log;
    FakeControl a("a", log), b("b", log);
    EnableControls({&b, &a});
    DisableControls({&a, nullptr, &b});
    EXPECT_EQ(log, "b+ a+ a- b- ");
}

// Per these cases, only a dot in the last path component counts, with either '\\' or '/' as
// separator. Only the last extension goes, a ':' after the dot keeps the name whole, and a
// trailing dot alone is removed.
TEST(WindowHelpers, StripFileExt)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"C:\\clips\\take1.avi", "C:\\clips\\take1"},
        {"C:\\clips.old\\take1", "C:\\clips.old\\take1"},
        {"take1.avi.bak", "take1.avi"},
        {"/home/u/clips.old/take1", "/home/u/clips.old/take1"},
        {"/home/u/take1.avi", "/home/u/take1"},
        {"c.d:stream", "c.d:stream"},
        {"noext", "noext"},
        {"trailing.", "trailing"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripFileExt(c.in), c.out) << c.in;
}

// Per these cases, '*' matches any run including none and '?' exactly one character, letters
// compare without case, and an empty mask matches only empty text. The long case has no 'c' and
// must simply end false.
TEST(WindowHelpers, IsWildMatch)
{
    const struct {
        const char *text, *mask;
        bool match;
    } cases[] = {
        {"ActiveMovie Window - Video", "*video*", true},
        {"VIDEO", "*video*", true},
        {"Vide", "*video*", false},
        {"Video", "", false},
        {"", "", true},
        {"", "*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abcbc", "*bc", true},
        {"abcbd", "*bc", false},
        {"a*b", "a*b", true},
        {"*x", "*", true}, // a "*" in the text is no reason to stop being a wildcard
        {"a*", "a*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
        {"Vidéo Fenster", "vid?o*", true}, // one character, two bytes
        {"VIDÉO", "*vidéo", true},         // Latin-1 letters fold too
        {"Vid\xFFo", "vid?o", true},       // a stray byte counts as one character
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsWildMatch(c.text, c.mask), c.match) << c.text << " / " << c.mask;
}

// Each moving case maps a coordinate c to -10000 - c on both axes; for example, 100 becomes -10100
// and -9999 becomes -1. A coordinate of -10000 or less counts as off screen. Hide moves only a
// window wholly on screen, Show moves one with either coordinate off, Toggle always moves, and
// modes 3 and 255 never move.
TEST(WindowHelpers, MirrorArithmeticWithIdempotentHideAndShow)
{
    const struct {
        int left, top;
        uint8_t mode;
        bool moves;
        int newLeft, newTop;
    } cases[] = {
        {100, 50, kShiftHide, true, -10100, -10050},
        {-10100, -10050, kShiftHide, false, 0, 0}, // hidden already
        {-10100, -10050, kShiftShow, true, 100, 50},
        {100, 50, kShiftShow, false, 0, 0},     // shown already
        {-10000, 300, kShiftHide, false, 0, 0}, // partly off screen: not wholly on screen
        {-10000, 300, kShiftShow, true, 0, -10300},
        {300, -10000, kShiftShow, true, -10300, 0},
        {-9999, -9999, kShiftHide, true, -1, -1},
        {100, 50, kShiftToggle, true, -10100, -10050},
        {-10100, -10050, kShiftToggle, true, 100, 50},
        {100, 50, 3, false, 0, 0},
        {100, 50, 255, false, 0, 0},
    };
    for (const auto &c : cases) {
        // Outputs are checked only when ShiftTarget reports a move.
        int l = 0, t = 0;
        EXPECT_EQ(ShiftTarget(c.left, c.top, c.mode, l, t), c.moves)
            << c.left << "," << c.top << " mode " << int(c.mode);
        if (c.moves) {
            EXPECT_EQ(l, c.newLeft);
            EXPECT_EQ(t, c.newTop);
        }
    }
}

namespace {

class WindowMoves : public ::testing::Test {
protected:
    // Points DISPLAY at the test server, the same one d_ connects to.
    void SetUp() override
    {
        if (!server_.Running())
            GTEST_SKIP() << "Xvfb is not available";
        setenv("DISPLAY", server_.Display().c_str(), 1);
        d_ = XOpenDisplay(server_.Display().c_str());
        ASSERT_NE(d_, nullptr);
    }
    void TearDown() override
    {
        if (d_)
            XCloseDisplay(d_);
    }
    // A 160x120 window under Parent, or under the root when Parent is 0. An empty caption stores
    // no name, and a non-zero Pid becomes a 32-bit _NET_WM_PID CARDINAL. Xlib reads format-32 data
    // as long, hence the unsigned long. XSync makes sure the server has the window before the code
    // under test looks for it.
    Window Make(Window Parent, int X, int Y, const char *Caption, uint32_t Pid)
    {
        const Window w = XCreateSimpleWindow(d_, Parent ? Parent : DefaultRootWindow(d_), X, Y, 160,
                                             120, 0, 0, 0);
        if (*Caption)
            XStoreName(d_, w, Caption);
        if (Pid) {
            const unsigned long pid = Pid;
            XChangeProperty(d_, w, XInternAtom(d_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
        }
        XMapWindow(d_, w);
        XSync(d_, False);
        return w;
    }
    // Reads the window's origin in root coordinates after an XSync.
    std::pair<int, int> At(Window W)
    {
        Window child;
        int x = 0, y = 0;
        XSync(d_, False);
        XTranslateCoordinates(d_, W, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
        return {x, y};
    }
    orvane::testing::Xvfb server_;
    Display *d_ = nullptr;
};

} // namespace

TEST_F(WindowMoves, HideShowAndToggleMoveARealWindow)
{
    // Hide and Show run twice each, leaving the window in place the second time. Two toggles come
    // back to the start, and mode 3 does nothing. The video variant moves this top-level window
    // the same way. An id with no window must go through without effect.
    const Window w = Make(0, 100, 50, "Editor", 0);
    using P = std::pair<int, int>;
    ShiftWindowOffscreen(w, kShiftHide);
    EXPECT_EQ(At(w), P(-10100, -10050));
    ShiftWindowOffscreen(w, kShiftHide);
    EXPECT_EQ(At(w), P(-10100, -10050)) << "a second hide leaves it where it is";
    ShiftWindowOffscreen(w, kShiftShow);
    EXPECT_EQ(At(w), P(100, 50));
    ShiftWindowOffscreen(w, kShiftShow);
    EXPECT_EQ(At(w), P(100, 50));
    ShiftWindowOffscreen(w, kShiftToggle);
    ShiftWindowOffscreen(w, kShiftToggle);
    EXPECT_EQ(At(w), P(100, 50));
    ShiftWindowOffscreen(w, 3);
    EXPECT_EQ(At(w), P(100, 50));

    ShiftVideoWindowOffscreen(w, kShiftHide);
    EXPECT_EQ(At(w), P(-10100, -10050));
    ShiftVideoWindowOffscreen(w, kShiftShow);
    EXPECT_EQ(At(w), P(100, 50));
    ShiftWindowOffscreen(0x7FFFFFF, kShiftHide); // no such window: nothing happens
}

// The video window sits two levels under "Frame", which is found as the top owner. A window with
// no owner gives kNoOwner, while 0 or an unknown id gives 1; none of these three touch wnd.
TEST_F(WindowMoves, TopOwnerOfAVideoWindow)
{
    const Window frame = Make(0, 40, 30, "Frame", 0);
    const Window panel = Make(frame, 5, 5, "", 0);
    const Window video = Make(panel, 1, 1, "Video", 0);
    HWND_X wnd = 77;
    EXPECT_EQ(GetVideoWindowTopOwner(video, wnd), 0);
    EXPECT_EQ(wnd, frame);
    wnd = 77;
    EXPECT_EQ(GetVideoWindowTopOwner(frame, wnd), kNoOwner);
    EXPECT_EQ(wnd, 77u);
    EXPECT_EQ(GetVideoWindowTopOwner(0, wnd), 1);
    EXPECT_EQ(GetVideoWindowTopOwner(0x7FFFFFF, wnd), 1);
    EXPECT_EQ(wnd, 77u);
}

// The video window has no PID of its own and is found through its top-level "Editor". "Other" has
// a caption that matches but a PID that does not. An empty mask, no match, PID 0 and an unknown
// PID each give 1 and leave wnd at 5.
TEST_F(WindowMoves, FindProcessWindowByCaptionMask)
{
    const uint32_t pid = 31337;
    const Window other = Make(0, 0, 0, "Video of another process", pid + 1);
    const Window main = Make(0, 0, 0, "Editor", pid);
    const Window inner = Make(main, 0, 0, "", 0);
    const Window video = Make(inner, 0, 0, "ActiveMovie VIDEO Renderer", 0);
    (void)other;
    HWND_X wnd = 5;
    EXPECT_EQ(FindProcessWindow(pid, "*video*", wnd), 0);
    EXPECT_EQ(wnd, video);
    EXPECT_EQ(FindProcessWindow(pid, "edit*", wnd), 0);
    EXPECT_EQ(wnd, main);
    wnd = 5;
    EXPECT_EQ(FindProcessWindow(pid, "", wnd), 1);
    EXPECT_EQ(FindProcessWindow(pid, "*nothing*", wnd), 1);
    EXPECT_EQ(FindProcessWindow(0, "*", wnd), 1);
    EXPECT_EQ(FindProcessWindow(pid + 2, "*", wnd), 1);
    EXPECT_EQ(wnd, 5u);
}

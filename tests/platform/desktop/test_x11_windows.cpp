// The X11 window layer against a private Xvfb: listing, captions, processes, parents, moves.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "platform/desktop/x11_windows.h"
#include "platform/desktop/xvfb_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include <unistd.h>

using namespace orvane::desktop;
using namespace orvane::testing;

namespace {

// A client of the test X server that makes windows the way an application does.
class Client {
public:
    // d_ is null when the display cannot be opened; the destructor and the tests check for that.
    explicit Client(const std::string &Display) : d_(XOpenDisplay(Display.c_str())) {}
    ~Client()
    {
        if (d_)
            XCloseDisplay(d_);
    }
    Display *d() const { return d_; }

    // A Parent of 0 means the root window. A Pid of 0 leaves out _NET_WM_PID, and an empty Caption
    // sets no name.
    Window Make(Window Parent, int X, int Y, const std::string &Caption, uint32_t Pid)
    {
        const Window w = XCreateSimpleWindow(d_, Parent ? Parent : DefaultRootWindow(d_), X, Y, 200,
                                             100, 0, 0, 0);
        if (!Caption.empty()) {
            // The caption is set both as the plain name and as UTF-8 _NET_WM_NAME, so non-ASCII
            // text such as the en dash can be read back.
            XStoreName(d_, w, Caption.c_str());
            const Atom utf8 = XInternAtom(d_, "UTF8_STRING", False);
            XChangeProperty(d_, w, XInternAtom(d_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(Caption.data()),
                            int(Caption.size()));
        }
        if (Pid) {
            // Xlib passes format-32 property data as an array of long, hence unsigned long here.
            const unsigned long pid = Pid;
            XChangeProperty(d_, w, XInternAtom(d_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
        }
        XMapWindow(d_, w);
        // XSync makes sure the server has the window before X11Windows queries it over its own
        // connection.
        XSync(d_, False);
        return w;
    }

private:
    Display *d_;
};

class X11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server_.Running())
            GTEST_SKIP() << "Xvfb is not available";
    }
    Xvfb server_;
};

} // namespace

TEST_F(X11Test, ListsReadsAndMovesWindows)
{
    Client app(server_.Display());
    ASSERT_NE(app.d(), nullptr);
    const Window top = app.Make(0, 100, 50, "Editor – Projekt", 4242);
    const Window child = app.Make(top, 10, 20, "Video", 0);
    const Window other = app.Make(0, 300, 300, "", 0);

    X11Windows x(server_.Display());
    ASSERT_TRUE(x.IsOpen());
    const auto tops = x.TopLevelWindows();
    // other was created and mapped last, so it is on top, and the list starts with the topmost
    // window.
    EXPECT_EQ(tops.front(), other) << "topmost first";
    EXPECT_NE(std::find(tops.begin(), tops.end(), top), tops.end());
    // A child window is not listed among the top-level windows.
    EXPECT_EQ(std::find(tops.begin(), tops.end(), child), tops.end());

    std::string caption;
    ASSERT_TRUE(x.Caption(top, caption));
    EXPECT_EQ(caption, "Editor – Projekt");
    EXPECT_EQ(x.ProcessId(top), 4242u);
    EXPECT_EQ(x.ProcessId(other), 0u);
    EXPECT_EQ(x.Parent(child), top);
    EXPECT_EQ(x.Parent(top), 0u);
    EXPECT_TRUE(x.IsTopLevel(top));
    EXPECT_FALSE(x.IsTopLevel(child));

    int sx = 0, sy = 0;
    ASSERT_TRUE(x.ScreenPosition(child, sx, sy));
    // The child at (10,20) inside top at (100,50), with no borders, lies at (110,70) on screen.
    EXPECT_EQ(sx, 110);
    EXPECT_EQ(sy, 70);
    // Far negative coordinates are read back exactly, so the position is not clamped to the
    // screen.
    ASSERT_TRUE(x.Move(top, -10100, -10050));
    ASSERT_TRUE(x.ScreenPosition(top, sx, sy));
    EXPECT_EQ(sx, -10100);
    EXPECT_EQ(sy, -10050);

    // A window that is gone makes the calls fail, not the process.
    XDestroyWindow(app.d(), other);
    // XSync makes sure the destroy reaches the server before x queries the window.
    XSync(app.d(), False);
    EXPECT_FALSE(x.Move(other, 1, 1));
    EXPECT_FALSE(x.Caption(other, caption));
    EXPECT_EQ(x.ProcessId(other), 0u);
    EXPECT_FALSE(x.ScreenPosition(other, sx, sy));
}

TEST(X11WindowsNoServer, ABadDisplayIsNotOpen)
{
    // Nothing serves this display number here, so the connection does not open.
    X11Windows x(":9999");
    EXPECT_FALSE(x.IsOpen());
    EXPECT_TRUE(x.TopLevelWindows().empty());
    int a, b;
    // With no connection, a lookup on any window id fails.
    EXPECT_FALSE(x.ScreenPosition(1, a, b));
}

// Key grabs on a private X server, pressed through XTEST as a user would.
#include <gtest/gtest.h>

#include "platform/desktop/key_presses.h"
#include "platform/desktop/x11_key_grab.h"
#include "platform/desktop/xvfb_fixture.h"

#include <X11/keysym.h>

#include <vector>

using namespace orvane::desktop;
using namespace orvane::testing;

namespace {

// The fixture skips unless the private Xvfb runs and xdotool is present; each reported id is
// appended to ids_.
class KeyGrab : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server_.Running() || !HaveXdotool())
            GTEST_SKIP() << "Xvfb or xdotool is not available";
        grabber_ = std::make_unique<X11KeyGrabber>(server_.Display());
        ASSERT_TRUE(grabber_->IsOpen());
        grabber_->SetPressedHandler([this](uint32_t Id) { ids_.push_back(Id); });
        // A key code of 0 means the key is unknown, so the fixture fails on it.
        f12_ = grabber_->KeyCodeOf(XK_F12);
        ASSERT_NE(f12_, 0);
    }
    // Presses Keys and returns the ids reported within a short while.
    std::vector<uint32_t> Press(const std::string &Keys, int Expected)
    {
        // Clearing first leaves only this press's ids in the result.
        ids_.clear();
        EXPECT_TRUE(PressKeys(server_.Display(), Keys));
        // Wait for the expected presses, then a little longer for any that should not come.
        CollectPresses(*grabber_, Expected, 3000);
        // The short second wait catches a duplicate report or one that should not have come.
        CollectPresses(*grabber_, 1, 150);
        return ids_;
    }
    using Ids = std::vector<uint32_t>;

    Xvfb server_;
    std::unique_ptr<X11KeyGrabber> grabber_;
    std::vector<uint32_t> ids_;
    uint8_t f12_ = 0;
};

} // namespace

TEST_F(KeyGrab, AGrabbedCombinationIsReportedOncePerPress)
{
    ASSERT_TRUE(grabber_->Grab(f12_, kKeyModControl, 7));
    ASSERT_TRUE(grabber_->Grab(grabber_->KeyCodeOf(XK_a), kKeyModAlt | kKeyModSuper, 8));
    EXPECT_EQ(Press("ctrl+F12", 1), Ids{7});
    EXPECT_EQ(Press("alt+super+a", 1), Ids{8});
    // The modifier set must match exactly: a missing Control or an extra Shift gives no report.
    EXPECT_EQ(Press("F12", 0), Ids{}) << "without its modifier the key is not ours";
    EXPECT_EQ(Press("ctrl+shift+F12", 0), Ids{}) << "nor with one more";

    // The same combination cannot be grabbed again under another id while it is held.
    EXPECT_FALSE(grabber_->Grab(f12_, kKeyModControl, 9)) << "held already";
    EXPECT_TRUE(grabber_->Ungrab(7));
    // Id 7 is already released, so a second Ungrab fails.
    EXPECT_FALSE(grabber_->Ungrab(7));
    EXPECT_EQ(Press("ctrl+F12", 0), Ids{});
    EXPECT_FALSE(grabber_->Grab(0, kKeyModControl, 10)) << "a key the keyboard does not have";
}

TEST_F(KeyGrab, LockKeysDoNotMatter)
{
    ASSERT_TRUE(grabber_->Grab(f12_, kKeyModControl, 7));
    struct Case {
        const char *locks;
    } cases[] = {{"Num_Lock"}, {"Caps_Lock"}, {"Num_Lock Caps_Lock"}};
    for (const Case &c : cases) {
        // Each lock is toggled on, the grab is tried, and then the lock is toggled off again, so
        // every case starts with the locks off.
        ASSERT_TRUE(PressKeys(server_.Display(), c.locks)); // on
        EXPECT_EQ(Press("ctrl+F12", 1), Ids{7}) << c.locks;
        ASSERT_TRUE(PressKeys(server_.Display(), c.locks)); // off again
    }
}

TEST_F(KeyGrab, ACombinationAnotherClientHoldsIsRefused)
{
    // A second grabber on the same display acts as another client.
    X11KeyGrabber other(server_.Display());
    ASSERT_TRUE(other.Grab(f12_, kKeyModControl | kKeyModShift, 1));
    EXPECT_FALSE(grabber_->Grab(f12_, kKeyModControl | kKeyModShift, 2));
    // The refused grab left nothing behind: the other client still gets the key ...
    ids_.clear();
    std::vector<uint32_t> others;
    other.SetPressedHandler([&](uint32_t Id) { others.push_back(Id); });
    ASSERT_TRUE(PressKeys(server_.Display(), "ctrl+shift+F12"));
    CollectPresses(other, 1, 3000);
    EXPECT_EQ(others, Ids{1});
    // Within 150 ms our grabber reports nothing.
    EXPECT_EQ(CollectPresses(*grabber_, 1, 150), 0);
    // ... and once it lets go, the combination is free.
    EXPECT_TRUE(other.Ungrab(1));
    EXPECT_TRUE(grabber_->Grab(f12_, kKeyModControl | kKeyModShift, 2));
    EXPECT_EQ(Press("ctrl+shift+F12", 1), Ids{2});
}

TEST(KeyGrabNoDisplay, EveryGrabFails)
{
    const char *saved = std::getenv("DISPLAY");
    // The value is copied before unsetenv, because the pointer getenv returned may not stay valid
    // afterwards; DISPLAY is only unset while none is constructed.
    const std::string keep = saved ? saved : "";
    unsetenv("DISPLAY");
    X11KeyGrabber none;
    if (saved)
        setenv("DISPLAY", keep.c_str(), 1);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(none.Grab(96, kKeyModControl, 1));
    EXPECT_EQ(none.KeyCodeOf(XK_F12), 0);
    EXPECT_EQ(none.ProcessPending(), 0);
    EXPECT_EQ(none.FileDescriptor(), -1);

    // A display number that is not served here.
    X11KeyGrabber unreachable(":9999");
    EXPECT_FALSE(unreachable.IsOpen());
    // A grabber built from a null display pointer fails its grabs as well.
    X11KeyGrabber borrowedNothing(nullptr, 0);
    EXPECT_FALSE(borrowedNothing.Grab(96, 0, 1));
}

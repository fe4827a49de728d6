// Hot-key values, their texts and the key list; the hot-key manager and the On/Off hot key on a
// private X server, pressed through XTEST.
#include <gtest/gtest.h>

#include "panel/HotKeyManager.h"
#include "panel/unOrvane_HotKey.h"
#include "platform/desktop/key_presses.h"
#include "platform/desktop/xvfb_fixture.h"

#include <X11/keysym.h>

#include <algorithm>
#include <set>

using namespace orvane;
using namespace orvane::testing;

// The expected values show the packing: the key code sits in the low bits and each modifier adds
// its own bit above them. Control adds 0x4000, so Ctrl+F12 is 0x4000 + 123 = 16507. Alt adds
// 0x8000 and Win adds 0x10000. All four together add 0x1E000, which leaves 0x2000 for Shift.
TEST(HotKeyValue, ComposesSplitsAndNamesCombinations)
{
    // Each case is checked both ways: GetHotKey must produce value, SeparateHotKey must give back
    // modifiers and key, and HotKeyToText must give text.
    struct Case {
        uint16_t modifiers, key;
        uint32_t value;
        const char *text;
    } cases[] = {
        {MOD_CONTROL, 123, 16507, "Ctrl+F12"},
        {MOD_SHIFT | MOD_CONTROL | MOD_ALT | MOD_WIN, 'A', 0x1E000 + 'A', "Ctrl+Shift+Alt+Win+A"},
        {MOD_ALT, 33, 0x8000 + 33, "Alt+Page Up"},
        {0, 96, 96, "Num 0"},
        {MOD_WIN, 166, 0x10000 + 166, "Win+Browser Back"},
        {0, 183, 183, "Start Application 2"},
        {MOD_CONTROL, 7, 0x4000 + 7, "Ctrl+"}, // a key without a name
        {0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        const uint32_t value = GetHotKey(c.modifiers, c.key);
        EXPECT_EQ(value, c.value) << c.text;
        // The outputs start at 0xFFFF, so a SeparateHotKey that left either one unwritten fails
        // even on the all-zero case.
        uint16_t modifiers = 0xFFFF, key = 0xFFFF;
        SeparateHotKey(value, modifiers, key);
        EXPECT_EQ(modifiers, c.modifiers) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
        EXPECT_EQ(HotKeyToText(value), c.text);
    }
    // The atom name is the fixed prefix followed by the packed value in decimal.
    EXPECT_EQ(HotKeyAtomName(16507), "HotKeyManagerHotKey16507");
    EXPECT_EQ(GetExtendedKeyName(172), "Browser Start/Home");
    // 184 has no extended name, so the result is an empty string rather than a failure.
    EXPECT_EQ(GetExtendedKeyName(184), "");
    // The second and third checks show that the result follows the argument's case: "ALT" gives
    // "WIN", and an empty argument falls to the upper-case form.
    EXPECT_EQ(WinKeyName("Alt"), "Win");
    EXPECT_EQ(WinKeyName("ALT"), "WIN");
    EXPECT_EQ(WinKeyName(""), "WIN");
}

// FillKeyCombo's list must start at Backspace, end with the media keys, hold no key twice, label
// each key the way HotKeyToText does, and map each key to a keysym.
TEST(HotKeyPage, KeyListAndComposedValue)
{
    const std::vector<TKeyComboItem> items = FillKeyCombo();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().Text, "Backspace");
    EXPECT_EQ(items.back().Text, "Start Application 2") << "the media keys come last";
    std::set<uint16_t> keys;
    for (const TKeyComboItem &item : items) {
        // insert's second member is false when the key is already in the set, which flags a
        // duplicate entry.
        EXPECT_TRUE(keys.insert(item.Key.Key).second) << item.Text << " twice";
        EXPECT_EQ(item.Text, HotKeyToText(item.Key.Key));
        // Every key offered can be asked of the X server.
        EXPECT_NE(VirtualKeyToKeySym(item.Key.Key), 0u) << item.Text;
    }
    // 16, 17 and 18 are the Shift, Control and Alt key codes; these are chosen through the check
    // boxes, not the key list.
    for (uint16_t modifier : {16, 17, 18})
        EXPECT_EQ(keys.count(modifier), 0u) << "a modifier alone is not offered";
    EXPECT_EQ(keys.count(123), 1u);

    const TPotentialKey f12{123};
    // The first flag is Control, since true alone gives 16507. A null key gives 0 even with all
    // four modifiers set.
    EXPECT_EQ(GetHotKeyFromControls(true, false, false, false, &f12), 16507u);
    EXPECT_EQ(GetHotKeyFromControls(false, false, false, false, &f12), 123u);
    EXPECT_EQ(GetHotKeyFromControls(true, true, true, true, &f12), 0x1E000u + 123);
    EXPECT_EQ(GetHotKeyFromControls(true, true, true, true, nullptr), 0u);
}

namespace {

// Each test gets its own Xvfb and a manager grabbing on that display. SetUp skips the test when
// the server or xdotool is missing, because Press needs both.
class HotKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server_.Running() || !HaveXdotool())
            GTEST_SKIP() << "Xvfb or xdotool is not available";
        man_ = std::make_unique<THotKeyManager>(
            std::make_unique<desktop::X11KeyGrabber>(server_.Display()));
        ASSERT_TRUE(man_->Grabber().IsOpen());
        // Each report is recorded as the pair (packed value, atom returned by AddHotKey).
        man_->OnHotKeyPressed = [this](uint32_t HotKey, uint16_t Index) {
            pressed_.push_back({HotKey, Index});
        };
    }
    using Presses = std::vector<std::pair<uint32_t, uint16_t>>;
    // Waits for Expected reports, then makes a short second collection for one more. A duplicate
    // report therefore shows up as a list longer than Expected, and Expected 0 still catches a
    // stray press.
    Presses Press(const std::string &Keys, int Expected)
    {
        pressed_.clear();
        EXPECT_TRUE(PressKeys(server_.Display(), Keys));
        CollectPresses(man_->Grabber(), Expected, 3000);
        CollectPresses(man_->Grabber(), 1, 150);
        return pressed_;
    }

    // server_ is declared first, so it is destroyed last, after the manager and its connection to
    // the display.
    Xvfb server_;
    std::unique_ptr<THotKeyManager> man_;
    Presses pressed_;
};

} // namespace

TEST_F(HotKeys, ARegisteredHotKeyIsReportedWithItsAtom)
{
    const uint32_t ctrlF12 = GetHotKey(MOD_CONTROL, 123), winA = GetHotKey(MOD_WIN | MOD_ALT, 'A');
    const uint16_t atom = man_->AddHotKey(ctrlF12);
    // The first atom is expected to be 0xC000 or higher, and the second must be non-zero and
    // different from it.
    ASSERT_GE(atom, 0xC000);
    const uint16_t atom2 = man_->AddHotKey(winA);
    ASSERT_NE(atom2, 0);
    EXPECT_NE(atom2, atom);
    EXPECT_EQ(Press("ctrl+F12", 1), (Presses{{ctrlF12, atom}}));
    // xdotool's "super" is the key reported as MOD_WIN.
    EXPECT_EQ(Press("alt+super+a", 1), (Presses{{winA, atom2}}));

    // A value already registered and a key with no keysym both make AddHotKey return 0, and
    // neither is added to the list.
    EXPECT_EQ(man_->AddHotKey(ctrlF12), 0) << "registered already";
    EXPECT_EQ(man_->AddHotKey(GetHotKey(MOD_CONTROL, 7)), 0) << "no such key";
    EXPECT_EQ(man_->HotKeys().size(), 2u);

    EXPECT_TRUE(man_->RemoveHotKey(ctrlF12));
    // A second removal of the same value finds nothing and returns false.
    EXPECT_FALSE(man_->RemoveHotKey(ctrlF12));
    EXPECT_EQ(Press("ctrl+F12", 0), Presses{});
    // The value can be registered again, under the same name.
    EXPECT_NE(man_->AddHotKey(ctrlF12), 0);
    // ClearHotKeys drops every entry and releases its grab, so neither combination is reported
    // afterwards.
    man_->ClearHotKeys();
    EXPECT_TRUE(man_->HotKeys().empty());
    EXPECT_EQ(Press("ctrl+F12", 0), Presses{});
    EXPECT_EQ(Press("alt+super+a", 0), Presses{});
}

TEST_F(HotKeys, TheOnOffHotKeyAndItsStatus)
{
    TOnOffHotKey onOff(*man_);
    EXPECT_EQ(onOff.Status(), "Not assigned");
    // Zero means no key: nothing is registered and the status stays "Not assigned".
    onOff.SetOnOffHotKey(0);
    EXPECT_EQ(onOff.Status(), "Not assigned");
    EXPECT_TRUE(man_->HotKeys().empty());

    const uint32_t ctrlF12 = GetHotKey(MOD_CONTROL, 123);
    onOff.SetOnOffHotKey(ctrlF12);
    EXPECT_EQ(onOff.Status(), "Current key: Ctrl+F12");
    const Presses p = Press("ctrl+F12", 1);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(onOff.IsOnOffHotKey(p[0].first));

    // Another program holds Ctrl+Shift+F12: refused, but kept to be stored and tried again.
    desktop::X11KeyGrabber other(server_.Display());
    // A second grabber on the same display takes Ctrl+Shift+F12 first, so the manager's grab of it
    // is refused.
    ASSERT_TRUE(
        other.Grab(other.KeyCodeOf(XK_F12), desktop::kKeyModControl | desktop::kKeyModShift, 1));
    const uint32_t taken = GetHotKey(MOD_CONTROL | MOD_SHIFT, 123);
    onOff.SetOnOffHotKey(taken);
    EXPECT_EQ(onOff.Status(), "Ctrl+Shift+F12 couldn't be assigned.");
    // The refused value is still returned, so it can be stored and tried again. The earlier
    // Ctrl+F12 was released before the attempt, as the empty list and the missed press show.
    EXPECT_EQ(onOff.OnOffHotKey(), taken);
    EXPECT_TRUE(man_->HotKeys().empty()) << "the previous key was given up";
    EXPECT_EQ(Press("ctrl+F12", 0), Presses{});

    onOff.SetOnOffHotKey(ctrlF12);
    onOff.Clear();
    EXPECT_EQ(onOff.Status(), "Not assigned");
    EXPECT_EQ(onOff.OnOffHotKey(), 0u);
    EXPECT_FALSE(onOff.IsOnOffHotKey(0));
    // A grab of Ctrl+F12 by the other connection succeeds only if Clear released it.
    EXPECT_TRUE(other.Grab(other.KeyCodeOf(XK_F12), desktop::kKeyModControl, 2))
        << "Clear released the key for others";
}

TEST(HotKeysWithoutX11, RegistrationFailsWithItsStatus)
{
    const char *saved = std::getenv("DISPLAY");
    const std::string keep = saved ? saved : "";
    // DISPLAY is unset only while the grabber is built and is restored at once, so later tests in
    // this process still see the server.
    unsetenv("DISPLAY");
    THotKeyManager man(std::make_unique<desktop::X11KeyGrabber>());
    if (saved)
        setenv("DISPLAY", keep.c_str(), 1);
    TOnOffHotKey onOff(man);
    onOff.SetOnOffHotKey(GetHotKey(MOD_CONTROL, 123));
    EXPECT_EQ(onOff.Status(), "Ctrl+F12 couldn't be assigned.");
    // Registration failed, yet the value 16507 (Ctrl+F12) is kept.
    EXPECT_EQ(onOff.OnOffHotKey(), 16507u);
    EXPECT_FALSE(man.WndProc(nullptr));
    // With no grabber at all, AddHotKey returns 0 instead of registering.
    THotKeyManager noGrabber(nullptr);
    EXPECT_EQ(noGrabber.AddHotKey(16507), 0);
}

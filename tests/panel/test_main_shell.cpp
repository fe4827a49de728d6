// The shell logic of the main window with a recording view: pages, menu, close requests, keys,
// priorities and the status line's colours and texts.
#include "panel/MainShell.h"
#include "panel/StatusColour.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Logs each view call as a string and mirrors its effect in fields (pages, pressed button,
// showing), so a test can check both the call order and the final state; Tray is the answer to
// HasNotificationArea.
class RecordingView : public IShellView {
public:
    void ShowOuterPage(int Index) override
    {
        Log("outer " + std::to_string(Index));
        Outer = Index;
    }
    void ShowControlPage(int Index) override
    {
        Log("control " + std::to_string(Index));
        Control = Index;
    }
    void SetPageButtonDown(int Index) override
    {
        Log("button " + std::to_string(Index));
        Button = Index;
    }
    bool IsShowing() override { return Showing; }
    void ShowAndBringToFront() override
    {
        Log("show");
        Showing = true;
    }
    void HideWindow() override
    {
        Log("hide");
        Showing = false;
    }
    bool HasNotificationArea() override { return Tray; }
    void SwitchOn() override { Log("on"); }
    void CloseWindow() override { Log("close"); }

    void Log(const std::string &s) { Calls.push_back(s); }
    // Returns the calls so far and leaves the log empty, so each case checks only its own calls.
    std::vector<std::string> Take() { return std::exchange(Calls, {}); }

    std::vector<std::string> Calls;
    bool Showing = false;
    bool Tray = true;
    int Outer = 0, Control = 0, Button = 0;
};

using Calls = std::vector<std::string>;

// Both control pages share outer page 0 and differ only in the button; 5 and -1 lie outside the
// pages and produce no call. SelectPage never touches the inner control page.
TEST(MainShell, SelectPageShowsTheOuterPageAndItsButtonOnly)
{
    RecordingView view;
    TMainShell shell(view);
    const struct {
        int index;
        Calls calls;
    } cases[] = {
        {pgControlAVI, {"outer 0", "button 0"}},
        {pgControlDV, {"outer 0", "button 1"}},
        {pgConnections, {"outer 1", "button 2"}},
        {pgOptions, {"outer 2", "button 3"}},
        {pgHelp, {"outer 3", "button 4"}},
        {5, {}},
        {-1, {}},
    };
    // One view and shell for all cases; Take clears the log between them.
    for (const auto &c : cases) {
        shell.SelectPage(c.index);
        EXPECT_EQ(view.Take(), c.calls) << c.index;
    }
}

TEST(MainShell, MenuItems)
{
    // Show/Hide depends on visibility: hidden gives show then "on", shown gives hide only. Page
    // items end with show and "on" even when already showing; the control items also pick the
    // inner page after the button. Exit only closes.
    const struct {
        const char *item;
        bool showing;
        Calls calls;
    } cases[] = {
        {"miShowHide", false, {"show", "on"}},
        {"miShowHide", true, {"hide"}},
        {"miConnections", false, {"outer 1", "button 2", "show", "on"}},
        {"miOptions", true, {"outer 2", "button 3", "show", "on"}},
        {"miAbout", false, {"outer 3", "button 4", "show", "on"}},
        {"miControlDV", false, {"outer 0", "button 1", "control 1", "show", "on"}},
        {"miControlAVI", true, {"outer 0", "button 0", "control 0", "show", "on"}},
        {"miExit", true, {"close"}},
    };
    for (const auto &c : cases) {
        // A fresh view and shell per case, so no showing state carries over.
        RecordingView view;
        TMainShell shell(view);
        view.Showing = c.showing;
        bool found = false;
        // Finds the item by name in the menu table; its Control flag picks which handler takes the
        // Tag, and found proves the name is in the table.
        for (const TTrayMenuItem &item : TrayMenuItems)
            if (item.Name == c.item) {
                found = true;
                if (item.Control)
                    shell.miControlClick(item.Tag);
                else
                    shell.miClick(item.Tag);
            }
        ASSERT_TRUE(found) << c.item;
        EXPECT_EQ(view.Take(), c.calls) << c.item << " showing " << c.showing;
    }
}

TEST(MainShell, LeftButtonsSwitchPagesWithoutShowing)
{
    RecordingView view;
    TMainShell shell(view);
    // Control-page buttons show outer page 0 and their inner page; the rest show only their outer
    // page. No button, show or "on" call appears.
    for (const TPageButton &b : PageButtons) {
        if (b.ControlPage)
            shell.buOpt0Click(b.Tag);
        else
            shell.buOpt_1_3_Click(b.Tag);
    }
    EXPECT_EQ(view.Take(), (Calls{"outer 0", "control 0", "outer 0", "control 1", "outer 1",
                                  "outer 2", "outer 3"}));
}

TEST(MainShell, CloseRequestsToggleUntilExit)
{
    RecordingView view;
    TMainShell shell(view);
    view.Showing = true;
    // With the window shown, a close request hides it and refuses the close.
    EXPECT_FALSE(shell.FormCloseQuery());
    EXPECT_FALSE(view.Showing);
    // A close request on the hidden window (the session manager's, say) shows it again.
    EXPECT_FALSE(shell.FormCloseQuery());
    EXPECT_TRUE(view.Showing);
    EXPECT_EQ(view.Take(), (Calls{"hide", "show", "on"}));

    // Exit closes the window once; afterwards close requests are accepted, and a second Exit adds
    // no call.
    shell.Exit();
    EXPECT_TRUE(shell.Exiting());
    EXPECT_TRUE(shell.FormCloseQuery());
    shell.Exit(); // once only
    EXPECT_EQ(view.Take(), (Calls{"close"}));
}

// Without a notification area the first close request is Exit: nothing touches the window,
// and a later Exit does not close it a second time.
TEST(MainShell, WithoutANotificationAreaACloseRequestIsExit)
{
    RecordingView view;
    view.Tray = false;
    view.Showing = true;
    TMainShell shell(view);
    // Tray is off, so the first close request is accepted and marks the shell exiting without any
    // view call.
    EXPECT_TRUE(shell.FormCloseQuery());
    EXPECT_TRUE(shell.Exiting());
    shell.Exit();
    EXPECT_EQ(view.Take(), Calls{});
}

// F1 always asks for help; Escape hides only when focus is in none of the three edit kinds, which
// keep the key; any other key does nothing.
TEST(MainShell, ShellKeys)
{
    const struct {
        TShellKey key;
        TFocusKind focus;
        TShellKeyAction action;
    } cases[] = {
        {TShellKey::F1, TFocusKind::Other, TShellKeyAction::ShowHelp},
        {TShellKey::F1, TFocusKind::SpinEdit, TShellKeyAction::ShowHelp},
        {TShellKey::Escape, TFocusKind::Other, TShellKeyAction::Hide},
        {TShellKey::Escape, TFocusKind::ShiftTimecodeEdit, TShellKeyAction::None},
        {TShellKey::Escape, TFocusKind::SpinEdit, TShellKeyAction::None},
        {TShellKey::Escape, TFocusKind::ComboBox, TShellKeyAction::None},
        {TShellKey::Other, TFocusKind::Other, TShellKeyAction::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TMainShell::FormKeyDown(c.key, c.focus), c.action)
            << int(c.key) << " " << int(c.focus);
}

TEST(MainShell, PriorityClasses)
{
    // Pairs of menu item and class value; -1 and 4 lie outside the four items and get 128, the
    // class of item 1.
    const int classes[][2] = {{0, 256}, {1, 128}, {2, 32}, {3, 64}, {-1, 128}, {4, 128}};
    for (const auto &c : classes)
        EXPECT_EQ(PriorityClassOf(c[0]), c[1]) << c[0];
    // Stronger classes run at lower nice values.
    EXPECT_LT(NiceOfPriorityClass(PRIORITY_REALTIME), NiceOfPriorityClass(PRIORITY_HIGH));
    EXPECT_LT(NiceOfPriorityClass(PRIORITY_HIGH), NiceOfPriorityClass(PRIORITY_NORMAL));
    EXPECT_LT(NiceOfPriorityClass(PRIORITY_NORMAL), NiceOfPriorityClass(PRIORITY_IDLE));
    // The normal class leaves nice at 0.
    EXPECT_EQ(NiceOfPriorityClass(PRIORITY_NORMAL), 0);
    // Only the real-time class may fall back on the real-time policy.
    for (int item = 0; item < 4; ++item)
        EXPECT_EQ(LevelOfPriorityClass(PriorityClassOf(item)).realtime, item == 0) << item;
}

// What the log and the status line say of a class: what the threads got, or the cause of a
// refusal and what would allow it.
TEST(MainShell, PriorityOutcomeTexts)
{
    using desktop::PriorityOutcome;
    using desktop::PriorityRoute;
    using desktop::ServiceAnswer;
    auto granted = [](PriorityRoute Route, int Threads, int Nice, bool Realtime) {
        PriorityOutcome o;
        o.ok = true;
        o.route = Route;
        o.threads = Threads;
        o.nice = Nice;
        o.realtime = Realtime;
        return o;
    };
    // Sets only the error fields, leaving ok and route untouched.
    auto refused = [](int Error, ServiceAnswer Service, std::string Why) {
        PriorityOutcome o;
        o.systemError = Error;
        o.service = Service;
        o.serviceError = std::move(Why);
        return o;
    };
    // Appears in all three logged refusals, so it is built once.
    const std::string capability =
        "the capability CAP_SYS_NICE (setcap cap_sys_nice=ep on the program)";
    const struct {
        PriorityOutcome outcome;
        std::string text;
    } grants[] = {
        {granted(PriorityRoute::RealtimeKit, 7, -10, false),
         "nice -10 on 7 threads through RealtimeKit"},
        {granted(PriorityRoute::System, 1, 19, false), "nice 19 on 1 thread"},
        {granted(PriorityRoute::RealtimeKit, 3, -20, true),
         "real-time on 3 threads through RealtimeKit"},
    };
    for (const auto &c : grants)
        EXPECT_EQ(desktop::DescribePriorityOutcome(c.outcome), c.text);

    // The log says it all; the status line, of a hundred characters or so, says the cause
    // and what would allow it first.
    const struct {
        int item;
        PriorityOutcome outcome;
        std::string logged, status;
    } refusals[] = {
        {2, refused(EACCES, ServiceAnswer::Absent, "no system bus"),
         "Priority \"Normal\" not set: the system refused it (Permission denied) and the "
         "real-time service RealtimeKit is not there (no system bus); the package rtkit, or " +
             capability + ", would allow it",
         "Priority \"Normal\" not set: needs the rtkit service or CAP_SYS_NICE"},
        {0, refused(EACCES, ServiceAnswer::Refused, "above the highest real-time priority"),
         "Priority \"RealTime\" not set: the system refused it (Permission denied) and RealtimeKit "
         "refused it too (above the highest real-time priority); " +
             capability + ", or RealtimeKit's limits raised, would allow it",
         "Priority \"RealTime\" refused by RealtimeKit; CAP_SYS_NICE would allow it (above the "
         "highest real-time priority)"},
        {-1, refused(EPERM, ServiceAnswer::NotAsked, ""),
         "Priority \"High - (Recommended)\" not set: the system refused it (Operation not "
         "permitted); " +
             capability + " would allow it",
         "Priority \"High - (Recommended)\" not set: Operation not permitted; CAP_SYS_NICE would "
         "allow it"},
    };
    for (const auto &c : refusals) {
        EXPECT_EQ(PriorityLogText(c.item, c.outcome), c.logged);
        EXPECT_EQ(PriorityRefusedText(c.item, c.outcome), c.status);
    }
    // A granted class logs its name, a colon and the same description DescribePriorityOutcome
    // gives.
    EXPECT_EQ(PriorityLogText(1, granted(PriorityRoute::System, 9, -10, false)),
              "Priority \"High - (Recommended)\": nice -10 on 9 threads");
}

TEST(StatusLine, KindColours)
{
    const struct {
        uint8_t kind;
        bool system;
        uint32_t rgb;
    } cases[] = {{0, false, 0x800080}, {1, false, 0xFF0000}, {2, false, 0x008000},
                 {3, false, 0x008000}, {4, true, 0},         {255, false, 0x008000}};
    for (const auto &c : cases) {
        const TStatusColour colour = StatusKindColour(TStatusKind(c.kind));
        EXPECT_EQ(colour.SystemButtonText, c.system) << int(c.kind);
        if (!c.system)
            EXPECT_EQ(colour.Rgb, c.rgb) << int(c.kind);
    }
}

// File names lose their folder: "/media/dv/take 1.avi" gives "take 1.avi". InvalidPath keeps the
// whole path, InvalidFileName the name as given; 23.976 is printed as is and 30 without decimals.
TEST(StatusLine, TextsNameFilesWithoutTheirFolder)
{
    using namespace status;
    const struct {
        std::string text, expected;
    } cases[] = {
        {FileNotExists("/media/dv/take 1.avi"), "File not Exists: take 1.avi"},
        {NotAValidDVFile("/a/b.avi"), "b.avi is not a valid DV file."},
        {NotAValidDVFile("plain.avi"), "plain.avi is not a valid DV file."},
        {UnsupportedFPS("/a/clip.avi", 23.976), "File clip.avi has unsupported FPS - 23.976"},
        {UnsupportedFPS("/a/clip.avi", 30), "File clip.avi has unsupported FPS - 30"},
        {CantOverride("/x/y_vnq.avi"), "Can't override y_vnq.avi. File is in use."},
        {CantGetInfo("/x/z.avi"), "Can't get info from z.avi"},
        {InvalidPath("/no/such"), "Invalid path: /no/such"},
        {InvalidFileName("a?b"), "Invalid file name: a?b"},
        {UsingCustomParams("Editor 1"), "Using custom parameters. Connection: Editor 1"},
        {std::string(SpecialAviDone), "Generation of special AVI comleted"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text, c.expected);
}

} // namespace
} // namespace orvane

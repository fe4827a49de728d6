// Hiding the clients' video windows on a private X server with a window manager: real client
// processes with their own windows, found by window id or by process and caption, moved off
// screen through the manager and back.
#include <gtest/gtest.h>

#include "connections/unOrvane_HideVW.h"
#include "platform/desktop/wm_fixture.h"
#include "platform/desktop/x11_windows.h"
#include "platform/desktop/xvfb_fixture.h"

#include <cstdlib>
#include <utility>

using namespace orvane;
using orvane::testing::WindowClient;
using P = std::pair<int, int>;

namespace {

// Each test gets its own private X server and window manager, and is skipped rather than failed
// when either cannot be started.
class HideVW : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server_.Running())
            GTEST_SKIP() << "Xvfb is not available";
        wm_ = std::make_unique<orvane::testing::WindowManager>(server_.Display());
        if (!wm_->Running())
            GTEST_SKIP() << "fluxbox is not available";
        // DISPLAY is pointed at the private server before any client or window helper is created,
        // so anything in this process that reads it talks to that server.
        setenv("DISPLAY", server_.Display().c_str(), 1);
        x_ = std::make_unique<desktop::X11Windows>(server_.Display());
        ASSERT_TRUE(x_->IsOpen());
    }
    // Starts a test window process at X,Y with the given caption and, when Child is given, a child
    // window. A failed start is recorded as a test failure, but the client is still returned so
    // the test goes on.
    std::unique_ptr<WindowClient> Client(int X, int Y, const std::string &Caption,
                                         const std::string &Child = std::string())
    {
        auto c = std::make_unique<WindowClient>(ORVANE_TEST_WINDOW, server_.Display(), X, Y,
                                                Caption, Child);
        EXPECT_TRUE(c->Started());
        return c;
    }
    // The window's screen position; when it cannot be read, a failure is recorded and (0,0) comes
    // back.
    P At(uint64_t Window)
    {
        P p{0, 0};
        EXPECT_TRUE(x_->ScreenPosition(Window, p.first, p.second));
        return p;
    }
    // The position the tests expect for a hidden window: home (120,80) becomes (-10120,-10080).
    // Mirroring twice gives the home position back.
    static P Mirror(P p) { return {-10000 - p.first, -10000 - p.second}; }
    // The job's record carries only the client's PID and video window; every other field keeps its
    // default.
    static THideVW Job(const WindowClient &C, uint64_t VideoWindow, uint8_t Type,
                       const std::string &Mask, uint8_t Mode)
    {
        TConnectionInfo record;
        record.PID = uint32_t(C.Pid());
        record.VideoWindow = VideoWindow;
        return THideVW::Create(record, Type, Mask, Mode);
    }

    orvane::testing::Xvfb server_;
    std::unique_ptr<orvane::testing::WindowManager> wm_;
    std::unique_ptr<desktop::X11Windows> x_;
};

} // namespace

TEST_F(HideVW, CaptionOfTheClientsProcessHidesAndRestoresItsWindow)
{
    auto editor = Client(120, 80, "Editor – Project 1", "Preview");
    auto other = Client(400, 300, "Editor – Project 2");
    const P home = At(editor->Top()), otherHome = At(other->Top());
    THideVWWorker worker;

    // The mask is upper case and the caption is not, yet the window is expected to move. The
    // second editor's caption also matches, but it belongs to another process.
    worker.Start(Job(*editor, 0, kHideTypeCaption, "EDITOR*", kHideModeHide));
    worker.Flush();
    EXPECT_EQ(At(editor->Top()), Mirror(home));
    EXPECT_EQ(At(other->Top()), otherHome) << "the mask matches, but another process owns it";
    EXPECT_EQ(worker.HiddenWindows(), (std::vector<THiddenWindow>{{editor->Top(), false}}));

    // Hiding an already hidden window again must not mirror it a second time, which would put it
    // back home, and must not list it twice.
    worker.Start(Job(*editor, 0, kHideTypeCaption, "EDITOR*", kHideModeHide));
    worker.Flush();
    EXPECT_EQ(At(editor->Top()), Mirror(home)) << "a second hide leaves it where it is";
    EXPECT_EQ(worker.HiddenWindows().size(), 1u);

    worker.Start(Job(*editor, 0, kHideTypeCaption, "EDITOR*", kHideModeRestore));
    worker.Flush();
    EXPECT_EQ(At(editor->Top()), home);
    EXPECT_TRUE(worker.HiddenWindows().empty());
    // With nothing recorded as hidden, the restore finds nothing to do.
    worker.Start(Job(*editor, 0, kHideTypeCaption, "EDITOR*", kHideModeRestore));
    worker.Flush();
    EXPECT_EQ(At(editor->Top()), home) << "a second restore leaves it where it is";
}

TEST_F(HideVW, TheClientsWindowIdMovesItsTopLevelWindow)
{
    auto editor = Client(60, 40, "Editor", "Video");
    const P home = At(editor->Top());
    // The video window inside the editor's window, and a top-level video window of its own.
    for (uint64_t video : {editor->Child(), editor->Top()}) {
        // Labels any failure with the pass it came from: the child window or the top-level window
        // as the job's window id.
        SCOPED_TRACE(video == editor->Top() ? "top-level video window" : "child video window");
        // A new worker for each pass, so nothing hidden in the first pass is still held in the
        // second.
        THideVWWorker worker;
        worker.Start(Job(*editor, video, kHideTypeInternal, "", kHideModeHide));
        worker.Flush();
        EXPECT_EQ(At(editor->Top()), Mirror(home));
        worker.Start(Job(*editor, video, kHideTypeInternal, "", kHideModeRestore));
        worker.Flush();
        EXPECT_EQ(At(editor->Top()), home);
    }
}

TEST_F(HideVW, RequestsTakeEffectInTheOrderTheyWereMade)
{
    auto editor = Client(200, 150, "Editor");
    const P home = At(editor->Top());
    THideVWWorker worker;
    // Without waiting in between: each move is done before the next request looks.
    for (uint8_t mode : {kHideModeHide, kHideModeHide, kHideModeRestore, kHideModeHide})
        worker.Start(Job(*editor, editor->Top(), kHideTypeInternal, "", mode));
    // The four queued requests run in order: hide, a repeated hide that changes nothing, restore,
    // hide. The window ends hidden.
    worker.Flush();
    EXPECT_EQ(At(editor->Top()), Mirror(home));
    // The second restore finds nothing held and leaves the window at home.
    worker.Start(Job(*editor, editor->Top(), kHideTypeInternal, "", kHideModeRestore));
    worker.Start(Job(*editor, editor->Top(), kHideTypeInternal, "", kHideModeRestore));
    worker.Flush();
    EXPECT_EQ(At(editor->Top()), home);
}

TEST_F(HideVW, ExitBringsBackEveryWindowItHid)
{
    auto first = Client(100, 100, "First editor");
    auto second = Client(500, 200, "Second editor", "Video");
    auto third = Client(300, 400, "Third editor");
    const P h1 = At(first->Top()), h2 = At(second->Top()), h3 = At(third->Top());
    {
        THideVWWorker worker;
        worker.Start(Job(*first, 0, kHideTypeCaption, "first*", kHideModeHide));
        worker.Start(Job(*second, second->Child(), kHideTypeInternal, "", kHideModeHide));
        worker.Start(Job(*third, 0, kHideTypeCaption, "third*", kHideModeHide));
        // The third window is hidden and restored before the hand move, so the worker no longer
        // holds it when RestoreHidden runs.
        worker.Start(Job(*third, 0, kHideTypeCaption, "third*", kHideModeRestore));
        worker.Flush();
        ASSERT_EQ(At(first->Top()), Mirror(h1));
        ASSERT_EQ(At(second->Top()), Mirror(h2));
        // The user moves the third window off screen by hand: not the program's to bring back.
        ASSERT_TRUE(x_->MoveOrigin(third->Top(), -10400, 300));
        // Brings back only the windows the worker still records as hidden: the first and the
        // second, through the second's child video window.
        worker.RestoreHidden();
        worker.Flush();
        EXPECT_EQ(At(first->Top()), h1);
        EXPECT_EQ(At(second->Top()), h2);
        EXPECT_EQ(At(third->Top()), P(-10400, 300));
        EXPECT_TRUE(worker.HiddenWindows().empty());

        // Left hidden on purpose; only the worker's destruction at the end of the block can bring
        // it back.
        worker.Start(Job(*first, 0, kHideTypeCaption, "first*", kHideModeHide));
    } // the worker's end brings back what is still hidden, even without being asked
    EXPECT_EQ(At(first->Top()), h1);
    EXPECT_EQ(At(third->Top()), P(-10400, 300));
    (void)h3;
}

TEST_F(HideVW, NothingFoundMovesNothing)
{
    auto editor = Client(150, 120, "Editor", "Preview");
    const P home = At(editor->Top());
    struct Case {
        const char *what;
        uint32_t pid;
        uint64_t video;
        uint8_t type;
        const char *mask;
    };
    const uint32_t pid = uint32_t(editor->Pid());
    // Each case should find no window to move. The unknown hide type is given the editor's real
    // top-level window, so only the type can stop it.
    const Case cases[] = {
        {"no window id", pid, 0, kHideTypeInternal, "*"},
        {"a window id that does not exist", pid, 0x7FFFFFF, kHideTypeInternal, "*"},
        {"no caption matches", pid, 0, kHideTypeCaption, "*render*"},
        {"an empty mask", pid, 0, kHideTypeCaption, ""},
        {"another process", pid + 100000, 0, kHideTypeCaption, "*"},
        {"no process", 0, 0, kHideTypeCaption, "*"},
        {"an unknown hide type", pid, editor->Top(), 2, "*"},
    };
    THideVWWorker worker;
    for (const Case &c : cases) {
        TConnectionInfo record;
        record.PID = c.pid;
        record.VideoWindow = c.video;
        worker.Start(THideVW::Create(record, c.type, c.mask, kHideModeHide));
        // Flushed after each case, so a wrong move is seen against the case that caused it.
        worker.Flush();
        EXPECT_EQ(At(editor->Top()), home) << c.what;
    }
    EXPECT_TRUE(worker.HiddenWindows().empty());
}

TEST_F(HideVW, AJobKeepsWhatItTookFromTheRecord)
{
    auto editor = Client(80, 90, "Editor");
    const P home = At(editor->Top());
    THideVWWorker worker;
    {
        auto record = std::make_unique<TConnectionInfo>();
        record->PID = uint32_t(editor->Pid());
        std::string mask = "edit*";
        worker.Start(THideVW::Create(*record, kHideTypeCaption, mask, kHideModeHide));
        // The record is freed and the mask changed after Create but before the job runs. The
        // window still moves by "edit*", so the job must have kept its own PID and mask.
        record.reset(); // the connection is gone before the job runs
        mask = "nothing";
    }
    worker.Flush();
    EXPECT_EQ(At(editor->Top()), Mirror(home));
}

TEST_F(HideVW, AWindowHeldForTwoConnectionsComesBackWhenNeitherHoldsIt)
{
    auto editor = Client(140, 110, "Editor");
    auto byHand = Client(420, 260, "Other editor");
    const P home = At(editor->Top());
    // Builds a hide job tied to a connection ID, which RestoreHidden(ID) uses to release that
    // connection's hold.
    auto job = [](const WindowClient &C, int32_t ConnID, uint8_t Mode) {
        TConnectionInfo record;
        record.ID = ConnID;
        record.PID = uint32_t(C.Pid());
        record.VideoWindow = C.Top();
        return THideVW::Create(record, kHideTypeInternal, "", Mode);
    };
    THideVWWorker worker;
    // Two timelines of one editor: the second hide finds the window off screen already.
    worker.Start(job(*editor, 1, kHideModeHide));
    worker.Start(job(*editor, 2, kHideModeHide));
    // Releases connection 1 only. Connection 3 never hid anything, so its release moves nothing.
    worker.RestoreHidden(1);
    worker.RestoreHidden(3); // holds nothing
    worker.Flush();
    EXPECT_EQ(At(editor->Top()), Mirror(home)) << "connection 2 still holds it";
    // With its last holder gone, the window comes back and the hidden list empties.
    worker.RestoreHidden(2);
    worker.Flush();
    EXPECT_EQ(At(editor->Top()), home);
    EXPECT_TRUE(worker.HiddenWindows().empty());

    // A hide that finds a window off screen by someone else's hand does not make it ours.
    ASSERT_TRUE(x_->MoveOrigin(byHand->Top(), -10400, 300));
    // The window is already off screen when this hide runs. The worker does not record it, so
    // releasing connection 4 leaves it where the user put it.
    worker.Start(job(*byHand, 4, kHideModeHide));
    worker.RestoreHidden(4);
    // Restoring a window brought back already, and one that was never hidden, moves nothing.
    worker.RestoreHidden(2);
    worker.Flush();
    EXPECT_EQ(At(byHand->Top()), P(-10400, 300));
    EXPECT_EQ(At(editor->Top()), home);

    // An explicit restore (the row's Hide switched off) brings it back whoever holds it.
    worker.Start(job(*editor, 1, kHideModeHide));
    worker.Start(job(*editor, 2, kHideModeHide));
    worker.Start(job(*editor, 2, kHideModeRestore));
    worker.Flush();
    EXPECT_EQ(At(editor->Top()), home);
    EXPECT_TRUE(worker.HiddenWindows().empty());
}

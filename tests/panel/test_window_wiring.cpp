// The real window with its real player, connections host and the virtual deck: every stored
// option control and every button of the play and timecode panels, what is done to it and
// the effect where it lands (engine, player, the frame the deck shows, the value a restarted
// window finds). A control whose effect is missing fails its row.
#include "capture/CaptureFileName.h"
#include "connections/ConnectionRecords.h"
#include "connections/TimecodeEdit.h"
#include "deck_window_fixture.h"
#include "panel/AVIGenPage.h"
#include "panel/CapturePageHostQt.h"
#include "panel/MainShell.h"
#include "panel/RadioGroup.h"
#include "panel/TrackBarEx.h"
#include "panel/pages/CapturePanel.h"
#include "panel/pages/ConnectionsPage.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/EditorOptionsBox.h"
#include "panel/pages/OptCapturePage.h"
#include "panel/pages/OptConnectionsPage.h"
#include "panel/pages/OptDVDevicePage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/pages/TopBar.h"
#include "platform/automation/named_mutex.h"
#include "support/wait_until.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <set>
#include <unistd.h>

namespace orvane {
namespace {

using testing::kFT;

// Shorthand over the live window for the rows below. Each accessor goes through w_ on every call
// and keeps no reference of its own. ShuttleIdle is true only when both the window timer (Timer)
// and the clock timer (Timer2) are stopped.
class WindowWiring : public testing::DeckWindow {
protected:
    TControlAVIPage &Page() { return *w_->tsControlAVI; }
    TTimecodePanel &Timecodes() { return *w_->paTimeCodes; }
    TConnectionsHost &Host() { return w_.App().Core().Host(); }
    TSeekTimer &Timer() { return *w_.App().Core().FSeekTimer; }
    TSeekTimer2 &Timer2() { return *w_.App().Core().FSeekTimer2; }
    bool ShuttleIdle() { return !Timer().Enabled() && !Timer2().Active(); }
    // Typed into a timecode edit and committed with Enter.
    static void Type(QLineEdit *Edit, const char *Text)
    {
        // Focus is set first so the edit is the focused widget when Return commits it.
        Edit->setFocus();
        Edit->setText(QString::fromLatin1(Text));
        QTest::keyClick(Edit, Qt::Key_Return);
    }
};

// One line of a wiring table. The three strings only build the failure message. act does what a
// user would do, and check reports whether the effect arrived; a check may wait, and may also
// reset state for the rows after it. The rows share one window, so each row starts from whatever
// the row before it left.
struct Row {
    const char *control;
    const char *action;
    const char *effect;
    std::function<void()> act;
    std::function<bool()> check;
};

TEST_F(WindowWiring, EveryPlayAndTimecodeButtonReachesWhatItDrives)
{
    // The rows start on the opened file at frame 0 and take frame 49 as its last frame.
    ASSERT_TRUE(OpenFile());
    TControlAVIPage &p = Page();
    TTimecodePanel &tc = Timecodes();
    TTimecodes &times = Host().Timecodes();
    // Returns a closure rather than clicking, so the click happens when the row acts, not while
    // the table is being built.
    auto click = [](QAbstractButton *B) { return [B] { QTest::mouseClick(B, Qt::LeftButton); }; };
    // Shared by rows: set in an act and read in a check. That is why the lambdas capture by
    // reference.
    size_t deckMark = 0;
    // Order matters: StepPriv returns to 0 only after StepNext reached 1, and Pause follows Play.
    // Timecodes are seconds.frames at 25 frames a second, so 00:00:01.05 is 25 + 5 = 30 and
    // 00:00:00.07 is 7.
    const Row rows[] = {
        {"buStepNext", "click", "the deck shows frame 1", click(p.buStepNext),
         [&] { return ShowsFrame(1); }},
        {"buStepPriv", "click", "the deck shows frame 0", click(p.buStepPriv),
         [&] { return ShowsFrame(0); }},
        {"buSeekLast", "click", "the deck shows the last frame", click(p.buSeekLast),
         [&] { return ShowsFrame(49); }},
        {"buSeekFirst", "click", "the deck shows frame 0", click(p.buSeekFirst),
         [&] { return ShowsFrame(0); }},
        {"buPlay", "click", "speed 10 on the clock timer, the picture runs", click(p.buPlay),
         [&] {
             // Play sets speed 10 on the clock timer. Waiting for frame 5 or later proves the
             // picture really runs, not just that the timer is on.
             return p.tbSpeed->value() == 10 && Timer2().Active() &&
                    WaitFor([&] { return Shown() >= 5; });
         }},
        {"buPause", "click", "speed 0, no shuttle timer", click(p.buPause),
         [&] { return p.tbSpeed->value() == 0 && ShuttleIdle(); }},
        {"buChangePlayDir", "click at speed 5", "speed -5 on the window timer",
         [&] {
             // Speed 5 gives the direction button something to flip: 5 becomes -5, and a negative
             // speed is expected on the window timer, not on the clock timer.
             p.tbSpeed->setValue(5);
             QTest::mouseClick(p.buChangePlayDir, Qt::LeftButton);
         },
         [&] { return p.tbSpeed->value() == -5 && Timer().Enabled() && Timer().Speed() == -5; }},
        {"tbSpeed", "to 20", "the picture runs to the end, where the timers stop",
         [&] { p.tbSpeed->setValue(20); },
         [&] {
             // At speed 20 the shuttle reaches frame 49 and both timers stop, but the bar keeps
             // 20. The next row relies on that speed to run again from the start.
             return ShowsFrame(49) && WaitFor([&] { return Play().StoppedAtEnd(); }) &&
                    ShuttleIdle() && p.tbSpeed->value() == 20;
         }},
        {"buSeekFirst", "click at speed 20", "the shuttle runs again from the start",
         click(p.buSeekFirst),
         [&] {
             // The row waits until the shuttle has moved past frame 0, then puts the speed back to
             // 0 so the later rows start from a still picture. The result is returned only after
             // that reset.
             const bool ran = WaitFor([&] { return Timer().Enabled() && Shown() > 0; });
             p.tbSpeed->setValue(0);
             return ran;
         }},
        {"TB", "key End", "the deck shows the last frame",
         [&] {
             // The bar needs focus for End to reach it. End moves the bar to TBMax, which seeks
             // the player to the last frame.
             p.TB->setFocus();
             QTest::keyClick(p.TB, Qt::Key_End);
         },
         // The bar follows the player's report at the next screen refresh.
         [&] { return ShowsFrame(49) && WaitFor([&] { return p.TB->value() == TBMax; }); }},
        {"TB", "key Home", "the deck shows frame 0", [&] { QTest::keyClick(p.TB, Qt::Key_Home); },
         [&] { return ShowsFrame(0); }},
        {"buStartPlayFile", "click with Capture and Stop enabled",
         "the file opens again at frame 0, Capture and Stop disabled",
         [&] {
             // Stepping to frame 1 first makes the reopen visible as a return to frame 0. Enabling
             // the capture buttons makes their disabling observable. The result of ShowsFrame(1)
             // is not used; the call only waits.
             QTest::mouseClick(p.buStepNext, Qt::LeftButton);
             ShowsFrame(1);
             w_.App().CaptureHost().EnableCaptureButtons(true);
             QTest::mouseClick(p.buStartPlayFile, Qt::LeftButton);
         },
         [&] {
             return !w_->paCapture->buCapturePlay->isEnabled() &&
                    !w_->paCapture->buCaptureStop->isEnabled() &&
                    WaitFor([&] { return Play().IsPlayerReady(); }) && ShowsFrame(0);
         }},
        {"edTimeCodeDV", "type 00:00:01.05, Enter", "the deck shows frame 30",
         [&] { Type(tc.edTimeCodeDV, " 00:00:01.05"); }, [&] { return ShowsFrame(30); }},
        {"edTimeCodeShift", "type 00:00:00.07, Enter", "Ext 0 + Shift 7: the deck shows frame 7",
         [&] { Type(tc.edTimeCodeShift, " 00:00:00.07"); },
         [&] { return ShowsFrame(7) && times.ShiftTime == 7 * kFT; }},
        {"buLockShift", "click down while the shuttle runs",
         "shuttle 0, play controls, DV and Shift disabled; \"Rewind when stop\" not",
         [&] {
             // Speed 3 starts the shuttle, so the lock is seen to stop it. The lock disables the
             // play controls and the DV and Shift panels but leaves "Rewind when stop" enabled.
             p.tbSpeed->setValue(3);
             QTest::mouseClick(tc.buLockShift, Qt::LeftButton);
         },
         [&] {
             return times.ShiftLocked() && p.tbSpeed->value() == 0 && ShuttleIdle() &&
                    !p.paPlayCtrls->isEnabled() && !tc.paTimeCodeDV->isEnabled() &&
                    !tc.paTimeCodeShift->isEnabled() && p.ckRewindWhenStop->isEnabled();
         }},
        {"buPlay, Alt+1, Ctrl+End", "while locked", "nothing moves the picture",
         [&] {
             deckMark = Deck()->ReceivedCount();
             QTest::mouseClick(p.buPlay, Qt::LeftButton);
             // One key chord and one menu action, each of which could move the picture. Neither
             // may move it while the Shift is locked.
             QTest::keyPress(w_->laStat, Qt::Key_1, Qt::AltModifier);
             // The menu entry is found by its object name, miVK_END, which is the Ctrl+End of the
             // row's label.
             for (QAction *a : w_.App().PlayUI().miVK)
                 if (a->objectName() == "miVK_END")
                     a->trigger();
         },
         [&] {
             // A fixed wait, because success here is that no event comes. The deck must still show
             // 7 (Ext 0 + Shift 7 from the Shift row), and the bar must not be at its end.
             QTest::qWait(200); // nothing to wait for: the picture must stay
             return p.tbSpeed->value() == 0 && ShuttleIdle() && Shown() == 7 &&
                    p.TB->value() != TBMax;
         }},
        {"buOpenStartPlayFile", "open the file again while locked", "the deck keeps Ext + Shift",
         [&] {
             // The mark lets the check see that the reopen really reached the deck before it
             // compares the frame.
             deckMark = Deck()->ReceivedCount();
             QTest::mouseClick(p.buOpenStartPlayFile, Qt::LeftButton);
             QFileDialog *dialog = w_.App().PlayUI().odPlayFileName();
             dialog->selectFile(QString::fromStdString(dv_));
             // accept is invoked by name on the window's own file dialog, as confirming it would.
             QMetaObject::invokeMethod(dialog, "accept");
         },
         [&] {
             return WaitFor([&] { return Deck()->ReceivedCount() > deckMark; }) &&
                    WaitFor([&] { return Play().IsPlayerReady(); }) && ShowsFrame(7) &&
                    times.ShiftLocked();
         }},
        {"buLockShift", "click up", "the play controls work again",
         [&] {
             // Unlocking and then stepping from 7 to 8 proves the play controls drive the player
             // again.
             QTest::mouseClick(tc.buLockShift, Qt::LeftButton);
             QTest::mouseClick(p.buStepNext, Qt::LeftButton);
         },
         [&] { return !times.ShiftLocked() && p.paPlayCtrls->isEnabled() && ShowsFrame(8); }},
    };
    // EXPECT rather than ASSERT, so a broken row does not hide the rows after it. The trace names
    // the row in each failure.
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.control) + ": " + r.action);
        r.act();
        EXPECT_TRUE(r.check()) << r.control << " " << r.action << ": wanted " << r.effect;
    }
}

// Every stored option control: set away from its design value through the control, the
// effect seen where the control acts, and both again in a restarted window.
TEST_F(WindowWiring, EveryStoredOptionControlReachesWhatItDrivesAndSurvivesARestart)
{
    // These helpers fetch through Host() and w_ on every call, so the checks run after Restart
    // reach whatever the window holds then.
    auto list = [this]() -> TConnectionList & { return Host().List(); };
    auto engine = [this]() -> TSyncEngine & { return Host().Engine(); };
    auto editor = [this] { return w_.App().PlayUI().EditorOptions; };
    const std::string capFolder = dir_ / "caps";
    // Without this baseline, a request made before the row acted would satisfy the priority check.
    size_t priorityAsked = 0; // the requests the path had before the row acted
    // The ckAutoSelPlaying row acts not at all. It checks that choosing Seeking left Playing
    // unchecked.
    const Row rows[] = {
        {"ckAutoSelLastActiveCon", "uncheck", "the list no longer selects the last active",
         [&] { w_->tsConn->ckAutoSelLastActiveCon->click(); },
         [&] { return !list().AutoSelLastActiveCon(); }},
        {"ckAutoSelLastNewCon", "check", "the list selects a last active new connection",
         [&] { w_->tsConn->ckAutoSelLastNewCon->click(); },
         [&] { return list().AutoSelLastNewCon(); }},
        {"ckAutoSelSeeking", "choose", "any report makes a connection active",
         [&] { w_->tsConn->ckAutoSelSeeking->click(); },
         [&] { return list().ActiveWhenSeeking(); }},
        {"ckAutoSelPlaying", "left for Seeking", "not only playing reports count", [] {},
         [&] { return !w_->tsConn->ckAutoSelPlaying->isChecked() && list().ActiveWhenSeeking(); }},
        {"ckVSTOnlyActive", "check", "the list shows only active rows",
         [&] { w_->tsConn->ckVSTOnlyActive->click(); }, [&] { return list().OnlyActive(); }},
        {"buShowConnOptions", "click up", "the options panel is hidden",
         [&] { w_->tsConn->buShowConnOptions->click(); },
         [&] { return w_->tsConn->paConnOptions->isHidden(); }},
        {"ckStopWhenRelease", "uncheck", "releasing the speed bar leaves the speed",
         [&] { w_->tsControlAVI->ckStopWhenRelease->click(); },
         [&] {
             // Setting speed 4 and emitting the end of change stands in for the user letting go of
             // the bar. With the option unchecked the speed must stay 4. It is then set back to 0
             // so the shuttle does not run on into the rows that follow.
             w_->tsControlAVI->tbSpeed->setValue(4);
             emit w_->tsControlAVI->tbSpeed->OnEndOfChange();
             const bool kept = w_->tsControlAVI->tbSpeed->value() == 4;
             w_->tsControlAVI->tbSpeed->setValue(0);
             return kept;
         }},
        {"ckShowRewindWhenStop", "check", "\"Rewind when stop\" is shown",
         [&] { editor()->ckShowRewindWhenStop->click(); },
         [&] { return w_->tsControlAVI->ckRewindWhenStop->isVisibleTo(w_->tsControlAVI); }},
        {"ckRewindWhenStop", "check", "the sync engine rewinds at a stop",
         [&] { w_->tsControlAVI->ckRewindWhenStop->click(); },
         [&] { return engine().Rewind.RewindWhenStop; }},
        {"edRewindWhenStopSkip", "3", "the engine drops 3 reports after a rewind",
         [&] { editor()->edRewindWhenStopSkip->setValue(3); },
         [&] { return engine().Rewind.RewindSkipMax == 3; }},
        {"edRewindWhenStopJump", "2", "the engine rewinds to 2 frames after the segment start",
         [&] { editor()->edRewindWhenStopJump->setValue(2); },
         [&] { return engine().Rewind.RewindJump == 2; }},
        {"ckVDTShowAllCapDev", "check", "the device list shows every capture device",
         [&] { w_->tsOptDVTransport->ckVDTShowAllCapDev->click(); },
         [&] { return w_.App().PlayUI().DeviceList().ShowAll(); }},
        {"edSyncOffset", "3", "the engine leads by 3 frames",
         [&] { w_->tsOptConnections->edSyncOffset->setValue(3); },
         [&] { return engine().Params.SyncOffset == 3; }},
        {"edSyncSensitivity", "4", "the engine counts 4 frames as playing",
         [&] { w_->tsOptConnections->edSyncSensitivity->setValue(4); },
         [&] { return engine().Params.SyncSensitivity == 4; }},
        {"cbOPTPriority", "Normal", "the process's priority path is asked for normal",
         [&] {
             // Index 2 is chosen. The expected level is derived from index 2 the same way, and a
             // new request must end the list of requests made so far.
             priorityAsked = testing::TestPriority().Levels().size();
             w_->tsOptGeneral->cbOPTPriority->setCurrentIndex(2);
         },
         [&] {
             const desktop::PriorityLevel normal{NiceOfPriorityClass(PriorityClassOf(2)), false};
             return w_->tsOptGeneral->cbOPTPriority->currentIndex() == 2 && testing::WaitUntil([&] {
                        const auto asked = testing::TestPriority().Levels();
                        return asked.size() > priorityAsked && asked.back() == normal;
                    });
         }},
        {"ckShowConnectionsActivity", "uncheck", "the list draws no activity flashes",
         [&] { w_->tsOptGeneral->ckShowConnectionsActivity->click(); },
         [&] { return !list().ShowActivity(); }},
        {"edDefSpAviName", "*_edit", "special AVI names follow the pattern",
         [&] { w_->tsOptGeneral->edDefSpAviName->setText(QStringLiteral("*_edit")); },
         [&] {
             // rfind(x, 0) == 0 is a starts-with test. With the pattern *_edit, the file
             // /clips/reel.avi gives a name that begins with reel_edit.
             return w_.App().AVIGen().MakeSpecialAVIName("/clips/reel.avi").rfind("reel_edit", 0) ==
                    0;
         }},
        {"ckWin2KComp", "check", "the player repeats the shown frame",
         [&] { editor()->ckWin2KComp->click(); }, [&] { return Play().Win2KComp(); }},
        {"rgCapFileType", "Type-1", "the capture writes Type-1 files",
         [&] {
             // SetItemIndex alone does not count as a click, so OnClick is emitted as a user's
             // click would emit it.
             w_->tsOptCature->rgCapFileType->SetItemIndex(1);
             emit w_->tsOptCature->rgCapFileType->OnClick();
         },
         [&] { return w_.App().CapturePage().FCapFileType == 1; }},
        {"edDefCapFolder", "a folder", "captures are named in that folder",
         [&] { w_->tsOptCature->edDefCapFolder->setText(QString::fromStdString(capFolder)); },
         [&] { return w_.App().CaptureHost().CaptureNameInputs().DefCapFolder == capFolder; }},
        {"edDefCapName", "Reel", "captures are named Reel",
         [&] { w_->tsOptCature->edDefCapName->setText(QStringLiteral("Reel")); },
         [&] { return w_.App().CaptureHost().CaptureNameInputs().DefCapName == "Reel"; }},
        {"buOnTop", "click down", "the window stays on top", [&] { w_->paTop->buOnTop->click(); },
         [&] { return w_->OnTop().KTop(); }},
    };
    // A stored control without a row is a wiring nobody looks at.
    std::set<std::string> named;
    // Every registry option control needs a row. named is a set, so two rows for one control count
    // once. With every registry name present, equal sizes leave no row that names a control
    // outside the registry.
    for (const Row &r : rows)
        named.insert(r.control);
    for (const reg::OptionControl &c : reg::OptionControls)
        EXPECT_TRUE(named.count(std::string(c.Name))) << c.Name << " has no row";
    EXPECT_EQ(named.size(), reg::OptionControls.size());

    for (const Row &r : rows) {
        r.act();
        EXPECT_TRUE(r.check()) << r.control << " " << r.action << ": wanted " << r.effect;
    }
    // Rebased so the check after the restart needs a fresh priority request from the restarted
    // window.
    priorityAsked = testing::TestPriority().Levels().size();
    Restart();
    // Only the checks run again here: each effect must come back from the stored values alone.
    for (const Row &r : rows)
        EXPECT_TRUE(r.check()) << r.control << " after a restart: wanted " << r.effect;
}

// An editor reports far more often than a screen refreshes: the timecode edits and the
// position bar change at most once per refresh, and what they end on is the newest report.
TEST_F(WindowWiring, AFloodOfReportsEndsOnTheNewestTimeAndRefreshesAtMostOncePerFrame)
{
    // Served straight on the host, not over the bus, with this process as the client. Serve writes
    // the new connection's ID back into the call, and std::get reads it from there.
    TOrvaneTransportCall hello = THalloCall{
        .Desc = "Editor", .ConnType = "Filter", .AVIFileName = special_, .PID = uint32_t(getpid())};
    ASSERT_EQ(Host().Serve(hello, std::nullopt), S_OK);
    const int32_t id = std::get<THalloCall>(hello).ID;
    // Holding the connection's named mutex for the whole test marks the client as alive.
    automation::NamedMutex alive;
    ASSERT_EQ(alive.Acquire(ConnectionMutexName(id)), automation::NamedMutex::Status::Owned);
    TOrvaneTransportCall segment = TNewSegmentCall{.ID = id, .Rate = 1};
    ASSERT_EQ(Host().Serve(segment, std::nullopt), S_OK);
    // The editor is selected, its file open and the Shift locked at the stored 10 frames. No
    // report follows the lock: a second report of the same frame, served before the player has
    // reported the first one's step, would step once more.
    ASSERT_TRUE(WaitFor([&] {
        // Each pass serves one report at frame 1 until the Shift locks. Once it has locked, no
        // further report is sent.
        if (Host().Timecodes().ShiftLocked())
            return true;
        TOrvaneTransportCall receive =
            TReceiveCall{.ID = id, .pTimeStart = kFT, .pTimeEnd = 0, .LinkID = {}};
        Host().Serve(receive, std::nullopt);
        return false;
    }));
    ASSERT_TRUE(ShowsFrame(1 + testing::kShiftFrames));

    QLineEdit *ext = Timecodes().edTimeCodeExt;
    QLineEdit *dv = Timecodes().edTimeCodeDV;
    int extChanges = 0, dvChanges = 0, barChanges = 0;
    QObject::connect(ext, &QLineEdit::textChanged, [&] { ++extChanges; });
    QObject::connect(dv, &QLineEdit::textChanged, [&] { ++dvChanges; });
    QObject::connect(Page().TB, &QSlider::valueChanged, [&] { ++barChanges; });
    QElapsedTimer elapsed;
    elapsed.start();
    // Back to back, as a client on the bus calls: each call served in its own pass of the loop.
    constexpr int kReports = 400;
    int64_t last = 0;
    // i * 7 % 37 jumps around 0 to 36 frames, and since 7 and 37 share no factor, every 37 reports
    // visit every value. For i = 400 it gives 2800 - 37 * 75 = 25, so last is 25 frames.
    for (int i = 1; i <= kReports; ++i) {
        last = (i * 7 % 37) * kFT;
        TOrvaneTransportCall receive =
            TReceiveCall{.ID = id, .pTimeStart = last, .pTimeEnd = 0, .LinkID = {}};
        ASSERT_EQ(Host().Serve(receive, std::nullopt), S_OK);
        // One pass of the event loop per call, as calls arriving from a client on the bus are
        // served.
        QCoreApplication::processEvents();
    }
    const QString extWanted =
        QString::fromStdString(TimecodeEditText(stdPAL, last)); // Ext = the newest sample
    EXPECT_TRUE(WaitFor([&] { return ext->displayText() == extWanted; }))
        << ext->displayText().toStdString() << ", wanted " << extWanted.toStdString();
    // The player ends where the newest report sent it: Ext + Shift, its DV edit and bar there.
    const long frame = long(last / kFT) + testing::kShiftFrames;
    ASSERT_TRUE(ShowsFrame(frame));
    const QString dvWanted = QString::fromStdString(TimecodeEditText(stdPAL, frame * kFT));
    EXPECT_TRUE(WaitFor([&] {
        return dv->displayText() == dvWanted &&
               Page().TB->value() == Play().PositionToBar(frame * kFT);
    })) << dv->displayText().toStdString()
        << ", wanted " << dvWanted.toStdString();
    // The refresh period is in milliseconds; at 60 Hz it is 16.67. The +2 allows a partial refresh
    // at each end: 500 ms gives 30 + 2 = 32 allowed changes. The elapsed time also counts the
    // waits above.
    const double period = 1000.0 / w_->screen()->refreshRate();
    const int refreshes = int(double(elapsed.elapsed()) / period) + 2;
    EXPECT_LE(extChanges, refreshes) << "of " << kReports << " reports";
    EXPECT_LE(dvChanges, refreshes);
    EXPECT_LE(barChanges, refreshes);
}

// A window hidden in the notification area or minimized is seen by nobody: while the player
// moves, its times and bar are not laid out at every frame, and the moment it is seen again it
// shows where the player stands now.
TEST_F(WindowWiring, AWindowNobodySeesShowsTheNewestTimeTheMomentItIsSeenAgain)
{
    ASSERT_TRUE(OpenFile());
    QLineEdit *dv = Timecodes().edTimeCodeDV;
    QSlider *bar = Page().TB;
    // Each case pairs a way of hiding the window with the way of showing it again. miShowHide
    // toggles, so it is triggered for both.
    struct Case {
        const char *how;
        std::function<void()> hide, show;
    } cases[] = {
        {"hidden in the notification area", [&] { w_->miShowHide->trigger(); },
         [&] { w_->miShowHide->trigger(); }},
        {"minimized", [&] { w_->setWindowState(Qt::WindowMinimized); },
         [&] { w_->setWindowState(Qt::WindowNoState); }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        c.hide();
        // The window must now be either hidden or minimized.
        ASSERT_FALSE(w_->isVisible() && !w_->isMinimized()) << c.how;
        int dvChanges = 0, barChanges = 0;
        // The connections are kept so they can be cut before the show. The show's catch-up changes
        // then go uncounted, and the lambdas stop firing before their per-case counters go out of
        // scope.
        const QMetaObject::Connection counting[] = {
            QObject::connect(dv, &QLineEdit::textChanged, [&] { ++dvChanges; }),
            QObject::connect(bar, &QSlider::valueChanged, [&] { ++barChanges; })};
        // The player moves while nobody looks: to the end, then a step or two back.
        Page().buSeekLast->click();
        ASSERT_TRUE(ShowsFrame(49)) << c.how;
        // The first case steps back once, to 48, and the second twice, to 47, so the second case
        // ends on a frame other than the first.
        const long frame = 48 - long(i);
        for (long f = 48; f >= frame; --f) {
            Page().buStepPriv->click();
            ASSERT_TRUE(ShowsFrame(f)) << c.how;
        }
        // Nothing may be laid out while nobody can see the window.
        EXPECT_EQ(dvChanges, 0) << c.how;
        EXPECT_EQ(barChanges, 0) << c.how;
        for (const QMetaObject::Connection &connection : counting)
            QObject::disconnect(connection);

        // Once it is shown, the DV edit and the bar must catch up to the frame the player holds
        // now.
        c.show();
        const QString wanted = QString::fromStdString(TimecodeEditText(stdPAL, frame * kFT));
        EXPECT_TRUE(WaitFor([&] {
            return dv->displayText() == wanted && bar->value() == Play().PositionToBar(frame * kFT);
        })) << c.how
            << ": " << dv->displayText().toStdString() << ", wanted " << wanted.toStdString();
    }
}

} // namespace
} // namespace orvane

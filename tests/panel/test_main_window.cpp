// The main window on the offscreen platform: close hides, the tray menu selects pages, Exit
// saves and a new window finds the settings again, the status colours, the key preview, and
// the typed signals of the posted messages.
#include "connections/ConnectionParams.h"
#include "engine/unOrvane_DSF_Consts.h"
#include "engine/unOrvane_DSF_Util.h"
#include "panel/ButtonTabs.h"
#include "panel/DVDeviceList.h"
#include "panel/PlayUI.h"
#include "panel/fmProp.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/HelpStepsPage.h"
#include "panel/pages/OptCapturePage.h"
#include "panel/pages/OptConnectionsPage.h"
#include "panel/pages/OptDVDevicePage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/pages/TopBar.h"
#include "qt_app.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

class MainWindow : public ::testing::Test {
protected:
    // Prepares the window's folder under the temporary directory; TearDown closes the settings so
    // the next window starts from its own folder.
    void SetUp() override { testing::PrepareWindowFolder(dir.Path()); }
    void TearDown() override { CloseSettingsRegistry(); }

    // "/show" by default, so a window starts visible; Tray chooses whether a notification area
    // exists. Devices come from a virtual folder under the temporary directory, with nothing
    // published and FireWire off.
    testing::TWindowApp Make(std::vector<std::string> Params = {"/show"}, bool Tray = true)
    {
        TOrvaneApp::Options o = testing::WindowOptions(dir.Path());
        o.Params = std::move(Params);
        o.TrayAvailable = Tray;
        o.Devices.virtualFolder = dir / "virtual-devices";
        o.Devices.publishDir.clear();
        o.Devices.fireWire = false;
        return testing::TWindowApp(std::move(o));
    }
    static QAction *Item(TfmProp &w, const char *Name)
    {
        // Looks up the menu's action by object name among the tray menu's children.
        return w.TrayMenu()->findChild<QAction *>(QString::fromLatin1(Name));
    }
    // Exit as the menu does it, then the end of the window.
    static void ExitAndDestroy(testing::TWindowApp &w)
    {
        // Runs Exit the way the menu does, then destroys the window, so settings are saved before
        // the next window or test.
        Item(*w, "miExit")->trigger();
        w.reset();
    }

    testing::TempDir dir;
};

TEST_F(MainWindow, FrameNamesAndSizes)
{
    auto w = Make();
    EXPECT_EQ(w->windowTitle(), "Orvane Control Panel");
    EXPECT_EQ(w->objectName(), "fmProp");
    // Lower bounds only: the layout may ask for more than 602 by 429.
    EXPECT_GE(w->minimumWidth(), 602);
    EXPECT_GE(w->minimumHeight(), 429);
    for (const char *name :
         {"pcOptions",        "pcControl",      "pcOptions2",   "pcHelp",
          "tsControlAVI",     "tsControlDV",    "tsConn",       "tsOptDVTransport",
          "tsOptConnections", "tsOptAVIGen",    "tsOptGeneral", "tsOptCmd",
          "tsOptCature",      "tsOptHotKey",    "tsStepByStep", "tsGoHelp",
          "tsAbout",          "paMainBottom",   "paStatusLine", "laStat",
          "buHide",           "buOnTop",        "edSyncOffset", "edSyncSensitivity",
          "cbOPTPriority",    "edDefCapFolder", "buOpt0",       "buOpt4"})
        EXPECT_NE(w->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    QStringList tabs;
    for (int i = 0; i < w->pcOptions2->count(); ++i)
        tabs << w->pcOptions2->tabText(i);
    // The option tabs in this exact order; the first, DV Device, is also the start page below.
    EXPECT_EQ(tabs, (QStringList{"DV Device", "Connections", "Special AVI file", "General",
                                 "Custom Commands", "Capture", "Hot Key"}));
    // The start pages and the status text.
    EXPECT_EQ(w->pcOptions->currentIndex(), 0);
    EXPECT_EQ(w->pcControl->currentIndex(), 0);
    EXPECT_EQ(w->pcOptions2->currentWidget(), static_cast<QWidget *>(w->tsOptDVTransport));
    EXPECT_EQ(w->pcHelp->currentWidget(), static_cast<QWidget *>(w->tsStepByStep));
    EXPECT_TRUE(w->buOpt[0]->isChecked());
    EXPECT_EQ(w->laStat->text(), "Open DV AVI File");
    // The start status is green 0x008000, the colour StatusKindColour gives kinds 2 and 3.
    EXPECT_EQ(w->laStat->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
    // The menu in its order, with its default item.
    QStringList items;
    for (QAction *a : w->TrayMenu()->actions())
        items << (a->isSeparator() ? "-" : a->text());
    // Exit comes first and Hide last, with separators as "-"; the default action is Show/Hide,
    // which reads "Hide" because the window starts shown.
    EXPECT_EQ(items, (QStringList{"Exit", "-", "Help", "Options", "-", "Connections", "DV Control",
                                  "AVI Control", "-", "Hide"}));
    EXPECT_EQ(w->TrayMenu()->defaultAction(), w->miShowHide);
    EXPECT_FALSE(w->TrayIcon()->icon().isNull());
    EXPECT_EQ(w->TrayIcon()->toolTip(), "Orvane");
}

// A user without the right or the service to the default class starts as everyone does, in
// green; the log says what the class got.
TEST_F(MainWindow, AClassRefusedAtTheStartIsLoggedNotShown)
{
    // Captures lines before the window exists, so those written during start-up are caught.
    testing::LogLines log;
    desktop::PriorityOutcome refusal;
    refusal.systemError = EACCES;
    refusal.service = desktop::ServiceAnswer::Absent;
    refusal.serviceError = "no system bus";
    // Refuses every level with this outcome.
    testing::TestPriority().Refuse([](desktop::PriorityLevel) { return true; }, refusal);
    struct GrantAgain {
        // The destructor lifts the refusal when the test leaves, even when an ASSERT returns
        // early, so later tests get their classes again.
        ~GrantAgain() { testing::TestPriority().Refuse(nullptr); }
    } grantAgain;
    auto w = Make();
    // Item 1 is the class a first start uses, so its refusal text is what the log must hold.
    const std::string logged = "warning priority: " + PriorityLogText(1, refusal);
    // Polls until the line appears, since it may come after Make returns.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::vector<std::string> lines = log.Lines();
        return std::find(lines.begin(), lines.end(), logged) != lines.end();
    }));
    // The refusal leaves the start text and its green untouched.
    EXPECT_EQ(w->laStat->text(), "Open DV AVI File");
    EXPECT_EQ(w->laStat->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
    ExitAndDestroy(w);
}

TEST_F(MainWindow, StartVisibility)
{
    const struct {
        std::vector<std::string> params;
        bool tray, visible;
    } cases[] = {
        {{"/show"}, true, true},        {{}, true, false}, {{"/SHOW"}, true, false},
        {{"-x", "/show"}, true, false}, {{}, false, true}, // nothing else would reach it
    };
    for (const auto &c : cases) {
        auto w = Make(c.params, c.tray);
        EXPECT_EQ(w->isVisible(), c.visible) << (c.params.empty() ? "" : c.params[0]) << c.tray;
        // The menu text follows visibility: "Hide" when shown, "Restore" when hidden.
        EXPECT_EQ(w->miShowHide->text(), c.visible ? "Hide" : "Restore");
        // Each window exits and is destroyed before the next one is made.
        ExitAndDestroy(w);
    }
}

TEST_F(MainWindow, ExitFromTheHiddenWindowSavesToo)
{
    auto w = Make({});
    ASSERT_FALSE(w->isVisible());
    w->tsOptConnections->edSyncSensitivity->setValue(9);
    Item(*w, "miExit")->trigger();
    // The spin value is read back as a float with default 0, and the placement as a non-empty
    // string.
    EXPECT_EQ(RegReadFloat(reg::General, "edSyncSensitivity_Value", 0), 9.0);
    EXPECT_NE(RegReadString(reg::General, "WindowPlacement", ""), "");
}

TEST_F(MainWindow, CloseHidesAndTheMenuRestores)
{
    auto w = Make();
    ASSERT_TRUE(w->isVisible());
    // close() returns false: the window only hides, and the shell is not exiting.
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->miShowHide->text(), "Restore");
    EXPECT_FALSE(w->ShellLogic().Exiting());

    w->miShowHide->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->miShowHide->text(), "Hide");
    w->miShowHide->trigger();
    EXPECT_FALSE(w->isVisible());

    // The Hide button hides as well.
    w->miShowHide->trigger();
    w->paTop->buHide->click();
    EXPECT_FALSE(w->isVisible());
}

// Without a notification area nothing could bring a hidden window back or offer Exit: the Hide
// button and Esc minimise, and closing the window is Exit, settings saved.
TEST_F(MainWindow, WithoutANotificationAreaHideMinimisesAndCloseExits)
{
    auto w = Make({}, false);
    ASSERT_TRUE(w->isVisible());
    w->paTop->buHide->click();
    // Still visible: with no tray, hiding minimises instead.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
    w->miShowHide->trigger(); // what the taskbar's restore does
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);

    w->tsOptConnections->edSyncSensitivity->setValue(6);
    // Here close() is accepted and counts as Exit: the value 6 and the placement are saved.
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(w->ShellLogic().Exiting());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(RegReadFloat(reg::General, "edSyncSensitivity_Value", 0), 6.0);
    EXPECT_NE(RegReadString(reg::General, "WindowPlacement", ""), "");
}

TEST_F(MainWindow, TrayMenuItemsSelectPagesAndShow)
{
    const struct {
        const char *item;
        int outer, control, button;
    } cases[] = {
        {"miConnections", 1, 0, 2}, {"miOptions", 2, 0, 3},    {"miAbout", 3, 0, 4},
        {"miControlDV", 0, 1, 1},   {"miControlAVI", 0, 0, 0},
    };
    auto w = Make({});
    for (const auto &c : cases) {
        // Hidden before each trigger, so showing the window is part of what is checked.
        w->hide();
        Item(*w, c.item)->trigger();
        EXPECT_TRUE(w->isVisible()) << c.item;
        EXPECT_EQ(w->pcOptions->currentIndex(), c.outer) << c.item;
        EXPECT_EQ(w->pcControl->currentIndex(), c.control) << c.item;
        EXPECT_TRUE(w->buOpt[size_t(c.button)]->isChecked()) << c.item;
        // The group's checked id equals the button index.
        EXPECT_EQ(w->LeftButtons->checkedId(), c.button) << c.item;
    }
    // SelectPage leaves the inner page alone.
    w->SelectPage(pgControlAVI);
    // Set by hand between the two calls, so the second SelectPage would have to reset it to change
    // it.
    w->pcControl->setCurrentIndex(1);
    w->SelectPage(pgControlDV);
    EXPECT_EQ(w->pcControl->currentIndex(), 1);
    EXPECT_TRUE(w->buOpt[1]->isChecked());
}

TEST_F(MainWindow, LeftButtonsFormOneExclusiveGroup)
{
    auto w = Make();
    // The outer page each button i shows; clicking from 4 down to 0 makes every click leave
    // another page, and after each click exactly one of the five is checked.
    const int outer[] = {0, 0, 1, 2, 3};
    for (int i = 4; i >= 0; --i) {
        QTest::mouseClick(w->buOpt[size_t(i)], Qt::LeftButton);
        EXPECT_EQ(w->pcOptions->currentIndex(), outer[i]) << i;
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(w->buOpt[size_t(j)]->isChecked(), i == j) << i << " " << j;
    }
    // buOpt[0] was clicked last, so the inner page is 0; buOpt[1] then moves it to 1.
    EXPECT_EQ(w->pcControl->currentIndex(), 0);
    QTest::mouseClick(w->buOpt[1], Qt::LeftButton);
    EXPECT_EQ(w->pcControl->currentIndex(), 1);
}

TEST_F(MainWindow, FirstStartGivesTheDesignValuesAndRunsTheirHandlers)
{
    auto w = Make();
    EXPECT_EQ(w->tsOptConnections->edSyncOffset->value(), 0);
    EXPECT_EQ(w->tsOptConnections->edSyncSensitivity->value(), 2);
    EXPECT_EQ(w->tsOptGeneral->cbOPTPriority->currentIndex(), 1);
    EXPECT_EQ(w->tsOptGeneral->cbOPTPriority->currentText(), "High - (Recommended)");
    EXPECT_EQ(w->tsOptCature->edDefCapFolder->text(), "Capture");
    EXPECT_FALSE(w->paTop->buOnTop->isChecked());
    // The handlers ran with the loaded values.
    EXPECT_EQ(w.App().Core().Host().Engine().Params.SyncSensitivity, 2);
    EXPECT_EQ(w.App().Core().Host().Engine().Params.SyncOffset, 0);
    EXPECT_FALSE(w->OnTop().KTop());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // A first start plays to the virtual deck.
    EXPECT_EQ(w.App().Core().DeviceUID, "virtual:default");
    // No hot key is stored on a first start, so it stays 0.
    EXPECT_EQ(w.App().Core().FOnOffHotKey, 0u);
}

// The deck a first start plays to is remembered like a deck the user picks: the next start,
// which finds settings, binds it again.
TEST_F(MainWindow, ASecondStartKeepsTheDeckOfTheFirst)
{
    auto w = Make();
    ASSERT_EQ(w.App().Core().DeviceUID, FirstStartDeviceUID);
    ExitAndDestroy(w);
    // Reopens the settings from the folder, so the second window reads what the first one's Exit
    // wrote.
    UseSettingsFolder(dir / "settings");
    w = Make();
    EXPECT_EQ(w.App().Core().DeviceUID, FirstStartDeviceUID);
    FilterPtr device;
    // The list returns true and a device for the remembered deck.
    EXPECT_TRUE(w.App().PlayUI().DeviceList().GetDVDevice(device) && device);
}

// Each stored option is bound to the window's one control of its name, so that none is left
// out of loading and saving.
TEST_F(MainWindow, EveryStoredOptionIsBoundToItsControl)
{
    auto w = Make();
    // Lists the names of unbound rows; none may be left.
    EXPECT_EQ(w.App().OptionBindings().CheckEveryRowBound(), std::vector<std::string_view>{});
    for (const reg::OptionControl &row : reg::OptionControls) {
        // Name is a string_view, so its size is passed rather than relying on a terminator.
        const QString name = QString::fromLatin1(row.Name.data(), qsizetype(row.Name.size()));
        const QList<QWidget *> named = w->findChildren<QWidget *>(name);
        // Exactly one widget carries the row's name, so a binding cannot pick the wrong one.
        ASSERT_EQ(named.size(), 1) << row.Name;
        EXPECT_EQ(w.App().OptionBindings().Control(row), named.front()) << row.Name;
    }
}

TEST_F(MainWindow, ExitSavesAndANewWindowFindsEverythingAgain)
{
    auto w = Make();
    w->tsOptConnections->edSyncOffset->setValue(-4);
    w->tsOptConnections->edSyncSensitivity->setValue(7);
    w->tsOptGeneral->cbOPTPriority->setCurrentIndex(2);
    w->tsOptCature->edDefCapFolder->setText("/media/capture");
    // Presses the on-top button as a click would; the window flag changes at once.
    TfmProp::SetButtonDownAndClick(w->paTop->buOnTop, true);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.App().Core().Host().Engine().Params.SyncSensitivity, 7);
    w->resize(700, 520);
    // Set on the core directly: Exit must write it under HotKey, and the next start must read
    // 0x20043 back.
    w.App().Core().FOnOffHotKey = 0x20043;

    Item(*w, "miExit")->trigger();
    EXPECT_TRUE(w->ShellLogic().Exiting());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(RegReadFloat(reg::General, "edSyncSensitivity_Value", 0), 7.0);
    EXPECT_EQ(RegReadCardinal(reg::HotKey, reg::OnOffHotKey, 0), 0x20043u);
    // Destroys the window after Exit, before the settings are reopened.
    w.reset();
    // Through the file, as the next start reads it.
    UseSettingsFolder(dir / "settings");

    w = Make();
    EXPECT_EQ(w->tsOptConnections->edSyncOffset->value(), -4);
    EXPECT_EQ(w->tsOptConnections->edSyncSensitivity->value(), 7);
    EXPECT_EQ(w->tsOptGeneral->cbOPTPriority->currentIndex(), 2);
    EXPECT_EQ(w->tsOptCature->edDefCapFolder->text(), "/media/capture");
    EXPECT_TRUE(w->paTop->buOnTop->isChecked());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.App().Core().Host().Engine().Params.SyncOffset, -4);
    EXPECT_EQ(w.App().Core().Host().Engine().Params.SyncSensitivity, 7);
    EXPECT_EQ(w.App().Core().FOnOffHotKey, 0x20043u);
    // The size set before Exit comes back through the saved placement.
    EXPECT_EQ(w->size(), QSize(700, 520));
}

// The parameter table at the window's default size: every column in view, no scroll bar,
// and no column narrower than its caption needs where the design width does not fit.
TEST_F(MainWindow, OptionsConnectionsShowsEveryColumnAtTheDefaultSize)
{
    auto w = Make();
    // The minimum size is what this test takes as the default size.
    w->resize(w->minimumSize());
    w->SelectPage(3);
    w->pcOptions2->setCurrentWidget(w->tsOptConnections);
    QTableView *table = w->tsOptConnections->VCT;
    QHeaderView *header = table->horizontalHeader();
    // Waits for the window to be shown and lets pending events run, so the table is laid out
    // before it is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QCoreApplication::processEvents();
    // All sections fit inside the viewport and the horizontal scroll bar has no range.
    EXPECT_LE(header->length(), table->viewport()->width());
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    for (int c = 0; c < header->count(); ++c)
        EXPECT_GE(header->sectionSize(c),
                  std::min(ParamsColumns[c].Width, HeaderCaptionWidth(*header, c)))
            << ParamsColumns[c].Caption;
}

TEST_F(MainWindow, StatusKeepsTheColourOfEachKind)
{
    auto w = Make();
    // Kind 4 follows the application's button text colour, whatever the style sets.
    const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
    const struct {
        uint8_t kind;
        const char *text;
        QColor colour;
    } cases[] = {
        {1, "No DV Device", QColor(0xFF, 0, 0)},
        {2, "Ready for play", QColor(0, 0x80, 0)},
        {0, "Using custom parameters. Connection: A", QColor(0x80, 0, 0x80)},
        {4, "Using default parameters", buttonText},
        {2, "", QColor(0, 0x80, 0)},
        {1, "Unknown error", QColor(0xFF, 0, 0)},
        {9, "x", QColor(0, 0x80, 0)},
    };
    for (const auto &c : cases) {
        w->SetStatus(TStatusKind(c.kind), QString::fromLatin1(c.text));
        EXPECT_EQ(w->laStat->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(w->laStat->palette().color(QPalette::WindowText), c.colour) << c.text;
    }
    QLabel other;
    // Colours the other label only; laStat keeps "x" from the last case.
    TfmProp::SetLabelStatus(stCustomParams, "custom", &other);
    EXPECT_EQ(other.palette().color(QPalette::WindowText), QColor(0x80, 0, 0x80));
    EXPECT_EQ(w->laStat->text(), "x");
}

TEST_F(MainWindow, EscapeHidesUnlessTheControlKeepsIt)
{
    auto w = Make();
    // Two line edits that differ only in object name: Escape in edTimeCodeShift keeps the window,
    // in edTimeCodeDV it hides it.
    auto *shift = new QLineEdit(w->tsControlAVI);
    shift->setObjectName("edTimeCodeShift");
    auto *dvTime = new QLineEdit(w->tsControlAVI);
    dvTime->setObjectName("edTimeCodeDV");
    const struct {
        QWidget *target;
        bool hides;
    } cases[] = {
        {shift, false},
        {w->tsOptConnections->edSyncOffset, false},
        {w->tsOptGeneral->cbOPTPriority, false},
        {dvTime, true},
        {w->buOpt[2], true},
    };
    for (const auto &c : cases) {
        // Shown before each key, and hidden again after it if still visible, so each case starts
        // alike.
        w->show();
        QTest::keyClick(c.target, Qt::Key_Escape);
        EXPECT_EQ(!w->isVisible(), c.hides) << c.target->objectName().toStdString();
        if (w->isVisible())
            w->hide();
    }
    // F1 is the help's, not a hide.
    w->show();
    QTest::keyClick(w->buOpt[0], Qt::Key_F1);
    EXPECT_TRUE(w->isVisible());
}

// A message with no handler registered; posting it must add nothing to seen.
struct TNobodysMessage {
    static constexpr uint32_t Msg = WM_USER + 139;
};

// What workers post to the window's target reaches its handlers on the main thread, whole and
// in order, once the loop runs; the player's events reach the same handlers until Exit.
TEST_F(MainWindow, PostedMessagesAndPlayerEventsReachTheWindowsHandlers)
{
    auto w = Make();
    EventWindow &m = w.App().Events();
    // The main thread's id, which note checks every handler runs on.
    const auto main = std::this_thread::get_id();
    std::vector<std::string> seen;
    const auto note = [&](std::string What) {
        EXPECT_EQ(std::this_thread::get_id(), main) << What;
        seen.push_back(std::move(What));
    };
    m.On<TCapturePrepared>(
        [&](const TCapturePrepared &e) { note("prepared " + std::to_string(uint32_t(e.Result))); });
    m.On<TCaptureTimecodePAL>(
        [&](const TCaptureTimecodePAL &e) { note("PAL " + std::to_string(e.Time)); });
    m.On<TCaptureTimecodeNTSC>(
        [&](const TCaptureTimecodeNTSC &e) { note("NTSC " + std::to_string(e.Time)); });
    m.On<TDroppedFrames>([&](const TDroppedFrames &e) {
        note("dropped " + std::to_string(e.Count) + (e.DiskTooSlow ? " slow" : ""));
    });
    m.On<TCaptureFinished>([&](const TCaptureFinished &e) {
        note("finished " + std::to_string(e.Dropped) + (e.Captured ? " captured " : " empty ") +
             std::to_string(uint32_t(e.Fault)));
    });
    m.On<TAVIGenProgress>(
        [&](const TAVIGenProgress &e) { note("progress " + std::to_string(e.Progress)); });
    m.On<TAVIGenDone>([&](const TAVIGenDone &e) { note(e.Generated ? "done" : "not done"); });
    // 5*3600*10000000+400000 is 180000400000, above 2^32 (4294967296), so the value arrives whole
    // only if nothing cuts it to 32 bits.
    const int64_t late = 5LL * 3600 * 10000000 + 400000; // past 2^32
    // Must keep its sign on the way through.
    const int64_t negative = -400000;
    const HWND target = m.Window();
    std::thread worker([&] {
        // Only the first post's result is checked.
        EXPECT_TRUE(PostMessage(target, TCapturePrepared{int32_t(0x80004005)}));
        PostMessage(target, TCaptureTimecodePAL{late});
        PostMessage(target, TCaptureTimecodeNTSC{negative});
        PostMessage(target, TDroppedFrames{3, false});
        PostMessage(target, TDroppedFrames{4, true}); // dropped because the disk is too slow
        PostMessage(target, TCaptureFinished{3, true, 0});
        // Ended by an unplug with nothing captured.
        PostMessage(target, TCaptureFinished{0, false, int32_t(0x80040291u)});
        PostMessage(target, TNobodysMessage{}); // ignored
        PostMessage(target, TAVIGenProgress{42});
        PostMessage(target, TAVIGenDone{false});
    });
    // Posting is over before the check, and nothing has run: handlers wait for the loop.
    worker.join();
    EXPECT_TRUE(seen.empty()); // nothing before the loop runs
    // Runs the loop until nine entries arrive, up to 60 seconds; the ignored message adds none.
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), size_t(9), 60000);
    // The results print as unsigned: 0x80004005 is 2147500037 and 0x80040291 is 2147746449.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"prepared 2147500037", "PAL " + std::to_string(late),
                                        "NTSC " + std::to_string(negative), "dropped 3",
                                        "dropped 4 slow", "finished 3 captured 0",
                                        "finished 0 empty 2147746449", "progress 42", "not done"}));

    // The player's events arrive until Exit unbinds them.
    std::vector<int32_t> output;
    m.On<TPlayerOutputState>([&](const TPlayerOutputState &e) { output.push_back(e.Code); });
    TDVPlayer *player = w.App().Core().Player();
    ASSERT_NE(player, nullptr);
    // The player's events were bound to the window at start-up.
    ASSERT_TRUE(player->Events.Handles<TPlayerOutputState>());
    player->Events.Deliver(TPlayerOutputState{1248});
    // The handler has already run when Deliver returns, without the loop.
    EXPECT_EQ(output, std::vector<int32_t>{1248});
    // Destroying the core unbinds the player's events and drops the player.
    w.App().Core().FormDestroy();
    EXPECT_EQ(w.App().Core().Player(), nullptr);
}

} // namespace
} // namespace orvane

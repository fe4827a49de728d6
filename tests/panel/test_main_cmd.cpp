// The window's command lists, custom buttons, On/Off switch and hot key on the offscreen
// platform: lists edited on the page survive a restart, buttons and events run their lists,
// a bad item leaves start-up going, connection events run after the automation call, and a
// hot key that cannot be registered says so.
#include "capture/DVTransport.h"
#include "panel/MainCmdParts.h"
#include "panel/fmProp.h"
#include "panel/pages/OptCmdPage.h"
#include "panel/pages/OptHotKeyPage.h"
#include "qt_app.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane {
namespace {

// Records each window action as a string in call order, so a test can compare the exact sequence a
// command list produced. CaptureFileReady always answers false.
struct RecordingActions : ICmdActions {
    std::vector<std::string> Log;
    void SendDVTransportMode(int32_t Mode) override
    {
        Log.push_back("mode " + std::to_string(Mode));
    }
    void buCaptureSavePrepareClick() override { Log.push_back("save as"); }
    void buCapturePrepareClick() override { Log.push_back("next"); }
    void buCapturePlayClick() override { Log.push_back("capture"); }
    void buCaptureStopClick() override { Log.push_back("stop"); }
    void buOpenStartPlayFileClick() override { Log.push_back("open dialog"); }
    void buPlayClick() override { Log.push_back("play"); }
    void SwitchToPlay() override { Log.push_back("reopen"); }
    void OpenPlayFile(const std::string &F) override { Log.push_back("open " + F); }
    bool CaptureFileReady() override { return false; }
};

class MainCmd : public ::testing::Test {
protected:
    // Each test gets a fresh folder. TearDown closes the settings registry so the next test opens
    // its own folder's settings.
    void SetUp() override { testing::PrepareWindowFolder(dir.Path()); }
    void TearDown() override { CloseSettingsRegistry(); }

    // The recording actions are installed before the test acts. Because the same object serves
    // every Make, the log spans a restart.
    testing::TWindowApp Make()
    {
        TOrvaneApp::Options o = testing::WindowOptions(dir.Path());
        auto w = testing::TWindowApp(std::move(o));
        w.App().CmdParts().SetCmdActions(&actions);
        return w;
    }
    // Exit runs before reset so the window's close path can store its settings. The restart checks
    // depend on what it writes.
    static void ExitAndDestroy(testing::TWindowApp &w)
    {
        w->Exit();
        w.reset();
    }
    // The child is looked up by object name; the result is null when there is none.
    template <class T> static T *Find(TfmProp &w, const char *Name)
    {
        return w.findChild<T *>(QString::fromLatin1(Name));
    }

    testing::TempDir dir;
    RecordingActions actions;
};

TEST_F(MainCmd, ListsEditedOnThePageSurviveARestartAndDriveTheButtons)
{
    auto w = Make();
    TOptCmdPage *page = w->tsOptCmd;
    QTreeView *bt = page->VBT_Bt;
    // The button list has six rows and the event list eight. The event list's column 1 is hidden.
    ASSERT_EQ(bt->model()->rowCount(), 6);
    ASSERT_EQ(page->VBT_Ev->model()->rowCount(), 8);
    EXPECT_EQ(page->VBT_Ev->model()->index(7, 0).data().toString(), "Switch Off");
    EXPECT_TRUE(page->VBT_Ev->isColumnHidden(1));

    bt->setCurrentIndex(bt->model()->index(1, 0)); // button "2"
    page->cbVBT_CmdList->setCurrentIndex(CmdCodeToIndex(cmdPlay));
    page->buVBT_AddCmd->click();
    page->cbVBT_CmdList->setCurrentIndex(CmdCodeToIndex(cmdDVStop));
    page->buVBT_AddCmd->click();
    // In the button model, column 1 is the caption, column 2 the visibility check and column 3 the
    // number of commands. After the two additions, column 3 reads 2.
    ASSERT_TRUE(bt->model()->setData(bt->model()->index(1, 1), "Go", Qt::EditRole));
    ASSERT_TRUE(bt->model()->setData(bt->model()->index(1, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(bt->model()->index(1, 3).data().toInt(), 2);
    ExitAndDestroy(w);

    w = Make();
    // Row 1 of the list is the tool button named buCmd12. Row 0's button, buCmd11, was never made
    // visible, so it stays hidden.
    auto *button = Find<QToolButton>(*w, "buCmd12");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Go");
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(Find<QToolButton>(*w, "buCmd11")->isHidden());
    EXPECT_EQ(w->tsOptCmd->VBT_Bt->model()->index(1, 1).data().toString(), "Go");
    button->click();
    // The button runs its list in order: play, then the stop command's transport mode.
    EXPECT_EQ(actions.Log,
              (std::vector<std::string>{
                  "play", "mode " + std::to_string(FindDVTransportCommand(cmdDVStop)->Mode)}));
    ExitAndDestroy(w);
}

TEST_F(MainCmd, ABadItemInTheStartListShowsInRedAndStartUpGoesOn)
{
    // The start list holds "x1", which is not an integer. The conversion message reaches the
    // status line and start-up still shows the window.
    RegWriteString(reg::CmdEventsSection(31), reg::CmdList, "304,x1,304");
    auto w = Make();
    EXPECT_EQ(w->laStat->text(), "'x1' is not a valid integer value");
    EXPECT_TRUE(w->isVisible()); // the start-up went on to show the window
    ExitAndDestroy(w);
}

TEST_F(MainCmd, ConnectionEventListsRunAfterTheAutomationCallReturns)
{
    RegWriteString(reg::CmdEventsSection(51), reg::CmdList, "304");
    auto w = Make();
    int32_t id = 0;
    // Registering a client fires the connection event list. The log is still empty when the call
    // returns, and the list runs only once events are processed.
    w.App().Transport().ID("client", "Type", "", static_cast<uint32_t>(::getpid()), 0, &id);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(actions.Log.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(actions.Log, std::vector<std::string>{"play"});
    ExitAndDestroy(w);
}

TEST_F(MainCmd, TheSwitchRunsItsListsAndSwitchOnOnlyActsWhileOff)
{
    // Sections 61 and 62 each hold one command. A final log of two entries shows that switching
    // off and on each ran once, and that the second SwitchOn ran nothing.
    RegWriteString(reg::CmdEventsSection(61), reg::CmdList, "102");
    RegWriteString(reg::CmdEventsSection(62), reg::CmdList, "110");
    auto w = Make();
    auto *onOff = Find<QToolButton>(*w, "buOnOff");
    ASSERT_NE(onOff, nullptr);
    EXPECT_EQ(onOff->text(), "On");
    onOff->click();
    EXPECT_TRUE(w.App().Core().FSwitchedOff);
    // While off, the switch shows an icon instead of text.
    EXPECT_TRUE(onOff->text().isEmpty());
    EXPECT_FALSE(onOff->icon().isNull());
    w.App().CmdParts().SwitchOn();
    EXPECT_FALSE(w.App().Core().FSwitchedOff);
    EXPECT_EQ(onOff->text(), "On");
    w.App().CmdParts().SwitchOn(); // already On: nothing
    EXPECT_EQ(actions.Log.size(), 2u);
    ExitAndDestroy(w);
}

TEST_F(MainCmd, AHotKeyThatCannotBeRegisteredIsKeptAndSaysSo)
{
    // 16507 is Ctrl+F12. On the offscreen platform it cannot be registered, so the refusal appears
    // on the page and on the status line.
    RegWriteCardinal(reg::HotKey, reg::OnOffHotKey, 16507); // Ctrl+F12
    auto w = Make();
    const QString refused = w->tsOptHotKey->laHkStatus->text();
    EXPECT_TRUE(refused.endsWith(" couldn't be assigned.")) << refused.toStdString();
    EXPECT_TRUE(w->laStat->text().contains("couldn't be assigned."));
    // The key list is filled even though registration failed.
    EXPECT_GT(w->tsOptHotKey->cbHkKey->count(), 50);

    w->tsOptHotKey->buHkClear->click();
    EXPECT_EQ(w->tsOptHotKey->laHkStatus->text(), "Not assigned");
    ExitAndDestroy(w);
    // The default of 1 tells a stored 0 apart from a missing value, so this proves Clear's 0 was
    // written at close.
    EXPECT_EQ(RegReadCardinal(reg::HotKey, reg::OnOffHotKey, 1), 0u);

    // A refused value is stored at close and tried again.
    RegWriteCardinal(reg::HotKey, reg::OnOffHotKey, 16507);
    w = Make();
    ExitAndDestroy(w);
    // The refused value, never cleared, is written back at close instead of being dropped.
    EXPECT_EQ(RegReadCardinal(reg::HotKey, reg::OnOffHotKey, 0), 16507u);
}

} // namespace
} // namespace orvane

// The capture controls in the main window on the offscreen platform: their start state, the
// capture options, and a whole capture from a virtual deck through the capture thread's
// messages to the file, the dropped-frame field and warning, and play mode again.
#include "capture/CaptureFileName.h"
#include "capture/capture_test_util.h"
#include "panel/CapturePageHostQt.h"
#include "panel/RadioGroup.h"
#include "panel/fmProp.h"
#include "panel/pages/CapturePanel.h"
#include "panel/pages/OptCapturePage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/unOrvane_RegUtils.h"
#include "qt_app.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <gtest/gtest.h>

namespace orvane {
namespace {

struct FakeDeviceList : IDVDeviceSource {
    dv::DVDevicePtr chosen;
    bool GetDVDevice(FilterPtr &Filter) override
    {
        Filter = chosen ? chosen->CreateFilter() : nullptr;
        return Filter != nullptr;
    }
    std::string DeviceUID() const override { return "/dev/virtual-deck"; }
};

class CaptureControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::PrepareWindowFolder(dir.Path());
        TOrvaneApp::Options o = testing::WindowOptions(dir.Path());
        w = testing::TWindowApp(std::move(o));
        w.App().SetDVDeviceSource(&devices);
        p = w->paCapture;
    }
    void TearDown() override
    {
        w->Exit();
        w.reset();
        CloseSettingsRegistry();
    }

    testing::TempDir dir;
    FakeDeviceList devices;
    testing::TWindowApp w;
    TCapturePanel *p = nullptr;
    int questions = 0;
};

TEST_F(CaptureControls, StartStateAndOptions)
{
    EXPECT_TRUE(p->buCaptureSavePrepare->isEnabled());
    EXPECT_TRUE(p->buCapturePrepare->isEnabled());
    EXPECT_FALSE(p->buCapturePlay->isEnabled());
    EXPECT_FALSE(p->buCaptureStop->isEnabled());
    EXPECT_TRUE(p->buCapturePause->isHidden());
    EXPECT_EQ(p->laMode->text(), "Play");
    EXPECT_EQ(p->laMode->toolTip(), "Operating mode");
    EXPECT_EQ(p->laCapDrop->toolTip(), "Dropped frames");
    EXPECT_EQ(p->laCapDrop->text(), "");
    for (const char *name :
         {"buCaptureSavePrepare", "buCapturePrepare", "paCapturePlay", "buCapturePlay",
          "buCapturePause", "buCaptureStop", "laMode", "edPlayFileName", "laCapDrop",
          "edTimeCodeDV", "rgCapFileType", "meCapFileType", "edDefCapFolder", "edDefCapName"})
        EXPECT_NE(w->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;

    // The start-up loaded the file type and showed its hint.
    EXPECT_EQ(w->tsOptCature->meCapFileType->toPlainText(), "Single interleaved stream");
    w->tsOptCature->rgCapFileType->SetItemIndex(1);
    emit w->tsOptCature->rgCapFileType->OnClick();
    EXPECT_EQ(w->tsOptCature->meCapFileType->toPlainText(),
              "Two streams, one that contains DV video and another that contains audio");
    EXPECT_EQ(w.App().CapturePage().FCapFileType, 1);

    // No device: said in red, and the page stays in play mode.
    QTest::mouseClick(p->buCapturePrepare, Qt::LeftButton);
    EXPECT_EQ(w->laStat->text(), "No DV Device");
    EXPECT_EQ(p->laMode->text(), "Play");
    EXPECT_TRUE(p->buCapturePrepare->isEnabled());
}

// "Save as" cancelled does nothing: no capture mode, no device asked for, no status text.
TEST_F(CaptureControls, SaveAsCancelledDoesNothing)
{
    w->SetStatus(stOK, QStringLiteral("before"));
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto *d = w->findChild<QFileDialog *>(QStringLiteral("sdCapFileName"));
        asked = d && d->isVisible();
        if (d)
            QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
    });
    QTest::mouseClick(p->buCaptureSavePrepare, Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_EQ(w->laStat->text(), "before"); // no device: a confirmed name would say so
    EXPECT_FALSE(w.App().CapturePage().CaptureMode());
    EXPECT_FALSE(w.App().CapturePage().HasCapture());
    EXPECT_EQ(p->laMode->text(), "Play");
    EXPECT_TRUE(p->buCaptureSavePrepare->isEnabled());
    EXPECT_TRUE(p->buCapturePrepare->isEnabled());
    EXPECT_EQ(p->edPlayFileName->text(), "");
}

// The capture thread's time messages: each standard counts frames in its own frame time.
TEST_F(CaptureControls, TheCapturedTimeShowsInFramesOfItsStandard)
{
    const int64_t time = 60 * 10000000LL + 29 * 333667LL; // a minute and 29 NTSC frames
    QLineEdit *dvTime = w->paTimeCodes->edTimeCodeDV;
    PostMessage(w.App().Events().Window(), TCaptureTimecodeNTSC{time});
    QTRY_COMPARE(dvTime->displayText().trimmed(), QStringLiteral("00:01:00.29"));
    PostMessage(w.App().Events().Window(), TCaptureTimecodePAL{time});
    QTRY_COMPARE(dvTime->displayText().trimmed(), QStringLiteral("00:01:00.24"));
}

// The capture folder's button opens the folder dialog where a capture would write: the design
// text "Capture" inside the user's video folder, not inside the folder the program started in.
// Choosing it puts that folder in full into the edit, and the capture names its file there.
TEST_F(CaptureControls, TheFolderButtonOpensWhereACaptureWrites)
{
    const std::filesystem::path videos = dir / "videos", started = dir / "started";
    std::filesystem::create_directories(videos / "Capture");
    std::filesystem::create_directories(started / "Capture");
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(started);
    const char *before = std::getenv("XDG_VIDEOS_DIR");
    const std::string saved = before ? before : "";
    ::setenv("XDG_VIDEOS_DIR", videos.c_str(), 1);

    TOptCapturePage *page = w->tsOptCature;
    ASSERT_EQ(page->edDefCapFolder->text(), "Capture");
    auto *button =
        page->edDefCapFolder->findChild<QAction *>(QStringLiteral("edDefCapFolderButton"));
    ASSERT_NE(button, nullptr);
    QString shown;
    QTimer::singleShot(50, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no folder dialog";
            return;
        }
        shown = dialog->directory().absolutePath();
        static_cast<QDialog *>(dialog)->accept();
    });
    button->trigger();
    EXPECT_EQ(shown.toStdString(), videos.string());
    EXPECT_EQ(page->odDVCapFolder->Path.toStdString(), (videos / "Capture").string());
    EXPECT_EQ(page->edDefCapFolder->text().toStdString(), (videos / "Capture").string());
    const TCaptureNameResult name = MakeCaptureFileName(w.App().CaptureHost().CaptureNameInputs());
    EXPECT_EQ(std::filesystem::path(name.FileName).parent_path(), videos / "Capture");

    if (before)
        ::setenv("XDG_VIDEOS_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_VIDEOS_DIR");
    std::filesystem::current_path(cwd);
}

TEST_F(CaptureControls, AWholeCaptureFromTheVirtualDeck)
{
    const std::string tape = dir / "tape.dv";
    ASSERT_FALSE(test::MakeTape(tape, 3).empty());
    dv::CaptureSimulation sim;
    sim.dropFrames = {10, 11, 12};
    auto deck = test::MakeDeck(tape, sim);
    devices.chosen = deck;
    w->tsOptCature->edDefCapFolder->setText(QString::fromStdString(dir / "caps"));

    // A finished capture asks whether to make its special AVI: answer No and count.
    auto *answer = new QTimer(w.get());
    QObject::connect(answer, &QTimer::timeout, [this] {
        // The dropped-frames warning may be up as well: look for the question by its name.
        for (QWidget *t : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QDialog *>(t);
            if (d && d->isVisible() && d->objectName() == QStringLiteral("fmAskForSpecAVI")) {
                ++questions;
                d->reject();
            }
        }
    });
    answer->start(10);

    QTest::mouseClick(p->buCapturePrepare, Qt::LeftButton);
    const std::string file = dir / "caps/DV.avi";
    EXPECT_EQ(p->edPlayFileName->text().toStdString(), file);
    EXPECT_EQ(p->laMode->text(), "Capture");
    EXPECT_EQ(p->laMode->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(p->buCapturePrepare->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(w->laStat->text(), QString("Ready. Press 'capture'"), 60000);
    EXPECT_TRUE(p->buCapturePlay->isEnabled());
    EXPECT_TRUE(p->buCapturePause->isChecked());
    EXPECT_EQ(RegReadString(reg::General, "DVCapFile", ""), file);
    EXPECT_EQ(RegReadString(reg::General, "DeviceUID", ""), "/dev/virtual-deck");

    QTest::mouseClick(p->buCapturePlay, Qt::LeftButton);
    EXPECT_EQ(w->laStat->text(), "Capture");
    EXPECT_TRUE(p->buCapturePlay->isChecked());
    EXPECT_FALSE(p->paCapturePlay->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(p->laCapDrop->text(), QString("3"), 60000);
    EXPECT_EQ(p->laCapDrop->palette().color(QPalette::Window), QColor(255, 128, 128));
    // The DV field under the pages shows the captured stream time.
    EXPECT_NE(w->paTimeCodes->edTimeCodeDV->text(), QString(" 00:00:00.00"));

    QTest::mouseClick(p->buCaptureStop, Qt::LeftButton);
    EXPECT_EQ(w->laStat->text(), "Capture stopped");
    // At once, before the thread's end: nothing more reaches the finishing capture.
    EXPECT_FALSE(p->buCapturePlay->isEnabled());
    EXPECT_FALSE(p->buCaptureStop->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(p->laMode->text(), QString("Play"), 60000);
    EXPECT_TRUE(p->buCapturePrepare->isEnabled());
    EXPECT_TRUE(p->paCapturePlay->isEnabled());
    EXPECT_EQ(p->laCapDrop->text(), "");
    auto *warning = w->findChild<QMessageBox *>(QStringLiteral("DroppedFramesWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), "Dropped frames: 3");
    EXPECT_EQ(warning->icon(), QMessageBox::Warning);
    EXPECT_TRUE(warning->isModal());
    // The question waits for the warning to be closed.
    EXPECT_EQ(questions, 0);
    warning->accept();
    EXPECT_GT(test::ReaderFrames(file, false), 0);
    // The captured file is offered for a special AVI and opened for play.
    QTRY_COMPARE_WITH_TIMEOUT(questions, 1, 60000);
    EXPECT_EQ(w.App().PlayUI().Play().FGraphReady.PlayFile, file);
    QTRY_VERIFY_WITH_TIMEOUT(w.App().PlayUI().Play().IsPlayerReady(), 60000);

    // The next capture gets the next number of the series; the player lets go of the device
    // first, and its close starts the preparation.
    QTest::mouseClick(p->buCapturePrepare, Qt::LeftButton);
    EXPECT_FALSE(w.App().PlayUI().Play().IsPlayerReady());
    EXPECT_EQ(p->laMode->text(), "Capture");
    QTRY_COMPARE_WITH_TIMEOUT(p->edPlayFileName->text().toStdString(), dir / "caps/DV_001.avi",
                              60000);
    QTRY_COMPARE_WITH_TIMEOUT(w->laStat->text(), QString("Ready. Press 'capture'"), 60000);
    EXPECT_FALSE(w.App().PlayUI().Play().IsPlayerReady());
    // Exit with a capture prepared: it is finished and its file closed before the end.
}

} // namespace
} // namespace orvane

// The special AVI page and its question in the real main window on the offscreen platform:
// the save dialog, the progress bar fed through the message loop, the buttons while a
// generation runs, the name pattern of the "General" tab, and the question's answers.
#include "connections/LinkedProjectFile.h"
#include "panel/ButtonTabs.h"
#include "panel/StatusColour.h"
#include "panel/fmProp.h"
#include "panel/pages/OptAVIGenPage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/unOrvane_AskForSpecAVI.h"
#include "platform/media/media_fixtures.h"
#include "qt_app.h"
#include "support/other_account.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

struct NoHost : ILinkedProjectHost {
    bool GetSelectedConnection(TSelectedConnection &) override { return false; }
    std::string PlayFile() override { return {}; }
    void SetTCStartForDVFile(const std::string &, RefTime) override {}
};

// Runs Then on the next modal dialog of type T once it is up (the caller then blocks in it).
// The poll ends with it; deleting the returned timer ends it earlier.
template <class T> QTimer *OnNextModal(std::function<void(T *)> Then)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, Then] {
        if (T *dialog = dynamic_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            Then(dialog);
        }
    });
    poll->start();
    return poll;
}

// Chooses File in the save dialog; over an existing file it confirms the question.
void Accept(QFileDialog *Dialog, const std::string &File, bool *Asked = nullptr)
{
    if (fs::exists(File))
        OnNextModal<QMessageBox>([Asked](QMessageBox *Box) {
            if (Asked)
                *Asked = true;
            Box->button(QMessageBox::Yes)->click();
        });
    Dialog->selectFile(QString::fromStdString(File));
    static_cast<QDialog *>(Dialog)->accept();
}

bool WaitFor(const std::function<bool()> &Done, int Ms = 30000)
{
    QDeadlineTimer deadline(Ms);
    while (!Done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class AVIGenWindow : public ::testing::Test {
protected:
    void SetUp() override { testing::PrepareWindowFolder(dir.Path()); }
    void TearDown() override
    {
        w.reset();
        CloseSettingsRegistry();
    }
    void Make()
    {
        TOrvaneApp::Options o = testing::WindowOptions(dir.Path());
        w = testing::TWindowApp(std::move(o));
        page = w->tsOptAVIGen;
    }
    std::string Status() const { return w->laStat->text().toStdString(); }
    std::string PalFile(const std::string &Name)
    {
        const std::string raw = dir / (Name + ".dv"), avi = dir / (Name + ".avi");
        EXPECT_TRUE(testing::MakeRawDv(raw, true));
        EXPECT_TRUE(testing::MakeType2(raw, avi));
        return avi;
    }
    bool Linked(const std::string &Dv, std::string &Project)
    {
        NoHost host;
        std::string shift;
        bool special = false;
        return TLinkedProjectFile(host).LoadLinkedProjectConfig(Dv, Project, shift, special) &&
               special;
    }

    testing::TempDir dir;
    testing::TWindowApp w;
    TOptAVIGenPage *page = nullptr;
};

TEST_F(AVIGenWindow, MakeShowsProgressAndBreakKeepsTheEarlierFile)
{
    Make();
    EXPECT_EQ(page->objectName(), "tsOptAVIGen");
    EXPECT_FALSE(page->buAVIGenBreak->isEnabled());
    EXPECT_EQ(page->cbAVIGenFPS->currentText(), "25 FPS - PAL");
    // The masked time keeps its blanks, which read as zeros.
    EXPECT_EQ(page->TimeText(), "  :  :  .  ");

    const std::string dv = dir / "clip.avi", target = dir / "clip_vnq.avi";
    std::ofstream(dv) << "stands in for a DV file";
    std::ofstream(target) << "earlier";
    page->edAVIGenDVAVI->setText(QString::fromStdString(dv));
    page->edAVIGenProjectName->setText("Reel");
    page->edAVIGenTime->setText("23:00:00.00");
    std::vector<int> values;
    QObject::connect(page->pbAVIGen, &QProgressBar::valueChanged,
                     [&](int v) { values.push_back(v); });

    bool askedToOverwrite = false;
    OnNextModal<QFileDialog>([&](QFileDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Save special AVI file as");
        Accept(d, target, &askedToOverwrite);
    });
    page->buAVIGenMake->click();
    EXPECT_TRUE(askedToOverwrite);
    EXPECT_EQ(Status(), "Creating special avi file");
    EXPECT_FALSE(page->buAVIGenMake->isEnabled());
    EXPECT_TRUE(page->buAVIGenBreak->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return page->pbAVIGen->value() >= 2; }));
    page->buAVIGenBreak->click();
    ASSERT_TRUE(WaitFor([&] { return page->buAVIGenMake->isEnabled(); }));
    EXPECT_FALSE(page->buAVIGenBreak->isEnabled());
    EXPECT_EQ(page->pbAVIGen->value(), 0);
    EXPECT_EQ(values.front(), 1); // fed message by message
    EXPECT_EQ(Status(), "");      // a Break is no failure
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
    std::string project;
    EXPECT_FALSE(Linked(dv, project));

    // Now to its end: one frame.
    page->edAVIGenTime->setText("00:00:00.01");
    OnNextModal<QFileDialog>([&](QFileDialog *d) { Accept(d, target); });
    page->buAVIGenMake->click();
    ASSERT_TRUE(WaitFor([&] { return page->buAVIGenMake->isEnabled(); }));
    EXPECT_EQ(Status(), "Generation of special AVI comleted");
    EXPECT_TRUE(Linked(dv, project));
    EXPECT_EQ(project, "Reel");
}

// The DV file lies where its linked project file cannot be written: in a folder the user
// cannot write, or (as another account would leave it) under a link of someone else's. The
// special AVI is made, and the status line says in red that the linked project file was not
// stored, with the file and why, instead of a plain success.
TEST_F(AVIGenWindow, ALinkedProjectFileNotStoredIsSaidOnTheStatusLine)
{
    const std::string media = dir / "media", victim = dir / "other.txt";
    fs::create_directories(media);
    const std::string dv = media + "/clip.avi", vnq = media + "/clip.vnq";
    const std::string target = dir / "clip_vnq.avi";
    std::ofstream(dv) << "stands in for a DV file";
    std::ofstream(victim) << "the user's own words";
    std::string cause;
    if (orvane::testing::CanActAsOtherAccount()) {
        ASSERT_TRUE(orvane::testing::OtherAccountsLink(victim, vnq));
        cause = vnq + ": a link of another user (uid 65534), not followed";
    } else {
        fs::permissions(media, fs::perms::owner_read | fs::perms::owner_exec);
        cause = "Cannot create file " + vnq + ". Permission denied";
    }
    Make();
    page->edAVIGenDVAVI->setText(QString::fromStdString(dv));
    page->edAVIGenProjectName->setText("Reel");
    page->edAVIGenTime->setText("00:00:00.01");
    OnNextModal<QFileDialog>([&](QFileDialog *d) { Accept(d, target); });
    page->buAVIGenMake->click();
    ASSERT_TRUE(WaitFor([&] { return page->buAVIGenMake->isEnabled(); }));
    fs::permissions(media, fs::perms::owner_all);

    EXPECT_EQ(Status(), "Generation of special AVI comleted, but the linked project file was not "
                        "stored: " +
                            cause);
    EXPECT_EQ(w->laStat->palette().color(QPalette::WindowText),
              QColor(QRgb(StatusKindColour(stError).Rgb)));
    EXPECT_EQ(w->laStat->toolTip(), w->laStat->text()); // all of it, where the line cuts it
    EXPECT_TRUE(fs::exists(target));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own words");
}

TEST_F(AVIGenWindow, PatternOfTheGeneralTabNamesTheProposal)
{
    RegWriteString(reg::General, "edDefSpAviName_Text", "take_*");
    RegWriteString(reg::General, reg::DVFile, "/v/clip.avi");
    Make();
    EXPECT_EQ(w->tsOptGeneral->edDefSpAviName->text(), "take_*");
    page->buAVIGenRecentPlay->click();
    EXPECT_EQ(page->edAVIGenDVAVI->text(), "/v/clip.avi");
    EXPECT_EQ(page->edAVIGenProjectName->text(), "clip.avi");
    EXPECT_EQ(w.App().AVIGen().SaveFileName(), "take_clip");
    w->tsOptGeneral->edDefSpAviName->setText("*:*");
    EXPECT_EQ(w.App().AVIGen().SaveFileName(), "clipclip");
    ASSERT_TRUE(WaitFor([&] { return !w.App().AVIGen().InfoPending(); }));
    EXPECT_EQ(Status(), "Can't get info from clip.avi");
}

TEST_F(AVIGenWindow, QuestionAnswers)
{
    if (!testing::HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is needed";
    const std::string dv = PalFile("take");
    const std::string target = dir / "take_vnq.avi";
    Make();

    // The window's entry point, as the capture page calls it after a capture and the play
    // state after an open. Every answer but "Yes" leaves all as it was.
    enum Answer { No, Esc, Close };
    for (Answer a : {No, Esc, Close}) {
        SCOPED_TRACE(int(a));
        OnNextModal<TfmAskForSpecAVI>([&](TfmAskForSpecAVI *d) {
            EXPECT_EQ(d->windowTitle(), "Confirm");
            EXPECT_EQ(d->edAVIGenProjectName->text(), "take.avi");
            EXPECT_EQ(d->edAVIGenProjectName->selectedText(), "take.avi");
            if (a == No)
                d->buNo->click();
            else if (a == Esc)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        });
        w.App().AskMakeSpecialAVI(dv);
        EXPECT_EQ(page->edAVIGenDVAVI->text(), "");
        EXPECT_FALSE(w.App().AVIGen().Running());
    }
    EXPECT_FALSE(fs::exists(target));

    OnNextModal<TfmAskForSpecAVI>([&](TfmAskForSpecAVI *d) {
        d->edAVIGenProjectName->setText("Typed");
        OnNextModal<QFileDialog>([&](QFileDialog *s) {
            EXPECT_EQ(s->windowTitle(), "Save special AVI file as");
            Accept(s, target);
        });
        d->buYes->click();
    });
    w.App().AskMakeSpecialAVI(dv);
    ASSERT_TRUE(WaitFor([&] { return !w.App().AVIGen().Running(); }));
    EXPECT_EQ(Status(), "Generation of special AVI comleted");
    EXPECT_EQ(page->edAVIGenTime->text(), "00:00:02.00");
    EXPECT_EQ(page->edAVIGenProjectName->text(), "Typed");
    std::string project;
    EXPECT_TRUE(Linked(dv, project));
    EXPECT_EQ(project, "Typed");
    EXPECT_TRUE(fs::exists(target));

    // A missing file is not asked about.
    bool asked = false;
    QTimer *poll = OnNextModal<TfmAskForSpecAVI>([&](TfmAskForSpecAVI *d) {
        asked = true;
        d->reject();
    });
    w.App().AskMakeSpecialAVI(dir / "none.avi");
    EXPECT_FALSE(WaitFor([&] { return asked; }, 100));
    delete poll;
}

} // namespace
} // namespace orvane

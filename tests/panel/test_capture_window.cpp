// One virtual deck serving play and capture in the real window, offscreen: the player lets go
// of the deck before a capture claims it, again and again.
#include "capture/CapturePage.h"
#include "capture/DVTransport.h"
#include "capture/capture_test_util.h"
#include "connections/ConnectionParts.h"
#include "connections/LinkedProjectFile.h"
#include "panel/PlayUI.h"
#include "panel/StatusColour.h"
#include "panel/fmProp.h"
#include "panel/pages/CapturePanel.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/ControlDVPage.h"
#include "panel/pages/OptCapturePage.h"
#include "panel/pages/OptDVDevicePage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/unOrvane_RegUtils.h"
#include "platform/dv/builtin_tape.h"
#include "platform/dv/dv_device_filter.h"
#include "platform/media/media_fixtures.h"
#include "qt_app.h"
#include "support/temp_dir.h"
#include "support/tmpfs_mount.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvane {
namespace {

using orvane::testing::TempDir;

class CaptureWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!orvane::testing::HaveFfmpeg())
            return;
        files_ = new TempDir();
        ok_ = orvane::testing::MakeRawDv(files_->File("tape.dv"), true, 2) &&
              orvane::testing::MakeType2(files_->File("tape.dv"), files_->File("pal.avi"));
    }
    static void TearDownTestSuite()
    {
        delete files_;
        files_ = nullptr;
    }
    void SetUp() override
    {
        if (!ok_)
            GTEST_SKIP() << "ffmpeg is needed for the fixtures";
        testing::PrepareWindowFolder(dir_.Path());
        std::filesystem::create_directories(dir_.File("virtual-devices"));
        // The built-in deck with a tape: the one deck for play and capture.
        if (tapeFile_)
            WriteDefaultDeck();
        w_ = testing::TWindowApp(testing::VirtualDeckWindowOptions(dir_.Path()));
        p_ = w_->paCapture;
        w_.App().PlayUI().Devices()->Virtual().SetPaced(false);
        w_->tsOptCature->edDefCapFolder->setText(QString::fromStdString(dir_ / "caps"));
        // Every finished capture asks about its special AVI: answer No and count.
        auto *answer = new QTimer(w_.get());
        QObject::connect(answer, &QTimer::timeout, [this] {
            for (QWidget *t : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QDialog *>(t);
                if (d && d->isVisible() && d->objectName() == QStringLiteral("fmAskForSpecAVI")) {
                    ++questions_;
                    d->reject();
                }
            }
        });
        answer->start(10);
    }
    void TearDown() override
    {
        if (w_)
            w_->Exit();
        w_.reset();
        CloseSettingsRegistry();
    }
    static bool WaitFor(const std::function<bool()> &Done, int Ms = 20000)
    {
        for (int waited = 0; waited < Ms; waited += 10) {
            if (Done())
                return true;
            QTest::qWait(10);
        }
        return Done();
    }
    void WriteDefaultDeck()
    {
        std::ofstream(dir_.File("virtual-devices/default.device"))
            << "name=Virtual DV VCR\nmode=VCR\ntape=" << files_->File("tape.dv") << "\n";
    }
    std::shared_ptr<dv::VirtualDevice> Deck()
    {
        return w_.App().PlayUI().Devices()->Virtual().Find("default");
    }
    // The timecode of the last frame the deck showed (-1: none yet).
    static long Shown(const std::shared_ptr<dv::VirtualDevice> &D)
    {
        const auto r = D ? D->Received() : std::vector<dv::ReceivedFrame>{};
        return r.empty() ? -1 : orvane::testing::TimecodeOf(r.back().data);
    }
    // The device list has bound the deck that is there now.
    bool Bound()
    {
        FilterPtr f;
        auto *filter = w_.App().PlayUI().DeviceList().GetDVDevice(f)
                           ? dynamic_cast<dv::DVDeviceFilter *>(f.get())
                           : nullptr;
        return filter && filter->Device() == Deck();
    }
    void OpenPal()
    {
        w_.App().PlayUI().Play().SetPlayFile(files_->File("pal.avi"), -1);
        w_.App().PlayUI().Play().SwitchToPlay();
    }
    QString Status() const { return w_->laStat->text(); }
    bool red() const
    {
        return w_->laStat->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
    }
    int Image(QLabel *L) const { return L->property("ImageIndex").toInt(); }
    bool Ready() { return w_.App().PlayUI().Play().IsPlayerReady(); }
    // "Next" until its answer: true when the capture stands prepared.
    bool Next()
    {
        QTest::mouseClick(p_->buCapturePrepare, Qt::LeftButton);
        const bool answered = WaitFor([&] {
            return w_.App().CapturePage().CapturePrepared() ||
                   (!w_.App().CapturePage().HasCapture() && !w_.App().CapturePage().CaptureMode());
        });
        return answered && w_.App().CapturePage().CapturePrepared() &&
               Status() == kStatusReadyToCapture;
    }
    // "Capture" until the DV time moves, then "Stop" until play mode with the file open.
    bool CaptureSomeAndStop()
    {
        const QString before = w_->paTimeCodes->edTimeCodeDV->text();
        QTest::mouseClick(p_->buCapturePlay, Qt::LeftButton);
        const bool moved = WaitFor([&] { return w_->paTimeCodes->edTimeCodeDV->text() != before; });
        QTest::mouseClick(p_->buCaptureStop, Qt::LeftButton);
        return moved && WaitFor([&] { return !w_.App().CapturePage().CaptureMode() && Ready(); });
    }

    static inline TempDir *files_ = nullptr;
    static inline bool ok_ = false;
    bool tapeFile_ = true; // the deck plays the generated tape file, not the built-in tape
    TempDir dir_;
    testing::TWindowApp w_;
    TCapturePanel *p_ = nullptr;
    int questions_ = 0;
};

// Playing, "Next", capture, stop, and the capture plays: forty times on the same deck, every
// "Next" a prepared capture (the player's close gave the deck back before the capture came).
TEST_F(CaptureWindow, OneDeckForPlayAndCaptureManyTimesOver)
{
    OpenPal();
    ASSERT_TRUE(WaitFor([&] { return Ready(); }));
    const int runs = 40;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(Ready());
        ASSERT_TRUE(Next()) << Status().toStdString();
        ASSERT_TRUE(CaptureSomeAndStop()) << Status().toStdString();
        EXPECT_EQ(Status(), "Ready for play");
    }
    EXPECT_TRUE(WaitFor([&] { return questions_ == runs; }));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "caps/DV_039.avi"));
}

// Refresh with a file open keeps the deck that the file plays to, listed and bound; the bound
// deck unplugged and plugged again (its file removed and written again) gets the output back.
TEST_F(CaptureWindow, RefreshAndReplugKeepTheOutputOnTheDeck)
{
    TOptDVDevicePage *tab = w_->tsOptDVTransport;
    QAbstractItemModel *m = tab->VDT->model();
    OpenPal();
    ASSERT_TRUE(WaitFor([&] { return Ready() && Shown(Deck()) == 10000000; }));
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        QTest::mouseClick(tab->buVDTRefresh, Qt::LeftButton);
        ASSERT_EQ(m->rowCount(), 1);
        EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        QTest::mouseClick(w_->tsControlAVI->buStepNext, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return Shown(Deck()) == 10000001 + press; })) << Shown(Deck());
    }
    QTest::mouseClick(w_->tsControlAVI->buSeekFirst, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Shown(Deck()) == 10000000; }));

    // Unplugged: the built-in deck takes the path back; plugged again: a new deck once more.
    auto first = Deck();
    std::filesystem::remove(dir_.File("virtual-devices/default.device"));
    ASSERT_TRUE(WaitFor([&] { return Deck() != first; }));
    auto between = Deck();
    WriteDefaultDeck();
    ASSERT_TRUE(WaitFor([&] { return Deck() != between; }));
    auto back = Deck();
    EXPECT_TRUE(WaitFor([&] { return Image(w_.App().PlayUI().imDVStat) == 0; }));
    // A move lands on the deck that is there now.
    QTest::mouseClick(w_->tsControlAVI->buStepNext, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return Shown(back) == 10000001; })) << Shown(back);
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

// A file that cannot play is refused before any question about its special AVI. A good file,
// and a DV file whose header gives a rate neither PAL nor NTSC (played as PAL), are asked about
// once open.
TEST_F(CaptureWindow, FilesThatCannotPlayAreRefusedBeforeAnyQuestion)
{
    const std::string text = dir_ / "notes.avi", mpeg4 = dir_ / "mpeg4.avi", odd = dir_ / "odd.avi",
                      good = dir_ / "good.avi";
    std::ofstream(text) << std::string(4000, 'x');
    ASSERT_TRUE(orvane::testing::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                                            "-frames:v", "5", "-c:v", "mpeg4", mpeg4}));
    std::filesystem::copy_file(files_->File("pal.avi"), odd);
    ASSERT_TRUE(orvane::testing::PatchVideoRate(odd, 1, 24));
    std::filesystem::copy_file(files_->File("pal.avi"), good);
    const struct {
        std::string file, status;
    } cases[] = {
        {text, "notes.avi is not a valid DV file."},
        {mpeg4, "mpeg4.avi is not a valid DV file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        w_.App().PlayUI().Play().OpenChosenFile(c.file);
        EXPECT_TRUE(WaitFor([&] { return Status().toStdString().rfind(c.status, 0) == 0; }))
            << Status().toStdString();
        EXPECT_TRUE(red());
        EXPECT_FALSE(Ready());
        EXPECT_EQ(questions_, 0);
    }
    int asked = 0;
    for (const std::string &file : {odd, good}) {
        SCOPED_TRACE(file);
        w_.App().PlayUI().Play().OpenChosenFile(file);
        ++asked;
        ASSERT_TRUE(WaitFor([&] { return Ready() && questions_ == asked; }));
        EXPECT_EQ(Status(), "Ready for play");
        EXPECT_EQ(w_.App().PlayUI().Play().FGraphReady.Standard, stdPAL);
    }
}

// Root may do what a user may not (write into any folder, raise priorities): for the length of
// a scope the calling thread, and the threads it starts, give up the capabilities in Mask, so
// that the system refuses as it refuses a user.
class DropCapabilities {
public:
    explicit DropCapabilities(uint32_t Mask)
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~Mask;
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~DropCapabilities()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    // Whether the system now refuses this thread as a user.
    bool Holds() const { return ::geteuid() != 0 || dropped_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

// A priority the system refuses is said once on the status line, in red, with the reason.
TEST_F(CaptureWindow, ARefusedPriorityIsSaidOnce)
{
    QComboBox *box = w_->tsOptGeneral->cbOPTPriority;
    const std::string refused = "Priority \"RealTime\" not set: Permission denied";
    {
        DropCapabilities asUser(1u << CAP_SYS_NICE);
        ASSERT_TRUE(asUser.Holds());
        box->setCurrentIndex(0); // above what a user may raise to
        EXPECT_EQ(Status().toStdString(), refused);
        EXPECT_TRUE(red());
        w_->SetStatus(stOK, "");
        w_->cbOPTPriorityChange(); // applied again: not said again
        EXPECT_EQ(Status(), "");
        box->setCurrentIndex(2); // lowering is allowed
        EXPECT_EQ(Status(), "");
        box->setCurrentIndex(0); // a new refusal is said
        EXPECT_EQ(Status().toStdString(), refused);
    }
    box->setCurrentIndex(2);
}

// Each failure of a capture shows its own cause in red, keeps the user's files, and leaves
// the program working: the last capture succeeds. With ORVANE_SHOTS set, the window is saved
// there after each failure.
TEST_F(CaptureWindow, EveryFailureNamesItsCauseInRed)
{
    namespace fs = std::filesystem;
    auto capFolder = [&](const std::string &Folder) {
        w_->tsOptCature->edDefCapFolder->setText(QString::fromStdString(Folder));
    };
    const char *shots = std::getenv("ORVANE_SHOTS");
    auto shot = [&](const std::string &Name) {
        if (shots)
            w_->grab().save(QString::fromStdString(std::string(shots) + "/" + Name + ".png"));
    };
    // "Next" that fails at once: red, back in play mode, "Next" usable again.
    auto nextFails = [&](const std::string &Expected, const std::string &Shot) {
        EXPECT_FALSE(Next());
        EXPECT_EQ(Status().toStdString(), Expected);
        EXPECT_TRUE(red());
        EXPECT_TRUE(WaitFor([&] { return !w_.App().CapturePage().HasCapture(); }));
        EXPECT_EQ(p_->laMode->text(), "Play");
        EXPECT_TRUE(p_->buCapturePrepare->isEnabled());
        shot(Shot);
    };
    auto userFile = [&](const std::string &Path) {
        fs::create_directories(fs::path(Path).parent_path());
        std::ofstream(Path) << "the user's own file";
    };
    auto userFileKept = [&](const std::string &Path) {
        std::ifstream in(Path);
        std::string text;
        std::getline(in, text);
        return text == "the user's own file";
    };

    // A folder nobody may write to.
    const std::string locked = dir_ / "locked";
    userFile(locked + "/DV.avi");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    {
        DropCapabilities asUser((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (asUser.Holds()) {
            SCOPED_TRACE("unwritable folder");
            capFolder(locked);
            nextFails("Can't create " + locked + "/DV_001.avi: Permission denied", "unwritable");
        }
    }
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(userFileKept(locked + "/DV.avi"));
    EXPECT_FALSE(fs::exists(locked + "/DV_001.avi"));

    // A read-only disk.
    const std::string ro = dir_ / "ro";
    fs::create_directories(ro);
    if (const testing::Mount mount(ro, MS_RDONLY, "size=64k"); mount.ok) {
        SCOPED_TRACE("read-only target");
        capFolder(ro);
        nextFails("Can't create " + ro + "/DV.avi: Read-only file system", "read-only");
    }

    // The deck busy with another output.
    capFolder(dir_ / "caps");
    const int token = 0;
    ASSERT_TRUE(Deck()->ClaimOutput(&token));
    {
        SCOPED_TRACE("busy device");
        nextFails("Can't capture from Virtual DV VCR: Device or resource busy", "busy");
    }
    Deck()->Release(&token);

    // No tape: the deck's file names one that is not there.
    auto before = Deck();
    std::ofstream(dir_.File("virtual-devices/default.device"))
        << "name=Virtual DV VCR\nmode=VCR\ntape=" << (dir_ / "gone.dv") << "\n";
    ASSERT_TRUE(WaitFor([&] { return Deck() != before && Bound(); }));
    {
        SCOPED_TRACE("no tape");
        nextFails("Can't capture from Virtual DV VCR: tape file " + (dir_ / "gone.dv") +
                      ": No such file or directory",
                  "no-tape");
    }
    before = Deck();
    WriteDefaultDeck();
    ASSERT_TRUE(WaitFor([&] { return Deck() != before && Bound(); }));
    EXPECT_FALSE(fs::exists(dir_ / "caps/DV.avi"));

    // A disk that fills up while capturing: the file so far stays, readable; the next "Next"
    // into the same folder says the disk is full.
    const std::string small = dir_ / "small";
    fs::create_directories(small);
    if (const testing::Mount mount(small, 0, "size=1m"); mount.ok) {
        SCOPED_TRACE("full disk");
        capFolder(small);
        ASSERT_TRUE(Next()) << Status().toStdString();
        QTest::mouseClick(p_->buCapturePlay, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !w_.App().CapturePage().HasCapture(); }));
        EXPECT_EQ(Status(), "Capture stopped: the disk is full");
        EXPECT_TRUE(red());
        EXPECT_EQ(p_->laMode->text(), "Play");
        shot("full-disk");
        EXPECT_GT(test::ReaderFrames(small + "/DV.avi", false), 0);
        nextFails("Can't create " + small + "/DV_001.avi: No space left on device",
                  "full-disk-next");
    }

    // Unplugged while capturing.
    capFolder(dir_ / "caps");
    {
        SCOPED_TRACE("unplug");
        dv::CaptureSimulation sim;
        sim.unplugAtFrame = 5;
        Deck()->SetCaptureSimulation(sim);
        ASSERT_TRUE(Next()) << Status().toStdString();
        QTest::mouseClick(p_->buCapturePlay, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !w_.App().CapturePage().HasCapture(); }));
        EXPECT_EQ(Status(), "Capture stopped: the DV device was unplugged");
        EXPECT_TRUE(red());
        shot("unplug");
        EXPECT_GT(test::ReaderFrames(dir_ / "caps/DV.avi", false), 0);
        Deck()->SetCaptureSimulation({});
        w_.App().PlayUI().Devices()->Virtual().SimulatePlug("default");
    }

    // The program goes on: plugged back, the next capture works.
    ASSERT_TRUE(WaitFor([&] { return Next(); })) << Status().toStdString();
    ASSERT_TRUE(CaptureSomeAndStop()) << Status().toStdString();
    EXPECT_EQ(Status(), "Ready for play");
    EXPECT_GT(test::ReaderFrames(dir_ / "caps/DV_001.avi", false), 0);
}

// A fresh machine: empty settings and no device file. The built-in deck's tape plays on the
// DV page, and "Save as", "Capture" and "Stop" make a file of the tape's frames in order.
class FreshMachine : public CaptureWindow {
protected:
    FreshMachine() { tapeFile_ = false; }
    void Transport(long Mode)
    {
        for (int tag = 1; tag <= 13; ++tag)
            if (const TDVTransportRow *row = FindDVTransportRow(tag); row && row->Mode == Mode) {
                QTest::mouseClick(w_->tsControlDV->DVButton(tag), Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button for mode " << Mode;
    }
};

TEST_F(FreshMachine, PlayMovesTheTapeAndACaptureHoldsItsFramesInOrder)
{
    auto deck = Deck();
    ASSERT_TRUE(deck && deck->BuiltInTransport());
    deck->SetRecordLimit(400);

    // Play on the DV page: the deck's monitor runs through the tape.
    Transport(dv::ED_MODE_PLAY);
    ASSERT_TRUE(WaitFor([&] { return Shown(deck) >= 10; })) << Shown(deck);
    Transport(dv::ED_MODE_STOP);
    ASSERT_TRUE(WaitFor([&] { return deck->BuiltInTransport()->Mode() == dv::ED_MODE_STOP; }));
    const auto shown = deck->Received();
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(orvane::testing::TimecodeOf(shown[i].data),
                  orvane::testing::TimecodeOf(shown[i - 1].data) + 1);
    const uint64_t at = deck->BuiltInTransport()->Position();

    // "Save as" names the file in its dialog, then the capture stands prepared.
    const std::string file = dir_ / "fresh.avi";
    QTimer::singleShot(0, [&] {
        auto *d = w_->findChild<QFileDialog *>(QStringLiteral("sdCapFileName"));
        ASSERT_TRUE(d && d->isVisible());
        d->selectFile(QString::fromStdString(file));
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    QTest::mouseClick(p_->buCaptureSavePrepare, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return w_.App().CapturePage().CapturePrepared(); }))
        << Status().toStdString();
    EXPECT_EQ(Status(), kStatusReadyToCapture);
    EXPECT_EQ(p_->edPlayFileName->text().toStdString(), file);

    // A second of capture: the DV time passes it.
    QTest::mouseClick(p_->buCapturePlay, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        return w_->paTimeCodes->edTimeCodeDV->text().trimmed() >= "00:00:01";
    })) << w_->paTimeCodes->edTimeCodeDV->text().toStdString();
    QTest::mouseClick(p_->buCaptureStop, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !w_.App().CapturePage().CaptureMode() && Ready(); }))
        << Status().toStdString();
    EXPECT_EQ(Status(), "Ready for play");

    // The file holds the tape from where it stood, frame for frame: our reader and ffmpeg.
    const long frames = test::ReaderFrames(file, false);
    ASSERT_GE(frames, 25);
    std::vector<std::vector<uint8_t>> tape(static_cast<size_t>(frames));
    dv::DVFrameInfo info;
    std::string error;
    for (size_t i = 0; i < tape.size(); ++i)
        ASSERT_TRUE(dv::BuiltInTape::Get()->Frame(at + i, tape[i], info, error)) << error;
    const test::FileCheck check = test::CheckFile(file, false, test::Prefix(tape, tape.size()));
    EXPECT_TRUE(check.videoMatches);
    EXPECT_EQ(check.ffprobeFrames, frames);
    EXPECT_TRUE(check.ffmpegVideoMatches);
}

} // namespace
} // namespace orvane

// One virtual deck serving play and capture in the real window, offscreen: the player lets go
// of the deck before a capture claims it, again and again.
#include "capture/CapturePage.h"
#include "capture/DVTransport.h"
#include "capture/capture_test_util.h"
#include "connections/ConnectionParts.h"
#include "connections/LinkedProjectFile.h"
#include "panel/PlayUI.h"
#include "panel/RadioGroup.h"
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
#include "platform/automation/temp_env.h"
#include "platform/dv/builtin_tape.h"
#include "platform/dv/dv_device_filter.h"
#include "platform/media/dv_pack.h"
#include "platform/media/media_fixtures.h"
#include "qt_app.h"
#include "support/log_lines.h"
#include "support/recording_priority.h"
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
#include <sys/stat.h>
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

    void CapFolder(const std::string &Folder)
    {
        w_->tsOptCature->edDefCapFolder->setText(QString::fromStdString(Folder));
    }
    // With ORVANE_SHOTS set, the window is saved there.
    void Shot(const std::string &Name)
    {
        if (const char *shots = std::getenv("ORVANE_SHOTS"))
            w_->grab().save(QString::fromStdString(std::string(shots) + "/" + Name + ".png"));
    }
    // "Next" that fails at once: red, back in play mode, "Next" usable again.
    void NextFails(const std::string &Expected, const std::string &Name)
    {
        EXPECT_FALSE(Next());
        EXPECT_EQ(Status().toStdString(), Expected);
        EXPECT_TRUE(red());
        EXPECT_TRUE(WaitFor([&] { return !w_.App().CapturePage().HasCapture(); }));
        EXPECT_EQ(p_->laMode->text(), "Play");
        EXPECT_TRUE(p_->buCapturePrepare->isEnabled());
        Shot(Name);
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
    // Names of what is no file at all, as a special AVI's tag may give them: each says what
    // it is (they said "Unknown error").
    const std::string fifo = dir_ / "pipe.avi", folder = dir_ / "folder.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    const struct {
        std::string file, status;
    } cases[] = {
        {text, "notes.avi is not a valid DV file."},
        {mpeg4, "mpeg4.avi is not a valid DV file."},
        {fifo, "pipe.avi is a pipe, not a DV file."},
        {folder, "folder.avi is a folder, not a DV file."},
        {"/dev/null", "null is a device, not a DV file."},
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

// A priority class the system refuses is said once on the status line, in red, with its cause
// and what would allow it; the start only logs it.
TEST_F(CaptureWindow, ARefusedPriorityIsSaidOnce)
{
    testing::LogLines log;
    auto answers = [&] {
        size_t n = 0;
        for (const std::string &line : log.Lines())
            n += line.find(" priority: Priority \"") != std::string::npos;
        return n;
    };
    desktop::PriorityOutcome refusal;
    refusal.systemError = EACCES;
    refusal.service = desktop::ServiceAnswer::Absent;
    refusal.serviceError = "nobody serves it";
    testing::TestPriority().Refuse([](desktop::PriorityLevel L) { return L.realtime; }, refusal);
    struct GrantAgain {
        ~GrantAgain() { testing::TestPriority().Refuse(nullptr); }
    } grantAgain;
    const std::string refused =
        "Priority \"RealTime\" not set: needs the rtkit service or CAP_SYS_NICE";
    // The log has the whole story: the system's and the service's reasons.
    const std::string logged =
        "warning priority: Priority \"RealTime\" not set: the system refused it (Permission "
        "denied) and the real-time service RealtimeKit is not there (nobody serves it); the "
        "package rtkit, or the capability CAP_SYS_NICE (setcap cap_sys_nice=ep on the program), "
        "would allow it";
    auto answered = [&](size_t Before) { return WaitFor([&] { return answers() > Before; }); };

    // A restart with the refused class stored: the start logs it and the status stays as it is.
    QComboBox *box = w_->tsOptGeneral->cbOPTPriority;
    box->setCurrentIndex(0);
    ASSERT_TRUE(WaitFor([&] { return Status().toStdString() == refused; }));
    EXPECT_TRUE(red());
    w_->Exit();
    w_.reset();
    testing::PrepareWindowFolder(dir_.Path());
    w_ = testing::TWindowApp(testing::VirtualDeckWindowOptions(dir_.Path()));
    box = w_->tsOptGeneral->cbOPTPriority;
    ASSERT_EQ(box->currentIndex(), 0);
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> lines = log.Lines();
        return std::count(lines.begin(), lines.end(), logged) >= 2;
    }));
    EXPECT_NE(Status().toStdString(), refused);

    size_t before = answers();
    box->setCurrentIndex(2); // granted
    ASSERT_TRUE(answered(before));
    box->setCurrentIndex(0); // refused: said
    ASSERT_TRUE(WaitFor([&] { return Status().toStdString() == refused; }));
    Shot("priority-refused");
    w_->SetStatus(stOK, "");
    before = answers();
    w_->cbOPTPriorityChange(); // applied again: not said again
    ASSERT_TRUE(answered(before));
    EXPECT_EQ(Status(), "");
    before = answers();
    box->setCurrentIndex(2);
    ASSERT_TRUE(answered(before));
    EXPECT_EQ(Status(), "");
    box->setCurrentIndex(0); // a new refusal is said
    EXPECT_TRUE(WaitFor([&] { return Status().toStdString() == refused; }));
    box->setCurrentIndex(1);
}

// A disk that takes no file, and one that fills up while capturing, name their causes in red;
// the file so far stays, readable. (Root only: these disks are tmpfs mounts.)
TEST_F(CaptureWindow, ADiskThatTakesNoMoreNamesItsCauseInRed)
{
    namespace fs = std::filesystem;
    const std::string ro = dir_ / "ro", small = dir_ / "small";
    fs::create_directories(ro);
    fs::create_directories(small);
    const testing::Mount roMount(ro, MS_RDONLY, "size=64k"), smallMount(small, 0, "size=1m");
    if (!roMount.ok || !smallMount.ok)
        GTEST_SKIP() << "mounting a read-only and a small tmpfs needs root; the root pass runs "
                        "this";
    {
        SCOPED_TRACE("read-only target");
        CapFolder(ro);
        NextFails("Can't create " + ro + "/DV.avi: Read-only file system", "read-only");
    }
    // The disk fills up while capturing; the next "Next" into the same folder says it is full.
    {
        SCOPED_TRACE("full disk");
        CapFolder(small);
        ASSERT_TRUE(Next()) << Status().toStdString();
        QTest::mouseClick(p_->buCapturePlay, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !w_.App().CapturePage().HasCapture(); }));
        EXPECT_EQ(Status(), "Capture stopped: the disk is full");
        EXPECT_TRUE(red());
        EXPECT_EQ(p_->laMode->text(), "Play");
        Shot("full-disk");
        EXPECT_GT(test::ReaderFrames(small + "/DV.avi", false), 0);
        NextFails("Can't create " + small + "/DV_001.avi: No space left on device",
                  "full-disk-next");
    }
    CapFolder(dir_ / "caps");
    EXPECT_TRUE(WaitFor([&] { return Next(); })) << Status().toStdString();
}

// Each failure of a capture shows its own cause in red, keeps the user's files, and leaves
// the program working: the last capture succeeds. With ORVANE_SHOTS set, the window is saved
// there after each failure.
TEST_F(CaptureWindow, EveryFailureNamesItsCauseInRed)
{
    namespace fs = std::filesystem;
    auto capFolder = [&](const std::string &Folder) { CapFolder(Folder); };
    auto shot = [&](const std::string &Name) { Shot(Name); };
    auto nextFails = [&](const std::string &Expected, const std::string &Name) {
        NextFails(Expected, Name);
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
// "Save as" opens where a capture without a chosen name would be written: a relative capture
// folder inside the user's video folder, an absolute one as it stands, the video folder while
// the capture folder is not there yet.
TEST_F(CaptureWindow, SaveAsOpensWhereTheCaptureWouldGo)
{
    const std::filesystem::path videos = dir_ / "videos";
    std::filesystem::create_directories(videos / "Caps");
    std::filesystem::create_directories(dir_ / "abs");
    testing::ScopedEnv env("XDG_VIDEOS_DIR", videos.string());
    const struct {
        std::string setting;
        std::filesystem::path opens;
    } rows[] = {{"Caps", videos / "Caps"}, {dir_ / "abs", dir_ / "abs"}, {"Absent", videos}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.setting);
        w_->tsOptCature->edDefCapFolder->setText(QString::fromStdString(row.setting));
        QString opened;
        QTimer::singleShot(0, [&] {
            auto *d = w_->findChild<QFileDialog *>(QStringLiteral("sdCapFileName"));
            ASSERT_TRUE(d && d->isVisible());
            opened = d->directory().absolutePath();
            QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        });
        QTest::mouseClick(p_->buCaptureSavePrepare, Qt::LeftButton);
        EXPECT_EQ(opened.toStdString(), row.opens.string());
        EXPECT_FALSE(w_.App().CapturePage().CapturePrepared());
    }
}

class FreshMachine : public CaptureWindow {
protected:
    FreshMachine() { tapeFile_ = false; }
    // "Save as" names File in its dialog; then the capture stands prepared.
    void SaveAsAndPrepare(const std::string &File)
    {
        QTimer::singleShot(0, [&] {
            auto *d = w_->findChild<QFileDialog *>(QStringLiteral("sdCapFileName"));
            ASSERT_TRUE(d && d->isVisible());
            d->selectFile(QString::fromStdString(File));
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        });
        QTest::mouseClick(p_->buCaptureSavePrepare, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return w_.App().CapturePage().CapturePrepared(); }))
            << Status().toStdString();
    }
    // A second of capture (the DV time passes it), then Stop until play mode is back.
    void CaptureASecond()
    {
        QTest::mouseClick(p_->buCapturePlay, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] {
            return w_->paTimeCodes->edTimeCodeDV->text().trimmed() >= "00:00:01";
        })) << w_->paTimeCodes->edTimeCodeDV->text().toStdString();
        QTest::mouseClick(p_->buCaptureStop, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !w_.App().CapturePage().CaptureMode() && Ready(); }))
            << Status().toStdString();
    }
    // Frames frames of the built-in tape from At.
    static std::vector<std::vector<uint8_t>> TapeFrames(uint64_t At, long Frames)
    {
        std::vector<std::vector<uint8_t>> tape(static_cast<size_t>(Frames));
        dv::DVFrameInfo info;
        std::string error;
        for (size_t i = 0; i < tape.size(); ++i)
            EXPECT_TRUE(dv::BuiltInTape::Get()->Frame(At + i, tape[i], info, error)) << error;
        return tape;
    }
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
    ASSERT_TRUE(deck && deck->Tape());
    deck->SetRecordLimit(400);

    // Play on the DV page: the deck's monitor runs through the tape.
    Transport(dv::ED_MODE_PLAY);
    ASSERT_TRUE(WaitFor([&] { return Shown(deck) >= 10; })) << Shown(deck);
    Transport(dv::ED_MODE_STOP);
    ASSERT_TRUE(WaitFor([&] { return deck->Tape()->Mode() == dv::ED_MODE_STOP; }));
    const auto shown = deck->Received();
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(orvane::testing::TimecodeOf(shown[i].data),
                  orvane::testing::TimecodeOf(shown[i - 1].data) + 1);
    const uint64_t at = deck->Tape()->Position();

    // "Save as" names the file in its dialog, then the capture stands prepared.
    const std::string file = dir_ / "fresh.avi";
    SaveAsAndPrepare(file);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Status(), kStatusReadyToCapture);
    EXPECT_EQ(p_->edPlayFileName->text().toStdString(), file);

    CaptureASecond();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Status(), "Ready for play");

    // The file holds the tape from where it stood, frame for frame: our reader and ffmpeg.
    const long frames = test::ReaderFrames(file, false);
    ASSERT_GE(frames, 25);
    const std::vector<std::vector<uint8_t>> tape = TapeFrames(at, frames);
    const test::FileCheck check = test::CheckFile(file, false, test::Prefix(tape, tape.size()));
    EXPECT_TRUE(check.videoMatches);
    EXPECT_EQ(check.ffprobeFrames, frames);
    EXPECT_TRUE(check.ffmpegVideoMatches);
}

// The built-in tape carries sound as every DV tape does: a Type-2 capture from the default deck
// has an audio stream beside the video, its samples those of the captured frames.
TEST_F(FreshMachine, AType2CaptureHoldsTheTapesSoundBesideItsPicture)
{
    auto deck = Deck();
    ASSERT_TRUE(deck && deck->Tape());
    w_->tsOptCature->rgCapFileType->SetItemIndex(1);
    emit w_->tsOptCature->rgCapFileType->OnClick();
    ASSERT_EQ(w_.App().CapturePage().FCapFileType, 1);
    const uint64_t at = deck->Tape()->Position();

    const std::string file = dir_ / "sound.avi";
    SaveAsAndPrepare(file);
    if (HasFatalFailure())
        return;
    CaptureASecond();
    if (HasFatalFailure())
        return;

    const long frames = test::ReaderFrames(file, true);
    ASSERT_GE(frames, 25);
    const std::vector<std::vector<uint8_t>> tape = TapeFrames(at, frames);
    const test::FileCheck check = test::CheckFile(file, true, test::Prefix(tape, tape.size()));
    EXPECT_TRUE(check.videoMatches);
    EXPECT_TRUE(check.audioMatches);
    EXPECT_TRUE(check.ffmpegAudioMatches);
    EXPECT_EQ(check.ffprobeFrames, frames);
    // ... and that sound is a tone, not silence.
    media::DvAudioFormat format;
    ASSERT_TRUE(media::DvReadAudioFormat(tape[0].data(), tape[0].size(), &format));
    std::vector<int16_t> pcm(2 * media::kDvMaxAudioSamples);
    ASSERT_EQ(media::DvExtractAudio(tape[0].data(), tape[0].size(), format, pcm.data(),
                                    media::kDvMaxAudioSamples),
              1920u);
    EXPECT_GT(*std::max_element(pcm.begin(), pcm.begin() + 3840), 3000);
}

} // namespace
} // namespace orvane

// The "AVI file" page and the "DV Device" tab driven through their widgets, offscreen, with
// the virtual deck and generated PAL and NTSC files: what the deck shows is checked by the
// timecodes of the frames it received.
#include "capture/DVTransport.h"
#include "connections/ConnectionParts.h"
#include "connections/LinkedProjectFile.h"
#include "engine/unOrvane_DSF_Consts.h"
#include "engine/unOrvane_DVPlayer.h"
#include "engine/unOrvane_Terminal.h"
#include "panel/CmdLists.h"
#include "panel/MainCmdParts.h"
#include "panel/StatusColour.h"
#include "panel/TrackBarEx.h"
#include "panel/fmProp.h"
#include "panel/pages/CapturePanel.h"
#include "panel/pages/ConnectionsPage.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/ControlDVPage.h"
#include "panel/pages/OptAVIGenPage.h"
#include "panel/pages/OptDVDevicePage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/unOrvane_RegUtils.h"
#include "platform/media/media_fixtures.h"
#include "qt_app.h"
#include "support/other_account.h"
#include "support/special_avi.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane {
namespace {

using orvane::testing::TempDir;

class PlayWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!orvane::testing::HaveFfmpeg())
            return;
        files_ = new TempDir();
        const std::string pal = files_->File("pal.dv"), ntsc = files_->File("ntsc.dv");
        ok_ = orvane::testing::MakeRawDv(pal, true, 2) &&
              orvane::testing::MakeRawDv(ntsc, false, 2) &&
              orvane::testing::MakeType2(pal, files_->File("pal.avi")) &&
              orvane::testing::MakeType2(ntsc, files_->File("ntsc.avi"));
        orvane::testing::WriteFile(files_->File("text.avi"), std::vector<uint8_t>(4000, 'x'));
        for (const char *f : {"pal.avi", "ntsc.avi", "text.avi"})
            MarkGenerated(files_->File(f));
        if (ok_) {
            palFrames_ = int(orvane::testing::ReadRawFrames(pal, true).size());
            ntscFrames_ = int(orvane::testing::ReadRawFrames(ntsc, false).size());
        }
    }
    // The linked project file says the special AVI was made: opening the file asks nothing.
    static void MarkGenerated(const std::string &DVFile)
    {
        struct NoHost : ILinkedProjectHost {
            bool GetSelectedConnection(TSelectedConnection &) override { return false; }
            std::string PlayFile() override { return {}; }
            void SetTCStartForDVFile(const std::string &, RefTime) override {}
        } host;
        TLinkedProjectFile(host).SaveLinkedProjectConfig(DVFile, "", "", false, false, true);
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
        WriteDeck2();
        w_ = testing::TWindowApp(testing::VirtualDeckWindowOptions(dir_.Path()));
        page_ = w_->tsControlAVI;
        w_.App().Events().On<TPlayerPosition>([this](const TPlayerPosition &) { ++positions_; });
        w_.App().PlayUI().Devices()->Virtual().SetPaced(false);
        // The generated files have no special AVI, so opening one asks whether to make it:
        // answer No, as a user playing them here would, and count the questions.
        auto *answer = new QTimer(w_.get());
        QObject::connect(answer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (d && d->objectName() == QStringLiteral("fmAskForSpecAVI")) {
                ++questions_;
                d->reject();
            }
        });
        answer->start(10);
        for (const char *id : {"default", "deck2"})
            w_.App().PlayUI().Devices()->Virtual().Find(id)->SetRecordLimit(400);
    }
    void TearDown() override
    {
        w_.reset();
        CloseSettingsRegistry();
    }
    void WriteDeck2()
    {
        std::ofstream(dir_.File("virtual-devices/deck2.device"))
            << "name=Edit Deck\ndescription=Room 2\nmode=DVHS\n";
    }

    std::shared_ptr<dv::VirtualDevice> Deck(const char *Id = "default")
    {
        return w_.App().PlayUI().Devices()->Virtual().Find(Id);
    }
    long Timecode(const char *Id = "default")
    {
        auto d = Deck(Id);
        const auto r = d ? d->Received() : std::vector<dv::ReceivedFrame>{};
        return r.empty() ? -1 : orvane::testing::TimecodeOf(r.back().data);
    }
    static bool WaitFor(const std::function<bool()> &Done, int Ms = 60000)
    {
        for (int waited = 0; waited < Ms; waited += 10) {
            if (Done())
                return true;
            QTest::qWait(10);
        }
        return Done();
    }
    // Waits until the terminal has run every command posted so far; the frame it stands on.
    long StepsEndedAt(TDVStandard Standard)
    {
        TDVPlayer *player = w_.App().Core().Player();
        auto term = player ? player->Terminal() : nullptr;
        if (!term) {
            ADD_FAILURE() << "no terminal";
            return -1;
        }
        term->WaitIdle();
        return long(term->FPosition.load() / FrameTime(Standard));
    }
    bool WaitForTimecode(long Tc, const char *Id = "default")
    {
        const bool ok = WaitFor([&] { return Timecode(Id) == Tc; });
        if (!ok)
            ADD_FAILURE() << "deck shows " << Timecode(Id) << ", wanted " << Tc;
        return ok;
    }
    // Open through the button and its dialog.
    void OpenThroughDialog(const std::string &File)
    {
        QTest::mouseClick(page_->buOpenStartPlayFile, Qt::LeftButton);
        QFileDialog *dialog = w_.App().PlayUI().odPlayFileName();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), "Select DV AVI file");
        // Typed into the name box, as a user would.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(QString::fromStdString(File));
        ASSERT_EQ(dialog->selectedFiles().value(0).toStdString(), File);
        QMetaObject::invokeMethod(dialog, "accept");
    }
    // Ready, and the start position reported (a step before that report may be lost).
    bool WaitReady()
    {
        const int before = positions_;
        return WaitFor([&] { return w_.App().PlayUI().Play().IsPlayerReady(); }) &&
               WaitFor([&] { return positions_ > before; }, 2000);
    }
    QString Status() const { return w_->laStat->text(); }
    int Image(QLabel *L) const { return L->property("ImageIndex").toInt(); }
    // A frame of a file as its timecode (10:00:00:00 at frame 0), for both rates.
    static long Tc(int Frame, int Fps) { return 10000000 + (Frame / Fps) * 100 + Frame % Fps; }

    static inline TempDir *files_ = nullptr;
    static inline bool ok_ = false;
    static inline int palFrames_ = 0;
    static inline int ntscFrames_ = 0;
    TempDir dir_;
    testing::TWindowApp w_;
    TControlAVIPage *page_ = nullptr;
    int positions_ = 0;
    int questions_ = 0;
};

TEST_F(PlayWindow, OpenPlayPauseStepAndShuttleInBothStandards)
{
    struct Case {
        const char *file;
        int fps;
        TDVStandard standard;
        int frames;
    } cases[] = {{"pal.avi", 25, stdPAL, palFrames_}, {"ntsc.avi", 30, stdNTSC, ntscFrames_}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        OpenThroughDialog(files_->File(c.file));
        ASSERT_TRUE(WaitReady());
        EXPECT_EQ(Status(), "Ready for play");
        EXPECT_EQ(Image(w_.App().PlayUI().imAVIStat), 0);
        EXPECT_EQ(Image(w_.App().PlayUI().imDVStat), 0);
        EXPECT_EQ(w_->paCapture->edPlayFileName->text().toStdString(), files_->File(c.file));
        EXPECT_EQ(w_.App().PlayUI().Play().FGraphReady.Standard, c.standard);
        ASSERT_TRUE(WaitForTimecode(Tc(0, c.fps)));

        QTest::mouseClick(page_->buStepNext, Qt::LeftButton);
        EXPECT_TRUE(WaitForTimecode(Tc(1, c.fps)));
        QTest::mouseClick(page_->buStepPriv, Qt::LeftButton);
        EXPECT_TRUE(WaitForTimecode(Tc(0, c.fps)));

        // Play: the deck's frames run forwards; Pause stops them.
        QTest::mouseClick(page_->buPlay, Qt::LeftButton);
        EXPECT_EQ(page_->tbSpeed->value(), 10);
        ASSERT_TRUE(WaitFor([&] { return Timecode() >= Tc(5, c.fps); }));
        QTest::mouseClick(page_->buPause, Qt::LeftButton);
        EXPECT_EQ(page_->tbSpeed->value(), 0);
        // The steps posted before the pause still run; once they have and the deck shows
        // where they ended, the picture stays there.
        const long paused = Tc(StepsEndedAt(c.standard), c.fps);
        EXPECT_TRUE(WaitForTimecode(paused));
        QTest::qWait(200);
        EXPECT_EQ(Timecode(), paused);
        // The position bar followed the picture.
        EXPECT_GT(page_->TB->value(), 0);

        // Reverse shuttle runs back towards the start, forward to the end.
        QTest::mouseClick(page_->buSeekLast, Qt::LeftButton);
        EXPECT_TRUE(WaitForTimecode(Tc(c.frames - 1, c.fps)));
        page_->tbSpeed->setValue(-30);
        EXPECT_TRUE(WaitForTimecode(Tc(0, c.fps)));
        page_->tbSpeed->setValue(30);
        EXPECT_TRUE(WaitForTimecode(Tc(c.frames - 1, c.fps)));
        QTest::mouseClick(page_->buChangePlayDir, Qt::LeftButton);
        EXPECT_EQ(page_->tbSpeed->value(), -30);
        page_->tbSpeed->setValue(0);
    }
}

TEST_F(PlayWindow, EverySpeedOfTheBarGoesToItsTimer)
{
    OpenThroughDialog(files_->File("pal.avi"));
    ASSERT_TRUE(WaitFor([&] { return w_.App().PlayUI().Play().IsPlayerReady(); }));
    TSeekTimer &timer = *w_.App().Core().FSeekTimer;
    TSeekTimer2 &timer2 = *w_.App().Core().FSeekTimer2;
    for (int s = SpeedMin; s <= SpeedMax; ++s) {
        page_->tbSpeed->setValue(s);
        EXPECT_EQ(timer2.Active(), s == 10) << s;
        EXPECT_EQ(timer.Enabled(), s != 10 && s != 0) << s;
        if (s != 10 && s != 0) {
            EXPECT_EQ(timer.Speed(), s);
        }
    }
    page_->tbSpeed->setValue(0);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(timer2.Active());
}

TEST_F(PlayWindow, PositionBarKeysPresetsAndHiddenShortcuts)
{
    OpenThroughDialog(files_->File("pal.avi"));
    ASSERT_TRUE(WaitReady());
    ASSERT_TRUE(WaitForTimecode(Tc(0, 25)));
    TTrackBarEx *tb = page_->TB;
    tb->setFocus();
    QTest::keyClick(tb, Qt::Key_End);
    EXPECT_EQ(tb->value(), 400);
    EXPECT_TRUE(WaitForTimecode(Tc(49, 25)));
    // The bar follows the position reports; the last one is of the last frame.
    EXPECT_EQ(StepsEndedAt(stdPAL), 49);
    EXPECT_TRUE(WaitFor([&] { return w_.App().Core().Host().Timecodes().DVTime == 49 * 400000; }));
    QTest::qWait(100);
    ASSERT_EQ(tb->value(), 400);
    QTest::keyClick(tb, Qt::Key_PageUp);
    EXPECT_EQ(tb->value(), 375);
    QTest::keyClick(tb, Qt::Key_Home);
    EXPECT_EQ(tb->value(), 0);
    EXPECT_TRUE(WaitForTimecode(Tc(0, 25)));
    QTest::keyClick(tb, Qt::Key_Right);
    EXPECT_TRUE(WaitForTimecode(Tc(1, 25)));
    ASSERT_TRUE(WaitFor([&] { return tb->value() == 8; })); // it follows the picture: 1/49
    QTest::keyClick(tb, Qt::Key_Up);                        // swallowed: the bar stays
    EXPECT_EQ(tb->value(), 8);

    // Presets by key, whatever has the focus; keypad digits do nothing.
    QTest::keyPress(tb, Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(page_->tbSpeed->value(), 10);
    QTest::keyRelease(tb, Qt::Key_1, Qt::AltModifier); // "Stop when release" is checked
    EXPECT_EQ(page_->tbSpeed->value(), 0);
    QTest::keyPress(tb, Qt::Key_ParenRight, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page_->tbSpeed->value(), -30);
    QTest::keyPress(tb, Qt::Key_Minus, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_EQ(page_->tbSpeed->value(), 0);
    QTest::keyPress(tb, Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(page_->tbSpeed->value(), 0);
    // With the controls disabled (capture, Lock Shift) the presets do nothing.
    page_->paPlayCtrls->setEnabled(false);
    QTest::keyPress(w_->laStat, Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(page_->tbSpeed->value(), 0);
    page_->paPlayCtrls->setEnabled(true);

    // Ctrl+End from anywhere in the window, while "AVI Control" is chosen.
    for (QAction *a : w_.App().PlayUI().miVK)
        if (a->objectName() == "miVK_END")
            a->trigger();
    EXPECT_EQ(tb->value(), 400);
    EXPECT_TRUE(WaitForTimecode(Tc(49, 25)));
}

TEST_F(PlayWindow, AFileWithoutItsSpecialAVIOffersToMakeIt)
{
    const std::string fresh = dir_.File("fresh.avi");
    std::filesystem::copy_file(files_->File("pal.avi"), fresh);
    OpenThroughDialog(fresh);
    EXPECT_TRUE(WaitFor([&] { return questions_ == 1; }));
    EXPECT_TRUE(WaitFor([&] { return w_.App().PlayUI().Play().IsPlayerReady(); }));
    // The file that has its special AVI asks nothing.
    OpenThroughDialog(files_->File("ntsc.avi"));
    EXPECT_TRUE(WaitFor([&] {
        return w_.App().PlayUI().Play().FGraphReady.PlayFile == files_->File("ntsc.avi") &&
               w_.App().PlayUI().Play().IsPlayerReady();
    }));
    EXPECT_EQ(questions_, 1);
}

TEST_F(PlayWindow, FailureTextsOfTheOpenAndReopenButtons)
{
    OpenThroughDialog(files_->File("text.avi"));
    ASSERT_TRUE(WaitFor([&] { return Status() == "text.avi is not a valid DV file."; }));
    EXPECT_EQ(Image(w_.App().PlayUI().imAVIStat), 1);
    EXPECT_FALSE(w_.App().PlayUI().Play().IsPlayerReady());

    // A file that went away since it was chosen.
    const std::string gone = dir_.File("gone.avi");
    std::filesystem::copy_file(files_->File("pal.avi"), gone);
    MarkGenerated(gone);
    OpenThroughDialog(gone);
    ASSERT_TRUE(WaitFor([&] { return w_.App().PlayUI().Play().IsPlayerReady(); }));
    std::filesystem::remove(gone);
    // Another file in between, so that the player does not keep the open one; then Reopen
    // with no play file takes the stored one.
    OpenThroughDialog(files_->File("ntsc.avi"));
    ASSERT_TRUE(WaitFor([&] { return w_.App().PlayUI().Play().IsPlayerReady(); }));
    w_.App().PlayUI().Play().FGraphReady.PlayFile.clear();
    RegWriteString(reg::General, reg::DVFile, gone);
    QTest::mouseClick(page_->buStartPlayFile, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return Status() == "File not Exists: gone.avi"; }))
        << Status().toStdString();
    EXPECT_EQ(Image(w_.App().PlayUI().imAVIStat), 1);
}

TEST_F(PlayWindow, DeviceTabListsTwoVirtualDecksAndTheBoundOneFollowsPlugs)
{
    TOptDVDevicePage *tab = w_->tsOptDVTransport;
    QAbstractItemModel *m = tab->VDT->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Descriptioin");
    EXPECT_EQ(m->index(0, 0).data().toString(), "Virtual DV VCR");
    EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked); // first start
    EXPECT_EQ(m->index(1, 1).data().toString(), "Room 2");
    EXPECT_EQ(m->index(1, 2).data().toString(), "DVHS");

    // Check the second deck: the output moves to it.
    m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(w_.App().Core().DeviceUID, "virtual:deck2");
    EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    OpenThroughDialog(files_->File("pal.avi"));
    ASSERT_TRUE(WaitFor([&] { return w_.App().PlayUI().Play().IsPlayerReady(); }));
    ASSERT_TRUE(WaitForTimecode(Tc(0, 25), "deck2"));
    EXPECT_EQ(RegReadString(reg::General, reg::DeviceUID, ""), "virtual:deck2");

    // Unplugged while playing: no device, the status image says so, the remembered path stays.
    QTest::mouseClick(page_->buPlay, Qt::LeftButton);
    std::filesystem::remove(dir_.File("virtual-devices/deck2.device"));
    ASSERT_TRUE(WaitFor([&] { return m->rowCount() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return Image(w_.App().PlayUI().imDVStat) == 1; }));
    FilterPtr none;
    EXPECT_FALSE(w_.App().PlayUI().DeviceList().GetDVDevice(none));
    EXPECT_EQ(w_.App().Core().DeviceUID, "virtual:deck2");

    // Plugged back: bound again, and the playing picture reaches the new deck.
    WriteDeck2();
    ASSERT_TRUE(WaitFor([&] { return m->rowCount() == 2; }));
    EXPECT_EQ(m->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(WaitFor([&] { return Image(w_.App().PlayUI().imDVStat) == 0; }));
    auto back = Deck("deck2");
    ASSERT_TRUE(back);
    EXPECT_TRUE(WaitFor([&] { return back->ReceivedCount() > 0; }));
    QTest::mouseClick(page_->buPause, Qt::LeftButton);

    // A click on the checked deck forgets it.
    m->setData(m->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(w_.App().Core().DeviceUID, "");
    EXPECT_FALSE(w_.App().PlayUI().DeviceList().FDVDevice());
}

// The grey line of a deck not in use is not disabled: a mouse click on its round button takes
// it, a click on its name only highlights the line.
TEST_F(PlayWindow, AClickOnTheRoundButtonOfAGreyDeckTakesIt)
{
    QTreeView *view = w_->tsOptDVTransport->VDT;
    QAbstractItemModel *m = view->model();
    ASSERT_EQ(m->rowCount(), 2);
    w_->show();
    view->setFocus();
    const QModelIndex deck2 = m->index(1, 0);
    EXPECT_NE(deck2.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    const QRect line = view->visualRect(deck2);
    ASSERT_TRUE(line.isValid());

    const std::string before = w_.App().Core().DeviceUID;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(w_.App().Core().DeviceUID, before);
    EXPECT_NE(deck2.data(Qt::CheckStateRole).toInt(), Qt::Checked);

    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.rect = line;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opt.text = deck2.data().toString();
    const QRect radio =
        view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, radio.center());
    EXPECT_EQ(w_.App().Core().DeviceUID, "virtual:deck2");
    EXPECT_EQ(deck2.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(deck2.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
}

// A client plays a special AVI of the NTSC file; choosing its row opens the DV file it names
// in that standard, the deck shows the start frame, and the DV time reaches the timecodes.
TEST_F(PlayWindow, ChoosingAConnectionOpensItsDVFile)
{
    const std::string special = dir_.File("special.avi");
    ASSERT_TRUE(
        orvane::testing::MakeSpecialAVI(special, files_->File("ntsc.avi"), 4000000, stdNTSC));
    int32_t id = -1;
    ASSERT_EQ(w_.App().Transport().ID("Editor", "Filter", special, uint32_t(getpid()), 0, &id),
              S_OK);
    QCoreApplication::processEvents();
    QTableView *vst = w_->tsConn->VST;
    ASSERT_EQ(vst->model()->rowCount(), 1);
    EXPECT_FALSE(w_.App().PlayUI().Play().IsPlayerReady());

    const QRect cell = vst->visualRect(vst->model()->index(0, colExt));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(vst->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w_.App().Core().Host().Records().ExtConnID(), id);
    ASSERT_TRUE(WaitFor([&] { return w_.App().PlayUI().Play().IsPlayerReady(); }));
    EXPECT_EQ(w_.App().PlayUI().Play().FGraphReady.PlayFile, files_->File("ntsc.avi"));
    EXPECT_EQ(w_.App().PlayUI().Play().FGraphReady.Standard, stdNTSC);
    EXPECT_EQ(w_.App().PlayUI().Play().FGraphReady.ConnID, id);
    EXPECT_EQ(w_->paCapture->edPlayFileName->text().toStdString(), files_->File("ntsc.avi"));
    EXPECT_TRUE(WaitForTimecode(Tc(0, 30)));

    // The connection's file locked the Shift: the play controls wait until it is unlocked.
    QToolButton *lock = w_->paTimeCodes->buLockShift;
    EXPECT_TRUE(WaitFor([&] { return lock->isChecked(); }));
    EXPECT_FALSE(page_->paPlayCtrls->isEnabled());
    QTest::mouseClick(lock, Qt::LeftButton);
    ASSERT_TRUE(page_->paPlayCtrls->isEnabled());
    // A step moves the picture and the DV time with it.
    QTest::mouseClick(page_->buStepNext, Qt::LeftButton);
    EXPECT_TRUE(WaitForTimecode(Tc(1, 30)));
    EXPECT_TRUE(WaitFor([&] { return w_.App().Core().Host().Timecodes().DVTime > 0; }));
    EXPECT_EQ(w_.App().Transport().ByeBye(id), S_OK);
}

// The DV file lies where its linked project file cannot be written: in a folder the user
// cannot write, or (as another account would leave it) under a link of someone else's. Lock
// Shift and the project-name edit still take effect in the window, and the status line says
// in red that the linked project file was not stored, with the file and why.
TEST_F(PlayWindow, ALinkedProjectFileNotStoredByLockShiftOrTheProjectNameIsSaid)
{
    const std::string media = dir_.File("media"), victim = dir_.File("other.txt");
    std::filesystem::create_directories(media);
    const std::string dv = media + "/clip.avi", vnq = media + "/clip.vnq";
    std::filesystem::copy_file(files_->File("pal.avi"), dv);
    std::ofstream(victim) << "the user's own words";
    std::string cause;
    if (orvane::testing::CanActAsOtherAccount()) {
        ASSERT_TRUE(orvane::testing::OtherAccountsLink(victim, vnq));
        cause = vnq + ": a link of another user (uid 65534), not followed";
    } else {
        MarkGenerated(dv);
        std::filesystem::permissions(media, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
        cause = "Cannot create file " + vnq + ". Permission denied";
    }
    const std::string expected = "Linked project file not stored: " + cause;
    const std::string special = dir_.File("special.avi");
    ASSERT_TRUE(orvane::testing::MakeSpecialAVI(special, dv, 4000000, stdPAL));
    int32_t id = -1;
    ASSERT_EQ(w_.App().Transport().ID("Editor", "Filter", special, uint32_t(getpid()), 0, &id),
              S_OK);
    QCoreApplication::processEvents();
    QTableView *vst = w_->tsConn->VST;
    ASSERT_EQ(vst->model()->rowCount(), 1);
    const QRect cell = vst->visualRect(vst->model()->index(0, colExt));
    QTest::mouseClick(vst->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(WaitFor([&] { return w_.App().PlayUI().Play().IsPlayerReady(); }));
    ASSERT_EQ(w_.App().PlayUI().Play().FGraphReady.PlayFile, dv);

    // Lock Shift with a typed Shift: locked at that Shift, not stored.
    TTimecodePanel *tc = w_->paTimeCodes;
    if (tc->buLockShift->isChecked())
        QTest::mouseClick(tc->buLockShift, Qt::LeftButton);
    ASSERT_FALSE(tc->buLockShift->isChecked());
    tc->edTimeCodeShift->setFocus();
    tc->edTimeCodeShift->setText(QStringLiteral(" 00:00:03.00"));
    QTest::mouseClick(tc->buLockShift, Qt::LeftButton);
    EXPECT_TRUE(w_.App().Core().Host().Timecodes().ShiftLocked());
    EXPECT_EQ(w_.App().Core().Host().Timecodes().ShiftTime, 3 * RefTime(10000000));
    EXPECT_EQ(Status().toStdString(), expected);
    EXPECT_EQ(w_->laStat->palette().color(QPalette::WindowText),
              QColor(QRgb(StatusKindColour(stError).Rgb)));

    // The project name typed into the row: the row has it, the file does not.
    w_->SetStatus(stOK, "");
    const QModelIndex project = vst->model()->index(0, colProject);
    ASSERT_TRUE(vst->model()->setData(project, QStringLiteral("Reel 2")));
    EXPECT_EQ(project.data().toString(), "Reel 2");
    EXPECT_EQ(Status().toStdString(), expected);

    std::filesystem::permissions(media, std::filesystem::perms::owner_all);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own words");
    EXPECT_EQ(w_.App().Transport().ByeBye(id), S_OK);
}

TEST_F(PlayWindow, TransportButtonsReachTheDeckCheckedInTheDeviceList)
{
    QAbstractItemModel *m = w_->tsOptDVTransport->VDT->model();
    ASSERT_EQ(m->rowCount(), 2);
    const TDVTransportRow *play = FindDVTransportRow(2);
    ASSERT_TRUE(play);
    QTest::mouseClick(w_->tsControlDV->DVButton(play->Tag), Qt::LeftButton);
    EXPECT_NE(Status(), "No DV Device");
    EXPECT_EQ(Deck()->TransportLog(), std::vector<long>{play->Mode});
    EXPECT_EQ(w_.App().DVDeviceSource()->DeviceUID(), "virtual:default");

    // The check moves: so does transport, and the capture's remembered device.
    m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(w_->tsControlDV->DVButton(play->Tag), Qt::LeftButton);
    EXPECT_EQ(Deck("deck2")->TransportLog(), std::vector<long>{play->Mode});
    EXPECT_EQ(Deck()->TransportLog().size(), 1u);
    EXPECT_EQ(w_.App().DVDeviceSource()->DeviceUID(), "virtual:deck2");

    // None checked: no device.
    m->setData(m->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    QTest::mouseClick(w_->tsControlDV->DVButton(play->Tag), Qt::LeftButton);
    EXPECT_EQ(Status(), "No DV Device");
    EXPECT_EQ(Deck("deck2")->TransportLog().size(), 1u);
}

// The window's own command actions and On/Off switch act on the real player and deck.
TEST_F(PlayWindow, CommandListsAndTheSwitchDriveTheRealPlayerAndDeck)
{
    OpenThroughDialog(files_->File("pal.avi"));
    ASSERT_TRUE(WaitReady());
    ASSERT_TRUE(WaitForTimecode(Tc(0, 25)));
    const int dummy = 0; // another pin that would like to show frames
    EXPECT_FALSE(Deck()->OutputFreeFor(&dummy)) << "the player holds the deck";

    // A custom button's list: the deck's transport stops, then the file plays to its end.
    TCmdListNode *button = w_.App().CmdParts().Lists().FindNode(11);
    ASSERT_NE(button, nullptr);
    button->CmdList = std::to_string(cmdDVStop) + "," + std::to_string(cmdPlay);
    const size_t modesBefore = Deck()->TransportLog().size();
    w_.App().CmdParts().RunCmdEvent(11, 1);
    ASSERT_TRUE(WaitFor([&] { return Deck()->TransportLog().size() > modesBefore; }));
    EXPECT_EQ(Deck()->TransportLog().back(), FindDVTransportCommand(cmdDVStop)->Mode);
    EXPECT_TRUE(WaitForTimecode(Tc(palFrames_ - 1, 25)));
    QTest::mouseClick(page_->buPause, Qt::LeftButton); // the deck is unpaced: a play races

    // Off lets go of the deck, so another program or a capture may have it; On takes it back.
    auto *onOff = w_->findChild<QToolButton *>(QStringLiteral("buOnOff"));
    ASSERT_NE(onOff, nullptr);
    onOff->click();
    ASSERT_TRUE(w_.App().Core().FSwitchedOff);
    EXPECT_TRUE(WaitFor([&] { return Deck()->OutputFreeFor(&dummy); }));
    onOff->click();
    EXPECT_FALSE(w_.App().Core().FSwitchedOff);
    EXPECT_TRUE(WaitFor([&] { return !Deck()->OutputFreeFor(&dummy); }));
    // The player shows on the deck again: a step lands there.
    const long shown = Timecode();
    QTest::mouseClick(page_->buSeekFirst, Qt::LeftButton);
    EXPECT_TRUE(WaitForTimecode(Tc(0, 25))) << "was " << shown;
}

// A PAL DV file whose header gives another rate (24000/1001) opens as PAL: a list waiting for
// it to open goes on. Where its rate is shown, it is written with 15 significant digits.
TEST_F(PlayWindow, AFileOfAnOddRateOpensAsPALAndAWaitingListGoesOn)
{
    const std::string odd = dir_.File("odd.avi");
    std::filesystem::copy_file(files_->File("pal.avi"), odd);
    ASSERT_TRUE(orvane::testing::PatchVideoRate(odd, 1001, 24000));
    MarkGenerated(odd);
    RegWriteString(reg::General, reg::DVFile, odd);
    Deck()->SetRecordLimit(4); // only the frame shown now is looked at

    // "Open recent file" waits for the file's "opened", then "Play" runs.
    TCmdListNode *button = w_.App().CmdParts().Lists().FindNode(11);
    ASSERT_NE(button, nullptr);
    button->CmdList = std::to_string(cmdOpenRecentFile) + "," + std::to_string(cmdPlay);
    w_.App().CmdParts().RunCmdEvent(11, 1);
    ASSERT_TRUE(WaitFor([&] { return page_->tbSpeed->value() == SpeedPlay; }));
    // The deck shows the file's own frames (its timecodes start at 10:00:00:00), one PAL frame
    // after the other, though the header's frame time is longer than PAL's.
    std::vector<long> shown;
    EXPECT_TRUE(WaitFor([&] {
        const long tc = Timecode();
        if (tc >= 0 && (shown.empty() || shown.back() != tc))
            shown.push_back(tc);
        return tc >= Tc(5, 25);
    })) << Timecode();
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    const TDVGraphReady &state = w_.App().PlayUI().Play().FGraphReady;
    EXPECT_TRUE(w_.App().PlayUI().Play().IsPlayerReady());
    EXPECT_EQ(state.PlayFile, odd);
    EXPECT_EQ(state.Standard, stdPAL);
    EXPECT_EQ(Status(), "Ready for play");
    QTest::mouseClick(page_->buPause, Qt::LeftButton);
    const long paused = StepsEndedAt(stdPAL);
    EXPECT_TRUE(WaitForTimecode(Tc(int(paused), 25)));

    // Each step shows the next frame and reports its PAL position.
    for (int n = 1; n <= 2; ++n) {
        QTest::mouseClick(page_->buStepNext, Qt::LeftButton);
        EXPECT_TRUE(WaitForTimecode(Tc(int(paused) + n, 25)));
        EXPECT_EQ(StepsEndedAt(stdPAL), paused + n);
    }
    // The last frame is the file's last, at its PAL position, and the bar's end.
    QTest::mouseClick(page_->buSeekLast, Qt::LeftButton);
    EXPECT_TRUE(WaitForTimecode(Tc(palFrames_ - 1, 25)));
    ASSERT_TRUE(w_.App().Core().Player() && w_.App().Core().Player()->Terminal());
    EXPECT_EQ(w_.App().Core().Player()->Terminal()->LastFrame(), int64_t(palFrames_ - 1) * 400000);
    EXPECT_TRUE(WaitFor([&] {
        return w_.App().Core().Host().Timecodes().DVTime == int64_t(palFrames_ - 1) * 400000;
    }));
    EXPECT_TRUE(WaitFor([&] { return page_->TB->value() == 400; }));

    // The special AVI page reads the same file's rate (on a worker): the rate of the file's
    // frame time, 417083 units.
    w_->tsOptAVIGen->buAVIGenRecentPlay->click();
    EXPECT_TRUE(WaitFor([&] { return !Status().isEmpty(); }));
    EXPECT_EQ(Status(), "File odd.avi has unsupported FPS - 23.9760431376968");
    EXPECT_EQ(w_->laStat->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

} // namespace
} // namespace orvane

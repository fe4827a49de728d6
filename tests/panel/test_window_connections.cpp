// The main window with its connections host, offscreen: a hello through the window's automation
// object shows a row, a click in the Ext column selects it, the parameter table's editors store
// rows that a new window finds again, and the timecode edits apply what is typed.
#include "connections/ConnectionParams.h"
#include "connections/TimecodeEdit.h"
#include "engine/unOrvane_DSF_Consts.h"
#include "panel/ConnectionParamsModel.h"
#include "panel/ConnectionTableModel.h"
#include "panel/fmProp.h"
#include "panel/pages/ConnectionsPage.h"
#include "panel/pages/MainBottomPanel.h"
#include "panel/pages/OptConnectionsPage.h"
#include "panel/pages/TimecodePanel.h"
#include "platform/media/fourcc.h"
#include "platform/media/media_fixtures.h"
#include "qt_app.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

class WindowConnections : public ::testing::Test {
protected:
    void SetUp() override { testing::PrepareWindowFolder(dir.Path()); }
    void TearDown() override { CloseSettingsRegistry(); }

    testing::TWindowApp Make()
    {
        TOrvaneApp::Options o = testing::WindowOptions(dir.Path());
        auto w = testing::TWindowApp(std::move(o));
        QCoreApplication::processEvents();
        return w;
    }
    static void ExitAndDestroy(testing::TWindowApp &w)
    {
        w->TrayMenu()->findChild<QAction *>(QStringLiteral("miExit"))->trigger();
        w.reset();
    }
    // A client's hello through the object the window serves on the bus. Its special AVI
    // gives nothing, so its row has the defaults.
    static int32_t Hello(TOrvaneApp &w, const std::string &Desc)
    {
        int32_t id = -1;
        EXPECT_EQ(w.Transport().ID(Desc, "Filter", "/nonexistent/special.avi", uint32_t(getpid()),
                                   0, &id),
                  S_OK);
        QCoreApplication::processEvents();
        return id;
    }
    static void ClickCell(QTableView *View, int Row, int Column)
    {
        const QRect r = View->visualRect(View->model()->index(Row, Column));
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }

    testing::TempDir dir;
};

TEST_F(WindowConnections, AHelloShowsARowAndTheExtColumnSelectsIt)
{
    auto w = Make();
    QTableView *vst = w->tsConn->VST;
    // The window's own client has no row.
    ASSERT_EQ(vst->model()->rowCount(), 0);
    const int32_t a = Hello(w.App(), "Editor A");
    const int32_t b = Hello(w.App(), "Editor B");
    ASSERT_EQ(vst->model()->rowCount(), 2);
    EXPECT_EQ(vst->model()->index(0, colName).data().toString(), "Editor A");
    EXPECT_EQ(vst->model()->index(1, colName).data().toString(), "Editor B");
    EXPECT_TRUE(vst->isColumnHidden(colCmd));
    QStringList captions;
    for (int c = colExt; c < colCount; ++c)
        captions << vst->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Ext", "N", "Name", "Project", "Play", "Seek", "Time"}));

    TConnectionsHost &host = w.App().Core().Host();
    // A click elsewhere in the row does not select; the Ext cell toggles.
    ClickCell(vst, 1, colName);
    EXPECT_EQ(host.Records().ExtConnID(), -1);
    ClickCell(vst, 1, colExt);
    EXPECT_EQ(host.Records().ExtConnID(), b);
    EXPECT_TRUE(vst->model()->index(1, colExt).data(TConnectionTableModel::SelectedRole).toBool());
    ClickCell(vst, 0, colExt);
    EXPECT_EQ(host.Records().ExtConnID(), a);
    EXPECT_FALSE(vst->model()->index(1, colExt).data(TConnectionTableModel::SelectedRole).toBool());
    ClickCell(vst, 0, colExt);
    EXPECT_EQ(host.Records().ExtConnID(), -1);

    // "Hide all" keeps only the selected row; "Show all" brings the others back.
    ClickCell(vst, 1, colExt);
    QTest::mouseClick(w->tsConn->buVSTHide, Qt::LeftButton);
    EXPECT_TRUE(vst->isRowHidden(0));
    EXPECT_FALSE(vst->isRowHidden(1));
    QTest::mouseClick(w->tsConn->buVSTShow, Qt::LeftButton);
    EXPECT_FALSE(vst->isRowHidden(0));
    // "Show only active" hides every row but the selected one.
    w->tsConn->ckVSTOnlyActive->setChecked(true);
    EXPECT_TRUE(vst->isRowHidden(0));
    EXPECT_FALSE(vst->isRowHidden(1));

    // A bye removes the row; the parameter table keeps the names it has seen.
    EXPECT_EQ(w.App().Transport().ByeBye(a), S_OK);
    QCoreApplication::processEvents();
    EXPECT_EQ(vst->model()->rowCount(), 1);
    EXPECT_EQ(w->tsOptConnections->VCT->model()->rowCount(), 2);
    ExitAndDestroy(w);
}

TEST_F(WindowConnections, ASelectedSpecialAVIWhoseTagNamesNoFileSaysWhatItNames)
{
    // They said "Unknown error".
    const std::string fifo = dir.File("pipe.avi"), folder = dir.File("folder.avi");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    const struct {
        std::string named;
        QString status;
    } cases[] = {
        {fifo, "pipe.avi is a pipe, not a DV file."},
        {folder, "folder.avi is a folder, not a DV file."},
        {"/dev/null", "null is a device, not a DV file."},
    };
    auto w = Make();
    QTableView *vst = w->tsConn->VST;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named);
        testing::AviSpec spec;
        testing::AviSpec::Stream video;
        video.fccType = media::FourCC("vids");
        video.fccHandler = media::FourCC("ORVB");
        video.format = testing::BitmapFormat(1, 1, media::FourCC("ORVB"));
        const std::string tag = "<F>" + c.named;
        video.samples = {std::vector<uint8_t>(tag.begin(), tag.end())};
        spec.streams.push_back(video);
        spec.extraChunks.push_back({media::FourCC("ORVA"), video.samples[0]});
        const std::string special = dir.File("special-" + std::to_string(vst->model()->rowCount()));
        testing::WriteFile(special, testing::BuildAvi(spec));
        int32_t id = 0;
        ASSERT_EQ(w.App().Transport().ID("Editor", "Filter", special, uint32_t(getpid()), 0, &id),
                  S_OK);
        QCoreApplication::processEvents();
        TConnectionInfo *info = nullptr;
        ASSERT_TRUE(w.App().Core().Host().Records().FindConnection(id, &info));
        EXPECT_EQ(info->DVFile, c.named);
        ClickCell(vst, vst->model()->rowCount() - 1, colExt);
        ASSERT_EQ(w.App().Core().Host().Records().ExtConnID(), id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->laStat->text() == c.status; }, 60'000))
            << w->laStat->text().toStdString();
    }
    ExitAndDestroy(w);
}

// Space in the list toggles the selection of the focused row, whichever column has the focus;
// a row moved to with the keys is the one toggled.
TEST_F(WindowConnections, SpaceTogglesTheFocusedRow)
{
    auto w = Make();
    w->show();
    w->SelectPage(2);
    QTableView *vst = w->tsConn->VST;
    const int32_t a = Hello(w.App(), "Editor A");
    const int32_t b = Hello(w.App(), "Editor B");
    TConnectionsHost &host = w.App().Core().Host();
    vst->setFocus();
    vst->setCurrentIndex(vst->model()->index(0, colName));
    const struct {
        Qt::Key key;
        int32_t selected;
    } steps[] = {{Qt::Key_Space, a}, {Qt::Key_Space, -1}, {Qt::Key_Down, -1},
                 {Qt::Key_Space, b}, {Qt::Key_Up, b},     {Qt::Key_Space, a}};
    for (const auto &s : steps) {
        QTest::keyClick(vst, s.key);
        EXPECT_EQ(host.Records().ExtConnID(), s.selected)
            << QKeySequence(s.key).toString().toStdString();
    }
    EXPECT_TRUE(vst->model()->index(0, colExt).data(TConnectionTableModel::SelectedRole).toBool());
    EXPECT_FALSE(vst->model()->index(1, colExt).data(TConnectionTableModel::SelectedRole).toBool());
    ExitAndDestroy(w);
}

TEST_F(WindowConnections, TheProjectCellIsEditedInPlaceAndTheListOptionsSurviveARestart)
{
    auto w = Make();
    Hello(w.App(), "Editor");
    QTableView *vst = w->tsConn->VST;
    const QModelIndex project = vst->model()->index(0, colProject);
    vst->setCurrentIndex(project);
    vst->edit(project);
    auto *line = qobject_cast<QLineEdit *>(vst->indexWidget(project));
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("Reel 2"));
    emit vst->itemDelegate()->commitData(line);
    emit vst->itemDelegate()->closeEditor(line);
    QCoreApplication::processEvents();
    EXPECT_EQ(project.data().toString(), "Reel 2");
    // The focus stays in the Project column.
    vst->setCurrentIndex(vst->model()->index(0, colName));
    EXPECT_EQ(vst->currentIndex().column(), int(colProject));

    // The automatic rules exclude each other; the boxes show what the list holds.
    w->tsConn->ckAutoSelLastNewCon->setChecked(true);
    EXPECT_FALSE(w->tsConn->ckAutoSelLastActiveCon->isChecked());
    w->tsConn->ckAutoSelSeeking->setChecked(true);
    w->tsConn->ckVSTOnlyActive->setChecked(true);
    QTest::mouseClick(w->tsConn->buShowConnOptions, Qt::LeftButton);
    EXPECT_TRUE(w->tsConn->paConnOptions->isHidden());
    EXPECT_EQ(w->tsConn->buShowConnOptions->text(), ">>");
    ExitAndDestroy(w);

    UseSettingsFolder(dir / "settings");
    w = Make();
    const TConnectionList &list = w.App().Core().Host().List();
    EXPECT_TRUE(list.AutoSelLastNewCon());
    EXPECT_FALSE(list.AutoSelLastActiveCon());
    EXPECT_TRUE(list.ActiveWhenSeeking());
    EXPECT_TRUE(list.OnlyActive());
    EXPECT_TRUE(w->tsConn->paConnOptions->isHidden());
    ExitAndDestroy(w);
}

TEST_F(WindowConnections, ParameterEditorsStoreRowsThatANewWindowFindsAgain)
{
    auto w = Make();
    Hello(w.App(), "Editor");
    QTableView *vct = w->tsOptConnections->VCT;
    w->SelectPage(2);
    ASSERT_EQ(vct->model()->rowCount(), 1);
    EXPECT_EQ(vct->model()->index(0, pcConnection).data().toString(), "Editor");
    QLabel *info = w->tsOptConnections->edDVCustomInfo;
    EXPECT_EQ(info->text(), "Using default parameters");

    // Each editable column through its own editor, which holds the column's range.
    const struct {
        int column;
        QString typed;
        int min, max; // spin editors only
    } edits[] = {
        {pcSyncOffset, "-7", std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
        {pcSensitivity, "10", 1, 10},
        {pcHideType, "Caption", 0, 0},
        {pcMask, "Win*", 0, 0},
        {pcTCComp, "3", -10, 10},
    };
    for (const auto &e : edits) {
        const QModelIndex index = vct->model()->index(0, e.column);
        vct->setCurrentIndex(index);
        vct->edit(index);
        QWidget *editor = vct->indexWidget(index);
        ASSERT_NE(editor, nullptr) << e.column;
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            EXPECT_EQ(spin->minimum(), e.min) << e.column;
            EXPECT_EQ(spin->maximum(), e.max) << e.column;
            spin->selectAll();
            QTest::keyClicks(spin, e.typed);
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            EXPECT_EQ(combo->count(), 2);
            combo->setCurrentText(e.typed);
        } else {
            auto *line = qobject_cast<QLineEdit *>(editor);
            ASSERT_NE(line, nullptr);
            line->setText(e.typed);
        }
        // As the delegate ends an edit that is committed.
        emit vct->itemDelegate()->commitData(editor);
        emit vct->itemDelegate()->closeEditor(editor);
        QCoreApplication::processEvents();
        EXPECT_EQ(vct->model()->index(0, e.column).data().toString(), e.typed) << e.column;
    }
    // The Connection column cannot be edited.
    vct->edit(vct->model()->index(0, pcConnection));
    EXPECT_EQ(vct->indexWidget(vct->model()->index(0, pcConnection)), nullptr);

    // Clicking the "Use default" cell turns the row's own values on.
    ClickCell(vct, 0, pcUseDefault);
    EXPECT_FALSE(
        vct->model()->index(0, pcUseDefault).data(TConnectionParamsModel::CheckedRole).toBool());
    // Selecting the connection puts them in force.
    w->SelectPage(1);
    ClickCell(w->tsConn->VST, 0, colExt);
    EXPECT_EQ(info->text(), "Using custom parameters. Connection: Editor");
    EXPECT_EQ(info->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x80));
    EXPECT_EQ(w.App().Core().Host().Engine().Params.SyncOffset, -7);
    EXPECT_EQ(w.App().Core().Host().Engine().Params.SyncSensitivity, 10);
    EXPECT_EQ(w.App().Core().Host().Engine().Params.TCComp, 3);

    ExitAndDestroy(w);
    UseSettingsFolder(dir / "settings"); // through the file, as the next start reads it
    w = Make();
    vct = w->tsOptConnections->VCT;
    ASSERT_EQ(vct->model()->rowCount(), 1);
    QStringList texts;
    for (int c = 0; c < pcCount; ++c)
        texts << vct->model()->index(0, c).data().toString();
    EXPECT_EQ(texts, (QStringList{"Editor", "-7", "10", "", "Caption", "Win*", "", "3"}));
    EXPECT_FALSE(
        vct->model()->index(0, pcUseDefault).data(TConnectionParamsModel::CheckedRole).toBool());
    ExitAndDestroy(w);
}

// Every hello of a new editor stores the whole parameter table: a burst of them is one save
// (or one per longest delay of a save), and the file holds the burst's last row once the burst
// has rested, and the row of a hello just before Exit once the window is gone.
TEST_F(WindowConnections, ABurstOfNewEditorsIsOneSaveThatEndsOnTheLastRow)
{
    auto w = Make();
    ASSERT_TRUE(SettingsRegistry().Flush());
    const uint64_t before = SettingsRegistry().FileWrites();
    const std::filesystem::path file = SettingsRegistry().FilePath();
    const auto onDisk = [&](const std::string &Name) {
        std::ifstream in(file);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        return text.find(Name) != std::string::npos;
    };
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 20; ++i)
        Hello(w.App(), "Burst editor " + std::to_string(i));
    const auto burst = std::chrono::steady_clock::now() - start;
    // The counter moves once the file is in place.
    EXPECT_TRUE(testing::WaitUntil(
        [&] { return onDisk("Burst editor 20") && SettingsRegistry().FileWrites() > before; }));
    const uint64_t saves = SettingsRegistry().FileWrites() - before;
    EXPECT_LE(saves, 1 + uint64_t(burst / kSettingsSaveDelayLimit) + 1);

    // Exit does not wait for the delay: the row is in the file when the window is gone.
    Hello(w.App(), "Late editor");
    ExitAndDestroy(w);
    EXPECT_TRUE(onDisk("Late editor"));
}

TEST_F(WindowConnections, TheDefaultEditsReachTheParametersUnlessARowsOwnAreInForce)
{
    auto w = Make();
    w->tsOptConnections->edSyncOffset->setValue(-2);
    EXPECT_EQ(w.App().Core().Host().Parameters().DefaultOffset, -2);
    EXPECT_EQ(w.App().Core().Host().Engine().Params.SyncOffset, -2);
    w.App().Core().Host().Parameters().UseConnParams = true;
    w->tsOptConnections->edSyncOffset->setValue(6);
    EXPECT_EQ(w.App().Core().Host().Parameters().DefaultOffset, 6);
    EXPECT_EQ(w.App().Core().Host().Engine().Params.SyncOffset, -2);
    ExitAndDestroy(w);
}

TEST_F(WindowConnections, TimecodeEditsApplyWhatIsTypedAndTheLockButtonLocks)
{
    auto w = Make();
    TTimecodePanel *tc = w->paTimeCodes;
    ASSERT_NE(tc, nullptr);
    EXPECT_TRUE(w->paMainBottom->isAncestorOf(tc));
    TTimecodes &times = w.App().Core().Host().Timecodes();
    QLineEdit *shift = tc->edTimeCodeShift;
    EXPECT_EQ(shift->displayText(), " 00:00:00.00");
    EXPECT_FALSE(tc->paTimeCodeExt->isEnabled());

    // The change rule: a "+" in the sign position turns into a blank, blanks into zeros.
    shift->setText(QStringLiteral("+12:34:5 .1 "));
    EXPECT_EQ(shift->displayText(), " 12:34:50.10");

    // Typed and entered: the Shift is applied and the edit is left.
    shift->setFocus();
    shift->setText(QStringLiteral(" 00:00:00.00"));
    shift->setCursorPosition(1);
    QTest::keyClicks(shift, QStringLiteral("00010000"));
    EXPECT_EQ(shift->displayText(), " 00:01:00.00");
    QTest::keyClick(shift, Qt::Key_Return);
    EXPECT_EQ(times.ShiftTime, 60 * RefTime(10000000));
    EXPECT_FALSE(shift->hasFocus());

    // Esc shows the Shift again without changing it.
    shift->setFocus();
    shift->setText(QStringLiteral("-00:00:05.00"));
    QTest::keyClick(shift, Qt::Key_Escape);
    EXPECT_EQ(shift->displayText(), " 00:01:00.00");
    EXPECT_EQ(times.ShiftTime, 60 * RefTime(10000000));
    EXPECT_TRUE(w->isVisible()); // the window kept Esc from hiding it

    // Unlocked the Shift follows DV - Ext.
    times.SetTimecode(tcExt, 4 * RefTime(10000000));
    times.UpdateTimecodeDisplays(tcExt);
    EXPECT_EQ(tc->edTimeCodeExt->displayText(), " 00:00:04.00");
    EXPECT_EQ(shift->displayText(), "-00:00:04.00");

    // The lock button, clicked while the Shift edit holds a typed value, locks with that value.
    shift->setFocus();
    shift->setText(QStringLiteral(" 00:00:06.00"));
    QTest::mouseClick(tc->buLockShift, Qt::LeftButton);
    EXPECT_TRUE(times.ShiftLocked());
    EXPECT_EQ(times.ShiftTime, 6 * RefTime(10000000));
    EXPECT_FALSE(tc->paTimeCodeShift->isEnabled());
    EXPECT_FALSE(tc->paTimeCodeDV->isEnabled());
    times.SetTimecode(tcExt, 9 * RefTime(10000000)); // locked: the Shift stays
    EXPECT_EQ(times.ShiftTime, 6 * RefTime(10000000));
    QTest::mouseClick(tc->buLockShift, Qt::LeftButton);
    EXPECT_FALSE(times.ShiftLocked());
    EXPECT_TRUE(tc->paTimeCodeShift->isEnabled());
    ExitAndDestroy(w);
}

// While the user types into the Shift edit, a new time refreshes the other edits but not that
// one; once the edit is left, the Shift shows again.
TEST_F(WindowConnections, AFocusedShiftEditKeepsWhatIsTypedThroughARefresh)
{
    auto w = Make();
    w->show();
    TTimecodePanel *tc = w->paTimeCodes;
    TTimecodes &times = w.App().Core().Host().Timecodes();
    QLineEdit *shift = tc->edTimeCodeShift;
    shift->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shift->hasFocus(); }));
    shift->setText(QStringLiteral(" 00:00:07.00"));
    times.SetTimecode(tcDV, 10 * RefTime(10000000));
    times.UpdateTimecodeDisplays(tcDV);
    EXPECT_EQ(tc->edTimeCodeDV->displayText(), " 00:00:10.00");
    EXPECT_EQ(shift->displayText(), " 00:00:07.00");
    EXPECT_EQ(times.ShiftTime, 10 * RefTime(10000000)); // unlocked: DV - Ext, shown later
    QTest::keyClick(shift, Qt::Key_Escape);
    EXPECT_FALSE(shift->hasFocus());
    EXPECT_EQ(shift->displayText(), " 00:00:10.00");
    ExitAndDestroy(w);
}

// The Lock Shift button shows a glyph, not words: image 3 of the image list while up, image 2
// while down; its hint names it.
TEST_F(WindowConnections, TheLockShiftButtonShowsItsStateAsAGlyph)
{
    auto imageOf = [](const QIcon &Icon) { return Icon.pixmap(QSize(16, 16)).toImage(); };
    auto w = Make();
    QToolButton *lock = w->paTimeCodes->buLockShift;
    const QColor ink = lock->palette().color(QPalette::ButtonText);
    const QImage unlocked = imageOf(TTimecodePanel::imList(3, ink));
    const QImage locked = imageOf(TTimecodePanel::imList(2, ink));
    ASSERT_FALSE(unlocked.isNull());
    EXPECT_NE(locked, unlocked);
    EXPECT_EQ(lock->text(), "");
    EXPECT_EQ(lock->toolTip(), "Lock Shift");
    EXPECT_EQ(imageOf(lock->icon()), unlocked);
    QTest::mouseClick(lock, Qt::LeftButton);
    ASSERT_TRUE(lock->isChecked());
    EXPECT_EQ(imageOf(lock->icon()), locked);
    // Locked by the program (a connection's file opened) and unlocked by the user alike.
    w.App().Core().Host().Timecodes().SetShift(false, 0);
    EXPECT_FALSE(lock->isChecked());
    EXPECT_EQ(imageOf(lock->icon()), unlocked);
    w.App().Core().Host().Timecodes().SetShift(true, 0);
    EXPECT_EQ(imageOf(lock->icon()), locked);
    ExitAndDestroy(w);
}

// Where the desktop's icon theme has padlocks, the button takes them.
TEST_F(WindowConnections, TheLockShiftGlyphComesFromTheIconThemeWhereItHasOne)
{
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    const std::filesystem::path root = dir / "icons";
    std::filesystem::create_directories(root / "test-theme/16x16/status");
    std::ofstream(root / "test-theme/index.theme")
        << "[Icon Theme]\nName=test-theme\nDirectories=16x16/status\n\n"
           "[16x16/status]\nSize=16\nType=Fixed\n";
    const struct {
        const char *name;
        QColor colour;
    } icons[] = {{"object-locked", Qt::red}, {"object-unlocked", Qt::blue}};
    for (const auto &i : icons) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(i.colour);
        ASSERT_TRUE(image.save(QString::fromStdString(
            (root / "test-theme/16x16/status" / (std::string(i.name) + ".png")).string())));
    }
    QIcon::setThemeSearchPaths({QString::fromStdString(root.string())});
    QIcon::setThemeName(QStringLiteral("test-theme"));
    {
        auto w = Make();
        QToolButton *lock = w->paTimeCodes->buLockShift;
        auto colour = [&] { return lock->icon().pixmap(QSize(16, 16)).toImage().pixelColor(8, 8); };
        EXPECT_EQ(colour(), QColor(Qt::blue));
        QTest::mouseClick(lock, Qt::LeftButton);
        EXPECT_EQ(colour(), QColor(Qt::red));
        ExitAndDestroy(w);
    }
    QIcon::setThemeName(theme);
    QIcon::setThemeSearchPaths(paths);
}

} // namespace
} // namespace orvane

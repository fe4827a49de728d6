// The main window for users of other set-ups, offscreen: driven by the keyboard alone (Tab
// leaves the connection list, the start focus, the reading order of Options -> General, the
// focus marks), at a larger font (the question shows its whole text), under a dark palette
// (the fixed colours keep a contrast of 4.5:1, a light palette keeps them exactly) and read
// by a screen reader (every control has a name).
#include "engine/unOrvane_DSF_Consts.h"
#include "panel/ButtonTabs.h"
#include "panel/ConnectionParamsModel.h"
#include "panel/ConnectionTableModel.h"
#include "panel/PlayControl.h"
#include "panel/PlayUI.h"
#include "panel/fmProp.h"
#include "panel/pages/ConnectionsPage.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/OptConnectionsPage.h"
#include "panel/pages/OptDVDevicePage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/pages/TopBar.h"
#include "panel/unOrvane_AskForSpecAVI.h"
#include "qt_app.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane {
namespace {

// WCAG's contrast ratio, worked out here rather than taken from the code under test.
double ContrastOf(const QColor &A, const QColor &B)
{
    const auto luminance = [](const QColor &C) {
        const auto lin = [](double V) {
            return V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(C.redF()) + 0.7152 * lin(C.greenF()) + 0.0722 * lin(C.blueF());
    };
    const double a = luminance(A.toRgb()), b = luminance(B.toRgb());
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A dark theme's palette as desktops hand it to the program.
QPalette DarkPalette()
{
    QPalette p(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    const QColor text(0xea, 0xea, 0xea);
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, role, text);
        p.setColor(QPalette::Inactive, role, text);
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    }
    return p;
}

// Lists print readably in a failure.
std::vector<std::string> Names(const QStringList &List)
{
    std::vector<std::string> v;
    for (const QString &s : List)
        v.push_back(s.toStdString());
    return v;
}

// The name of the control that holds the focus (a spin box's, not its inner edit's).
QString FocusName()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    return {};
}

class WindowAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::PrepareWindowFolder(dir.Path());
        FFont = QApplication::font();
        FPalette = QApplication::palette();
    }
    void TearDown() override
    {
        QApplication::setFont(FFont);
        QApplication::setPalette(FPalette);
        CloseSettingsRegistry();
    }

    testing::TWindowApp Make()
    {
        auto w = testing::TWindowApp(testing::VirtualDeckWindowOptions(dir.Path()));
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    static void ExitAndDestroy(testing::TWindowApp &w)
    {
        w->TrayMenu()->findChild<QAction *>(QStringLiteral("miExit"))->trigger();
        w.reset();
    }
    static void Hello(TOrvaneApp &App, const std::string &Desc)
    {
        int32_t id = -1;
        ASSERT_EQ(App.Transport().ID(Desc, "Filter", "/nonexistent/special.avi", uint32_t(getpid()),
                                     0, &id),
                  S_OK);
        QCoreApplication::processEvents();
    }
    static void Key(int KeyCode, Qt::KeyboardModifiers Modifiers = {})
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key(KeyCode), Modifiers);
    }

    testing::TempDir dir;
    QFont FFont;
    QPalette FPalette;
};

TEST_F(WindowAccess, TheFocusStartsOnTheFirstPageButton)
{
    auto w = Make();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w->buOpt[0]));
    // Space there only shows the page that is shown already.
    Key(Qt::Key_Space);
    EXPECT_FALSE(w->paTop->buOnTop->isChecked());
    EXPECT_EQ(w->pcOptions->currentIndex(), 0);
    // A page chosen with the mouse (the buttons take no focus from it) is where Tab comes
    // back to the row of page buttons.
    QTest::mouseClick(w->buOpt[size_t(pgHelp)], Qt::LeftButton);
    EXPECT_EQ(FocusName(), "buOpt4");        // the focus went with the choice
    Key(Qt::Key_Backtab, Qt::ShiftModifier); // up to the top row
    EXPECT_EQ(FocusName(), "buHide");
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "buOpt4");
    ExitAndDestroy(w);
}

TEST_F(WindowAccess, TabLeavesTheConnectionListAndTheArrowsMoveInside)
{
    auto w = Make();
    for (const char *editor : {"Editor One", "Editor Two", "Editor Three"})
        Hello(w.App(), editor);
    w->buOpt[size_t(pgConnections)]->click();
    QTableView *vst = w->tsConn->VST;
    ASSERT_EQ(vst->model()->rowCount(), 3);
    vst->setFocus(Qt::TabFocusReason);
    vst->setCurrentIndex(vst->model()->index(0, colProject));

    Key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(vst));
    EXPECT_EQ(vst->currentIndex().row(), 1);

    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "buShowConnOptions");
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(vst));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "buOpt2"); // the page's own button, before the page
    // The keys that left the list did not move its row.
    EXPECT_EQ(vst->currentIndex().row(), 1);
    ExitAndDestroy(w);
}

TEST_F(WindowAccess, OptionsGeneralIsTabbedInReadingOrder)
{
    auto w = Make();
    // From the start focus the arrows go down the page buttons to "Options" and along its
    // tabs to "General", showing each: a row of page buttons is one stop of Tab.
    ASSERT_EQ(FocusName(), "buOpt0");
    for (int i = 0; i < pgOptions; ++i)
        Key(Qt::Key_Down);
    EXPECT_EQ(FocusName(), "buOpt3");
    EXPECT_TRUE(w->buOpt[size_t(pgOptions)]->isChecked());
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "tsOptDVTransportTab"); // the tab shown
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Right);
    EXPECT_EQ(FocusName(), "tsOptGeneralTab");
    EXPECT_EQ(w->pcOptions2->currentWidget(), static_cast<QWidget *>(w->tsOptGeneral));
    // Then the page top to bottom and left to right, the bottom panel, and round through the
    // top row to the page buttons and the tabs again.
    const QStringList expected = {"cbOPTPriority",
                                  "edDefSpAviName",
                                  "ckShowConnectionsActivity",
                                  "ckShowRewindWhenStop",
                                  "edRewindWhenStopSkip",
                                  "edRewindWhenStopJump",
                                  "ckWin2KComp",
                                  "buLockShift",
                                  "buOnOff",
                                  "buOnTop",
                                  "buHide",
                                  "buOpt3",
                                  "tsOptGeneralTab",
                                  "cbOPTPriority"};
    QStringList forward;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        Key(Qt::Key_Tab);
        forward << FocusName();
    }
    EXPECT_EQ(Names(forward), Names(expected));
    // Shift+Tab walks the same way back.
    QStringList backward;
    for (qsizetype i = 0; i < expected.size() - 1; ++i) {
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(FocusName());
    }
    EXPECT_EQ(Names(backward), Names(expected.mid(0, expected.size() - 1)));
    ExitAndDestroy(w);
}

TEST_F(WindowAccess, TheStepLinksAreFollowedFromTheKeyboard)
{
    auto w = Make();
    for (int i = 0; i < pgHelp; ++i)
        Key(Qt::Key_Down);
    ASSERT_EQ(FocusName(), "buOpt4");
    Key(Qt::Key_Tab); // the tab "Step by Step"
    Key(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), "Label16");
    QWidget *link = QApplication::focusWidget();
    const QImage focused = link->grab().toImage();
    Key(Qt::Key_Tab);
    EXPECT_NE(link->grab().toImage(), focused); // the focus frame went
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Return);
    // "1. Select DV Device": the options page with the device tab.
    EXPECT_TRUE(w->buOpt[size_t(pgOptions)]->isChecked());
    EXPECT_EQ(w->pcOptions2->currentWidget(), static_cast<QWidget *>(w->tsOptDVTransport));
    ExitAndDestroy(w);
}

TEST_F(WindowAccess, EveryLatchingButtonShowsTheFocus)
{
    auto w = Make();
    w->buOpt[size_t(pgOptions)]->click();
    QWidget *onOff = w->findChild<QWidget *>(QStringLiteral("buOnOff"));
    ASSERT_NE(onOff, nullptr);
    for (QWidget *b :
         {onOff, static_cast<QWidget *>(w->paTop->buOnTop),
          static_cast<QWidget *>(w->paTop->buHide), static_cast<QWidget *>(w->buOpt[1]),
          static_cast<QWidget *>(w->buOpt[size_t(pgOptions)]),
          static_cast<QWidget *>(w->pcOptions2->tabButton(2)),
          static_cast<QWidget *>(w->paTimeCodes->buLockShift)}) {
        w->pcOptions2->tabButton(0)->setFocus(Qt::TabFocusReason);
        if (b == w->pcOptions2->tabButton(0))
            continue;
        const QImage before = b->grab().toImage();
        const QSize size = b->size();
        b->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(b->hasFocus()) << b->objectName().toStdString();
        EXPECT_NE(b->grab().toImage(), before) << b->objectName().toStdString();
        // The mark takes no room: nothing moves.
        EXPECT_EQ(b->size(), size) << b->objectName().toStdString();
    }
    ExitAndDestroy(w);
}

// Each kind of latching button carries the sheet that draws it: the chosen one is filled with
// the palette's highlight, also after the desktop's palette changed under the running program.
TEST_F(WindowAccess, TheChosenButtonsFollowThePalette)
{
    auto w = Make();
    w->buOpt[size_t(pgOptions)]->click();
    auto *onOff = w->findChild<QToolButton *>(QStringLiteral("buOnOff"));
    ASSERT_NE(onOff, nullptr);
    onOff->setChecked(true);
    w->paTop->buOnTop->setChecked(true);
    w->paTimeCodes->buLockShift->setChecked(true);
    const std::vector<QAbstractButton *> chosen = {w->buOpt[size_t(pgOptions)],
                                                   w->pcOptions2->tabButton(0), onOff,
                                                   w->paTop->buOnTop, w->paTimeCodes->buLockShift};
    // Inside the border, beside the caption or glyph.
    const auto fill = [](QAbstractButton *b) {
        const QImage shot = b->grab().toImage();
        return shot.pixelColor(4, shot.height() / 2);
    };
    for (QAbstractButton *b : chosen)
        EXPECT_EQ(fill(b), QApplication::palette().color(QPalette::Highlight))
            << b->objectName().toStdString();

    QPalette dark = DarkPalette();
    dark.setColor(QPalette::Highlight, QColor(0x1f, 0x6f, 0x3f));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    for (QAbstractButton *b : chosen)
        EXPECT_EQ(fill(b), dark.color(QPalette::Highlight)) << b->objectName().toStdString();
    ExitAndDestroy(w);
}

TEST_F(WindowAccess, TheQuestionShowsItsWholeTextAtAnyFont)
{
    const std::filesystem::path dv = dir / "clip.avi";
    std::ofstream(dv) << "stands in for a DV file";
    for (const int points : {0, 14}) { // 0: the default font
        if (points != 0) {
            QFont f = QApplication::font();
            f.setPointSize(points);
            QApplication::setFont(f);
        }
        auto w = Make();
        TfmAskForSpecAVI *ask = w->fmAskForSpecAVI;
        bool asked = false;
        QTimer::singleShot(0, ask, [&] {
            asked = true;
            ASSERT_TRUE(ask->isVisible());
            if (points == 0) {
                EXPECT_EQ(ask->size(), QSize(430, 141)); // as designed
            }
            const QRect dialog = ask->rect();
            QLabel *question = ask->laQuestion;
            EXPECT_EQ(question->text(),
                      "DV file has no corresponding special AVI.\nMake special AVI now?");
            for (QWidget *part :
                 {static_cast<QWidget *>(question),
                  static_cast<QWidget *>(ask->edAVIGenProjectName),
                  static_cast<QWidget *>(ask->buYes), static_cast<QWidget *>(ask->buNo)}) {
                // Whole: as large as it asks to be, and inside the dialog.
                EXPECT_GE(part->width(), part->minimumSizeHint().width()) << points;
                EXPECT_GE(part->height(), part->minimumSizeHint().height()) << points;
                EXPECT_TRUE(dialog.contains(QRect(part->mapTo(ask, QPoint()), part->size())))
                    << points;
            }
            const QFontMetrics m(question->font());
            EXPECT_GE(
                question->contentsRect().width(),
                m.horizontalAdvance(QStringLiteral("DV file has no corresponding special AVI.")))
                << points;
            EXPECT_GE(question->contentsRect().height(), 2 * m.height()) << points;
            ask->reject();
        });
        w.App().AskMakeSpecialAVI(dv.string());
        EXPECT_TRUE(asked);
        // At the default font the window still fits a 1366 by 768 screen.
        if (points == 0) {
            EXPECT_LE(w->minimumWidth(), 1366);
            EXPECT_LE(w->minimumHeight(), 768);
        }
        ExitAndDestroy(w);
    }
}

// A text and what it stands on, as the window shows them.
struct Shown {
    const char *What;
    QColor Text, Background;
};

// Two connections, the second one followed, and the colours the user then sees.
std::vector<Shown> ShownColours(TfmProp &W)
{
    QTableView *vst = W.tsConn->VST;
    QLineEdit *shift = W.paTimeCodes->edTimeCodeShift;
    QTableView *vct = W.tsOptConnections->VCT;
    std::vector<Shown> s;
    s.push_back({"followed connection",
                 vst->model()->index(1, colName).data(Qt::ForegroundRole).value<QColor>(),
                 vst->palette().color(QPalette::Base)});
    s.push_back({"Shift time", shift->palette().color(QPalette::Text),
                 shift->palette().color(QPalette::Base)});
    for (TStatusKind kind : {stOK, stError, stCustomParams}) {
        W.SetStatus(kind, QStringLiteral("status"));
        s.push_back({"status", W.laStat->palette().color(QPalette::WindowText),
                     W.laStat->palette().color(QPalette::Window)});
    }
    EXPECT_GT(vct->model()->rowCount(), 0);
    for (int column = 0; column < pcCount; ++column) {
        const QModelIndex cell = vct->model()->index(0, column);
        const QVariant background = cell.data(Qt::BackgroundRole);
        if (!background.isValid())
            continue;
        const QVariant text = cell.data(Qt::ForegroundRole);
        s.push_back({"parameter column",
                     text.isValid() ? text.value<QColor>() : vct->palette().color(QPalette::Text),
                     background.value<QColor>()});
    }
    s.push_back({"question", W.fmAskForSpecAVI->laQuestion->palette().color(QPalette::WindowText),
                 W.fmAskForSpecAVI->palette().color(QPalette::Window)});
    return s;
}

void ExpectReadable(const std::vector<Shown> &Colours)
{
    for (const Shown &s : Colours)
        EXPECT_GE(ContrastOf(s.Text, s.Background), 4.5)
            << s.What << " " << s.Text.name().toStdString() << " on "
            << s.Background.name().toStdString();
}

TEST_F(WindowAccess, FixedColoursStayOnALightPaletteAndAreReadableOnADarkOne)
{
    const auto connectTwo = [](testing::TWindowApp &W) {
        Hello(W.App(), "Editor One");
        Hello(W.App(), "Editor Two");
        W.App().Core().Host().List().ToggleRow(1); // the second one followed
        QCoreApplication::processEvents();
    };
    {
        auto w = Make();
        connectTwo(w);
        // A light palette: the colours as designed.
        const std::vector<Shown> light = ShownColours(*w);
        ASSERT_GE(light.size(), 7u);
        EXPECT_EQ(light[0].Text, QColor(Qt::black));
        EXPECT_EQ(light[1].Text, QColor(0x00, 0x00, 0x80));
        EXPECT_EQ(light[2].Text, QColor(0x00, 0x80, 0x00));
        EXPECT_EQ(light[3].Text, QColor(0xFF, 0x00, 0x00));
        EXPECT_EQ(light[4].Text, QColor(0x80, 0x00, 0x80));
        EXPECT_EQ(light[5].Background, QColor(0xCC, 0xFD, 0xF3)); // the sync columns
        EXPECT_EQ(light.back().Text, QColor(0x00, 0x00, 0x80));

        // The desktop turns dark while the program runs.
        QApplication::setPalette(DarkPalette());
        QCoreApplication::processEvents();
        ExpectReadable(ShownColours(*w));
        // Editing the Shift time puts it on the edit's own background: still readable.
        QLineEdit *shift = w->paTimeCodes->edTimeCodeShift;
        shift->setFocus(Qt::MouseFocusReason);
        EXPECT_GE(ContrastOf(shift->palette().color(QPalette::Text),
                             shift->palette().color(QPalette::Base)),
                  4.5);
        ExitAndDestroy(w);
    }
    // A program started on a dark desktop.
    auto w = Make();
    connectTwo(w);
    ExpectReadable(ShownColours(*w));
    ExitAndDestroy(w);
}

// The ink of a button's glyph: the mean colour of its opaque pixels, as an enabled button shows it.
QColor GlyphInk(QToolButton *Button)
{
    const QImage image =
        Button->icon().pixmap(Button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > 200) {
                r += c.redF(), g += c.greenF(), b += c.blueF();
                ++n;
            }
    return n ? QColor::fromRgbF(float(r / n), float(g / n), float(b / n)) : QColor();
}

// The play controls' glyphs stand out from their buttons on a light and on a dark desktop, also
// when the desktop turns dark while the program runs.
TEST_F(WindowAccess, ThePlayGlyphsStandOutOnALightAndADarkPalette)
{
    auto w = Make();
    TControlAVIPage &page = *w->tsControlAVI;
    const auto expectVisible = [&](const char *Desktop) {
        for (QToolButton *b : {page.buSeekFirst, page.buPlay, page.buPause, page.buSeekLast}) {
            const QColor ink = GlyphInk(b);
            ASSERT_TRUE(ink.isValid()) << b->objectName().toStdString();
            EXPECT_GE(ContrastOf(ink, b->palette().color(QPalette::Active, QPalette::Button)), 3.0)
                << Desktop << ": " << b->objectName().toStdString() << " "
                << ink.name().toStdString();
        }
    };
    expectVisible("light");
    QApplication::setPalette(DarkPalette());
    QCoreApplication::processEvents();
    expectVisible("turned dark");
    ExitAndDestroy(w);
    auto dark = Make();
    TControlAVIPage &darkPage = *dark->tsControlAVI;
    for (QToolButton *b : {darkPage.buSeekFirst, darkPage.buPlay})
        EXPECT_GE(ContrastOf(GlyphInk(b), b->palette().color(QPalette::Active, QPalette::Button)),
                  3.0)
            << "started dark: " << b->objectName().toStdString();
    ExitAndDestroy(dark);
}

// The timecode edits show the button face until one is edited, on a light and a dark desktop.
TEST_F(WindowAccess, TheTimecodeEditsShowTheButtonFaceUntilEdited)
{
    for (const bool dark : {false, true}) {
        if (dark)
            QApplication::setPalette(DarkPalette());
        auto w = Make();
        TTimecodePanel &tc = *w->paTimeCodes;
        const auto background = [](QLineEdit *Edit) {
            return Edit->grab().toImage().pixelColor(1, Edit->height() / 2).name().toStdString();
        };
        const QPalette app = QApplication::palette();
        const auto colour = [&](QPalette::ColorRole Role) {
            return app.color(QPalette::Active, Role).name().toStdString();
        };
        for (QLineEdit *edit : {tc.edTimeCodeDV, tc.edTimeCodeShift})
            EXPECT_EQ(background(edit), colour(QPalette::Button))
                << (dark ? "dark " : "light ") << edit->objectName().toStdString();
        tc.edTimeCodeShift->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(background(tc.edTimeCodeShift), colour(QPalette::Base))
            << (dark ? "dark" : "light") << ", being edited";
        ExitAndDestroy(w);
    }
}

TEST_F(WindowAccess, EveryControlHasANameAScreenReaderReads)
{
    auto w = Make();
    const struct {
        const char *Control, *Name;
    } cases[] = {
        {"tbSpeed", "Speed"},
        {"TB", "Position"},
        {"ckStopWhenRelease", "Stop when release mouse button"},
        {"VST", "Connections"},
        {"VDT", "DV devices"},
        {"VBT_Bt", "Button command lists"},
        {"VBT_Ev", "Event command lists"},
        {"VBLT", "Commands of the list"},
        {"edRewindWhenStopSkip", "Max number of frames to skip before rewind"},
        {"edRewindWhenStopJump", "Number of frames to jump after rewind"},
        {"imDVStat", "DV device"},
        {"imAVIStat", "DV AVI"},
        {"buLockShift", "Lock Shift"},
        {"edTimeCodeShift", "Shift"},
    };
    for (const auto &c : cases) {
        auto *control = w->findChild<QWidget *>(QString::fromLatin1(c.Control));
        ASSERT_NE(control, nullptr) << c.Control;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(a, nullptr) << c.Control;
        EXPECT_EQ(a->text(QAccessible::Name), c.Name) << c.Control;
    }
    // Nor is any other control of the window nameless.
    for (QWidget *control : w->findChildren<QWidget *>()) {
        const bool isControl =
            qobject_cast<QAbstractButton *>(control) || qobject_cast<QAbstractSlider *>(control) ||
            qobject_cast<QAbstractItemView *>(control) || qobject_cast<QComboBox *>(control) ||
            qobject_cast<QAbstractSpinBox *>(control) ||
            (qobject_cast<QLineEdit *>(control) &&
             !qobject_cast<QAbstractSpinBox *>(control->parentWidget()) &&
             !qobject_cast<QComboBox *>(control->parentWidget()));
        // Qt's own parts (a list's scroll bars, a combo box's popup, an edit's icon) and the
        // hidden clipboard edit are not the window's controls.
        const auto qtPart = [&] {
            for (QWidget *p = control; p && p != w.get(); p = p->parentWidget())
                if (p->objectName().startsWith(QLatin1String("qt_")) ||
                    qobject_cast<QAbstractItemView *>(p->parentWidget()) ||
                    QByteArray(p->metaObject()->className()).startsWith("QComboBox") ||
                    QByteArray(p->metaObject()->className()) == "QLineEditIconButton")
                    return true;
            return false;
        };
        if (!isControl || qtPart() || control->isHidden())
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(control);
        EXPECT_TRUE(a && !a->text(QAccessible::Name).isEmpty())
            << control->metaObject()->className() << " " << control->objectName().toStdString();
    }
    // A status image also says what it shows.
    QAccessibleInterface *image = QAccessible::queryAccessibleInterface(w.App().PlayUI().imDVStat);
    EXPECT_FALSE(image->text(QAccessible::Description).isEmpty());
    ExitAndDestroy(w);
}

// Run with QT_SCALE_FACTOR=2 as well: the status images are drawn in the screen's pixels.
TEST_F(WindowAccess, StatusImagesAreDrawnForTheScreensPixelRatio)
{
    auto w = Make();
    // A file that is not there shows the failure image.
    w.App().PlayUI().Play().OpenChosenFile(dir / "missing.avi");
    QLabel *image = w.App().PlayUI().imAVIStat;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !image->pixmap().isNull(); }, 60000));
    {
        const QPixmap pm = image->pixmap();
        EXPECT_EQ(pm.devicePixelRatio(), image->devicePixelRatioF());
        EXPECT_EQ(pm.size(), QSize(16, 16) * image->devicePixelRatioF());
        EXPECT_EQ(image->size(), QSize(16, 16));
    }
    ExitAndDestroy(w);
}

} // namespace
} // namespace orvane

// The help pages of the main window on the offscreen platform: their texts, the step links,
// opening the help contents (buttons and F1) and the web site, the support address on the
// clipboard, the version line, and the layout steps at the end of start-up.
#include "panel/ButtonTabs.h"
#include "panel/HelpFiles.h"
#include "panel/HelpText.h"
#include "panel/TrackBarEx.h"
#include "panel/fmProp.h"
#include "panel/pages/AboutPage.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/HelpPage.h"
#include "panel/pages/HelpStepsPage.h"
#include "panel/pages/MainBottomPanel.h"
#include "panel/pages/OptAVIGenPage.h"
#include "panel/pages/OptDVDevicePage.h"
#include "platform/automation/temp_env.h"
#include "qt_app.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWhatsThis>
#include <fstream>
#include <gtest/gtest.h>

namespace orvane {
namespace {

// The window with its layout steps reachable, so that a test can run them again on controls
// it adds.
class HelpPages : public ::testing::Test {
protected:
    void SetUp() override { testing::PrepareWindowFolder(dir.Path()); }
    void TearDown() override { CloseSettingsRegistry(); }

    testing::TWindowApp Make(const std::filesystem::path &Folder)
    {
        TOrvaneApp::Options o = testing::WindowOptions(dir.Path());
        o.ProgramFolder = Folder.string();
        testing::TWindowApp w(std::move(o));
        w->OpenUrl = [this](const QUrl &Url) {
            opened << Url;
            return true;
        };
        return w;
    }
    testing::TWindowApp Make() { return Make(dir.Path()); }
    // A program folder with the help pages next to the program.
    std::filesystem::path WithHelp()
    {
        const std::filesystem::path folder = dir / "bin";
        std::filesystem::create_directories(folder / "help");
        std::ofstream(folder / "help/index.html") << "<html></html>";
        return folder;
    }

    testing::TempDir dir;
    QList<QUrl> opened;
};

TEST_F(HelpPages, EveryTextStandsAsWritten)
{
    auto w = Make();
    const struct {
        QLabel *label;
        const char *text;
    } cases[] = {
        {w->tsStepByStep->Label16, "1. Select DV Device"},
        {w->tsStepByStep->Label2, "2. Open DV AVI file"},
        {w->tsStepByStep->Label8, "3. Make special AVI file and open it in external program"},
        {w->tsStepByStep->Label17, "4. Select connection from external program"},
        {w->tsStepByStep->Label18, "6. Press Lock"},
        {w->tsStepByStep->Label14,
         "Now You can play opened DV AVI and control it from external program. "},
        {w->tsGoHelp->Label55, "Latest version of Orvane is available for download at "},
        {w->tsGoHelp->Label57, "Fill free to propose new features and discuss it at Orvane forum."},
        {w->tsGoHelp->Label59, "For technical support mail to "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.label->text(), c.text);
    EXPECT_EQ(w->tsStepByStep->buShowHelp->text(), "Show Help Contents");
    EXPECT_EQ(w->tsGoHelp->SpeedButton1->text(), "Show Help Contents");
    EXPECT_EQ(w->tsGoHelp->Label56->toolTip(), "Open web site");
    EXPECT_EQ(w->tsGoHelp->Label56->property("Tag").toInt(), 3);
    EXPECT_EQ(w->tsGoHelp->Label60->toolTip(), "Copy to clipboard");
    EXPECT_FALSE(w->tsGoHelp->edClb->isVisible());
    for (TLinkLabel *link :
         {w->tsStepByStep->Label16, w->tsStepByStep->Label2, w->tsStepByStep->Label8,
          w->tsStepByStep->Label17, w->tsStepByStep->Label18, w->tsGoHelp->Label56,
          w->tsGoHelp->Label60}) {
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor)
            << link->objectName().toStdString();
        EXPECT_TRUE(link->font().underline()) << link->objectName().toStdString();
    }
    EXPECT_TRUE(w->tsStepByStep->SpeedButton6->text().isEmpty());
    EXPECT_FALSE(w->tsStepByStep->SpeedButton6->icon().isNull());
}

TEST_F(HelpPages, AboutTextCarriesTheVersionOfTheBuild)
{
    auto w = Make();
    const QStringList lines = w->tsAbout->laAbout->text().split(QLatin1Char('\n'));
    const QStringList design = QString::fromLatin1(help::AboutText).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), design.size());
    EXPECT_EQ(lines[0], "Orvane");
    EXPECT_EQ(lines[1], "v. " + QString::fromStdString(GetFileVersionStr("orvane")));
    EXPECT_TRUE(lines[1].startsWith("v. " ORVANE_PROJECT_VERSION " build "))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines.mid(3), design.mid(3));
}

TEST_F(HelpPages, StepLinksShowTheirPages)
{
    auto w = Make();
    const struct {
        TLinkLabel *link;
        int outer, button;
        QWidget *inner; // the tab or the control page shown, when the link chooses one
    } cases[] = {
        {w->tsStepByStep->Label16, 2, 3, w->tsOptDVTransport},
        {w->tsStepByStep->Label2, 0, 0, w->tsControlAVI},
        {w->tsStepByStep->Label8, 2, 3, w->tsOptAVIGen},
        {w->tsStepByStep->Label17, 1, 2, nullptr},
    };
    for (const auto &c : cases) {
        // From somewhere else each time: the help page, the DV page, another options tab.
        w->SelectPage(4);
        w->pcControl->setCurrentIndex(1);
        w->pcOptions2->setCurrentIndex(6);
        QTest::mouseClick(c.link, Qt::LeftButton);
        const std::string name = c.link->objectName().toStdString();
        EXPECT_EQ(w->pcOptions->currentIndex(), c.outer) << name;
        EXPECT_TRUE(w->buOpt[size_t(c.button)]->isChecked()) << name;
        if (c.inner == w->tsControlAVI) {
            EXPECT_EQ(w->pcControl->currentWidget(), c.inner) << name;
        } else if (c.inner) {
            EXPECT_EQ(w->pcOptions2->currentWidget(), c.inner) << name;
        }
    }
}

TEST_F(HelpPages, PressLockTogglesTheLockButtonAndRunsItsHandlerEachTime)
{
    auto w = Make();
    // Without the timecode panels there is no Lock button: nothing happens.
    QTest::mouseClick(w->tsStepByStep->Label18, Qt::LeftButton);

    auto *lock = new QToolButton(w->paMainBottom);
    lock->setObjectName(QStringLiteral("buLockShift"));
    lock->setCheckable(true);
    std::vector<bool> handled;
    QObject::connect(lock, &QToolButton::clicked, [&] { handled.push_back(lock->isChecked()); });
    QTest::mouseClick(w->tsStepByStep->Label18, Qt::LeftButton);
    EXPECT_TRUE(lock->isChecked());
    QTest::mouseClick(w->tsStepByStep->Label18, Qt::LeftButton);
    EXPECT_FALSE(lock->isChecked());
    EXPECT_EQ(handled, (std::vector<bool>{true, false}));
}

TEST_F(HelpPages, HelpContentsOpenFromBothButtonsAndF1)
{
    auto w = Make(WithHelp());
    const QUrl contents = QUrl::fromLocalFile(QString::fromStdString(
        std::filesystem::path(dir / "bin/help/index.html").lexically_normal().string()));
    QTest::mouseClick(w->tsStepByStep->buShowHelp, Qt::LeftButton);
    w->SelectPage(4);
    w->pcHelp->setCurrentWidget(w->tsGoHelp);
    QTest::mouseClick(w->tsGoHelp->SpeedButton1, Qt::LeftButton);
    // F1 from any control of the window, also one that takes keys itself.
    QTest::keyClick(w->buOpt[1], Qt::Key_F1);
    QTest::keyClick(w->tsGoHelp->edClb, Qt::Key_F1);
    EXPECT_EQ(opened, (QList<QUrl>{contents, contents, contents, contents}));
    EXPECT_TRUE(w->isVisible());
}

// Context help on the position bar, by What's This or by Shift+F1 while the bar has the focus,
// opens the playback page at the place about the bar; the bar keeps its position. Shift+F1 on
// a control without a page of its own asks What's This for the next click.
TEST_F(HelpPages, ContextHelpOnThePositionBarOpensThePlaceThatDescribesIt)
{
    const std::filesystem::path bin = WithHelp();
    std::ofstream(bin / "help/playback.html") << "<html></html>";
    auto w = Make(bin);
    w->show();
    w->SelectPage(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QSlider *bar = w->tsControlAVI->TB;
    QUrl place = QUrl::fromLocalFile(QString::fromStdString(
        std::filesystem::path(bin / "help/playback.html").lexically_normal().string()));
    place.setFragment(QStringLiteral("position-bar"));
    EXPECT_EQ(bar->whatsThis(), ""); // no text of its own: the page says it

    QWhatsThis::enterWhatsThisMode();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    EXPECT_EQ(opened, QList<QUrl>{place});
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());

    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(opened, (QList<QUrl>{place, place}));

    QTest::keyClick(w->buOpt[1], Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    EXPECT_EQ(opened, (QList<QUrl>{place, place, place}));
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(HelpPages, MissingHelpOpensNothingAndSaysWhereItLooked)
{
    auto w = Make(dir / "nowhere");
    const QString status = w->laStat->text();
    QTest::mouseClick(w->tsStepByStep->buShowHelp, Qt::LeftButton);
    QTest::keyClick(w->buOpt[0], Qt::Key_F1);
    // The installed pages may stand on this machine; only they could be opened then.
    for (const QUrl &u : opened)
        EXPECT_FALSE(u.toLocalFile().startsWith(QString::fromStdString(dir.Path())));
    if (!opened.isEmpty()) {
        EXPECT_EQ(w->laStat->text(), status);
        return;
    }
    const std::string text = w->laStat->text().toStdString();
    EXPECT_EQ(text, HelpPageMissingText("", (dir / "nowhere")));
    EXPECT_EQ(text.rfind("Help page index.html not found in " + (dir / "nowhere/help"), 0), 0u)
        << text;
}

// A desktop without xdg-open and without a browser: the page is there, nothing can show it, and
// the status line says so instead of the click doing nothing.
TEST_F(HelpPages, WithoutAProgramToOpenPagesTheStatusLineSaysSo)
{
    const std::filesystem::path empty = dir / "empty-bin";
    std::filesystem::create_directories(empty);
    testing::ScopedEnv path("PATH", empty.string());
    testing::ScopedEnv browser("BROWSER", "");
    testing::ScopedEnv session("XDG_CURRENT_DESKTOP", "");
    TOrvaneApp::Options o = testing::WindowOptions(dir.Path());
    o.ProgramFolder = WithHelp().string();
    testing::TWindowApp w(std::move(o)); // the desktop's own opener, not a recording one
    QTest::mouseClick(w->tsStepByStep->buShowHelp, Qt::LeftButton);
    const std::string page =
        std::filesystem::path(dir / "bin/help/index.html").lexically_normal().string();
    EXPECT_EQ(w->laStat->text().toStdString(), NoUrlOpenerText(page));
    EXPECT_EQ(w->laStat->palette().color(QPalette::WindowText), QColor(0xff, 0x00, 0x00));
}

TEST_F(HelpPages, WebSiteOpensAndSupportAddressGoesToTheClipboard)
{
    auto w = Make();
    QTest::mouseClick(w->tsGoHelp->Label56, Qt::LeftButton);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QString::fromStdString(WebAddress(3)))}));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(w->tsGoHelp->Label60, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(help::SupportAddress));
    EXPECT_EQ(w->tsGoHelp->Label60->text(), QString::fromLatin1(help::SupportAddress));
}

TEST_F(HelpPages, WindowNeverSmallerThanItsMinimumAndASmallPlacementGrows)
{
    {
        // A placement saved from a much smaller window.
        QWidget small;
        small.resize(300, 200);
        RegWriteString(reg::General, "WindowPlacement",
                       small.saveGeometry().toBase64().toStdString());
    }
    auto w = Make();
    EXPECT_GE(w->minimumWidth(), 602);
    EXPECT_GE(w->minimumHeight(), 429);
    EXPECT_EQ(w->minimumSize(), w->minimumSize().expandedTo(w->minimumSizeHint()));
    EXPECT_GE(w->width(), w->minimumWidth());
    EXPECT_GE(w->height(), w->minimumHeight());
    w->resize(100, 100);
    EXPECT_EQ(w->size(), w->minimumSize());
}

// The layout steps find their controls by name: the test's own stand in for the window's.
void ForgetNamed(QWidget *W, std::initializer_list<const char *> Names)
{
    for (const char *name : Names)
        for (QWidget *c : W->findChildren<QWidget *>(QLatin1String(name)))
            c->setObjectName(QString());
}

TEST_F(HelpPages, TimecodeEditsTakeTheWidthOfTheirText)
{
    auto w = Make();
    ForgetNamed(w.get(), {"edTimeCodeDV", "edTimeCodeExt", "edTimeCodeShift", "paTimeCodeDV",
                          "paTimeCodeExt", "paTimeCodeShift"});
    auto *row = new QWidget(w->paMainBottom);
    auto *h = new QHBoxLayout(row);
    std::vector<QWidget *> panels;
    std::vector<QLineEdit *> edits;
    for (const char *kind : {"DV", "Ext", "Shift"}) {
        auto *panel = new QWidget(row);
        panel->setObjectName(QStringLiteral("paTimeCode") + QLatin1String(kind));
        auto *edit = new QLineEdit(QStringLiteral(" 00:00:00.00"), panel);
        edit->setObjectName(QStringLiteral("edTimeCode") + QLatin1String(kind));
        h->addWidget(panel);
        panels.push_back(panel);
        edits.push_back(edit);
    }
    w->AdjustTimecodeLayout();
    const int text = edits[1]->fontMetrics().horizontalAdvance(QStringLiteral(" 00:00:00.00-"));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GT(edits[i]->width(), text);
        EXPECT_EQ(edits[i]->width(), edits[1]->width());
        EXPECT_EQ(panels[i]->width(), edits[i]->width() + 2);
    }
}

TEST_F(HelpPages, TheWindowsOwnTimecodePanelsHoldTheirCaptionAndTheWholeEdit)
{
    auto w = Make();
    w->show();
    w->AdjustTimecodeLayout();
    QApplication::processEvents();
    for (const char *kind : {"DV", "Ext", "Shift"}) {
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("edTimeCode") + QLatin1String(kind));
        ASSERT_NE(edit, nullptr) << kind;
        QWidget *panel = edit->parentWidget();
        EXPECT_TRUE(panel->rect().contains(edit->geometry())) << kind;
        EXPECT_GE(panel->width(), edit->width() + 2) << kind;
    }
}

// The markers the window itself made under its speed bar, laid out by start-up and again
// whenever the bar's panel changes its width.
TEST_F(HelpPages, SpeedMarkersStandUnderTheirBarPositions)
{
    auto w = Make();
    w->SelectPage(0);
    QCoreApplication::processEvents();
    QWidget *panel = w->tsControlAVI->paTbSpeed;
    QSlider *bar = w->tsControlAVI->tbSpeed;
    ASSERT_EQ(bar->parentWidget(), panel);
    std::array<QWidget *, 5> markers{};
    std::array<QLabel *, 5> labels{};
    const char *names[] = {"M20", "M1", "0", "P1", "P20"};
    const char *texts[] = {"-20", "-1", "0", "1", "20"};
    for (size_t i = 0; i < 5; ++i) {
        markers[i] =
            panel->findChild<QWidget *>(QStringLiteral("paTick") + QLatin1String(names[i]));
        labels[i] = panel->findChild<QLabel *>(QStringLiteral("laTick") + QLatin1String(names[i]));
        ASSERT_TRUE(markers[i] && labels[i]) << names[i];
        EXPECT_EQ(labels[i]->text(), QLatin1String(texts[i]));
    }
    auto check = [&] {
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(markers[i]->width(), 1);
            EXPECT_TRUE(markers[i]->isVisible() && labels[i]->isVisible()) << i;
            if (i > 0) {
                EXPECT_LT(markers[i - 1]->x(), markers[i]->x());
            }
            EXPECT_EQ(labels[i]->y(), markers[i]->y() + markers[i]->height() + 3);
        }
        EXPECT_EQ(markers[4]->x() - markers[2]->x(), markers[2]->x() - markers[0]->x());
        // The middle labels centred under their markers, the outer ones inside the bar.
        for (size_t i = 1; i < 4; ++i)
            EXPECT_LE(std::abs(labels[i]->geometry().center().x() - markers[i]->x()), 1) << i;
        EXPECT_GE(labels[0]->x(), bar->x() + 1);
        EXPECT_LE(labels[4]->x() + labels[4]->width(), bar->x() + bar->width() - 1);
        // The marker of 0 under the bar's middle, the bar reaching just below the labels.
        EXPECT_LE(std::abs(markers[2]->x() - (bar->x() + bar->width() / 2)), 1);
        EXPECT_EQ(bar->y() + bar->height(), labels[0]->y() + labels[0]->height() + 1);
        EXPECT_EQ(panel->height(), bar->y() + bar->height());
    };
    check();
    // A wider window: the markers follow the bar.
    const int before = markers[4]->x();
    const int barWidth = bar->width();
    w->resize(w->width() + 200, w->height());
    QCoreApplication::processEvents();
    ASSERT_GT(bar->width(), barWidth) << w->width() << " " << panel->width();
    EXPECT_GT(markers[4]->x(), before);
    check();
}

} // namespace
} // namespace orvane

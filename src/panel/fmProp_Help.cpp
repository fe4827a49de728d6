// The main window's help pages, about text and the layout steps at the end of start-up.
#include "panel/fmProp.h"

#include "panel/ButtonTabs.h"
#include "panel/HelpFiles.h"
#include "panel/HelpText.h"
#include "panel/StatusColour.h"
#include "panel/TrackBarEx.h"
#include "panel/pages/AboutPage.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/HelpPage.h"
#include "panel/pages/HelpStepsPage.h"
#include "panel/pages/OptAVIGenPage.h"
#include "panel/pages/OptDVDevicePage.h"

#include <QPushButton>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QUrl>
#include <algorithm>

namespace orvane {

namespace {

constexpr int DesignWidth = 602;
constexpr int DesignHeight = 429;

template <typename T> T *Named(QWidget *Root, const char *Name)
{
    return Root->findChild<T *>(QString::fromLatin1(Name));
}

} // namespace

void TfmProp::ConnectHelpPages()
{
    OpenUrl = [](const QUrl &Url) { return QDesktopServices::openUrl(Url); };
    connect(tsStepByStep->buShowHelp, &QPushButton::clicked, this, &TfmProp::buShowHelpClick);
    connect(tsGoHelp->SpeedButton1, &QPushButton::clicked, this, &TfmProp::buShowHelpClick);
    tsGoHelp->Label56->OnClick = [this] { Label56Click(); };
    tsGoHelp->Label60->OnClick = [this] { Label60Click(); };
    tsStepByStep->Label16->OnClick = [this] { Label16Click(); };
    tsStepByStep->Label2->OnClick = [this] { Label2Click(); };
    tsStepByStep->Label8->OnClick = [this] { Label8Click(); };
    tsStepByStep->Label17->OnClick = [this] { Label17Click(); };
    tsStepByStep->Label18->OnClick = [this] { Label18Click(); };
    // The same as the playback page's "Open" button.
    connect(tsStepByStep->SpeedButton6, &QToolButton::clicked, tsControlAVI->buOpenStartPlayFile,
            &QPushButton::click);
}

void TfmProp::buShowHelpClick()
{
    OpenHelpPage(kHelpContents, {});
}

void TfmProp::OpenHelpPage(const std::string &Topic, const std::string &Anchor)
{
    // A page that is not there is reported, and so is a desktop without a program to open it;
    // what the browser does with the page is not looked at.
    const std::string folder =
        FOptions.ProgramFolder.empty() ? ProgramFolder() : FOptions.ProgramFolder;
    const std::string page = HelpFilePath(Topic, folder);
    if (page.empty()) {
        SetStatus(stError, QString::fromStdString(HelpPageMissingText(Topic, folder)));
        return;
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
    if (!Anchor.empty())
        url.setFragment(QString::fromStdString(Anchor));
    OpenOrSay(url, page);
}

void TfmProp::OpenOrSay(const QUrl &Url, const std::string &Target)
{
    if (OpenUrl && !OpenUrl(Url))
        SetStatus(stError, QString::fromStdString(NoUrlOpenerText(Target)));
}

bool TfmProp::ShowContextHelp(QWidget *Control)
{
    for (QWidget *w = Control; w; w = w->parentWidget()) {
        const int context = w->property(kHelpContextProperty).toInt();
        THelpPlace place;
        if (context > 0 && HelpContextPlace(context, place)) {
            OpenHelpPage(place.Topic, place.Anchor);
            return true;
        }
    }
    return false;
}

void TfmProp::Label56Click()
{
    const std::string address = WebAddress(tsGoHelp->Label56->property("Tag").toInt());
    if (!address.empty())
        OpenOrSay(QUrl(QString::fromStdString(address)), address);
}

void TfmProp::Label60Click()
{
    QLineEdit *clb = tsGoHelp->edClb;
    clb->setText(tsGoHelp->Label60->text());
    clb->selectAll();
    clb->copy();
}

void TfmProp::Label16Click()
{
    SelectPage(3);
    pcOptions2->setCurrentWidget(tsOptDVTransport);
}

void TfmProp::Label2Click()
{
    SelectPage(0);
    pcControl->setCurrentWidget(tsControlAVI);
}

void TfmProp::Label8Click()
{
    SelectPage(3);
    pcOptions2->setCurrentWidget(tsOptAVIGen);
}

void TfmProp::Label17Click()
{
    SelectPage(2);
}

void TfmProp::Label18Click()
{
    // The Lock Shift button belongs to the timecode panels; without them there is nothing to
    // press.
    if (auto *lock = Named<QAbstractButton>(this, "buLockShift"))
        SetButtonDownAndClick(lock, !lock->isChecked());
}

void TfmProp::ShowVersionInAbout()
{
    QLabel *about = tsAbout->laAbout;
    about->setText(QString::fromStdString(AboutTextWithVersion(
        about->text().toStdString(), GetFileVersionStr(ProgramFolder() + "orvane"))));
}

void TfmProp::AdjustTimecodeLayout()
{
    // The timecode edits take the width of their widest text; until the timecode panels are
    // built there is nothing to size, only the minimum size below.
    if (auto *ext = Named<QLineEdit>(this, "edTimeCodeExt")) {
        const int w = ext->fontMetrics().horizontalAdvance(ext->displayText() + QLatin1Char('-'));
        if (w != 0) {
            // The edit's own frame and margins on top of the text.
            const QMargins m = ext->textMargins() + ext->contentsMargins();
            const int frame =
                ext->hasFrame() ? 2 * ext->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
            // Never narrower than the edit was made for its text.
            const int edit = std::max(w + m.left() + m.right() + frame + 4, ext->minimumWidth());
            for (const char *name : {"edTimeCodeDV", "edTimeCodeExt", "edTimeCodeShift"})
                if (auto *e = Named<QLineEdit>(this, name))
                    e->setFixedWidth(edit);
            // A panel also holds its caption beside the edit: never narrower than both need,
            // or the edit's last digit is cut off.
            for (const char *name : {"paTimeCodeDV", "paTimeCodeExt", "paTimeCodeShift"})
                if (auto *panel = Named<QWidget>(this, name)) {
                    if (QLayout *l = panel->layout())
                        l->invalidate();
                    panel->setFixedWidth(std::max(edit + 2, panel->minimumSizeHint().width()));
                }
            // buLockShift stays beside paTimeCodeShift through their layout.
        }
    }
    // Never smaller than the design size nor than what the filled pages, the page buttons,
    // the bottom panel and the status line need; a restored placement smaller than that grows.
    if (QLayout *l = layout())
        l->activate();
    QSize least =
        minimumSize().expandedTo(minimumSizeHint()).expandedTo(QSize(DesignWidth, DesignHeight));
    // A larger font wraps the tab buttons into more rows than the minimum size counts: the
    // pages below them need that much more height at the narrowest window.
    if (QWidget *central = centralWidget()) {
        const int beside =
            central->minimumSizeHint().width() - pcOptions->minimumSizeHint().width();
        const int pagesWidth = least.width() - std::max(0, beside);
        const int further = std::max(pcOptions2->FurtherRowsHeight(pagesWidth),
                                     pcHelp->FurtherRowsHeight(pagesWidth));
        least.setHeight(std::max(least.height(), minimumSizeHint().height() + further));
    }
    setMinimumSize(least);
    if (width() < least.width() || height() < least.height())
        resize(size().expandedTo(least));
}

void TfmProp::LayoutSpeedTicks()
{
    // The markers stand in the speed bar's panel, under the bar. A resize of the panel while
    // they are being laid out comes back here: it only repeats the same places.
    if (FLayingOutTicks)
        return;
    FLayingOutTicks = true;
    struct Done {
        bool &Flag;
        ~Done() { Flag = false; }
    } done{FLayingOutTicks};
    QSlider *bar = tsControlAVI->tbSpeed;
    QWidget *panel = tsControlAVI->paTbSpeed;
    static constexpr std::array<const char *, 5> markerNames = {"paTickM20", "paTickM1", "paTick0",
                                                                "paTickP1", "paTickP20"};
    static constexpr std::array<const char *, 5> labelNames = {"laTickM20", "laTickM1", "laTick0",
                                                               "laTickP1", "laTickP20"};
    std::array<QWidget *, 5> markers{};
    std::array<QLabel *, 5> labels{};
    for (size_t i = 0; i < 5; ++i) {
        markers[i] = Named<QWidget>(panel, markerNames[i]);
        labels[i] = Named<QLabel>(panel, labelNames[i]);
    }
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->value();
    opt.sliderValue = bar->value();
    opt.tickPosition = bar->tickPosition();
    opt.tickInterval = bar->tickInterval();
    opt.upsideDown = bar->invertedAppearance();
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    QStyle *st = bar->style();
    const QRect groove = st->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, bar);
    const QRect handle = st->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, bar);
    const int span = groove.width() - handle.width();
    auto xOf = [&](int Value) {
        return bar->x() + groove.x() + handle.width() / 2 +
               QStyle::sliderPositionFromValue(opt.minimum, opt.maximum, Value, span,
                                               opt.upsideDown);
    };
    std::array<int, 5> x = {xOf(-30), xOf(-10), xOf(0), xOf(10), 0};
    x[4] = 2 * x[2] - x[0]; // mirrors the first about the marker of 0
    const int markerTop = bar->y() + groove.bottom() + 2;
    int labelsBottom = markerTop;
    for (size_t i = 0; i < 5; ++i) {
        QWidget *m = markers[i];
        m->setGeometry(x[i], markerTop, 1, std::max(m->height(), 1));
        m->raise();
        QLabel *l = labels[i];
        l->adjustSize();
        int left = x[i] - l->width() / 2;
        if (i == 0)
            left = std::max(left, bar->x() + 1);
        if (i == 4)
            left = std::min(left, bar->x() + bar->width() - 1 - l->width());
        l->move(left, m->y() + m->height() + 3);
        l->raise();
        labelsBottom = std::max(labelsBottom, l->y() + l->height());
    }
    bar->setFixedHeight(labelsBottom + 1 - bar->y());
    panel->setFixedHeight(bar->y() + bar->height());
}

} // namespace orvane

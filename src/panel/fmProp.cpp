/*
 * Builds the main window: page buttons on the left switching a stack of pages, a bottom panel with
 * the timecodes, a status line, and a tray icon with its menu. Clicks on page buttons and tray
 * items go with their tags to FShell, while closing, key and speed events go to the
 * IMainWindowEvents given at construction. An event filter on the whole application previews the
 * window's keys, answers What's This with help pages and keeps the speed ticks in step with their
 * bar. The process priority chosen in the settings is set on a worker thread, and its result comes
 * back to the window's thread to be logged and, on refusal, shown.
 */
#include "panel/fmProp.h"

#include "panel/Contrast.h"
#include "panel/FocusOrder.h"
#include "panel/HelpFiles.h"
#include "panel/Orvane_Config.h"
#include "panel/StatusColour.h"
#include "panel/TrackBarEx.h"
#include "panel/pages/AboutPage.h"
#include "panel/pages/CapturePanel.h"
#include "panel/pages/ConnectionsPage.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/ControlDVPage.h"
#include "panel/pages/HelpPage.h"
#include "panel/pages/HelpStepsPage.h"
#include "panel/pages/MainBottomPanel.h"
#include "panel/pages/OptAVIGenPage.h"
#include "panel/pages/OptCapturePage.h"
#include "panel/pages/OptCmdPage.h"
#include "panel/pages/OptConnectionsPage.h"
#include "panel/pages/OptDVDevicePage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/pages/OptHotKeyPage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/pages/TopBar.h"
#include "panel/unOrvane_AskForSpecAVI.h"
#include "platform/logging/log.h"

#include "panel/ButtonTabs.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

// The program's images live in the window's library; a static library's resources are linked
// only when something names them.
static void InitOrvaneResources()
{
    Q_INIT_RESOURCE(orvane);
}

namespace orvane {

namespace {

// The view's length is passed, so a view need not end in a null character.
QString Qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The window's designed size: both its first size and the smallest it may be made.
constexpr int DesignWidth = 602;
constexpr int DesignHeight = 429;
// Property carrying each page button's and tray item's tag; ConnectHandlers reads it back from the
// buttons.
constexpr const char *TagProperty = "Tag";
// Name, in the general settings, of the window geometry saved as base64.
constexpr std::string_view PlacementValue = "WindowPlacement";
const logging::Category kPriorityLog("priority");

} // namespace

TfmProp::TfmProp(Options Opts, TOptionBindings &Bindings, IMainWindowEvents &Events)
    : FOptions(std::move(Opts)), FWindowEvents(Events),
      FTrayAvailable(FOptions.TrayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable()))
{
    // Before any widget is built, so the icon BuildTrayMenu loads from the program's resources can
    // be found.
    InitOrvaneResources();
    setObjectName(QStringLiteral("fmProp"));
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    BuildFrame(Bindings);
    fmAskForSpecAVI = new TfmAskForSpecAVI(this);
    // Sets miShowHide, which showEvent and hideEvent write to, so the window must not be shown
    // before this.
    BuildTrayMenu();
    FOnTop = std::make_unique<TKTop>(this);
    FOnTop->SetKTop(false); // as the window is designed
    // Made before any ApplyPriority can post to it.
    FPriorityWorker = std::make_unique<dv::SerialWorker>();
    ConnectHandlers();
    ConnectHelpPages();
    resize(DesignWidth, DesignHeight);
    setMinimumSize(DesignWidth, DesignHeight);
    // Centred on the primary screen's free area; with no primary screen the window stays where Qt
    // put it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Installed on the application, the filter sees the events of every object, so eventFilter
    // checks that a widget belongs to this window; it comes last, once every control it looks at
    // exists.
    qApp->installEventFilter(this);
}

TfmProp::~TfmProp()
{
    // The worker goes first: the tasks posted to it capture this and queue calls back to the
    // window.
    FPriorityWorker.reset();
    EndKeyPreview();
    FOnTop.reset();
}

void TfmProp::EndKeyPreview()
{
    // After this the window no longer previews keys, answers What's This with pages or lays out
    // the speed ticks.
    qApp->removeEventFilter(this);
}

void TfmProp::BuildFrame(TOptionBindings &Bindings)
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("paMain"));
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(4, 4, 4, 0);
    outer->setSpacing(3);

    paTop = new TTopBar(Bindings, central);
    outer->addWidget(paTop);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(4);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    LeftButtons = new QButtonGroup(this);
    LeftButtons->setObjectName(QStringLiteral("LeftButtons"));
    LeftButtons->setExclusive(true);
    // Each entry of PageButtons becomes a checkable button whose id in the exclusive group and
    // index in buOpt are both i, with its tag kept as a property.
    for (size_t i = 0; i < PageButtons.size(); ++i) {
        auto *b = new QToolButton(central);
        b->setObjectName(Qs(PageButtons[i].Name));
        b->setText(Qs(PageButtons[i].Caption));
        b->setProperty(TagProperty, PageButtons[i].Tag);
        b->setCheckable(true);
        MakePageButton(b);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setMinimumHeight(32);
        LeftButtons->addButton(b, int(i));
        left->addWidget(b);
        buOpt[i] = b;
    }
    // The first page button starts down, matching the first page of pcOptions, which the stack
    // shows first.
    buOpt[0]->setChecked(true);
    KeepTabStopOnChecked(LeftButtons);
    left->addStretch(1);
    middle->addLayout(left);

    // Outer pages by index: 0 control, 1 connections, 2 options, 3 help; ShowOuterPage takes these
    // indices.
    pcOptions = new QStackedWidget(central);
    pcOptions->setObjectName(QStringLiteral("pcOptions"));

    auto *tsControl = new QWidget(pcOptions);
    tsControl->setObjectName(QStringLiteral("tsControl"));
    auto *controlLayout = new QVBoxLayout(tsControl);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    // Index 0 is the AVI control page and 1 the DV one, as ShowControlPage selects them.
    pcControl = new QStackedWidget(tsControl);
    pcControl->setObjectName(QStringLiteral("pcControl"));
    tsControlAVI = new TControlAVIPage(Bindings, pcControl);
    tsControlDV = new TControlDVPage(pcControl);
    pcControl->addWidget(tsControlAVI);
    pcControl->addWidget(tsControlDV);
    controlLayout->addWidget(pcControl);
    paCapture = new TCapturePanel(tsControl);
    controlLayout->addWidget(paCapture);
    pcOptions->addWidget(tsControl);

    tsConn = new TConnectionsPage(Bindings, pcOptions);
    pcOptions->addWidget(tsConn);

    auto *tsOptions = new QWidget(pcOptions);
    tsOptions->setObjectName(QStringLiteral("tsOptions"));
    auto *optionsLayout = new QVBoxLayout(tsOptions);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    pcOptions2 = new TButtonTabs(tsOptions);
    pcOptions2->setObjectName(QStringLiteral("pcOptions2"));
    tsOptDVTransport = new TOptDVDevicePage(Bindings);
    tsOptConnections = new TOptConnectionsPage(Bindings);
    tsOptAVIGen = new TOptAVIGenPage;
    tsOptGeneral = new TOptGeneralPage(Bindings);
    tsOptCmd = new TOptCmdPage;
    tsOptCature = new TOptCapturePage(Bindings);
    tsOptHotKey = new TOptHotKeyPage;
    pcOptions2->addTab(tsOptDVTransport, QStringLiteral("DV Device"));
    pcOptions2->addTab(tsOptConnections, QStringLiteral("Connections"));
    pcOptions2->addTab(tsOptAVIGen, QStringLiteral("Special AVI file"));
    pcOptions2->addTab(tsOptGeneral, QStringLiteral("General"));
    pcOptions2->addTab(tsOptCmd, QStringLiteral("Custom Commands"));
    pcOptions2->addTab(tsOptCature, QStringLiteral("Capture"));
    pcOptions2->addTab(tsOptHotKey, QStringLiteral("Hot Key"));
    optionsLayout->addWidget(pcOptions2);
    pcOptions->addWidget(tsOptions);

    auto *tsHelp = new QWidget(pcOptions);
    tsHelp->setObjectName(QStringLiteral("tsHelp"));
    auto *helpLayout = new QVBoxLayout(tsHelp);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    pcHelp = new TButtonTabs(tsHelp);
    pcHelp->setObjectName(QStringLiteral("pcHelp"));
    tsStepByStep = new THelpStepsPage;
    tsGoHelp = new THelpPage;
    tsAbout = new TAboutPage;
    pcHelp->addTab(tsStepByStep, QStringLiteral("Step by Step"));
    pcHelp->addTab(tsGoHelp, QStringLiteral("Help"));
    pcHelp->addTab(tsAbout, QStringLiteral("About"));
    helpLayout->addWidget(pcHelp);
    pcOptions->addWidget(tsHelp);

    middle->addWidget(pcOptions, 1);
    outer->addLayout(middle, 1);

    paMainBottom = new TMainBottomPanel(central);
    auto *bottomLayout = new QHBoxLayout(paMainBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    // The timecode edits sit in the bottom panel, before whatever else it holds.
    paTimeCodes = new TTimecodePanel(paMainBottom);
    bottomLayout->addWidget(paTimeCodes);
    // Whatever the button shows, a screen reader says what it does; the times are named as
    // their captions.
    paTimeCodes->buLockShift->setAccessibleName(QStringLiteral("Lock Shift"));
    paTimeCodes->edTimeCodeDV->setAccessibleName(QStringLiteral("DV"));
    paTimeCodes->edTimeCodeExt->setAccessibleName(QStringLiteral("Ext"));
    paTimeCodes->edTimeCodeShift->setAccessibleName(QStringLiteral("Shift"));
    outer->addWidget(paMainBottom);

    paStatusLine = new QFrame(central);
    paStatusLine->setObjectName(QStringLiteral("paStatusLine"));
    paStatusLine->setFrameShape(QFrame::StyledPanel);
    paStatusLine->setFrameShadow(QFrame::Sunken);
    auto *statusLayout = new QHBoxLayout(paStatusLine);
    statusLayout->setContentsMargins(4, 2, 4, 2);
    laStat = new QLabel(paStatusLine);
    laStat->setObjectName(QStringLiteral("laStat"));
    laStat->setTextFormat(Qt::PlainText);
    // A long text may not widen the window.
    laStat->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLayout->addWidget(laStat);
    outer->addWidget(paStatusLine);
    // The label starts with the start text coloured as stOK, which also marks it for recolouring
    // on a palette change.
    SetStatus(stOK, Qs(status::Start));

    MakePageButton(paTop->buOnTop);
    MakePageButton(paTop->buHide);
    // The timecodes' latching button is drawn as the others. The edits beside it stay out of
    // the sheet: under one, the button-face background they show while not edited is lost.
    MakePageButton(paTimeCodes->buLockShift);
    setCentralWidget(central);
}

void TfmProp::BuildTrayMenu()
{
    FTrayMenu = new QMenu(this);
    FTrayMenu->setObjectName(QStringLiteral("pmTray"));
    // An item with an empty name stands for a separator; each other item calls miControlClick or
    // miClick with its tag, as its Control flag chooses.
    for (const TTrayMenuItem &item : TrayMenuItems) {
        if (item.Name.empty()) {
            FTrayMenu->addSeparator();
            continue;
        }
        QAction *a = FTrayMenu->addAction(Qs(item.Caption));
        a->setObjectName(Qs(item.Name));
        a->setProperty(TagProperty, item.Tag);
        const int tag = item.Tag;
        if (item.Control)
            connect(a, &QAction::triggered, this, [this, tag] { FShell.miControlClick(tag); });
        else
            connect(a, &QAction::triggered, this, [this, tag] { FShell.miClick(tag); });
        if (item.Tag == tagShowHide)
            miShowHide = a;
    }
    // The show/hide item, the one tagged tagShowHide, is the menu's default.
    FTrayMenu->setDefaultAction(miShowHide);

    FTrayIcon = new QSystemTrayIcon(this);
    FTrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    FTrayIcon->setToolTip(QStringLiteral("Orvane"));
    FTrayIcon->setIcon(QIcon(QStringLiteral(":/orvane/orvane.png")));
    FTrayIcon->setContextMenu(FTrayMenu);
    connect(FTrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A double click on the icon acts as choosing the show/hide item.
                if (reason == QSystemTrayIcon::DoubleClick)
                    miShowHide->trigger();
            });
    setWindowIcon(FTrayIcon->icon());
}

void TfmProp::ConnectHandlers()
{
    // The first two page buttons go to buOpt0Click and the others to buOpt_1_3_Click, each with
    // the tag set in BuildFrame.
    for (QToolButton *b : buOpt) {
        const int tag = b->property(TagProperty).toInt();
        const bool control = b == buOpt[0] || b == buOpt[1];
        connect(b, &QToolButton::clicked, this, [this, tag, control] {
            if (control)
                FShell.buOpt0Click(tag);
            else
                FShell.buOpt_1_3_Click(tag);
        });
    }
    connect(paTop->buHide, &QToolButton::clicked, this, &TfmProp::buHideClick);
    connect(paTop->buOnTop, &QToolButton::clicked, this, &TfmProp::buOnTopClick);
}

void TfmProp::buHideClick()
{
    HideWindow();
}

void TfmProp::buOnTopClick()
{
    // clicked comes after the toggle, so the on-top state follows the button's new checked state.
    FOnTop->SetKTop(paTop->buOnTop->isChecked());
}

namespace {

// Set on every label coloured by status kind, so changeEvent can find and recolour them.
constexpr const char *StatusKindProperty = "StatusKind";

void ColourStatusLabel(TStatusKind Kind, QLabel *Label)
{
    const TStatusColour c = StatusKindColour(Kind);
    const QPalette app = QApplication::palette();
    QPalette p = Label->palette();
    // The desktop's button text where the kind asks for it; otherwise the kind's fixed colour goes
    // through ReadableText against the palette's window colour.
    p.setColor(QPalette::WindowText,
               c.SystemButtonText
                   ? app.color(QPalette::ButtonText)
                   : ReadableText(QColor(QRgb(c.Rgb)), app.color(QPalette::Window), app));
    Label->setPalette(p);
    Label->setProperty(StatusKindProperty, int(Kind));
}

} // namespace

void TfmProp::SetLabelStatus(TStatusKind Kind, const QString &Text, QLabel *Label)
{
    ColourStatusLabel(Kind, Label);
    Label->setText(Text);
    // A failure names its file and cause, often more than the line shows: the whole text is
    // under the pointer.
    Label->setToolTip(Text);
}

void TfmProp::changeEvent(QEvent *Event)
{
    // Another palette (the desktop turned dark): the controls under a style sheet keep the
    // palette they were polished with until it is applied again, and the status texts take
    // their colours anew.
    if (Event->type() == QEvent::PaletteChange) {
        ReapplyStyleSheets(this);
        for (QLabel *label : findChildren<QLabel *>())
            if (const QVariant kind = label->property(StatusKindProperty); kind.isValid())
                ColourStatusLabel(TStatusKind(kind.toInt()), label);
    }
    QMainWindow::changeEvent(Event);
}

void TfmProp::SetStatus(TStatusKind Kind, const QString &Text)
{
    SetLabelStatus(Kind, Text, laStat);
}

// Signals are blocked while checking, so toggled handlers do not run; then clicked is emitted once
// with the resulting state, running the click handlers as a user click would, also when the state
// did not change.
void TfmProp::SetButtonDownAndClick(QAbstractButton *Button, bool Down)
{
    {
        const QSignalBlocker block(Button);
        Button->setChecked(Down);
    }
    emit Button->clicked(Button->isChecked());
}

void TfmProp::ShowFirstPages()
{
    // Every stack and tab set goes back to its first page: control, AVI control, DV device options
    // and Step by Step help.
    pcOptions->setCurrentIndex(0);
    pcControl->setCurrentIndex(0);
    pcOptions2->setCurrentWidget(tsOptDVTransport);
    pcHelp->setCurrentWidget(tsStepByStep);
}

void TfmProp::SetKeyboardOrder()
{
    // Tab order follows reading order over the whole central widget, with focus starting at the
    // first page button.
    SetReadingTabOrder(centralWidget());
    buOpt[0]->setFocus(Qt::OtherFocusReason);
}

void TfmProp::NameGlyphButtonsByHints()
{
    // A button showing only a glyph gets its tooltip as accessible name; a name set already, such
    // as Lock Shift's, is kept.
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        if (b->text().isEmpty() && b->accessibleName().isEmpty() && !b->toolTip().isEmpty())
            b->setAccessibleName(b->toolTip());
}

void TfmProp::RestorePlacement()
{
    // Nothing stored leaves the size and centred place from the constructor; stored bytes that
    // restoreGeometry cannot use change nothing either, as its result is not checked.
    const std::string b64 = RegReadString(reg::General, PlacementValue, "");
    if (!b64.empty())
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(b64)));
}

void TfmProp::SavePlacement()
{
    // Written as base64 text, the form RestorePlacement decodes.
    RegWriteString(reg::General, PlacementValue, saveGeometry().toBase64().toStdString());
}

void TfmProp::ApplyStartPriority()
{
    // The flag is set first so cbOPTPriorityChange applies later changes; Say is false, so a
    // refusal at start is only logged.
    FPriorityStarted = true;
    ApplyPriority(false);
}

void TfmProp::cbOPTPriorityChange()
{
    // Loading the settings changes the combo before the start applies what was loaded.
    if (FPriorityStarted)
        ApplyPriority(true);
}

void TfmProp::ApplyPriority(bool Say)
{
    const int index = tsOptGeneral->cbOPTPriority->currentIndex();
    desktop::IProcessPriority *priority = FOptions.Priority;
    // Without a priority interface nothing is set and the choice is only logged.
    if (!priority) {
        kPriorityLog.Info("Priority \"" + PriorityItemText(index) +
                          "\" not applied: the program runs at the priority it was started with");
        return;
    }
    // The level is worked out on the window's thread from the combo's index; only SetProcessLevel
    // runs on the worker, and its outcome comes back through a queued call so PriorityApplied runs
    // on the window's thread.
    const desktop::PriorityLevel level = LevelOfPriorityClass(PriorityClassOf(index));
    FPriorityWorker->Post([this, priority, level, index, Say] {
        const desktop::PriorityOutcome outcome = priority->SetProcessLevel(level);
        QMetaObject::invokeMethod(
            this, [this, index, Say, outcome] { PriorityApplied(index, Say, outcome); },
            Qt::QueuedConnection);
    });
}

void TfmProp::PriorityApplied(int ItemIndex, bool Say, const desktop::PriorityOutcome &Outcome)
{
    // The class's result is ignored: a refusal leaves the program running as it is. It is
    // logged every time and said once, and not again for the same choice until another one was
    // applied; an answer to a choice the user has left already is not said.
    if (Outcome.ok) {
        // Success resets FPriorityRefused to -2, a value no combo index takes, so the next refusal
        // of any item is said.
        FPriorityRefused = -2;
        kPriorityLog.Info(PriorityLogText(ItemIndex, Outcome));
        return;
    }
    kPriorityLog.Warning(PriorityLogText(ItemIndex, Outcome));
    // Example: item 3 refused is shown and remembered; 3 refused again is only logged; 1 applied
    // resets the memory, so 3 refused next is shown again. If the combo already shows 4 when the
    // refusal of 3 arrives, nothing is shown and nothing remembered.
    if (!Say || FPriorityRefused == ItemIndex ||
        ItemIndex != tsOptGeneral->cbOPTPriority->currentIndex())
        return;
    FPriorityRefused = ItemIndex;
    SetStatus(stError, QString::fromStdString(PriorityRefusedText(ItemIndex, Outcome)));
}

void TfmProp::ShowTrayIcon()
{
    // Without a system tray the icon is never shown, and HideWindow minimizes instead.
    if (FTrayAvailable)
        FTrayIcon->show();
}

void TfmProp::ShowOuterPage(int Index)
{
    pcOptions->setCurrentIndex(Index);
}

void TfmProp::ShowControlPage(int Index)
{
    pcControl->setCurrentIndex(Index);
}

void TfmProp::SetPageButtonDown(int Index)
{
    // Index must be a valid index of buOpt; the exclusive group unchecks the previous button, and
    // no clicked is emitted.
    buOpt[size_t(Index)]->setChecked(true);
}

bool TfmProp::IsShowing()
{
    // A visible but minimized window counts as not showing.
    return isVisible() && !isMinimized();
}

void TfmProp::ShowAndBringToFront()
{
    // showNormal restores a minimized window; raise and activate then bring it before the others.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TfmProp::HideWindow()
{
    // With no tray to bring it back from, the window is minimized rather than hidden.
    if (FTrayAvailable)
        hide();
    else
        showMinimized();
}

void TfmProp::SwitchOn()
{
    FWindowEvents.SwitchOn();
}

void TfmProp::CloseWindow()
{
    close();
}

void TfmProp::closeEvent(QCloseEvent *Event)
{
    // The shell may refuse the close, and the window then stays.
    if (!FShell.FormCloseQuery()) {
        Event->ignore();
        return;
    }
    Event->accept();
    // Only an accepted close tells the events object, hides the tray icon and quits the
    // application, so closing the window ends the program.
    FWindowEvents.FormClose();
    FTrayIcon->hide();
    QCoreApplication::quit();
}

void TfmProp::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // The tray item's caption follows each show and hide.
    miShowHide->setText(Qs(TMainShell::ShowHideCaption(true)));
}

void TfmProp::hideEvent(QHideEvent *Event)
{
    QMainWindow::hideEvent(Event);
    // A minimize also brings a hide event while the window stays visible, so the state is looked
    // up rather than assumed hidden.
    miShowHide->setText(Qs(TMainShell::ShowHideCaption(isVisible() && !isMinimized())));
}

bool TfmProp::eventFilter(QObject *Watched, QEvent *Event)
{
    // What's This on a control of the window that has a help page: the page, not a text. An
    // event a control does not take travels on to its parents, passing here again.
    if ((Event->type() == QEvent::QueryWhatsThis || Event->type() == QEvent::WhatsThis) &&
        Watched->isWidgetType() && static_cast<QWidget *>(Watched)->window() == this) {
        auto *w = static_cast<QWidget *>(Watched);
        THelpPlace place;
        // A control without a help place falls through to the ordinary What's This text;
        // QueryWhatsThis is accepted to say help is there, and WhatsThis opens the page.
        if (HelpContextPlace(w->property(kHelpContextProperty).toInt(), place)) {
            if (Event->type() == QEvent::WhatsThis) {
                // Taken here, the question is answered: the mode ends as after a text.
                QWhatsThis::leaveWhatsThisMode();
                OpenHelpPage(place.Topic, place.Anchor);
            }
            Event->accept();
            return true;
        }
    }
    // The speed-bar markers follow the bar's width (the bar's own resize: its panel's comes
    // before the panel's layout has moved the bar).
    if (Event->type() == QEvent::Resize && tsControlAVI &&
        Watched == static_cast<QObject *>(tsControlAVI->tbSpeed))
        LayoutSpeedTicks();
    // Key preview: the window sees every key of its own controls before they do, each key
    // once: a key the control does not use travels on to its parents, passing here again.
    if (Event->type() == QEvent::KeyRelease) {
        // A key release ends the preview of the last press, so the next press is previewed afresh
        // even if its event reuses the same address.
        FPreviewed = nullptr;
        if (Watched->isWidgetType() && static_cast<QWidget *>(Watched)->window() == this)
            FWindowEvents.FormKeyUpSpeed(static_cast<QKeyEvent *>(Event));
    } else if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(Watched);
        auto *key = static_cast<QKeyEvent *>(Event);
        // The same event coming up from the control first previewed to one of its ancestors is the
        // key passing on. Example: a key that a spin box's inner edit ignores reaches the spin
        // box, an ancestor of the edit, and is not previewed twice.
        const bool passingOn = Event == FPreviewed && key->key() == FPreviewedKey &&
                               key->timestamp() == FPreviewedTime && FPreviewedAt &&
                               w->isAncestorOf(FPreviewedAt);
        if (w->window() == this && !passingOn) {
            FPreviewed = Event;
            FPreviewedKey = key->key();
            FPreviewedTime = key->timestamp();
            FPreviewedAt = w;
            // A key the window handles is eaten: the control never gets it.
            if (FormKeyDown(static_cast<QKeyEvent *>(Event), w))
                return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

bool TfmProp::FormKeyDown(QKeyEvent *Event, QWidget *Target)
{
    // Shift+F1: the help of the focused control; where it has none, What's This, so that the
    // next click on a control asks for its help.
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::ShiftModifier) {
        if (!ShowContextHelp(Target))
            QWhatsThis::enterWhatsThisMode();
        return true;
    }
    TShellKey key = TShellKey::Other;
    // Only F1 and Escape without modifiers, the keypad's counting as none, are named keys; every
    // other key is Other.
    if (Event->modifiers() == Qt::NoModifier || Event->modifiers() == Qt::KeypadModifier) {
        if (Event->key() == Qt::Key_F1)
            key = TShellKey::F1;
        else if (Event->key() == Qt::Key_Escape)
            key = TShellKey::Escape;
    }
    TFocusKind focus = TFocusKind::Other;
    // The control the key was sent to: the focused one.
    for (QWidget *w = Target; w && w != this; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("edTimeCodeShift")) {
            focus = TFocusKind::ShiftTimecodeEdit;
            break;
        }
        if (qobject_cast<QAbstractSpinBox *>(w)) {
            focus = TFocusKind::SpinEdit;
            break;
        }
        if (qobject_cast<QComboBox *>(w)) {
            focus = TFocusKind::ComboBox;
            break;
        }
    }
    // The shell decides from key and focus; with no action the speed handler gets the key, and its
    // answer says whether the key is eaten.
    switch (TMainShell::FormKeyDown(key, focus)) {
    case TShellKeyAction::ShowHelp:
        buShowHelpClick();
        return true;
    case TShellKeyAction::Hide:
        HideWindow();
        return true;
    case TShellKeyAction::None:
        break;
    }
    return FWindowEvents.FormKeyDownSpeed(Event);
}

} // namespace orvane

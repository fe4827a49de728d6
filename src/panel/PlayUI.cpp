/*
 * Binds the Qt widgets of the play page, the status images, the device tab and the hidden
 * position-bar shortcuts to a TPlayControl and a TDVDeviceList, and answers the control's view
 * calls by reading and setting those widgets. The constructor makes both objects, wires the
 * capture and output callbacks, then runs Build and Connect in that order, because Connect uses
 * the editor options box and shortcut actions that Build makes. Key events are turned into
 * layout-independent speed keys and position-bar keys. Timecode and position-bar updates that
 * arrive while the window is hidden or minimized are only flagged, then replayed from the event
 * filter when the window shows again.
 */
#include "panel/PlayUI.h"

#include "capture/CapturePage.h"

#include "engine/WindowMessages.h"
#include "panel/CapturePageHostQt.h"
#include "panel/MainCmdParts.h"
#include "panel/MainCore.h"
#include "panel/StatusColour.h"
#include "panel/TrackBarEx.h"
#include "panel/fmProp.h"
#include "panel/pages/CapturePanel.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/EditorOptionsBox.h"
#include "panel/pages/OptDVDevicePage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/unOrvane_RegUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>
#include <utility>

namespace orvane {

namespace {

// Keycodes of the main keyboard's digit row ("1" to "0"), its minus and the keypad's minus,
// as the X server numbers the keys.
constexpr quint32 X11Digit1 = 10;
// The digit row is treated as the consecutive keycodes 10 to 19, so SpeedKeyOf can map by offset.
constexpr quint32 X11Digit0 = 19;
constexpr quint32 X11Minus = 20;
constexpr quint32 X11KeypadMinus = 82;

// The two images of ilDVStat: 0 success, 1 failure; 16 by 16 logical pixels, drawn in the
// screen's own pixels so that they stay sharp on a scaled screen.
QPixmap StatusImage(bool Ok, qreal PixelRatio)
{
    // Example: at a pixel ratio of 1.5 the pixmap is 24 by 24 device pixels, while the drawing
    // below still uses 16 by 16 coordinates.
    QPixmap pm(QSize(16, 16) * PixelRatio);
    pm.setDevicePixelRatio(PixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // One fill for success and another for failure; the white mark drawn over it is what differs
    // in shape.
    p.setBrush(Ok ? QColor(0x2e, 0xa0, 0x3a) : QColor(0xd0, 0x20, 0x20));
    // The circle sits 1 logical pixel inside the edge so the antialiased rim is not cut.
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2));
    // Success draws a two-stroke check mark, failure a cross.
    if (Ok) {
        p.drawLine(QPointF(4.5, 8.5), QPointF(7, 11));
        p.drawLine(QPointF(7, 11), QPointF(11.5, 5));
    } else {
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return pm;
}

// Any key not listed becomes Other, which TBKeyDown declines, so the event goes on to the widget.
TBKey TBKeyOf(const QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_PageUp:
        return TBKey::PageUp;
    case Qt::Key_PageDown:
        return TBKey::PageDown;
    case Qt::Key_Home:
        return TBKey::Home;
    case Qt::Key_End:
        return TBKey::End;
    case Qt::Key_Left:
        return TBKey::Left;
    case Qt::Key_Right:
        return TBKey::Right;
    case Qt::Key_Up:
        return TBKey::Up;
    case Qt::Key_Down:
        return TBKey::Down;
    default:
        return TBKey::Other;
    }
}

// Name becomes the action's objectName, Key is bound with Ctrl in Build, and Tag is carried as the
// action's property for miVK_RIGHTClick.
struct HiddenShortcut {
    const char *Name;
    Qt::Key Key;
    TBKey Tag;
};
constexpr HiddenShortcut HiddenShortcuts[6] = {
    {"miVK_RIGHT", Qt::Key_Right, TBKey::Right},      {"miVK_LEFT", Qt::Key_Left, TBKey::Left},
    {"miVK_NEXT", Qt::Key_PageDown, TBKey::PageDown}, {"miVK_PRIOR", Qt::Key_PageUp, TBKey::PageUp},
    {"miVK_HOME", Qt::Key_Home, TBKey::Home},         {"miVK_END", Qt::Key_End, TBKey::End},
};

} // namespace

// Prefers the key's physical place (its scan code), so the presets sit on the same keys whatever
// the keyboard layout types.
TSpeedKey SpeedKeyOf(const QKeyEvent *Event)
{
    const quint32 scan = Event->nativeScanCode();
    if (scan != 0) {
        // Example: scan 12 gives Digit1 + 2 = Digit3; scan 19 is the "0" key and gives Digit0.
        if (scan >= X11Digit1 && scan <= X11Digit0)
            return scan == X11Digit0 ? TSpeedKey::Digit0
                                     : TSpeedKey(int(TSpeedKey::Digit1) + int(scan - X11Digit1));
        if (scan == X11Minus || scan == X11KeypadMinus)
            return TSpeedKey::Minus;
        // A nonzero scan code outside the table gives no preset; key() is not consulted in that
        // case.
        return TSpeedKey::None;
    }
    // Without the key's place (a synthetic event): the key it types, shifted or not.
    const int key = Event->key();
    // Minus is checked before the keypad test, so the keypad's minus still counts.
    if (key == Qt::Key_Minus || key == Qt::Key_Underscore)
        return TSpeedKey::Minus;
    // Keypad digits are refused, matching the scan-code path, where only the main row counts.
    if (Event->modifiers() & Qt::KeypadModifier)
        return TSpeedKey::None;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return TSpeedKey(int(TSpeedKey::Digit0) + (key - Qt::Key_0));
    static constexpr int Shifted[10] = {Qt::Key_ParenRight,  Qt::Key_Exclam,    Qt::Key_At,
                                        Qt::Key_NumberSign,  Qt::Key_Dollar,    Qt::Key_Percent,
                                        Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                        Qt::Key_ParenLeft};
    // The table holds the symbols that Shift with a digit types, in digit order: "!" gives Digit1
    // and ")" gives Digit0.
    for (int d = 0; d < 10; ++d)
        if (key == Shifted[d])
            return TSpeedKey(int(TSpeedKey::Digit0) + d);
    return TSpeedKey::None;
}

TKeyModifiers ModifiersOf(const QKeyEvent *Event)
{
    // The keypad flag is removed first so that a keypad key is not counted as Other.
    const Qt::KeyboardModifiers m = Event->modifiers() & ~Qt::KeypadModifier;
    TKeyModifiers r;
    r.Shift = m & Qt::ShiftModifier;
    r.Ctrl = m & Qt::ControlModifier;
    r.Alt = m & Qt::AltModifier;
    // Meta and any other flag land in Other, which makes SpeedPreset refuse the key.
    r.Other = m & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return r;
}

TPlayUI::TPlayUI(TPlayUIParts Parts, dv::DVDevicesOptions Devices)
    : FP(Parts), FPage(Parts.Page), FLoop(Parts.Loop), FCore(Parts.Core),
      FDevicesOptions(std::move(Devices))
{
    // The control takes this object as its view; FCore.DeviceUID is the device it remembers on a
    // good open.
    FPlay = std::make_unique<TPlayControl>(*this, FLoop, FCore.DeviceUID);
    FDeviceList = std::make_unique<TDVDeviceList>(FLoop, FCore.DeviceUID, FCore.FSwitchedOff);
    FPlay->OutputDevice = [this]() -> FilterPtr {
        // A switched-off output gives the player no device.
        return this->FCore.FSwitchedOff ? nullptr : FDeviceList->FDVDevice();
    };
    // A file chosen while a capture holds the device: nothing in capture mode; a prepared
    // capture is let go first and the file opens once the device is free.
    TCapturePage &capture = FP.Capture;
    // The lambdas keep a reference to the capture page, which must outlive the control.
    FPlay->CaptureMode = [&capture] { return capture.CaptureMode(); };
    FPlay->CapturePrepared = [&capture] { return capture.CapturePrepared(); };
    FPlay->ReleaseCaptureForPlay = [&capture] {
        // The flag is set before FreeCapture so that the capture side knows to play once it has
        // let go.
        capture.FPlayAfterCapture = true;
        capture.FreeCapture();
    };
    // Devices picked in the list reach the player only when one exists.
    FDeviceList->SetPlayerOutput = [this](const FilterPtr &Filter) {
        if (TDVPlayer *player = this->FCore.Player())
            player->SetOutput(Filter);
    };
    // Build must come first: Connect uses EditorOptions and the miVK actions made there.
    Build(FP.Options);
    Connect();
}

TPlayUI::~TPlayUI()
{
    // The device list, which was handed FDevices' providers, goes before FDevices; the control,
    // whose view is this object, goes in between.
    FDeviceList.reset();
    FPlay.reset();
    FDevices.reset();
}

bool TPlayUI::TListSource::GetDVDevice(FilterPtr &Filter)
{
    // Cleared first so that a false answer, including one with no list yet, leaves no device.
    Filter = nullptr;
    return UI.FDeviceList && UI.FDeviceList->GetDVDevice(Filter);
}

std::string TPlayUI::TListSource::DeviceUID() const
{
    return UI.FCore.DeviceUID;
}

bool TPlayUI::TMainState::IsPlayerReady()
{
    return UI.FPlay->IsPlayerReady();
}

TDVStandard TPlayUI::TMainState::PlayStandard()
{
    return UI.FPlay->FGraphReady.Standard;
}

std::string TPlayUI::TMainState::PlayFile()
{
    return UI.FPlay->FGraphReady.PlayFile;
}

void TPlayUI::TMainState::PlayConnectionFile(const TConnectionInfo &Info)
{
    // A client whose special AVI named no DV file has nothing to play: the user's file stays
    // open, and the status line says why the connection shows nothing.
    if (Info.DVFile.empty()) {
        // The error_code form keeps a broken path from throwing; an empty AVI name is reported as
        // missing without a filesystem call.
        std::error_code ec;
        const bool exists = !Info.AVIFile.empty() && std::filesystem::exists(Info.AVIFile, ec);
        UI.SetStatus(stError, status::ConnectionWithoutDVFile(Info.Name, Info.AVIFile, exists));
        return;
    }
    // The connection's standard and start timecode are taken as they are, and no frame-rate check
    // runs.
    UI.FPlay->SetPlayFileFromConnection(Info.DVFile, Info.ID, Info.Standard, Info.TCStart);
    UI.FPlay->SwitchToPlay();
}

void TPlayUI::Build(TOptionBindings &Options)
{
    // Status images at the right of the status line.
    auto *statusLayout = qobject_cast<QHBoxLayout *>(FP.StatusPanel.layout());
    imDVStat = new QLabel(&FP.StatusPanel);
    imDVStat->setObjectName(QStringLiteral("imDVStat"));
    imDVStat->setToolTip(QStringLiteral("DV device"));
    imDVStat->setAccessibleName(imDVStat->toolTip());
    imDVStat->setFixedSize(16, 16);
    imAVIStat = new QLabel(&FP.StatusPanel);
    imAVIStat->setObjectName(QStringLiteral("imAVIStat"));
    imAVIStat->setToolTip(QStringLiteral("DV AVI"));
    imAVIStat->setAccessibleName(imAVIStat->toolTip());
    imAVIStat->setFixedSize(16, 16);
    // If the status panel's layout is not horizontal, the images are made but not placed.
    if (statusLayout) {
        statusLayout->addWidget(imDVStat);
        statusLayout->addWidget(imAVIStat);
    }

    // The editor options on the "General" tab, above its stretch.
    EditorOptions = new TEditorOptionsBox(Options, &FP.GeneralTab);
    // Inserted at count - 1, so the General tab's last item, its stretch, stays at the bottom.
    if (auto *general = qobject_cast<QVBoxLayout *>(FP.GeneralTab.layout()))
        general->insertWidget(general->count() - 1, EditorOptions);

    // The hidden shortcuts of the position bar, live anywhere in the window.
    for (size_t i = 0; i < miVK.size(); ++i) {
        const HiddenShortcut &s = HiddenShortcuts[i];
        auto *a = new QAction(&FP.Window);
        a->setObjectName(QString::fromLatin1(s.Name));
        // Each shortcut is Ctrl plus the key, and is live anywhere in the window.
        a->setShortcut(QKeySequence(Qt::ControlModifier | s.Key));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setProperty("Tag", int(s.Tag));
        FP.Window.addAction(a);
        miVK[i] = a;
    }
}

QFileDialog *TPlayUI::odPlayFileName()
{
    // Made at first use: a file dialog starts a watcher thread, which the window need not
    // carry until the user opens a file.
    if (!FOpenDialog) {
        FOpenDialog = new QFileDialog(&FP.Window, QString::fromLatin1(OpenDialogTitle));
        FOpenDialog->setObjectName(QStringLiteral("odPlayFileName"));
        FOpenDialog->setNameFilters(
            {QStringLiteral("DV AVI (*.avi)"), QStringLiteral("All files (*)")});
        FOpenDialog->setDefaultSuffix(QStringLiteral("avi"));
        FOpenDialog->setFileMode(QFileDialog::ExistingFile);
        FOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
        FOpenDialog->setSizeGripEnabled(true);
        FOpenDialog->setWindowModality(Qt::WindowModal);
        // A chosen name goes through OpenChosenFile, so it gets the special-AVI offer; open() is
        // non-blocking, so the answer comes only by this signal.
        connect(FOpenDialog, &QFileDialog::fileSelected, this,
                [this](const QString &f) { FPlay->OpenChosenFile(f.toStdString()); });
    }
    return FOpenDialog;
}

void TPlayUI::Connect()
{
    TControlAVIPage &p = FPage;
    TPlayControl &c = *FPlay;
    connect(p.buOpenStartPlayFile, &QPushButton::clicked, this,
            [this] { buOpenStartPlayFileClick(); });
    connect(p.buStartPlayFile, &QPushButton::clicked, this, [&c] { c.buDVStartClick(); });
    connect(p.buPlay, &QToolButton::clicked, this, [&c] { c.buPlayClick(); });
    connect(p.buPause, &QToolButton::clicked, this, [&c] { c.buPauseClick(); });
    connect(p.buSeekFirst, &QToolButton::clicked, this, [&c] { c.buSeekFirstClick(); });
    connect(p.buSeekLast, &QToolButton::clicked, this, [&c] { c.buSeekLastClick(); });
    connect(p.buStepPriv, &QToolButton::clicked, this, [&c] { c.buStepPrivClick(); });
    connect(p.buStepNext, &QToolButton::clicked, this, [&c] { c.buStepNextClick(); });
    connect(p.buChangePlayDir, &QToolButton::clicked, this, [&c] { c.buChangePlayDirClick(); });

    connect(p.tbSpeed, &QSlider::valueChanged, this, [&c](int v) { c.tbSpeed_Change(v); });
    connect(p.tbSpeed, &TTrackBarEx::OnEndOfChange, this, [&c] { c.tbSpeed_EndOfChange(); });
    // Only checking the box acts; unchecking leaves the shuttle running.
    connect(p.ckStopWhenRelease, &QCheckBox::clicked, this, [&c](bool checked) {
        if (checked)
            c.ckStopWhenReleaseClick();
    });
    // Only a left-button drag stops the shuttle and gives it back; the drag's course and its
    // end both seek, so a click on the groove seeks too.
    connect(p.TB, &TTrackBarEx::OnBegOfChange, this, [this, &c] {
        // Only a drag the bar reports as Changing holds the timers; otherwise the begin signal is
        // ignored.
        if (FPage.TB->Changing())
            c.TBBegOfChange();
    });
    connect(p.TB, &TTrackBarEx::OnChanging, this, [&c] { c.TBChanging(); });
    // The final seek comes before the timers restart, so they start from the dropped position.
    connect(p.TB, &TTrackBarEx::OnEndOfChange, this, [&c] {
        c.TBChanging();
        c.TBEndOfChange();
    });
    // These filters send plain keys on the two bars, and the window's show and state events, to
    // eventFilter.
    p.tbSpeed->installEventFilter(this);
    p.TB->installEventFilter(this);
    FP.Window.installEventFilter(this);

    // The rule lives in the sync engine, which acts on it; the controls only set it.
    connect(p.ckRewindWhenStop, &QCheckBox::clicked, this,
            [this](bool checked) { Rewind().RewindWhenStop = checked; });
    connect(EditorOptions->ckShowRewindWhenStop, &QCheckBox::clicked, this,
            [this](bool checked) { FPage.ckRewindWhenStop->setVisible(checked); });
    connect(EditorOptions->edRewindWhenStopSkip, &QSpinBox::valueChanged, this,
            [this](int v) { Rewind().RewindSkipMax = v; });
    connect(EditorOptions->edRewindWhenStopJump, &QSpinBox::valueChanged, this,
            [this](int v) { Rewind().RewindJump = v; });
    connect(EditorOptions->ckWin2KComp, &QCheckBox::clicked, this,
            [&c](bool checked) { c.ckWin2KCompClick(checked); });

    // Each action's Tag goes to the control, which acts only while the AVI page button is down and
    // the controls are enabled.
    for (QAction *a : miVK)
        connect(a, &QAction::triggered, this,
                [this, a] { FPlay->miVK_RIGHTClick(a->property("Tag").toInt()); });

    EventWindow &m = FP.Events;
    // Player events reach the control through the event window's handlers.
    m.On<TPlayerOpened>([&c](const TPlayerOpened &e) { c.PlayerOpened(e.Code, e.Request); });
    m.On<TPlayerClosed>([&c](const TPlayerClosed &) { c.PlayerClosed(); });
    m.On<TPlayerPosition>([&c](const TPlayerPosition &e) { c.PlayerPosition(e.Position); });
    m.On<TPlayerOutputState>([&c](const TPlayerOutputState &e) { c.PlayerOutputState(e.Code); });

    // The device tab.
    TOptDVDevicePage &d = FP.DeviceTab;
    d.VDTModel->SetList(FDeviceList.get());
    // A click on a row's check box goes to the device list, and any change in the list resets the
    // whole tree model.
    d.VDTModel->OnCheckClick = [this](int row) { FDeviceList->ClickNode(row); };
    FDeviceList->OnChanged = [this] { FP.DeviceTab.VDTModel->Reset(); };
    FDeviceList->OnException = [this](const std::exception &e) {
        FP.Status.SetStatus(stError, QString::fromStdString(e.what()));
    };
    connect(d.ckVDTShowAllCapDev, &QCheckBox::clicked, this,
            [this](bool checked) { FDeviceList->ckVDTShowAllCapDevClick(checked); });
    connect(d.buVDTRefresh, &QToolButton::clicked, this,
            [this] { FDeviceList->buVDTRefreshClick(); });
}

bool TPlayUI::eventFilter(QObject *Watched, QEvent *Event)
{
    // Showing or restoring the window replays the displays that were skipped while it was hidden.
    if (Watched == &FP.Window &&
        (Event->type() == QEvent::Show || Event->type() == QEvent::WindowStateChange))
        ShowUnseenDisplays();
    if (Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        // Only keys without Ctrl, Alt or Shift go to the bars, so Ctrl combinations reach the
        // hidden shortcuts; the keypad flag is ignored.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (Watched == FPage.TB && plain && FPlay->TBKeyDown(TBKeyOf(key)))
            return true;
        if (Watched == FPage.tbSpeed && plain && FPlay->tbSpeedKeyDown(TBKeyOf(key)))
            return true;
    }
    // A key the control did not use falls through to the widget.
    return QObject::eventFilter(Watched, Event);
}

TRewindParams &TPlayUI::Rewind()
{
    return FCore.Host().Engine().Rewind;
}

// Start-up and Exit -----------------------------------------------------------------------

void TPlayUI::ResetPlayState()
{
    // Only the mode changes; the file and its standard stay.
    FPlay->FGraphReady.Mode = gmClosed;
}

void TPlayUI::AttachEngine()
{
    FPlay->Attach(FCore.Player(), FCore.FSeekTimer.get(), FCore.FSeekTimer2.get());
}

void TPlayUI::HandWin2KCompToPlayer()
{
    FPlay->ckWin2KCompClick(EditorOptions->ckWin2KComp->isChecked());
}

void TPlayUI::CreateDeviceWatcher()
{
    // A first start (nothing stored yet) plays to the virtual deck.
    if (FCore.DeviceUID.empty() && !SettingsRegistry().KeyExists(reg::General)) {
        FCore.DeviceUID = FirstStartDeviceUID;
        FCore.FFirstStartDevice = true;
    }
    // The devices object is made only once and kept across a free and a new watcher.
    if (!FDevices)
        FDevices = std::make_unique<dv::DVDevices>(FDevicesOptions);
    FDeviceList->SetProviders(FDevices->Providers());
    FDeviceList->CreateDeviceWatcher();
    // Applies the check box's current state to the new watcher.
    FDeviceList->ckVDTShowAllCapDevClick(FP.DeviceTab.ckVDTShowAllCapDev->isChecked());
}

void TPlayUI::FreeDeviceWatcher()
{
    FDeviceList->FreeDeviceWatcher();
    // The control drops its engine pointers, so no later call reaches a player or timer that is
    // going away.
    FPlay->Attach(nullptr, nullptr, nullptr);
}

// Keys and dialogs ------------------------------------------------------------------------

bool TPlayUI::FormKeyDown(QKeyEvent *Event)
{
    return FPlay->FormKeyDown(SpeedKeyOf(Event), ModifiersOf(Event));
}

void TPlayUI::FormKeyUp(QKeyEvent *Event)
{
    // Auto-repeats are skipped, so only the real release of a held preset key can stop the
    // shuttle.
    if (!Event->isAutoRepeat())
        FPlay->FormKeyUp(SpeedKeyOf(Event), ModifiersOf(Event));
}

void TPlayUI::buOpenStartPlayFileClick()
{
    const std::string &current = FPlay->FGraphReady.PlayFile;
    // The dialog opens in the folder of the current file; otherwise it keeps its last folder.
    if (!current.empty())
        odPlayFileName()->setDirectory(QFileInfo(QString::fromStdString(current)).absolutePath());
    odPlayFileName()->open();
}

void TPlayUI::buPlayClick()
{
    FPlay->buPlayClick();
}

void TPlayUI::SwitchToPlay()
{
    FPlay->SwitchToPlay();
}

void TPlayUI::OpenPlayFile(const std::string &FileName)
{
    FPlay->SetPlayFile(FileName, -1);
    // Unlike OpenChosenFile this makes no special-AVI offer.
    FPlay->SwitchToPlay();
}

// IPlayerOutput ---------------------------------------------------------------------------

void TPlayUI::SetTrackOnly(bool TrackOnly)
{
    if (TDVPlayer *player = FCore.Player())
        player->SetTrackOnly(TrackOnly);
}

void TPlayUI::SetOutput(bool BoundDevice)
{
    // Bound output plays to the list's current device, unbound output to none.
    if (TDVPlayer *player = FCore.Player())
        player->SetOutput(BoundDevice ? FDeviceList->FDVDevice() : nullptr);
}

bool TPlayUI::CaptureMode()
{
    return FP.Capture.CaptureMode();
}

bool TPlayUI::RewindWhenStop()
{
    return Rewind().RewindWhenStop;
}

void TPlayUI::ApplyShiftFromEdit()
{
    FCore.Host().Timecodes().ApplyShiftFromEdit();
}

// IPlayView -------------------------------------------------------------------------------

int TPlayUI::SpeedBarPosition()
{
    return FPage.tbSpeed->value();
}

void TPlayUI::SetSpeedBar(int Position)
{
    FPage.tbSpeed->setValue(Position);
}

int TPlayUI::PositionBarPosition()
{
    // A bar update skipped while the window was hidden is applied first, so the keys move from
    // where the picture stands.
    ShowUnseenBar(); // the keys move the bar from where the picture is
    return FPage.TB->value();
}

void TPlayUI::SetPositionBar(int Position)
{
    FPage.TB->setValue(Position);
}

void TPlayUI::ShowPlayFile(const std::string &FileName)
{
    // One file-name line for playing and capturing: the capture panel's, under the pages.
    FP.CapturePanel.edPlayFileName->setText(QString::fromStdString(FileName));
    // Shows the start of a long path.
    FP.CapturePanel.edPlayFileName->setCursorPosition(0);
}

void TPlayUI::SetStatus(TStatusKind Kind, const std::string &Text)
{
    FP.Status.SetStatus(Kind, QString::fromStdString(Text));
}

void TPlayUI::SetStatusImage(bool Ok, int Which)
{
    QLabel *image = Which == siDVDevice ? imDVStat : imAVIStat;
    // Drawn at the label's own pixel ratio; ImageIndex records 0 for success and 1 for failure.
    image->setPixmap(StatusImage(Ok, image->devicePixelRatioF()));
    image->setProperty("ImageIndex", Ok ? 0 : 1);
    // What the image shows, for a screen reader.
    image->setAccessibleDescription(Ok ? QStringLiteral("OK") : QStringLiteral("Failure"));
}

bool TPlayUI::StopWhenRelease()
{
    return FPage.ckStopWhenRelease->isChecked();
}

bool TPlayUI::PlayCtrlsEnabled()
{
    return FPage.paPlayCtrls->isEnabled();
}

bool TPlayUI::AVIControlDown()
{
    return FP.AVIPageButton.isChecked();
}

bool TPlayUI::IsPlayerReady()
{
    return FPlay->IsPlayerReady();
}

void TPlayUI::SetPlayFile(const std::string &FileName, int32_t ConnID)
{
    FPlay->SetPlayFile(FileName, ConnID);
}

TDVPlayer *TPlayUI::Player()
{
    return FCore.Player();
}

TConnectionList &TPlayUI::Connections()
{
    return FCore.Host().List();
}

void TPlayUI::StopPlayerForCapture()
{
    // The speed goes to 0 while the player is still ready, so tbSpeed_Change stops the timers;
    // after the mode changes it would leave them alone.
    SetSpeedBar(0);
    FPlay->FGraphReady.Mode = gmClosed;
    if (TDVPlayer *player = FCore.Player())
        player->Close();
}

void TPlayUI::ShowStatusImages(bool Ok)
{
    SetStatusImage(Ok, siDVDevice);
    SetStatusImage(Ok, siDVAVI);
}

void TPlayUI::EnablePlayControls(bool Enabled)
{
    // Play controls need both the capture page's permission and no shift lock; see
    // ShowPlayCtrlsEnabled.
    FCaptureAllowsPlay = Enabled;
    ShowPlayCtrlsEnabled();
    FPage.buOpenStartPlayFile->setEnabled(Enabled);
    FPage.buStartPlayFile->setEnabled(Enabled);
}

void TPlayUI::ShowPlayCtrlsEnabled()
{
    // Its Enabled state also gates the speed keys and the hidden shortcuts.
    FPage.paPlayCtrls->setEnabled(FCaptureAllowsPlay && !FShiftLocked);
}

// A capture waiting for the device starts once the player has let go of it.
void TPlayUI::AfterPlayerRelease()
{
    FP.Capture.AfterCaptureReleased();
}

// A file opened: a list waiting for it goes on once the connection's Shift is locked, and a
// finished capture is no longer news.
void TPlayUI::ResumeCmdList()
{
    auto resume = [this] {
        FP.Capture.ClearCaptureFileReady();
        FP.Cmd.ResumeCmdRun();
    };
    // During shutdown the command list is not resumed and no capture state is cleared.
    if (FCore.ShuttingDown())
        return;
    // The resume runs only once the host has locked the shift for the opened file.
    FCore.Host().AfterShiftLock(resume);
}

void TPlayUI::DisableCaptureButtons()
{
    FP.CaptureHost.EnableCaptureButtons(false);
}

bool TPlayUI::LockShiftDown()
{
    return FCore.Host().Timecodes().ShiftLocked();
}

void TPlayUI::ApplyShiftEdit()
{
    FCore.Host().Timecodes().ApplyShiftFromEdit();
}

void TPlayUI::LockShiftForConnection(int32_t Code, const TDVPlayerFileInfo &Request)
{
    // During shutdown the connections hear nothing of the open.
    if (!FCore.ShuttingDown())
        FCore.Host().PlayerOpened(Code, Request);
}

// ITimecodeView ---------------------------------------------------------------------------

void TPlayUI::ShowTimecode(TTimecodeKind Kind)
{
    // During shutdown the text is written directly, with no visibility or change test.
    if (FCore.ShuttingDown()) {
        FP.Timecodes.ShowTimecode(Kind);
        return;
    }
    if (!DisplaysSeen()) {
        // One bit per kind; all flagged kinds are shown together when the window is seen again.
        FUnseenKinds |= uint8_t(1u << Kind);
        return;
    }
    // A text that did not change costs a line edit its whole layout and a repaint all the same;
    // while a file plays, the Ext time stands still at every frame.
    const QLineEdit *edit = Kind == tcDV    ? FP.Timecodes.edTimeCodeDV
                            : Kind == tcExt ? FP.Timecodes.edTimeCodeExt
                                            : FP.Timecodes.edTimeCodeShift;
    // The text is written only when the host's text differs from what the edit shows.
    if (edit->displayText().toStdString() != FCore.Host().Timecodes().TimecodeText(Kind))
        FP.Timecodes.ShowTimecode(Kind);
}

void TPlayUI::ShowPositionBar(RefTime DVTime)
{
    if (!DisplaysSeen()) {
        // Only the flag is kept; the replay reads the host's DVTime at that point, not this value.
        FUnseenBar = true;
        return;
    }
    FUnseenBar = false;
    // The bar follows the picture, except while the user drags it.
    if (!FPage.TB->Changing())
        FPage.TB->setValue(FPlay->PositionToBar(DVTime));
}

bool TPlayUI::DisplaysSeen() const
{
    return FP.Window.isVisible() && !FP.Window.isMinimized();
}

void TPlayUI::ShowUnseenDisplays()
{
    if (!DisplaysSeen())
        return;
    // The bits are cleared before the replay; the window is seen now, so ShowTimecode does not set
    // them again.
    const uint8_t unseen = std::exchange(FUnseenKinds, uint8_t(0));
    for (const TTimecodeKind kind : {tcDV, tcExt, tcShift})
        if (unseen & (1u << kind))
            ShowTimecode(kind);
    ShowUnseenBar();
}

void TPlayUI::ShowUnseenBar()
{
    // The flag is cleared even during a drag, and the drag's end then leaves the bar where the
    // user dropped it.
    if (std::exchange(FUnseenBar, false) && !FPage.TB->Changing())
        FPage.TB->setValue(FPlay->PositionToBar(FCore.Host().Timecodes().DVTime));
}

void TPlayUI::ShowShiftLock(bool Locked)
{
    FP.Timecodes.ShowShiftLock(Locked);
    // A locked shift disables the play controls, and with them the speed keys and hidden
    // shortcuts.
    FShiftLocked = Locked;
    ShowPlayCtrlsEnabled();
}

void TPlayUI::StopShuttle()
{
    SetSpeedBar(0);
}

void TPlayUI::LeaveEdit()
{
    FP.Timecodes.LeaveEdit();
}

} // namespace orvane

#include "panel/OrvaneApp.h"

#include "panel/AVIGenPage.h"
#include "panel/CapturePageHostQt.h"
#include "panel/ConnectionParamsModel.h"
#include "panel/ConnectionTableModel.h"
#include "panel/MainCmdActions.h"
#include "panel/MainCmdParts.h"
#include "panel/RadioGroup.h"
#include "panel/StatusColour.h"
#include "panel/pages/CapturePanel.h"
#include "panel/pages/ConnectionsPage.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/ControlDVPage.h"
#include "panel/pages/OptAVIGenPage.h"
#include "panel/pages/OptCapturePage.h"
#include "panel/pages/OptConnectionsPage.h"
#include "panel/pages/OptDVDevicePage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/pages/TopBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <chrono>
#include <cmath>

namespace orvane {

namespace {
// How long Exit waits for a capture to close its file.
constexpr std::chrono::seconds kCaptureExitWait{5};
} // namespace

TOrvaneApp::TOrvaneApp(Options Opts)
    : FOptions(std::move(Opts)),
      FCore(*this, FLoop, FClock, {FOptions.FilterCatalog, FOptions.ProgramFolder}),
      FWindow({FOptions.ProgramFolder, FOptions.TrayAvailable, FOptions.Priority}, FOptionControls,
              *this)
{
    FSettingsProblems =
        std::make_unique<TSettingsProblems>(FLoop, [this](const std::string &Problem) {
            FWindow.SetStatus(stError, QString::fromStdString(Problem));
        });
    FDVTransport = std::make_unique<TDVTransport>(
        FDVFilter, [this](FilterPtr &Filter) { return FDeviceSlot.GetDVDevice(Filter); },
        [this](TStatusKind Kind, const std::string &Text) {
            FWindow.SetStatus(Kind, QString::fromStdString(Text));
        });
    FWindow.tsControlDV->OnDVCmdClick = [this](int Tag) { FDVTransport->buDVCmdClick(Tag); };
    FCmdParts = std::make_unique<TMainCmdParts>(TMainCmdPages{.Top = *FWindow.paTop,
                                                              .ControlAVI = *FWindow.tsControlAVI,
                                                              .ControlDV = *FWindow.tsControlDV,
                                                              .OptCmd = *FWindow.tsOptCmd,
                                                              .OptHotKey = *FWindow.tsOptHotKey,
                                                              .Tray = FWindow.TrayIcon(),
                                                              .Status = FWindow},
                                                FCore.FSwitchedOff, FCore.FOnOffHotKey);
    MakeAVIGen();
    MakeCapture();
    MakePlayback();
    FCmdActions = std::make_unique<TMainCmdActions>(*FPlayUI, *FCapturePage, *FCaptureHost,
                                                    *FWindow.paCapture, *FDVTransport);
    FCmdParts->SetCmdActions(FCmdActions.get());
    FCmdParts->SetPlayerOutput(FPlayUI.get());
    ConnectOptions();

    // Every stored option has its control by now; one without is logged before anything loads.
    FOptionControls.CheckEveryRowBound();
    FCore.FormCreate(FOptions.Params); // its last steps lay out and set the minimum size
    BindConnections();
    FWindow.SetKeyboardOrder();
    FWindow.NameGlyphButtonsByHints();

    // Without a notification area a hidden window could not be reached again.
    if (FCore.ShowAtStart() || !FWindow.TrayAvailable())
        FWindow.show();
}

TOrvaneApp::~TOrvaneApp()
{
    FWindow.EndKeyPreview();
    FCore.FormDestroy();
    // The features that handle the workers' messages go before the window that receives them.
    FEvents.Handlers().Clear();
    FCmdParts->SetCmdActions(nullptr);
    FCmdParts->SetPlayerOutput(nullptr);
    FDeviceSlot.Source = nullptr;
}

bool TOrvaneApp::TDeviceSlot::GetDVDevice(FilterPtr &Filter)
{
    Filter = nullptr;
    return Source && Source->GetDVDevice(Filter) && Filter;
}

std::string TOrvaneApp::TDeviceSlot::DeviceUID() const
{
    return Source ? Source->DeviceUID() : std::string();
}

// The features ----------------------------------------------------------------------------

void TOrvaneApp::MakeAVIGen()
{
    TfmProp &w = FWindow;
    FAVIGen = std::make_unique<TAVIGenPage>(*w.tsOptAVIGen, FLoop, FEvents.Window());
    w.tsOptAVIGen->Bind(
        *FAVIGen, w.tsOptGeneral->edDefSpAviName,
        [this](TStatusKind Kind, const QString &Text) { FWindow.SetStatus(Kind, Text); },
        w.fmAskForSpecAVI);
    FEvents.On<TAVIGenProgress>(
        [this](const TAVIGenProgress &e) { FAVIGen->WMAVIGenProgress(e.Progress); });
    FEvents.On<TAVIGenDone>([this](const TAVIGenDone &e) { FAVIGen->WMAVIGenDone(e.Generated); });
}

void TOrvaneApp::AskMakeSpecialAVI(const std::string &DVFile)
{
    FAVIGen->AskMakeSpecialAVI(DVFile);
}

void TOrvaneApp::MakeCapture()
{
    TfmProp &w = FWindow;
    FCaptureHost = std::make_unique<TCapturePageHostQt>(TCaptureHostParts{
        .Window = w,
        .Panel = *w.paCapture,
        .Options = *w.tsOptCature,
        .Timecodes = *w.paTimeCodes,
        .ConnectionList = *w.tsConn->VST,
        .Status = w,
        .Devices = FDeviceSlot,
        .Cmd = *FCmdParts,
        .SelectOptionsPage = [this] { FWindow.SelectPage(3); },
        .AskMakeSpecialAVI = [this](const std::string &File) { AskMakeSpecialAVI(File); }});
    const HWND wnd = FEvents.Window();
    FCapturePage = std::make_unique<TCapturePage>(
        *FCaptureHost, FDVFilter,
        [wnd](const std::string &FileName, FilterPtr Device, uint8_t FileType) {
            return MakeDVCapture(FileName, std::move(Device), FileType, wnd);
        });
    TCapturePage *page = FCapturePage.get();
    TCapturePanel *panel = w.paCapture;
    QObject::connect(panel->buCaptureSavePrepare, &QPushButton::clicked, &w,
                     [this] { FCmdActions->buCaptureSavePrepareClick(); });
    QObject::connect(panel->buCapturePrepare, &QPushButton::clicked, &w,
                     [page] { page->buCapturePrepareClick(); });
    QObject::connect(panel->buCapturePlay, &QToolButton::clicked, &w, [panel, page] {
        page->buCapturePlayClick();
        // Its down state is the page's to set, not the click's.
        panel->buCapturePlay->setChecked(page->CapturePrepared());
    });
    QObject::connect(panel->buCapturePause, &QToolButton::clicked, &w,
                     [page] { page->buCapturePauseClick(); });
    QObject::connect(panel->buCaptureStop, &QToolButton::clicked, &w,
                     [page] { page->buCaptureStopClick(); });
    TRadioGroup *fileType = w.tsOptCature->rgCapFileType;
    QObject::connect(fileType, &TRadioGroup::OnClick, &w, [this, page, fileType] {
        ShowCapFileTypeHint();
        page->rgCapFileTypeClick(fileType->ItemIndex());
    });
    FEvents.On<TCapturePrepared>(
        [page](const TCapturePrepared &e) { page->WMCapturePrepared(HRESULT(e.Result)); });
    FEvents.On<TCaptureFinished>([page](const TCaptureFinished &e) {
        page->WMCaptureFinished(e.Dropped, e.Captured, HRESULT(e.Fault));
    });
    FEvents.On<TDroppedFrames>(
        [page](const TDroppedFrames &e) { page->WMDroppedFrames(e.Count, e.DiskTooSlow); });
    FEvents.On<TCaptureTimecodePAL>(
        [page](const TCaptureTimecodePAL &e) { page->WMCaptureTimecode(stdPAL, e.Time); });
    FEvents.On<TCaptureTimecodeNTSC>(
        [page](const TCaptureTimecodeNTSC &e) { page->WMCaptureTimecode(stdNTSC, e.Time); });
}

void TOrvaneApp::MakePlayback()
{
    TfmProp &w = FWindow;
    FPlayUI = std::make_unique<TPlayUI>(TPlayUIParts{.Window = w,
                                                     .Page = *w.tsControlAVI,
                                                     .DeviceTab = *w.tsOptDVTransport,
                                                     .GeneralTab = *w.tsOptGeneral,
                                                     .CapturePanel = *w.paCapture,
                                                     .Timecodes = *w.paTimeCodes,
                                                     .StatusPanel = *w.paStatusLine,
                                                     .AVIPageButton = *w.buOpt[0],
                                                     .Status = w,
                                                     .Events = FEvents,
                                                     .Options = FOptionControls,
                                                     .Loop = FLoop,
                                                     .Core = FCore,
                                                     .Capture = *FCapturePage,
                                                     .CaptureHost = *FCaptureHost,
                                                     .Cmd = *FCmdParts},
                                        FOptions.Devices);
    FCaptureHost->SetPlayback(*FPlayUI);
    FDeviceSlot.Source = &FPlayUI->DeviceSource();
    // A DV file chosen for play without its special AVI gets the offer to make one.
    TPlayControl &play = FPlayUI->Play();
    play.HasSpecialAVI = &TAVIGenPage::HasSpecialAVI;
    play.OfferSpecialAVI = [this](const std::string &DVFile) { AskMakeSpecialAVI(DVFile); };
}

// The option controls whose handlers reach the connections host or the process.
void TOrvaneApp::ConnectOptions()
{
    TfmProp &w = FWindow;
    QObject::connect(w.tsOptConnections->edSyncOffset, &QSpinBox::valueChanged, &w,
                     [this](int v) { FCore.edSyncOffsetChange(v); });
    QObject::connect(w.tsOptConnections->edSyncSensitivity, &QSpinBox::valueChanged, &w,
                     [this](int v) { FCore.edSyncSensitivityChange(v); });
    QObject::connect(w.tsOptGeneral->cbOPTPriority, &QComboBox::currentIndexChanged, &w,
                     [this] { FWindow.cbOPTPriorityChange(); });
    // Loading the settings runs it too, once the connections host is there.
    QObject::connect(w.tsOptGeneral->ckShowConnectionsActivity, &QCheckBox::clicked, &w,
                     [this](bool Checked) { FCore.Host().List().SetShowActivity(Checked); });
}

// The time between two refreshes of the screen the window starts on: the times an editor and
// the player report are shown no more often than that.
uint32_t TOrvaneApp::ScreenRefreshMs() const
{
    const QScreen *screen = FWindow.screen();
    const double hz = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : 60;
    return uint32_t(std::ceil(1000 / hz));
}

// The connections host's pages and views. The host reads the play state and opens a chosen
// connection's DV file in it; the DV time reaches the host's timecodes through the player's
// position reports below.
TMainConnectionsViews TOrvaneApp::ConnectionsViews()
{
    return {.PlayState = FPlayUI->MainPlayState(),
            .TimecodeView = *FPlayUI,
            .Deferred = DeferredCalls(),
            .Hiding = &FHiding,
            .ShowError =
                [this](const std::string &Text) {
                    FWindow.SetStatus(stError, QString::fromStdString(Text));
                },
            .DisplayIntervalMs = ScreenRefreshMs()};
}

void TOrvaneApp::BindConnections()
{
    TfmProp &w = FWindow;
    TConnectionsHost &host = FCore.Host();
    w.tsConn->Bind(host);
    w.paTimeCodes->Bind(host.Timecodes());
    w.tsOptConnections->Bind(host.Parameters(), [this]() -> std::optional<std::string> {
        TConnectionList &list = FCore.Host().List();
        if (const TConnectionInfo *info = list.FindConnection(list.ExtConnID()))
            return info->Name;
        return std::nullopt;
    });
    auto showParams = [this] {
        const TParamsInfoLine &info = FCore.Host().Parameters().InfoLine;
        TfmProp::SetLabelStatus(TStatusKind(info.Kind), QString::fromStdString(info.Text),
                                FWindow.tsOptConnections->edDVCustomInfo);
        FWindow.tsOptConnections->Model()->Refresh();
    };
    host.Parameters().OnChanged = showParams;
    FHiding.Bind(host.Parameters().Table, host.Records());
    host.Parameters().OnApplyHide = [this](const TConnectionParams &Row) {
        FHiding.ApplyHideToConnections(Row);
    };
    showParams();
    // A hello gives its connection name a parameter row.
    QObject::connect(w.tsConn->Model(), &QAbstractItemModel::rowsInserted,
                     w.tsOptConnections->Model(),
                     [this] { FWindow.tsOptConnections->Model()->Refresh(); });
}

void TOrvaneApp::UnbindConnections()
{
    // The pages' models show the host's list; they go before the host does.
    FCore.Host().Parameters().OnChanged = nullptr;
    FCore.Host().Parameters().OnApplyHide = nullptr;
    FHiding.Unbind();
    FWindow.tsOptConnections->Unbind();
    FWindow.tsConn->Unbind();
    FWindow.paTimeCodes->Unbind();
}

// The window's events ---------------------------------------------------------------------

void TOrvaneApp::FormClose()
{
    FCore.FormClose();
}

void TOrvaneApp::SwitchOn()
{
    FCmdParts->SwitchOn();
}

bool TOrvaneApp::FormKeyDownSpeed(QKeyEvent *Event)
{
    return FPlayUI && FPlayUI->FormKeyDown(Event);
}

void TOrvaneApp::FormKeyUpSpeed(QKeyEvent *Event)
{
    if (FPlayUI)
        FPlayUI->FormKeyUp(Event);
}

// Start-up and Exit steps -----------------------------------------------------------------

void TOrvaneApp::ShowFirstPages()
{
    FWindow.ShowFirstPages();
}

// Play state closed, no capture prepared, no command list waiting.
void TOrvaneApp::ResetPlayState()
{
    FPlayUI->ResetPlayState();
}

void TOrvaneApp::BindPlayerEvents(TDVPlayer &Player)
{
    // The player's events reach the same handlers as the workers' messages.
    Player.Events.On<TPlayerOpened>([this](const TPlayerOpened &e) { FEvents.Deliver(e); });
    Player.Events.On<TPlayerClosed>([this](const TPlayerClosed &e) { FEvents.Deliver(e); });
    Player.Events.On<TPlayerPosition>([this](const TPlayerPosition &e) { FEvents.Deliver(e); });
    Player.Events.On<TPlayerOutputState>(
        [this](const TPlayerOutputState &e) { FEvents.Deliver(e); });
}

// No bound DV device, play mode, the rewind-when-stop defaults; the player and the shuttle
// timers exist from here on.
void TOrvaneApp::ResetDeviceAndRewind()
{
    FPlayUI->AttachEngine();
}

void TOrvaneApp::FillHotKeyCombo()
{
    FCmdParts->FillHotKeyCombo();
}

void TOrvaneApp::LoadCmdLists()
{
    FCmdParts->InitCmdTrees();
}

void TOrvaneApp::SetOnOffHotKey(uint32_t HotKey)
{
    FCmdParts->SetOnOffHotKey(HotKey);
}

void TOrvaneApp::RestorePlacement()
{
    FWindow.RestorePlacement();
}

void TOrvaneApp::HandWin2KCompToPlayer()
{
    FPlayUI->HandWin2KCompToPlayer();
}

void TOrvaneApp::ShowVersionInAbout()
{
    FWindow.ShowVersionInAbout();
}

void TOrvaneApp::CreateDeviceWatcher()
{
    FPlayUI->CreateDeviceWatcher();
}

void TOrvaneApp::cbOPTPriorityChange()
{
    FWindow.ApplyStartPriority();
}

void TOrvaneApp::ShowCapFileTypeHint()
{
    TOptCapturePage &page = *FWindow.tsOptCature;
    page.meCapFileType->setPlainText(
        QString::fromStdString(TCapturePage::CapFileTypeHint(page.rgCapFileType->ItemIndex())));
}

void TOrvaneApp::ShowTrayIcon()
{
    FWindow.ShowTrayIcon();
}

// The connection records post the lists they fire, so this runs after the automation call.
void TOrvaneApp::RunCmdEvent(int ListID, int StartIndex)
{
    FCmdParts->RunCmdEvent(ListID, StartIndex);
}

IDeferredCalls *TOrvaneApp::DeferredCalls()
{
    return &FCmdParts->Deferred();
}

void TOrvaneApp::AdjustTimecodeLayout()
{
    FWindow.AdjustTimecodeLayout();
}

void TOrvaneApp::LayoutSpeedTicks()
{
    FWindow.LayoutSpeedTicks();
}

void TOrvaneApp::SavePlacement()
{
    FWindow.SavePlacement();
}

void TOrvaneApp::FreeDeviceWatcher()
{
    FPlayUI->FreeDeviceWatcher();
}

void TOrvaneApp::UnbindPlayerEvents(TDVPlayer &Player)
{
    Player.Events.Clear();
}

bool TOrvaneApp::IsPlayerReady()
{
    return FPlayUI->Play().IsPlayerReady();
}

// A capture still finishing is waited for as well: its file must be closed before the end.
bool TOrvaneApp::CapturePrepared()
{
    return FCapturePage && FCapturePage->HasCapture();
}

void TOrvaneApp::FinishCapture()
{
    FCapturePage->FinishForExit(kCaptureExitWait);
}

// At Exit: queued behind the hide and restore jobs still waiting; the worker runs them before
// it is joined.
void TOrvaneApp::RestoreHiddenWindows()
{
    FHideVW->RestoreHidden();
}

} // namespace orvane

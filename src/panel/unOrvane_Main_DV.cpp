// The window's DV device side: the bound device, the "DV" page's transport buttons, and the
// capture controls with their options.
#include "panel/CapturePageHost.h"
#include "panel/RadioGroup.h"
#include "panel/pages/CapturePanel.h"
#include "panel/pages/ControlDVPage.h"
#include "panel/pages/OptCapturePage.h"
#include "panel/unOrvane_Main.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace orvane {

namespace {
// How long Exit waits for a capture to close its file.
constexpr std::chrono::seconds kCaptureExitWait{5};
} // namespace

// Filter is cleared first, so a caller sees null on every failure. The result is true only when a
// source is plugged in, it reports success and the filter it gave is non-null. Before
// SetDVDeviceSource it is always false.
bool TfmProp::GetDVDevice(FilterPtr &Filter)
{
    Filter = nullptr;
    return FDVDeviceSource && FDVDeviceSource->GetDVDevice(Filter) && Filter;
}

void TfmProp::ConnectDVHandlers()
{
    // The transport holds FDVFilter, the device reference shared with capture and playback. It
    // looks devices up through GetDVDevice and reports to the status line.
    FDVTransport = std::make_unique<TDVTransport>(
        FDVFilter, [this](FilterPtr &Filter) { return GetDVDevice(Filter); },
        [this](TStatusKind Kind, const std::string &Text) {
            SetStatus(Kind, QString::fromStdString(Text));
        });
    tsControlDV->OnDVCmdClick = [this](int Tag) { FDVTransport->buDVCmdClick(Tag); };

    // The capture host is built before the page, because the page takes a reference to it.
    FCaptureHost = std::make_unique<TCapturePageHostQt>(*this, *paCapture);
    const HWND wnd = FEvents->Window();
    // The window handle is captured by value, so each capture the page makes reports to the
    // message window even though the lambda holds nothing of this object.
    FCapturePage = std::make_unique<TCapturePage>(
        *FCaptureHost, FDVFilter,
        [wnd](const std::string &FileName, FilterPtr Device, uint8_t FileType) {
            return MakeDVCapture(FileName, std::move(Device), FileType, wnd);
        });
    // The handlers below hold this raw pointer, so FCapturePage must outlive the connections and
    // event handlers that use it.
    TCapturePage *page = FCapturePage.get();
    connect(paCapture->buCaptureSavePrepare, &QPushButton::clicked, this,
            [this] { buCaptureSavePrepareClick(); });
    connect(paCapture->buCapturePrepare, &QPushButton::clicked, this,
            [page] { page->buCapturePrepareClick(); });
    connect(paCapture->buCapturePlay, &QToolButton::clicked, this, [this, page] {
        page->buCapturePlayClick();
        // Its down state is the page's to set, not the click's.
        paCapture->buCapturePlay->setChecked(page->CapturePrepared());
    });
    connect(paCapture->buCapturePause, &QToolButton::clicked, this,
            [page] { page->buCapturePauseClick(); });
    connect(paCapture->buCaptureStop, &QToolButton::clicked, this,
            [page] { page->buCaptureStopClick(); });
    // The hint is refreshed before the page is told the new index.
    connect(tsOptCature->rgCapFileType, &TRadioGroup::OnClick, this, [this, page] {
        ShowCapFileTypeHint();
        page->rgCapFileTypeClick(tsOptCature->rgCapFileType->ItemIndex());
    });
    // The capture results arrive as plain numbers and are read back as HRESULT.
    FEvents->On<TCapturePrepared>(
        [page](const TCapturePrepared &e) { page->WMCapturePrepared(HRESULT(e.Result)); });
    FEvents->On<TCaptureFinished>([page](const TCaptureFinished &e) {
        page->WMCaptureFinished(e.Dropped, e.Captured, HRESULT(e.Fault));
    });
    FEvents->On<TDroppedFrames>(
        [page](const TDroppedFrames &e) { page->WMDroppedFrames(e.Count, e.DiskTooSlow); });
    FEvents->On<TCaptureTimecodePAL>(
        [page](const TCaptureTimecodePAL &e) { page->WMCaptureTimecode(stdPAL, e.Time); });
    FEvents->On<TCaptureTimecodeNTSC>(
        [page](const TCaptureTimecodeNTSC &e) { page->WMCaptureTimecode(stdNTSC, e.Time); });
}

void TfmProp::buCaptureSavePrepareClick()
{
    // Prepare runs only when the save dialog confirmed a name; a cancelled dialog leaves the
    // capture unprepared.
    if (FCaptureHost->RunSaveDialog())
        FCapturePage->buCapturePrepareClick();
}

void TfmProp::ShowCapFileTypeHint()
{
    tsOptCature->meCapFileType->setPlainText(QString::fromStdString(
        TCapturePage::CapFileTypeHint(tsOptCature->rgCapFileType->ItemIndex())));
}

// A capture still finishing is waited for as well: its file must be closed before the end.
bool TfmProp::CapturePrepared()
{
    // This is false before ConnectDVHandlers has made the page, so FinishCapture is then skipped
    // at Exit.
    return FCapturePage && FCapturePage->HasCapture();
}

void TfmProp::FinishCapture()
{
    // Waits at most kCaptureExitWait, 5 seconds, for the file to close.
    FCapturePage->FinishForExit(kCaptureExitWait);
}

} // namespace orvane

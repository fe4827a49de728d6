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

bool TfmProp::GetDVDevice(FilterPtr &Filter)
{
    Filter = nullptr;
    return FDVDeviceSource && FDVDeviceSource->GetDVDevice(Filter) && Filter;
}

void TfmProp::ConnectDVHandlers()
{
    FDVTransport = std::make_unique<TDVTransport>(
        FDVFilter, [this](FilterPtr &Filter) { return GetDVDevice(Filter); },
        [this](int Kind, const std::string &Text) {
            SetStatus(uint8_t(Kind), QString::fromStdString(Text));
        });
    tsControlDV->OnDVCmdClick = [this](int Tag) { FDVTransport->buDVCmdClick(Tag); };

    FCaptureHost = std::make_unique<TCapturePageHostQt>(*this, *paCapture);
    const HWND wnd = FMessages->Window();
    FCapturePage = std::make_unique<TCapturePage>(
        *FCaptureHost, FDVFilter,
        [wnd](const std::string &FileName, FilterPtr Device, uint8_t FileType) {
            return MakeDVCapture(FileName, std::move(Device), FileType, wnd);
        });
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
    connect(tsOptCature->rgCapFileType, &TRadioGroup::OnClick, this, [this, page] {
        ShowCapFileTypeHint();
        page->rgCapFileTypeClick(tsOptCature->rgCapFileType->ItemIndex());
    });
    connect(FMessages.get(), &TMessageSignals::CapturePrepared, this,
            [page](qint32 Result) { page->WMCapturePrepared(HRESULT(Result)); });
    connect(FMessages.get(), &TMessageSignals::CaptureFinished, this,
            [page](qint32 Dropped, bool Captured, qint32 Fault) {
                page->WMCaptureFinished(Dropped, Captured, HRESULT(Fault));
            });
    connect(FMessages.get(), &TMessageSignals::DroppedFrames, this,
            [page](qint32 Count, bool DiskTooSlow) { page->WMDroppedFrames(Count, DiskTooSlow); });
    connect(FMessages.get(), &TMessageSignals::CaptureTimecode, this,
            [page](int Standard, qint64 Time) { page->WMCaptureTimecode(Standard, Time); });
}

void TfmProp::buCaptureSavePrepareClick()
{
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
    return FCapturePage && FCapturePage->HasCapture();
}

void TfmProp::FinishCapture()
{
    FCapturePage->FinishForExit(kCaptureExitWait);
}

} // namespace orvane

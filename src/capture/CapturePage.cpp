#include "capture/CapturePage.h"

#include "capture/DVTransport.h"
#include "capture/unOrvane_Capture.h"
#include "engine/unOrvane_DSF_Consts.h"
#include "engine/unOrvane_DSF_Util.h"
#include "platform/dv/dv_device.h"
#include "platform/dv/dv_device_filter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace orvane {

namespace {

class TDVCaptureRun : public ICaptureRun {
public:
    TDVCaptureRun(const std::string &FileName, FilterPtr Device, uint8_t FileType, HWND Wnd)
        : capture_(FileName, std::move(Device), FileType, Wnd)
    {
    }
    void Run() override { capture_.Run(); }
    void Pause() override { capture_.Pause(); }
    void StopGraph() override { capture_.StopGraph(); }
    void Finish() override { capture_.Finish(); }
    bool WaitFinished(std::chrono::milliseconds Timeout) override
    {
        return capture_.WaitFinished(Timeout);
    }

private:
    TDVCapture capture_;
};

} // namespace

std::unique_ptr<ICaptureRun> MakeDVCapture(const std::string &FileName, FilterPtr Device,
                                           uint8_t FileType, HWND Wnd)
{
    return std::make_unique<TDVCaptureRun>(FileName, std::move(Device), FileType, Wnd);
}

std::string CaptureFaultText(HRESULT Fault)
{
    if (Fault == S_OK)
        return {};
    if (Fault == HResultFromWin32(112))
        return "Capture stopped: the disk is full";
    if (Fault == dv::VFW_E_DEVICE_LOST)
        return "Capture stopped: the DV device was unplugged";
    if (Fault == VFW_E_TIMEOUT)
        return "Capture stopped: no picture from the DV device";
    if (Fault == E_UNEXPECTED)
        return "Capture stopped: the file's writer failed (the log says why)";
    return "Capture stopped: the file could not be written";
}

std::string CapturePreparedText(HRESULT Result, const std::string &FileName,
                                const FilterPtr &Device)
{
    auto *filter = dynamic_cast<dv::DVDeviceFilter *>(Device.get());
    const std::string device = filter ? filter->Device()->FriendlyName() : "the DV device";
    const std::string from = "Can't capture from " + device + ": ";
    if (Result == VFW_E_CANNOT_CONNECT)
        return from + std::strerror(EBUSY);
    if (Result == dv::VFW_E_DEVICE_LOST)
        return from + "the device was unplugged";
    if (Result == dv::VFW_E_NO_CAPTURE_HARDWARE) {
        const std::string why = filter ? filter->Device()->CaptureError() : std::string();
        return from + (why.empty() ? "it gives no picture" : why);
    }
    // The file errors the capture file's writer reports (Win32 codes).
    struct {
        uint32_t win32;
        int error;
    } const files[] = {{5, EACCES},  {19, EROFS}, {112, ENOSPC},
                       {80, EEXIST}, {3, ENOENT}, {29, EIO}};
    for (const auto &f : files)
        if (Result == HResultFromWin32(f.win32))
            return "Can't create " + FileName + ": " + std::strerror(f.error);
    return kStatusUnknownError;
}

TCapturePage::TCapturePage(ICapturePageHost &Host, FilterPtr &DVFilter, CaptureFactory MakeCapture)
    : FHost(Host), FMakeCapture(std::move(MakeCapture)), FDVFilter(DVFilter)
{
}

TCapturePage::~TCapturePage() = default;

std::string TCapturePage::CapFileTypeHint(int Item)
{
    return Item == 0 || Item == 1 ? kCapFileTypeHints[Item] : "";
}

void TCapturePage::rgCapFileTypeClick(int Item)
{
    if (Item == 0 || Item == 1)
        FCapFileType = uint8_t(Item);
}

bool TCapturePage::SetCaptureMode(bool Capture)
{
    const bool changed = Capture != FCaptureMode;
    if (Capture) {
        FDVFilter = nullptr;
        if (!FHost.GetDVDevice(FDVFilter) || !FDVFilter) {
            FHost.SetStatus(stError, kStatusNoDVDevice);
            return false;
        }
    }
    FCaptureMode = Capture;
    if (!Capture) {
        if (changed)
            FHost.RunCmdEvent(CmdEventCaptureToPlay, 1);
        FHost.ShowMode(false);
        FHost.ClearDroppedFrames();
        FHost.SetPlayerActive(true);
        FHost.EnablePlayControls(true);
    } else {
        if (changed)
            FHost.RunCmdEvent(CmdEventPlayToCapture, 1);
        FHost.SetPlayerActive(false);
        FHost.EnablePlayControls(false);
        FHost.ShowMode(true);
        FHost.DeselectExtConnection();
    }
    return true;
}

void TCapturePage::buCapturePrepareClick()
{
    // A preparation under way keeps the device until it answers; a second thread on the same
    // device would only fail or steal it.
    if (FCapture && !FCapturePrepared)
        return;
    // The same holds while the device is being released: its release starts the preparation.
    if (FCaptureRestartPending)
        return;
    if (!SetCaptureMode(true))
        return;
    FHost.EnablePrepareButtons(false);
    FHost.SetStatus(stOK, "");
    FDVFilter = nullptr;
    if (!FHost.GetDVDevice(FDVFilter) || !FDVFilter) {
        FHost.SetStatus(stError, kStatusNoDVDevice);
        FHost.EnablePrepareButtons(true);
        SetCaptureMode(false);
        return;
    }
    const bool playerReady = FHost.IsPlayerReady();
    if (playerReady || FCapturePrepared || FFinishing) {
        // The device is still in use; its release clicks "Next" again.
        FCaptureRestartPending = true;
        if (FCapturePrepared)
            FreeCapture();
        if (playerReady)
            FHost.StopPlayerForCapture();
        return;
    }
    TCaptureNameResult name = MakeCaptureFileName(FHost.CaptureNameInputs());
    FHost.ShowFileName(name.FileName);
    if (!name.Ok) {
        FHost.SetStatus(stError, name.StatusText);
        FHost.EnablePrepareButtons(true);
        SetCaptureMode(false);
        return;
    }
    FCaptureFileName = name.FileName;
    FCapture = FMakeCapture(name.FileName, FDVFilter, FCapFileType);
}

void TCapturePage::Retire()
{
    FCapturePrepared = false;
    if (FCapture) {
        FCapture->Finish();
        FFinishing = std::move(FCapture);
    }
}

void TCapturePage::FreeCapture()
{
    Retire();
}

void TCapturePage::AfterCaptureReleased()
{
    if (FCaptureRestartPending) {
        FCaptureRestartPending = false;
        FResumeOnPrepared = true;
        buCapturePrepareClick();
        // A restart that could not start (no device, bad name) has no answer to wait for.
        if (!FCapture)
            FResumeOnPrepared = false;
    }
    if (FPlayAfterCapture) {
        FPlayAfterCapture = false;
        FHost.SwitchToPlay();
    }
}

void TCapturePage::buCapturePlayClick()
{
    if (!FCapturePrepared)
        return;
    FHost.SetCaptureButtonDown(1);
    FHost.EnableCapturePlayPanel(false);
    FCapture->Run();
    FHost.SetStatus(stOK, kStatusCapture);
}

void TCapturePage::buCapturePauseClick()
{
    if (!FCapturePrepared)
        return;
    FHost.SetCaptureButtonDown(2);
    FCapture->Pause();
    FHost.SetStatus(stOK, kStatusCapturePaused);
}

void TCapturePage::buCaptureStopClick()
{
    if (!FCapturePrepared)
        return;
    FHost.SetCaptureButtonDown(0);
    FCapture->StopGraph();
    // From here on the object is finishing: no click may reach it any more.
    Retire();
    FHost.EnableCaptureButtons(false);
    FHost.SetStatus(stOK, kStatusCaptureStopped);
    FCaptureFileReady = true;
}

void TCapturePage::WMCapturePrepared(HRESULT Result)
{
    FCapturePrepared = false;
    if (!FCapture) {
        // The answer of a capture already told to finish: its end follows.
    } else if (Result == S_OK) {
        FCapturePrepared = true;
        FHost.WriteSetting("DeviceUID", FHost.DeviceUID());
        FHost.WriteSetting("DVCapFile", FCaptureFileName);
        buCapturePauseClick();
        FHost.EnableCaptureButtons(true);
        FHost.SetStatus(stOK, kStatusReadyToCapture);
    } else if (Result == E_NOINTERFACE) {
        FHost.SetStatus(stError, kStatusNoDVDevice);
        FHost.SelectOptionsPage();
    } else {
        FHost.SetStatus(stError, CapturePreparedText(Result, FCaptureFileName, FDVFilter));
    }
    FHost.ShowStatusImages(Result == S_OK);
    FResumeOnPrepared = false;
    FHost.ResumeWaitingCmdList();
}

void TCapturePage::WMCaptureFinished(int32_t Dropped, bool Captured, HRESULT Fault)
{
    FCapturePrepared = false;
    // The thread has posted its last message: joining it now does not wait.
    if (FFinishing)
        FFinishing.reset();
    else
        FCapture.reset();
    if (Dropped != 0)
        FHost.WarnDroppedFrames(kDroppedFramesWarning + std::to_string(Dropped));
    FHost.SetCaptureButtonDown(0);
    FHost.EnableCaptureButtons(false);
    FHost.EnablePrepareButtons(true);
    FHost.EnableCapturePlayPanel(true);
    FCaptureFileReady = true;
    FHost.ShowStatusImages(false);
    SetCaptureMode(false);
    if (Fault != S_OK)
        FHost.SetStatus(stError, CaptureFaultText(Fault));
    AfterCaptureReleased();
    if (FHost.CmdListWaiting()) {
        // A restarted preparation resumes the waiting list when it answers, not now.
        if (!FResumeOnPrepared)
            FHost.ResumeWaitingCmdList();
        return;
    }
    if (!Captured)
        return;
    const std::string file = FHost.ReadSetting("DVCapFile");
    FHost.SetPlayFile(file, -1);
    // A capture that a fault ended keeps its file for play, and its red cause stays on the
    // status line: opening the file now would replace it with "Ready for play", and a special
    // AVI for a cut-off capture is the user's choice.
    if (Fault != S_OK)
        return;
    FHost.SwitchToPlay();
    // A restarted "Next" prepares the next capture meanwhile: its name stays in the file line.
    if (FCapture)
        FHost.ShowFileName(FCaptureFileName);
    std::error_code ec;
    std::filesystem::path linked(file);
    linked.replace_extension(".vnq");
    std::filesystem::remove(linked, ec);
    FHost.AskMakeSpecialAVI(file);
}

void TCapturePage::WMDroppedFrames(int32_t Count, bool DiskTooSlow)
{
    FHost.ShowDroppedFrames(Count);
    // The capture goes on; the line says why frames go missing (a late count after "Stop"
    // leaves that status alone).
    if (DiskTooSlow && FCapturePrepared)
        FHost.SetStatus(stError, kStatusDiskTooSlow);
}

void TCapturePage::WMCaptureTimecode(int Standard, int64_t Time)
{
    FHost.ShowCaptureTimecode(
        RefTimeToTimecodeStr(Standard == stdNTSC ? stdNTSC : stdPAL, RefTime(Time), 0));
}

void TCapturePage::FinishForExit(std::chrono::milliseconds Timeout)
{
    Retire();
    FCaptureRestartPending = false;
    if (FFinishing && !FFinishing->WaitFinished(Timeout))
        // Its file is being closed still; the process ends without waiting longer.
        (void)FFinishing.release();
    FFinishing.reset();
}

} // namespace orvane

#include "capture/unOrvane_CapturePage.h"

#include "capture/unOrvane_Capture.h"
#include "capture/unOrvane_DVTransport.h"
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
    : Host(Host), MakeCapture(std::move(MakeCapture)), FDVFilter(DVFilter)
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
        if (!Host.GetDVDevice(FDVFilter) || !FDVFilter) {
            Host.SetStatus(stError, kStatusNoDVDevice);
            return false;
        }
    }
    FCaptureMode = Capture;
    if (!Capture) {
        if (changed)
            Host.RunCmdEvent(CmdEventCaptureToPlay, 1);
        Host.ShowMode(false);
        Host.ClearDroppedFrames();
        Host.SetPlayerActive(true);
        Host.EnablePlayControls(true);
    } else {
        if (changed)
            Host.RunCmdEvent(CmdEventPlayToCapture, 1);
        Host.SetPlayerActive(false);
        Host.EnablePlayControls(false);
        Host.ShowMode(true);
        Host.DeselectExtConnection();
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
    Host.EnablePrepareButtons(false);
    Host.SetStatus(stOK, "");
    FDVFilter = nullptr;
    if (!Host.GetDVDevice(FDVFilter) || !FDVFilter) {
        Host.SetStatus(stError, kStatusNoDVDevice);
        Host.EnablePrepareButtons(true);
        SetCaptureMode(false);
        return;
    }
    const bool playerReady = Host.IsPlayerReady();
    if (playerReady || FCapturePrepared || FFinishing) {
        // The device is still in use; its release clicks "Next" again.
        FCaptureRestartPending = true;
        if (FCapturePrepared)
            FreeCapture();
        if (playerReady)
            Host.StopPlayerForCapture();
        return;
    }
    TCaptureNameResult name = MakeCaptureFileName(Host.CaptureNameInputs());
    Host.ShowFileName(name.FileName);
    if (!name.Ok) {
        Host.SetStatus(stError, name.StatusText);
        Host.EnablePrepareButtons(true);
        SetCaptureMode(false);
        return;
    }
    FCaptureFileName = name.FileName;
    FCapture = MakeCapture(name.FileName, FDVFilter, FCapFileType);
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
        Host.SwitchToPlay();
    }
}

void TCapturePage::buCapturePlayClick()
{
    if (!FCapturePrepared)
        return;
    Host.SetCaptureButtonDown(1);
    Host.EnableCapturePlayPanel(false);
    FCapture->Run();
    Host.SetStatus(stOK, kStatusCapture);
}

void TCapturePage::buCapturePauseClick()
{
    if (!FCapturePrepared)
        return;
    Host.SetCaptureButtonDown(2);
    FCapture->Pause();
    Host.SetStatus(stOK, kStatusCapturePaused);
}

void TCapturePage::buCaptureStopClick()
{
    if (!FCapturePrepared)
        return;
    Host.SetCaptureButtonDown(0);
    FCapture->StopGraph();
    // From here on the object is finishing: no click may reach it any more.
    Retire();
    Host.EnableCaptureButtons(false);
    Host.SetStatus(stOK, kStatusCaptureStopped);
    FCaptureFileReady = true;
}

void TCapturePage::WMCapturePrepared(HRESULT Result)
{
    FCapturePrepared = false;
    if (!FCapture) {
        // The answer of a capture already told to finish: its end follows.
    } else if (Result == S_OK) {
        FCapturePrepared = true;
        Host.WriteSetting("DeviceUID", Host.DeviceUID());
        Host.WriteSetting("DVCapFile", FCaptureFileName);
        buCapturePauseClick();
        Host.EnableCaptureButtons(true);
        Host.SetStatus(stOK, kStatusReadyToCapture);
    } else if (Result == E_NOINTERFACE) {
        Host.SetStatus(stError, kStatusNoDVDevice);
        Host.SelectOptionsPage();
    } else {
        Host.SetStatus(stError, CapturePreparedText(Result, FCaptureFileName, FDVFilter));
    }
    Host.ShowStatusImages(Result == S_OK);
    FResumeOnPrepared = false;
    Host.ResumeWaitingCmdList();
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
        Host.WarnDroppedFrames(kDroppedFramesWarning + std::to_string(Dropped));
    Host.SetCaptureButtonDown(0);
    Host.EnableCaptureButtons(false);
    Host.EnablePrepareButtons(true);
    Host.EnableCapturePlayPanel(true);
    FCaptureFileReady = true;
    Host.ShowStatusImages(false);
    SetCaptureMode(false);
    if (Fault != S_OK)
        Host.SetStatus(stError, CaptureFaultText(Fault));
    AfterCaptureReleased();
    if (Host.CmdListWaiting()) {
        // A restarted preparation resumes the waiting list when it answers, not now.
        if (!FResumeOnPrepared)
            Host.ResumeWaitingCmdList();
        return;
    }
    if (!Captured)
        return;
    const std::string file = Host.ReadSetting("DVCapFile");
    Host.SetPlayFile(file, -1);
    // A capture that a fault ended keeps its file for play, and its red cause stays on the
    // status line: opening the file now would replace it with "Ready for play", and a special
    // AVI for a cut-off capture is the user's choice.
    if (Fault != S_OK)
        return;
    Host.SwitchToPlay();
    // A restarted "Next" prepares the next capture meanwhile: its name stays in the file line.
    if (FCapture)
        Host.ShowFileName(FCaptureFileName);
    std::error_code ec;
    std::filesystem::path linked(file);
    linked.replace_extension(".vnq");
    std::filesystem::remove(linked, ec);
    Host.AskMakeSpecialAVI(file);
}

void TCapturePage::WMDroppedFrames(int32_t Count, bool DiskTooSlow)
{
    Host.ShowDroppedFrames(Count);
    // The capture goes on; the line says why frames go missing (a late count after "Stop"
    // leaves that status alone).
    if (DiskTooSlow && FCapturePrepared)
        Host.SetStatus(stError, kStatusDiskTooSlow);
}

void TCapturePage::WMCaptureTimecode(int Standard, int64_t Time)
{
    Host.ShowCaptureTimecode(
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

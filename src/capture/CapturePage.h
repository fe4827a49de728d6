// The capture page's logic: names each capture file, switches the window between play mode and
// capture mode (the one DV device serves either the player or a capture), releases the player
// or an earlier capture before a new one, drives the capture thread and turns its messages into
// status texts, displays and the dropped-frame warning.
//
// The window owns one TCapturePage, implements ICapturePageHost (widgets, play state, command
// lists, settings) and forwards its buttons and the capture thread's messages to it.
//
// Main thread only. The capture objects are owned here: one in use (FCapture) and at most one
// finishing (told to Finish, destroyed when its WM_CAPTUREFINISHED arrives, so the join is
// immediate and the main thread never waits for the device or the disk). A new capture never
// starts while an earlier one still holds the device: "Next" then waits for its end.
#pragma once

#include "capture/CaptureFileName.h"
#include "engine/StatusKind.h"
#include "platform/desktop/message_loop.h"
#include "platform/graph/filter.h"
#include "platform/graph/hresult.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvane {

inline constexpr int CmdEventPlayToCapture = 41;
inline constexpr int CmdEventCaptureToPlay = 42;

inline constexpr const char *kStatusReadyToCapture = "Ready. Press 'capture'";
inline constexpr const char *kStatusCapture = "Capture";
inline constexpr const char *kStatusCapturePaused = "Capture paused";
inline constexpr const char *kStatusCaptureStopped = "Capture stopped";
inline constexpr const char *kStatusUnknownError = "Unknown error";
inline constexpr const char *kStatusDiskTooSlow =
    "Capture: the disk is too slow, frames are dropped";
inline constexpr const char *kDroppedFramesWarning = "Dropped frames: ";
inline constexpr const char *kCapFileTypeHints[2] = {
    "Single interleaved stream",
    "Two streams, one that contains DV video and another that contains audio"};

// What the page needs of a capture thread (TDVCapture has it all).
class ICaptureRun {
public:
    virtual ~ICaptureRun() = default;
    virtual void Run() = 0;
    virtual void Pause() = 0;
    virtual void StopGraph() = 0;
    virtual void Finish() = 0;
    virtual bool WaitFinished(std::chrono::milliseconds Timeout) = 0;
};

class ICapturePageHost {
public:
    virtual ~ICapturePageHost() = default;
    // Status line: kind 1 red, 2 green; empty clears it.
    virtual void SetStatus(TStatusKind Kind, const std::string &Text) = 0;
    // The device list (see IDVDeviceSource).
    virtual bool GetDVDevice(FilterPtr &Filter) = 0;
    virtual std::string DeviceUID() = 0;
    // The "Save as" dialog's last confirmed name and the options' default folder and name.
    virtual TCaptureNameInputs CaptureNameInputs() = 0;
    // The file-name line.
    virtual void ShowFileName(const std::string &FileName) = 0;
    // "Save as" and "Next"; "Capture" and "Stop"; which of the group "Capture"/"Pause" is down
    // (0 none, 1 Capture, 2 Pause); the panel of "Capture".
    virtual void EnablePrepareButtons(bool Enabled) = 0;
    virtual void EnableCaptureButtons(bool Enabled) = 0;
    virtual void SetCaptureButtonDown(int Which) = 0;
    virtual void EnableCapturePlayPanel(bool Enabled) = 0;
    // The mode indicator ("Play" in the button-text colour, "Capture" in red).
    virtual void ShowMode(bool Capture) = 0;
    // The dropped-frame field: a count (red when not 0), or empty.
    virtual void ShowDroppedFrames(int32_t Count) = 0;
    virtual void ClearDroppedFrames() = 0;
    virtual void ShowCaptureTimecode(const std::string &Text) = 0;
    // The modal warning "Dropped frames: " + count.
    virtual void WarnDroppedFrames(const std::string &Text) = 0;
    // Both status images (DV device and DV AVI).
    virtual void ShowStatusImages(bool Ok) = 0;
    virtual void SelectOptionsPage() = 0;
    // Settings in General\.
    virtual void WriteSetting(const std::string &Name, const std::string &Value) = 0;
    virtual std::string ReadSetting(const std::string &Name) = 0;

    // Play state and player (playback side).
    virtual bool IsPlayerReady() = 0;
    // Play state closed, shuttle stopped, player closed; the player's close must then call
    // TCapturePage::AfterCaptureReleased.
    virtual void StopPlayerForCapture() = 0;
    virtual void SwitchToPlay() = 0;
    virtual void SetPlayFile(const std::string &FileName, int32_t ConnID) = 0;
    // While false the player ignores open, seek and step requests.
    virtual void SetPlayerActive(bool Active) = 0;
    // The play controls, the Open buttons and the connection list.
    virtual void EnablePlayControls(bool Enabled) = 0;
    virtual void DeselectExtConnection() = 0;
    // Command lists: run an event list; resume a waiting run (false when none waits); whether
    // a run waits.
    virtual void RunCmdEvent(int ListID, int StartIndex) = 0;
    virtual bool ResumeWaitingCmdList() = 0;
    virtual bool CmdListWaiting() = 0;
    virtual void AskMakeSpecialAVI(const std::string &FileName) = 0;
};

class TCapturePage {
public:
    using CaptureFactory = std::function<std::unique_ptr<ICaptureRun>(
        const std::string &FileName, FilterPtr Device, uint8_t FileType)>;

    // DVFilter is the window's shared device reference; it must outlive this object.
    TCapturePage(ICapturePageHost &Host, FilterPtr &DVFilter, CaptureFactory MakeCapture);
    ~TCapturePage();

    // File type: the hint of item (-1: none) and the chosen type.
    static std::string CapFileTypeHint(int Item);
    void rgCapFileTypeClick(int Item);
    uint8_t FCapFileType = 0;

    void buCapturePrepareClick(); // "Next"
    void buCapturePlayClick();    // "Capture"
    void buCapturePauseClick();
    void buCaptureStopClick();
    // The player (or an earlier capture) has let go of the device.
    void AfterCaptureReleased();
    // Tells a prepared capture to finish (it keeps its file).
    void FreeCapture();
    bool SetCaptureMode(bool Capture);

    void WMCapturePrepared(HRESULT Result);
    void WMCaptureFinished(int32_t Dropped, bool Captured, HRESULT Fault);
    // DiskTooSlow: the frames were dropped because the disk did not keep up.
    void WMDroppedFrames(int32_t Count, bool DiskTooSlow);
    void WMCaptureTimecode(int Standard, int64_t Time);

    // Exit: tells every capture to finish and waits up to Timeout for each to close its file.
    void FinishForExit(std::chrono::milliseconds Timeout);

    bool CaptureMode() const { return FCaptureMode; }
    bool CapturePrepared() const { return FCapturePrepared; }
    bool HasCapture() const { return FCapture || FFinishing; }
    bool CaptureFileReady() const { return FCaptureFileReady; }
    void ClearCaptureFileReady() { FCaptureFileReady = false; }
    // Set by the playback side when a play file waits for the capture's end.
    bool FPlayAfterCapture = false;

private:
    void Retire();

    ICapturePageHost &FHost;
    CaptureFactory FMakeCapture;
    FilterPtr &FDVFilter;
    std::unique_ptr<ICaptureRun> FCapture;   // preparing or prepared
    std::unique_ptr<ICaptureRun> FFinishing; // told to finish, its end not yet reported
    std::string FCaptureFileName;            // the file of FCapture
    bool FCapturePrepared = false;
    bool FCaptureMode = false;
    bool FCaptureRestartPending = false;
    bool FCaptureFileReady = false;
    // A command-list run that waited for a restarted preparation resumes on its answer.
    bool FResumeOnPrepared = false;
};

// A capture thread (TDVCapture) that posts its messages to Wnd.
std::unique_ptr<ICaptureRun> MakeDVCapture(const std::string &FileName, FilterPtr Device,
                                           uint8_t FileType, HWND Wnd);

// The red status text of a capture that a fault ended (empty for 0).
std::string CaptureFaultText(HRESULT Fault);
// The red status text of a preparation that failed: the system's reason with the file or the
// device it concerns; "Unknown error" only for a result nothing here knows.
std::string CapturePreparedText(HRESULT Result, const std::string &FileName,
                                const FilterPtr &Device);

} // namespace orvane

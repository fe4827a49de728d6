// The window's side of the capture page: its widgets, the "Save as" dialog, settings and status
// line, handed to TCapturePage, and the features a capture hands over to: playback (which
// holds the device while a file plays), the connections, the command lists and the special-AVI
// question. Each arrives as a narrow part from the program (TOrvaneApp).
#pragma once

#include "capture/CapturePage.h"

#include <QColor>
#include <QMessageBox>
#include <QPointer>
#include <functional>

class QFileDialog;
class QTableView;

namespace orvane {

class IDVDeviceSource;
class IStatusLine;
class TCapturePanel;
class TConnectionList;
class TDVPlayer;
class TMainCmdParts;
class TOptCapturePage;
class TTimecodePanel;

// What a capture asks of playback.
class ICapturePlayback {
public:
    virtual bool IsPlayerReady() = 0;
    // The play state closed, the shuttle stopped and the player closed (its close report then
    // hands the device to the capture).
    virtual void StopPlayerForCapture() = 0;
    virtual void SwitchToPlay() = 0;
    virtual void SetPlayFile(const std::string &FileName, int32_t ConnID) = 0;
    virtual void EnablePlayControls(bool Enabled) = 0;
    virtual void ShowStatusImages(bool Ok) = 0;
    virtual TDVPlayer *Player() = 0;
    virtual TConnectionList &Connections() = 0;

protected:
    ~ICapturePlayback() = default;
};

struct TCaptureHostParts {
    QWidget &Window; // parents the dialogs
    TCapturePanel &Panel;
    TOptCapturePage &Options;
    TTimecodePanel &Timecodes;
    QTableView &ConnectionList; // disabled with the play controls
    IStatusLine &Status;
    IDVDeviceSource &Devices;
    TMainCmdParts &Cmd;
    std::function<void()> SelectOptionsPage;
    std::function<void(const std::string &)> AskMakeSpecialAVI;
};

class TCapturePageHostQt : public ICapturePageHost {
public:
    explicit TCapturePageHostQt(TCaptureHostParts Parts);
    // Playback is made after the capture page it asks; the program hands it over at once.
    void SetPlayback(ICapturePlayback &Playback) { FPlayback = &Playback; }

    // "Save as": runs the dialog; true when the user confirmed a name.
    bool RunSaveDialog();
    QFileDialog *sdCapFileName = nullptr; // made at the first "Save as"

    void SetStatus(TStatusKind Kind, const std::string &Text) override;
    bool GetDVDevice(FilterPtr &Filter) override;
    std::string DeviceUID() override;
    TCaptureNameInputs CaptureNameInputs() override;
    void ShowFileName(const std::string &FileName) override;
    void EnablePrepareButtons(bool Enabled) override;
    void EnableCaptureButtons(bool Enabled) override;
    void SetCaptureButtonDown(int Which) override;
    void EnableCapturePlayPanel(bool Enabled) override;
    void ShowMode(bool Capture) override;
    void ShowDroppedFrames(int32_t Count) override;
    void ClearDroppedFrames() override;
    void ShowCaptureTimecode(const std::string &Text) override;
    void WarnDroppedFrames(const std::string &Text) override;
    void ShowStatusImages(bool Ok) override;
    void SelectOptionsPage() override;
    void WriteSetting(const std::string &Name, const std::string &Value) override;
    std::string ReadSetting(const std::string &Name) override;
    bool IsPlayerReady() override;
    void StopPlayerForCapture() override;
    void SwitchToPlay() override;
    void SetPlayFile(const std::string &FileName, int32_t ConnID) override;
    void SetPlayerActive(bool Active) override;
    void EnablePlayControls(bool Enabled) override;
    void DeselectExtConnection() override;
    void RunCmdEvent(int ListID, int StartIndex) override;
    bool ResumeWaitingCmdList() override;
    bool CmdListWaiting() override;
    void AskMakeSpecialAVI(const std::string &FileName) override;

    static QColor DroppedColour() { return QColor(255, 128, 128); }

private:
    void PaintDropped(const QColor &Background);

    ICapturePlayback &Playback();

    TCaptureHostParts FParts;
    TCapturePanel &FP;
    ICapturePlayback *FPlayback = nullptr;
    std::string FDialogFileName; // the last confirmed name; empty until then
    // The dropped-frames warning while it is up: a special-AVI question waits for it.
    QPointer<QMessageBox> FDroppedWarning;
};

} // namespace orvane

// The window's side of the capture page: its widgets, the "Save as" dialog, settings and status
// line, handed to TCapturePage. Play-state operations (player ready, closing it for a capture,
// switching to play, the play controls, connection deselection, command lists, the special-AVI
// question, the status images) are no-ops here until those features of the window land; each
// is marked where it is filled.
#pragma once

#include "capture/unOrvane_CapturePage.h"

#include <QColor>
#include <QMessageBox>
#include <QPointer>

class QFileDialog;

namespace orvane {

class TfmProp;
class TCapturePanel;

class TCapturePageHostQt : public ICapturePageHost {
public:
    TCapturePageHostQt(TfmProp &Window, TCapturePanel &Panel);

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

    TfmProp &W;
    TCapturePanel &P;
    std::string FDialogFileName; // the last confirmed name; empty until then
    // The dropped-frames warning while it is up: a special-AVI question waits for it.
    QPointer<QMessageBox> FDroppedWarning;
};

} // namespace orvane

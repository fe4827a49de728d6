// What the command lists and the On/Off switch act on: the window's transport, capture page,
// play state and player. The window owns one; main thread only.
#pragma once

#include "panel/unOrvane_CmdLists.h"
#include "panel/unOrvane_OnOff.h"

#include <string>

namespace orvane {

class TfmProp;

class TMainCmdActions final : public ICmdActions, public IPlayerOutput {
public:
    explicit TMainCmdActions(TfmProp &Window) : W(Window) {}

    void SendDVTransportMode(int32_t Mode) override;
    void buCaptureSavePrepareClick() override;
    void buCapturePrepareClick() override;
    void buCapturePlayClick() override;
    void buCaptureStopClick() override;
    void buOpenStartPlayFileClick() override;
    void buPlayClick() override;
    void SwitchToPlay() override;
    void OpenPlayFile(const std::string &FileName) override;
    bool CaptureFileReady() override;

    void SetTrackOnly(bool TrackOnly) override;
    void SetOutput(bool BoundDevice) override;
    bool CaptureMode() override;
    bool RewindWhenStop() override;
    void ApplyShiftFromEdit() override;

private:
    TfmProp &W;
};

} // namespace orvane

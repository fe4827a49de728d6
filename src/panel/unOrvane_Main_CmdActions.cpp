// What the command lists and the On/Off switch act on: the window's transport, capture page,
// play state and player.
#include "panel/unOrvane_Main_CmdActions.h"

#include "panel/pages/CapturePanel.h"
#include "panel/unOrvane_Main.h"
#include "panel/unOrvane_Main_Cmd.h"

#include <QToolButton>

namespace orvane {

void TMainCmdActions::SendDVTransportMode(int32_t Mode)
{
    W.DVTransport().SendDVTransportMode(Mode);
}
void TMainCmdActions::buCaptureSavePrepareClick()
{
    W.buCaptureSavePrepareClick();
}
void TMainCmdActions::buCapturePrepareClick()
{
    W.CapturePage().buCapturePrepareClick();
}
void TMainCmdActions::buCapturePlayClick()
{
    W.CapturePage().buCapturePlayClick();
    W.paCapture->buCapturePlay->setChecked(W.CapturePage().CapturePrepared());
}
void TMainCmdActions::buCaptureStopClick()
{
    W.CapturePage().buCaptureStopClick();
}
void TMainCmdActions::buOpenStartPlayFileClick()
{
    W.PlayUI().buOpenStartPlayFileClick();
}
void TMainCmdActions::buPlayClick()
{
    W.PlayUI().Play().buPlayClick();
}
void TMainCmdActions::SwitchToPlay()
{
    W.PlayUI().Play().SwitchToPlay();
}
void TMainCmdActions::OpenPlayFile(const std::string &FileName)
{
    W.PlayUI().Play().SetPlayFile(FileName, -1);
    W.PlayUI().Play().SwitchToPlay();
}
bool TMainCmdActions::CaptureFileReady()
{
    return W.CapturePage().CaptureFileReady();
}

void TMainCmdActions::SetTrackOnly(bool TrackOnly)
{
    if (TDVPlayer *player = W.Core().Player())
        player->SetTrackOnly(TrackOnly);
}
void TMainCmdActions::SetOutput(bool BoundDevice)
{
    if (TDVPlayer *player = W.Core().Player())
        player->SetOutput(BoundDevice ? W.PlayUI().DeviceList().FDVDevice() : nullptr);
}
bool TMainCmdActions::CaptureMode()
{
    return W.CapturePage().CaptureMode();
}
bool TMainCmdActions::RewindWhenStop()
{
    return W.PlayUI().Rewind().RewindWhenStop;
}
void TMainCmdActions::ApplyShiftFromEdit()
{
    W.Core().Host().Timecodes().ApplyShiftFromEdit();
}

void TfmProp::ConnectCmdActions()
{
    FCmdActions = std::make_unique<TMainCmdActions>(*this);
    FCmdParts->SetCmdActions(FCmdActions.get());
    FCmdParts->SetPlayerOutput(FCmdActions.get());
}

} // namespace orvane

// What the command lists act on: the play commands, the capture page and the tape transport.
#include "panel/unOrvane_Main_CmdActions.h"

#include "capture/unOrvane_CapturePage.h"
#include "capture/unOrvane_DVTransport.h"
#include "panel/CapturePageHost.h"
#include "panel/pages/CapturePanel.h"
#include "panel/unOrvane_Main_Play.h"

#include <QToolButton>

namespace orvane {

void TMainCmdActions::SendDVTransportMode(int32_t Mode)
{
    Transport.SendDVTransportMode(Mode);
}
void TMainCmdActions::buCaptureSavePrepareClick()
{
    if (CaptureHost.RunSaveDialog())
        Capture.buCapturePrepareClick();
}
void TMainCmdActions::buCapturePrepareClick()
{
    Capture.buCapturePrepareClick();
}
void TMainCmdActions::buCapturePlayClick()
{
    Capture.buCapturePlayClick();
    // Its down state is the page's to set, not the click's.
    CapturePanel.buCapturePlay->setChecked(Capture.CapturePrepared());
}
void TMainCmdActions::buCaptureStopClick()
{
    Capture.buCaptureStopClick();
}
void TMainCmdActions::buOpenStartPlayFileClick()
{
    Play.buOpenStartPlayFileClick();
}
void TMainCmdActions::buPlayClick()
{
    Play.buPlayClick();
}
void TMainCmdActions::SwitchToPlay()
{
    Play.SwitchToPlay();
}
void TMainCmdActions::OpenPlayFile(const std::string &FileName)
{
    Play.OpenPlayFile(FileName);
}
bool TMainCmdActions::CaptureFileReady()
{
    return Capture.CaptureFileReady();
}

} // namespace orvane

// What the command lists act on: the play commands, the capture page and the tape transport.
#include "panel/MainCmdActions.h"

#include "capture/CapturePage.h"
#include "capture/DVTransport.h"
#include "panel/CapturePageHostQt.h"
#include "panel/PlayUI.h"
#include "panel/pages/CapturePanel.h"

#include <QToolButton>

namespace orvane {

void TMainCmdActions::SendDVTransportMode(int32_t Mode)
{
    FTransport.SendDVTransportMode(Mode);
}
void TMainCmdActions::buCaptureSavePrepareClick()
{
    if (FCaptureHost.RunSaveDialog())
        FCapture.buCapturePrepareClick();
}
void TMainCmdActions::buCapturePrepareClick()
{
    FCapture.buCapturePrepareClick();
}
void TMainCmdActions::buCapturePlayClick()
{
    FCapture.buCapturePlayClick();
    // Its down state is the page's to set, not the click's.
    FCapturePanel.buCapturePlay->setChecked(FCapture.CapturePrepared());
}
void TMainCmdActions::buCaptureStopClick()
{
    FCapture.buCaptureStopClick();
}
void TMainCmdActions::buOpenStartPlayFileClick()
{
    FPlay.buOpenStartPlayFileClick();
}
void TMainCmdActions::buPlayClick()
{
    FPlay.buPlayClick();
}
void TMainCmdActions::SwitchToPlay()
{
    FPlay.SwitchToPlay();
}
void TMainCmdActions::OpenPlayFile(const std::string &FileName)
{
    FPlay.OpenPlayFile(FileName);
}
bool TMainCmdActions::CaptureFileReady()
{
    return FCapture.CaptureFileReady();
}

} // namespace orvane

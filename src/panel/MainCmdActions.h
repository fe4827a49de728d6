// What the command lists act on: the play commands, the capture page and the tape transport,
// each handed over by the program (TOrvaneApp). Main thread only.
#pragma once

#include "panel/CmdLists.h"

#include <string>

namespace orvane {

class IPlayCommands;
class TCapturePage;
class TCapturePageHostQt;
class TCapturePanel;
class TDVTransport;

class TMainCmdActions final : public ICmdActions {
public:
    TMainCmdActions(IPlayCommands &Play, TCapturePage &Capture, TCapturePageHostQt &CaptureHost,
                    TCapturePanel &CapturePanel, TDVTransport &Transport)
        : FPlay(Play), FCapture(Capture), FCaptureHost(CaptureHost), FCapturePanel(CapturePanel),
          FTransport(Transport)
    {
    }

    void SendDVTransportMode(int32_t Mode) override;
    // "Save as": the dialog, then "Next" when a name was confirmed.
    void buCaptureSavePrepareClick() override;
    void buCapturePrepareClick() override;
    void buCapturePlayClick() override;
    void buCaptureStopClick() override;
    void buOpenStartPlayFileClick() override;
    void buPlayClick() override;
    void SwitchToPlay() override;
    void OpenPlayFile(const std::string &FileName) override;
    bool CaptureFileReady() override;

private:
    IPlayCommands &FPlay;
    TCapturePage &FCapture;
    TCapturePageHostQt &FCaptureHost;
    TCapturePanel &FCapturePanel;
    TDVTransport &FTransport;
};

} // namespace orvane

// The command lists, custom command buttons, output On/Off switch and On/Off hot key, on the
// window's pages. The program (TOrvaneApp) owns one and runs its start-up steps.
//
// The commands act through ICmdActions, which the play state and the capture page implement
// (SetCmdActions); until then commands that need them do nothing. The switch reaches the player
// through IPlayerOutput (SetPlayerOutput). Hot-key presses arrive through the native event
// filter installed on the application, on the main thread.
#pragma once

#include "panel/CmdLists.h"
#include "panel/HotKeyManager.h"
#include "panel/HotKeyNativeFilter.h"
#include "panel/OnOffSwitch.h"
#include "panel/QtDeferredCalls.h"
#include "panel/unOrvane_HotKey.h"

#include <array>
#include <memory>
#include <vector>

class QSystemTrayIcon;
class QToolButton;

namespace orvane {

class IStatusLine;
class TControlAVIPage;
class TControlDVPage;
class TOptCmdPage;
class TOptHotKeyPage;
class TTopBar;

struct TMainCmdPages {
    TTopBar &Top; // gets the On/Off switch
    TControlAVIPage &ControlAVI;
    TControlDVPage &ControlDV;
    TOptCmdPage &OptCmd;
    TOptHotKeyPage &OptHotKey;
    QSystemTrayIcon *Tray; // its icon shows the switch; null: none
    IStatusLine &Status;
};

class TMainCmdParts : private ICmdActions {
public:
    // SwitchedOff and OnOffHotKey are the stored state the switch and the hot key keep.
    TMainCmdParts(TMainCmdPages Pages, bool &SwitchedOff, uint32_t &OnOffHotKey);
    ~TMainCmdParts();

    // Start-up steps.
    void FillHotKeyCombo();
    void InitCmdTrees();
    void SetOnOffHotKey(uint32_t HotKey);

    void RunCmdEvent(int ListID, int StartIndex) { FCmdLists.RunCmdEvent(ListID, StartIndex); }
    // The last step of WMCapturePrepared, WMCaptureFinished and PlayerOpened.
    void ResumeCmdRun() { FCmdLists.Resume(); }

    void buHkSetClick();
    void buHkClearClick();
    void HotKeyManHotKeyPressed(uint32_t HotKey);
    void buOnOffClick();
    void SwitchOn();

    void SetCmdActions(ICmdActions *Actions) { FTarget = Actions; }
    void SetPlayerOutput(IPlayerOutput *Output) { FOnOff.SetPlayerOutput(Output); }

    TCmdLists &Lists() { return FCmdLists; }
    // Lists fired from automation calls run from here, after the call has returned.
    IDeferredCalls &Deferred() { return FDeferred; }
    THotKeyManager &HotKeyMan() { return FHotKeyMan; }
    TOnOffHotKey &OnOffHotKey() { return FOnOffHotKey; }
    TOnOffSwitch &Switch() { return FOnOff; }

    QToolButton *buOnOff = nullptr;
    // buCmd11, 12, 13 (control page's bottom bar), buCmd21, 22, 23 (DV page).
    std::array<QToolButton *, 6> buCmd{};

private:
    // ICmdActions, forwarded to the target.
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

    void BuildButtons();
    void ShowHotKeyStatus();
    void ShowOnOff();

    TMainCmdPages FPages;
    uint32_t &FStoredHotKey;
    ICmdActions *FTarget = nullptr;
    TCmdLists FCmdLists;
    THotKeyManager FHotKeyMan;
    TOnOffHotKey FOnOffHotKey{FHotKeyMan};
    THotKeyNativeFilter FNativeFilter{FHotKeyMan};
    TOnOffSwitch FOnOff;
    std::vector<TKeyComboItem> FKeys;
    TQtDeferredCalls FDeferred;
};

} // namespace orvane

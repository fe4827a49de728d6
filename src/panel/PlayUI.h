// The playback feature: the "AVI file" page, the "DV Device" tab, the editor options, the status
// images and the speed keys, forwarded to the play logic (TPlayControl) and the device list
// (TDVDeviceList) that this object owns. The play commands of the command lists and the output
// switch reach it through IPlayCommands and IPlayerOutput.
//
// Owned by the program (TOrvaneApp); every member runs on the main thread. The DV devices' own
// threads (the virtual-devices folder watcher, the udev monitor) are owned by dv::DVDevices, made
// when the window creates its device watcher and freed with this object, after the player.
#pragma once

#include "capture/DVDeviceSource.h"
#include "connections/SyncParams.h"
#include "connections/Timecodes.h"
#include "panel/CapturePageHostQt.h"
#include "panel/ConnectionPlayStateAdapter.h"
#include "panel/DVDeviceList.h"
#include "panel/OnOffSwitch.h"
#include "panel/PlayControl.h"
#include "platform/desktop/message_loop.h"
#include "platform/dv/dv_devices.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QAbstractButton;
class QAction;
class QFileDialog;
class QFrame;
class QKeyEvent;
class QLabel;

namespace orvane {

class ICapturePageHost;
class IStatusLine;
class TCapturePage;
class TCapturePanel;
class TControlAVIPage;
class TEditorOptionsBox;
class TMainCmdParts;
class TMainCore;
class TOptDVDevicePage;
class TOptGeneralPage;
class TOptionBindings;
class TTimecodePanel;

// The play commands of the command lists.
class IPlayCommands {
public:
    virtual void buOpenStartPlayFileClick() = 0; // the "Open" dialog
    virtual void buPlayClick() = 0;
    virtual void SwitchToPlay() = 0;
    // Makes FileName the play file of no connection, then SwitchToPlay.
    virtual void OpenPlayFile(const std::string &FileName) = 0;

protected:
    ~IPlayCommands() = default;
};

// What playback works with: the window's widgets it fills and the features it hands over to.
struct TPlayUIParts {
    QWidget &Window; // holds the hidden shortcuts and parents the open dialog
    TControlAVIPage &Page;
    TOptDVDevicePage &DeviceTab;
    TOptGeneralPage &GeneralTab; // gets the editor options
    TCapturePanel &CapturePanel; // its file-name line is the play file's too
    TTimecodePanel &Timecodes;
    QFrame &StatusPanel; // gets the status images
    QAbstractButton &AVIPageButton;
    IStatusLine &Status;
    EventWindow &Events;
    TOptionBindings &Options;
    MessageLoop &Loop;
    TMainCore &Core;
    TCapturePage &Capture;
    ICapturePageHost &CaptureHost;
    TMainCmdParts &Cmd;
};

// The window's timecode view is this object too: the edits are the timecode panel's, the
// position bar, the shuttle and the play controls that the Shift lock disables are here.
class TPlayUI : public QObject,
                public IPlayView,
                public ITimecodeView,
                public IPlayCommands,
                public IPlayerOutput,
                public ICapturePlayback {
public:
    TPlayUI(TPlayUIParts Parts, dv::DVDevicesOptions Devices);
    ~TPlayUI() override;

    TPlayControl &Play() { return *FPlay; }
    TDVDeviceList &DeviceList() { return *FDeviceList; }
    dv::DVDevices *Devices() { return FDevices.get(); }
    // The device list as the device of transport and capture.
    IDVDeviceSource &DeviceSource() { return FSource; }
    // The play state as the connections read it; a chosen connection's DV file opens here.
    IMainPlayState &MainPlayState() { return FMainState; }
    // "Rewind when stop" as the sync engine follows it: the one copy the controls set.
    TRewindParams &Rewind();

    // Start-up and Exit steps of the window.
    void ResetPlayState();
    void AttachEngine(); // the player and the shuttle timers exist
    void HandWin2KCompToPlayer();
    void CreateDeviceWatcher(); // makes the devices, the watcher, and fills the list
    void FreeDeviceWatcher();   // the watcher and the list's enumeration; the player is detached

    // The speed keys: true when the key set a speed.
    bool FormKeyDown(QKeyEvent *Event);
    void FormKeyUp(QKeyEvent *Event);

    // IPlayCommands
    void buOpenStartPlayFileClick() override;
    void buPlayClick() override;
    void SwitchToPlay() override;
    void OpenPlayFile(const std::string &FileName) override;

    // IPlayerOutput
    void SetTrackOnly(bool TrackOnly) override;
    void SetOutput(bool BoundDevice) override;
    bool CaptureMode() override;
    bool RewindWhenStop() override;
    void ApplyShiftFromEdit() override;

    // ICapturePlayback: the play state closed, the shuttle stopped and the player closed (its
    // close report then hands the device to the capture); both status images; the play
    // controls and Open buttons.
    bool IsPlayerReady() override;
    void StopPlayerForCapture() override;
    void SetPlayFile(const std::string &FileName, int32_t ConnID) override;
    void ShowStatusImages(bool Ok) override;
    void EnablePlayControls(bool Enabled) override;
    TDVPlayer *Player() override;
    TConnectionList &Connections() override;
    // The open dialog, made at first use.
    QFileDialog *odPlayFileName();

    QLabel *imDVStat = nullptr;
    QLabel *imAVIStat = nullptr;
    TEditorOptionsBox *EditorOptions = nullptr;
    std::array<QAction *, 6> miVK{};

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // IPlayView
    int SpeedBarPosition() override;
    void SetSpeedBar(int Position) override;
    int PositionBarPosition() override;
    void SetPositionBar(int Position) override;
    void ShowPlayFile(const std::string &FileName) override;
    void SetStatus(TStatusKind Kind, const std::string &Text) override;
    void SetStatusImage(bool Ok, int Which) override;
    bool StopWhenRelease() override;
    bool PlayCtrlsEnabled() override;
    bool AVIControlDown() override;
    void AfterPlayerRelease() override;
    void ResumeCmdList() override;
    void DisableCaptureButtons() override;
    bool LockShiftDown() override;
    void ApplyShiftEdit() override;
    void LockShiftForConnection(int32_t Code, const TDVPlayerFileInfo &Request) override;

public:
    // ITimecodeView
    void ShowTimecode(TTimecodeKind Kind) override;
    void ShowPositionBar(RefTime DVTime) override;
    void ShowShiftLock(bool Locked) override;
    void StopShuttle() override;
    void LeaveEdit() override;

private:
    // Nobody sees a window hidden in the notification area or minimized: while a file plays,
    // the times and the bar it would lay out and paint at every frame are only noted then, and
    // the newest are shown the moment the window is seen again.
    bool DisplaysSeen() const;
    void ShowUnseenDisplays();
    void ShowUnseenBar();
    uint8_t FUnseenKinds = 0; // bit per TTimecodeKind
    bool FUnseenBar = false;

    // The play controls are usable unless a capture holds them or the Shift is locked.
    void ShowPlayCtrlsEnabled();
    bool FCaptureAllowsPlay = true;
    bool FShiftLocked = false;

    void Build(TOptionBindings &Options);
    void Connect();

    // The device list as the window's device of transport and capture.
    class TListSource : public IDVDeviceSource {
    public:
        explicit TListSource(TPlayUI &UI) : UI(UI) {}
        bool GetDVDevice(FilterPtr &Filter) override;
        std::string DeviceUID() const override;

    private:
        TPlayUI &UI;
    };

    TPlayUIParts FP;
    TControlAVIPage &FPage;
    MessageLoop &FLoop;
    TMainCore &FCore;
    dv::DVDevicesOptions FDevicesOptions;
    std::unique_ptr<dv::DVDevices> FDevices;
    std::unique_ptr<TPlayControl> FPlay;
    std::unique_ptr<TDVDeviceList> FDeviceList;
    TListSource FSource{*this};

    class TMainState final : public IMainPlayState {
    public:
        explicit TMainState(TPlayUI &UI) : UI(UI) {}
        bool IsPlayerReady() override;
        TDVStandard PlayStandard() override;
        std::string PlayFile() override;
        void PlayConnectionFile(const TConnectionInfo &Info) override;

    private:
        TPlayUI &UI;
    };
    TMainState FMainState{*this};
    QFileDialog *FOpenDialog = nullptr;
};

// The preset key of a key event, by the key's place on the keyboard.
TSpeedKey SpeedKeyOf(const QKeyEvent *Event);
TKeyModifiers ModifiersOf(const QKeyEvent *Event);

} // namespace orvane

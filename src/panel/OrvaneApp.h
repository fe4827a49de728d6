// The control panel as a program: the main window, which hosts the pages and the shared panels,
// and the features that fill the pages, owned here as peers. A feature is its logic, its page
// and its settings bindings; it gets its collaborators as narrow parts when it is made, and no
// feature reaches another through the window. Start-up and Exit run in one place (TMainCore,
// whose steps are the hooks below), so the order in which the features are made, started,
// stopped and freed is written down here and nowhere else.
//
// Everything here runs on the main thread. The player's terminal thread, the fast shuttle
// timer's worker, the device watchers, the special-AVI generator and the hiding worker are
// owned by the features that start them and joined when those are freed.
#pragma once

#include "capture/CapturePage.h"
#include "capture/DVDeviceSource.h"
#include "capture/DVTransport.h"
#include "connections/ConnectionWindowHiding.h"
#include "connections/unOrvane_HideVW.h"
#include "engine/WindowMessages.h"
#include "panel/MainCore.h"
#include "panel/OptionBindings.h"
#include "panel/PlayUI.h"
#include "panel/SettingsProblems.h"
#include "panel/fmProp.h"
#include "platform/automation/qt_timer_clock.h"
#include "platform/desktop/message_loop.h"
#include "platform/desktop/qt_message_loop.h"
#include "platform/dv/dv_devices.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class TAVIGenPage;
class TCapturePageHostQt;
class TMainCmdActions;
class TMainCmdParts;

class TOrvaneApp final : private TMainHooks, private IMainWindowEvents {
public:
    struct Options {
        std::vector<std::string> Params; // the command line after the program name
        std::filesystem::path FilterCatalog;
        std::string ProgramFolder;
        // Whether a notification area is there; unset: ask the desktop.
        std::optional<bool> TrayAvailable;
        // Where the DV devices come from (tests: a virtual-devices folder, no FireWire).
        dv::DVDevicesOptions Devices;
        // Where the priority class goes (the program: the system's; tests: a recording one);
        // none: the process keeps the priority it started with.
        desktop::IProcessPriority *Priority = nullptr;
    };
    // Makes the window and the features and runs the whole start-up; the window is shown when
    // "/show" was the first parameter or when there is no notification area to reach it from.
    explicit TOrvaneApp(Options Opts);
    ~TOrvaneApp() override;
    TOrvaneApp(const TOrvaneApp &) = delete;
    TOrvaneApp &operator=(const TOrvaneApp &) = delete;

    // Exit: the menu's "Exit", SIGTERM and the end of the session.
    void Exit() { FWindow.Exit(); }

    TfmProp &Window() { return FWindow; }
    TMainCore &Core() { return FCore; }
    IOrvaneTransport &Transport() { return FCore.Transport(); }
    // The main thread's handlers of the workers' messages and the player's events.
    EventWindow &Events() { return FEvents; }
    const TOptionBindings &OptionBindings() const { return FOptionControls; }

    // The features.
    TPlayUI &PlayUI() { return *FPlayUI; }
    TAVIGenPage &AVIGen() { return *FAVIGen; }
    TCapturePage &CapturePage() { return *FCapturePage; }
    TCapturePageHostQt &CaptureHost() { return *FCaptureHost; }
    TDVTransport &DVTransport() { return *FDVTransport; }
    TMainCmdParts &CmdParts() { return *FCmdParts; }
    // The worker that moves the clients' video windows off screen and back; Exit brings back
    // every window it still keeps hidden.
    THideVWWorker &HideVW() { return *FHideVW; }

    // "Offer the special AVI for this file": the capture page asks it when a capture wrote a
    // file, the play state when a DV file whose linked project file lacks the special-AVI mark
    // was chosen for play. A missing file is not offered; "Yes" fills the "Special AVI file"
    // page from the file and runs its Make. It shows a modal dialog.
    void AskMakeSpecialAVI(const std::string &DVFile);

    // The device of transport and capture: the device list's, unless another source was
    // plugged in (tests: a fixed device). Until one is there every command reports
    // "No DV Device".
    void SetDVDeviceSource(IDVDeviceSource *Source) { FDeviceSlot.Source = Source; }
    IDVDeviceSource *DVDeviceSource() const { return FDeviceSlot.Source; }
    // The device reference shared by transport, capture and playback.
    FilterPtr FDVFilter;

private:
    // IMainWindowEvents
    void FormClose() override;
    void SwitchOn() override;
    bool FormKeyDownSpeed(QKeyEvent *Event) override;
    void FormKeyUpSpeed(QKeyEvent *Event) override;

    // TMainHooks: the start-up and Exit steps, each the step of the feature named.
    void ShowFirstPages() override;
    void ResetPlayState() override;
    void BindPlayerEvents(TDVPlayer &Player) override;
    void ResetDeviceAndRewind() override;
    void FillHotKeyCombo() override;
    void LoadCmdLists() override;
    IOptionControls &OptionControls() override { return FOptionControls; }
    void SetOnOffHotKey(uint32_t HotKey) override;
    void RestorePlacement() override;
    void HandWin2KCompToPlayer() override;
    void ShowVersionInAbout() override;
    void CreateDeviceWatcher() override;
    void cbOPTPriorityChange() override;
    void ShowCapFileTypeHint() override;
    void ShowTrayIcon() override;
    void RunCmdEvent(int ListID, int StartIndex) override;
    IDeferredCalls *DeferredCalls() override;
    void AdjustTimecodeLayout() override;
    void LayoutSpeedTicks() override;
    void SavePlacement() override;
    void FreeDeviceWatcher() override;
    void UnbindPlayerEvents(TDVPlayer &Player) override;
    bool IsPlayerReady() override;
    bool CapturePrepared() override;
    void FinishCapture() override;
    void RestoreHiddenWindows() override;
    TMainConnectionsViews ConnectionsViews() override;
    uint32_t ScreenRefreshMs() const;
    void UnbindConnections() override;

    // The features, made in this order.
    void MakeCapture();
    void MakeAVIGen();
    void MakePlayback();
    void ConnectOptions();
    void BindConnections();

    // The device source the transport and the capture ask; it follows SetDVDeviceSource.
    struct TDeviceSlot final : IDVDeviceSource {
        bool GetDVDevice(FilterPtr &Filter) override;
        std::string DeviceUID() const override;
        IDVDeviceSource *Source = nullptr;
    };

    // The order of the members is the order of their lives; the rules it keeps:
    // 1. The loop, the clock and the option bindings come before everything that uses them.
    // 2. The core comes before the features: they are made with its remembered state (device,
    //    switch, hot key) and reach its player and connections host, which live from its
    //    FormCreate to its FormDestroy. The destructor runs FormDestroy first, so the player
    //    is closed and the host freed while every feature is still there.
    // 3. The window comes before the features that fill its pages and is freed after them.
    // 4. The event window outlives every feature that handles its events (the destructor clears
    //    its handlers once the core has stopped); the special-AVI page, which reports to it, is
    //    freed before it (a running generation is broken).
    // 5. The hiding worker is joined after the core's Exit steps, which queue the last
    //    restores on it, and after the hiding helper that starts its jobs.
    // Within the features, each is freed before the features it asks; the two made in another
    // order than they are freed say so.
    Options FOptions;
    desktop::QtMessageLoop FLoop;
    platform::QtTimerClock FClock;
    TOptionBindings FOptionControls;
    TMainCore FCore;
    TfmProp FWindow;
    EventWindow FEvents{FLoop};
    std::unique_ptr<THideVWWorker> FHideVW = std::make_unique<THideVWWorker>();
    // The connections' video windows moved off screen and back as their rows ask, on FHideVW's
    // worker; bound to the host's table and records while bound.
    TConnectionWindowHiding FHiding{*FHideVW};
    // Settings that cannot be read or saved show on the status line.
    std::unique_ptr<TSettingsProblems> FSettingsProblems;
    TDeviceSlot FDeviceSlot;
    std::unique_ptr<TDVTransport> FDVTransport;
    std::unique_ptr<TMainCmdParts> FCmdParts;
    std::unique_ptr<TAVIGenPage> FAVIGen;
    // Playback is made after the capture (it is handed the capture page) but freed after it:
    // the capture asks it up to the capture's end.
    std::unique_ptr<TPlayUI> FPlayUI;
    std::unique_ptr<TCapturePageHostQt> FCaptureHost;
    std::unique_ptr<TCapturePage> FCapturePage;
    // What the command lists act on; the destructor has the lists let go of it first.
    std::unique_ptr<TMainCmdActions> FCmdActions;
};

} // namespace orvane

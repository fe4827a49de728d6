// The program's life cycle without its widgets: what start-up makes and in which order, what
// Exit saves and frees and in which order, the decoder check, and the loading and saving of the
// settings. The program (TOrvaneApp) owns one and implements TMainHooks, each hook the step of
// one feature, called where it belongs. Every hook is pure: a step left out does not compile.
//
// Everything here runs on the main thread. The player's terminal thread and the fast shuttle
// timer's worker are owned by the player and the timer, which the core frees at Exit.
#pragma once

#include "connections/ConnectionParts.h"
#include "connections/ConnectionsHost.h"
#include "connections/unOrvaneTransport.h"
#include "engine/unOrvane_DVPlayer.h"
#include "engine/unOrvane_Timers.h"
#include "panel/ConnectionParamsRegStorage.h"
#include "panel/ConnectionPlayStateAdapter.h"
#include "panel/unOrvane_RegUtils.h"
#include "platform/automation/timer.h"
#include "platform/desktop/message_loop.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

inline constexpr const char *DecoderFilterName = "Orvane Video Decoder";

// Command lists the window runs itself.
inline constexpr int cmdListOnStart = 31;
inline constexpr int cmdListOnClose = 32;

// What the program hands the connections host; a null pointer part is left out.
struct TMainConnectionsViews {
    IMainPlayState &PlayState;
    ITimecodeView &TimecodeView;
    IDeferredCalls *Deferred = nullptr;
    IConnectionWindowHiding *Hiding = nullptr;
    std::function<void(const std::string &)> ShowError = {};
    uint32_t DisplayIntervalMs = 0; // see TConnectionsHostParts
};

class TMainHooks : public IConnectionCommandEvents {
public:
    virtual ~TMainHooks() = default;

    // Start-up, in the order the core calls them.
    virtual void ShowFirstPages() = 0; // outer and inner pages, tab headers, menu tags
    virtual void ResetPlayState() = 0; // play state closed, no capture, no waiting list
    virtual void BindPlayerEvents(TDVPlayer &Player) = 0;
    virtual void ResetDeviceAndRewind() = 0; // no bound device, play mode, rewind defaults
    virtual void FillHotKeyCombo() = 0;
    virtual void LoadCmdLists() = 0; // sets up the command trees and loads the lists
    virtual IOptionControls &OptionControls() = 0;
    virtual void SetOnOffHotKey(uint32_t HotKey) = 0; // registers it and shows its status
    virtual void RestorePlacement() = 0;
    virtual void HandWin2KCompToPlayer() = 0;
    virtual void ShowVersionInAbout() = 0;
    virtual void CreateDeviceWatcher() = 0; // and fills the device list
    virtual void cbOPTPriorityChange() = 0;
    virtual void ShowCapFileTypeHint() = 0;
    virtual void ShowTrayIcon() = 0;
    // RunCmdEvent comes from IConnectionCommandEvents. The lists that connection events fire
    // are run through these deferred calls, after the automation call has returned; without
    // them such lists are not run.
    virtual IDeferredCalls *DeferredCalls() = 0;
    virtual void AdjustTimecodeLayout() = 0;
    virtual void LayoutSpeedTicks() = 0;

    // Exit.
    virtual void SavePlacement() = 0;
    virtual void FreeDeviceWatcher() = 0;
    virtual void UnbindPlayerEvents(TDVPlayer &Player) = 0;
    virtual bool IsPlayerReady() = 0;
    virtual bool CapturePrepared() = 0;
    virtual void FinishCapture() = 0;
    virtual void RestoreHiddenWindows() = 0; // the clients' windows the program moved off screen

    // The connections host's views, asked for once when start-up makes the host; at Exit the
    // window lets go of the host just before it is freed.
    virtual TMainConnectionsViews ConnectionsViews() = 0;
    virtual void UnbindConnections() = 0;
};

class TMainCore {
public:
    struct Options {
        std::filesystem::path FilterCatalog; // the registered filters' folder
        std::string ProgramFolder;           // where the registration program starts
    };
    TMainCore(TMainHooks &Hooks, MessageLoop &Loop, platform::TimerClock &Clock, Options Opts);
    ~TMainCore();
    TMainCore(const TMainCore &) = delete;
    TMainCore &operator=(const TMainCore &) = delete;

    // Params are the command-line parameters after the program name.
    void FormCreate(const std::vector<std::string> &Params);
    // The window closes at Exit: the "On Close" list, then every setting in one store write.
    // Runs once; later calls do nothing.
    void FormClose();
    // Frees what start-up made, the player's events unbound before its file is closed and the
    // file closed before the timers go. Runs once; the destructor runs it when nobody did.
    void FormDestroy();

    void EnsureDecoderRegistered();
    void LoadSettings();
    void SaveSettings();

    // The "Default" sync edits changed: they reach the connection parameters.
    void edSyncOffsetChange(int32_t Value);
    void edSyncSensitivityChange(int32_t Value);

    bool ShowAtStart() const { return FShowAtStart; }
    bool ShuttingDown() const { return FDestroying; }
    TConnectionRecords &Connections() { return FHost->Records(); }
    TConnectionsHost &Host() { return *FHost; }
    IOrvaneTransport &Transport() { return *SelfTransport; }
    TDVPlayer *Player() { return FPlayer.get(); }

    bool FSwitchedOff = false;
    std::string DeviceUID; // the remembered DV device
    // Set when a first start chose the virtual deck itself: Exit stores it, so that the next
    // start, which finds settings, does not come up without a device.
    bool FFirstStartDevice = false;
    uint32_t FOnOffHotKey = 0; // 0: none
    int32_t SelfConnID = -1;
    std::unique_ptr<TSeekTimer> FSeekTimer;
    std::unique_ptr<TSeekTimer2> FSeekTimer2;

private:
    TMainHooks &FHooks;
    MessageLoop &FLoop;
    platform::TimerClock &FClock;
    Options FOptions;
    bool FShowAtStart = false;
    bool FClosed = false;
    bool FDestroying = false;
    bool FDestroyed = false;
    std::unique_ptr<TConnectionPlayStateAdapter> FPlayState;
    TConnectionParamsRegStorage FParamsStorage;
    // Made after the player it drives, freed before it.
    std::unique_ptr<TConnectionsHost> FHost;
    // The window's own client: it serves its calls through the host in-process and is never
    // on the bus.
    std::unique_ptr<TOrvaneTransport> SelfTransport;
    std::unique_ptr<TDVPlayer> FPlayer;
};

} // namespace orvane

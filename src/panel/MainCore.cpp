#include "panel/MainCore.h"

#include "connections/Orvane_Config_TLB.h"
#include "platform/desktop/filter_catalog.h"
#include "platform/logging/log.h"

#include <unistd.h>

namespace orvane {

TMainCore::TMainCore(TMainHooks &Hooks, MessageLoop &Loop, platform::TimerClock &Clock,
                     Options Opts)
    : FHooks(Hooks), FLoop(Loop), FClock(Clock), FOptions(std::move(Opts))
{
}

TMainCore::~TMainCore()
{
    FormDestroy();
}

void TMainCore::FormCreate(const std::vector<std::string> &Params)
{
    FSwitchedOff = false;
    // Only an exact "/show" as the first parameter shows the window.
    FShowAtStart = !Params.empty() && Params.front() == "/show";
    EnsureDecoderRegistered();
    FHooks.ShowFirstPages();
    FHooks.ResetPlayState();

    FSeekTimer = std::make_unique<TSeekTimer>(FClock);
    FSeekTimer2 = std::make_unique<TSeekTimer2>();

    FPlayer = std::make_unique<TDVPlayer>(FLoop);
    FHooks.BindPlayerEvents(*FPlayer);

    // The connections come after the player they drive and load their stored rows before the
    // settings, whose default edits then reach them.
    TMainConnectionsViews views = FHooks.ConnectionsViews();
    FPlayState = std::make_unique<TConnectionPlayStateAdapter>(views.PlayState);
    FHost = std::make_unique<TConnectionsHost>(
        TConnectionsHostParts{.Loop = FLoop,
                              .Player = *FPlayer,
                              .Clock = FClock,
                              .PlayState = *FPlayState,
                              .TimecodeView = views.TimecodeView,
                              .ParamsStorage = FParamsStorage,
                              .Deferred = views.Deferred,
                              .Events = &FHooks,
                              .Hiding = views.Hiding,
                              .ShowError = std::move(views.ShowError),
                              .DisplayIntervalMs = views.DisplayIntervalMs});
    SelfTransport = std::make_unique<TOrvaneTransport>(*FHost);

    FHooks.ResetDeviceAndRewind();

    FHooks.FillHotKeyCombo();
    FHooks.LoadCmdLists();
    LoadSettings();
    FHooks.RestorePlacement();
    FHooks.HandWin2KCompToPlayer();
    FHooks.ShowVersionInAbout();
    FHooks.CreateDeviceWatcher();

    SelfTransport->ID("", SelfServConnType, "", uint32_t(getpid()), 0, &SelfConnID);

    FHooks.cbOPTPriorityChange();
    FHooks.ShowCapFileTypeHint();
    FHooks.ShowTrayIcon();
    FHost->ApplyConnectionParams();
    FHooks.RunCmdEvent(cmdListOnStart, 0);
    FHooks.AdjustTimecodeLayout();
    FHooks.LayoutSpeedTicks();
}

void TMainCore::EnsureDecoderRegistered()
{
    // The DV decoder is part of the program: the program lists it in the catalog itself, so
    // that the check finds it; no external program is started. The program works without the
    // entry, so a catalog it cannot read is logged with its cause, never a modal box: that
    // would hold up the start, and every editor waiting for the bus name with it.
    try {
        if (desktop::FilterRegistered(FOptions.FilterCatalog, DecoderFilterName))
            return;
    } catch (const std::exception &e) {
        logging::Write(logging::Level::Warning, "start",
                       std::string("filter catalog not checked: ") + e.what());
        return;
    }
    // Only for other programs that look into the catalog: the program itself goes on without
    // the entry, so a catalog it cannot write is logged, not put in the user's way.
    try {
        desktop::RegisterFilter(FOptions.FilterCatalog, DecoderFilterName);
    } catch (const std::exception &e) {
        logging::Write(logging::Level::Warning, "start", e.what());
    }
}

void TMainCore::LoadSettings()
{
    DeviceUID = RegReadString(reg::General, reg::DeviceUID, "");
    FOnOffHotKey = RegReadCardinal(reg::HotKey, reg::OnOffHotKey, 0);
    FHooks.SetOnOffHotKey(FOnOffHotKey);
    IOptionControls &controls = FHooks.OptionControls();
    for (const reg::OptionControl &c : reg::OptionControls)
        controls.LoadControl(c);
}

void TMainCore::SaveSettings()
{
    RegBatch batch;
    RegWriteCardinal(reg::HotKey, reg::OnOffHotKey, FOnOffHotKey);
    if (FFirstStartDevice)
        RegWriteString(reg::General, reg::DeviceUID, DeviceUID);
    IOptionControls &controls = FHooks.OptionControls();
    for (const reg::OptionControl &c : reg::OptionControls)
        controls.SaveControl(c);
}

void TMainCore::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    FHooks.RunCmdEvent(cmdListOnClose, 0);
    // The settings and the placement reach the settings file together or not at all.
    {
        RegBatch batch;
        SaveSettings();
        FHooks.SavePlacement();
    }
    // The editors' video windows come back while the rest of the program shuts down.
    FHooks.RestoreHiddenWindows();
}

void TMainCore::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    FDestroying = true;
    // From here on a connection that goes away is not removed from a list being freed.
    if (FHost)
        FHost->BeginShutdown();
    FHooks.FreeDeviceWatcher();
    if (FPlayer) {
        // Nothing the closing player reports may reach a window that is going away.
        FHooks.UnbindPlayerEvents(*FPlayer);
        FPlayer->Events.Clear();
        if (FHooks.IsPlayerReady())
            FPlayer->Close();
    }
    FSeekTimer.reset();
    FSeekTimer2.reset();
    if (FHooks.CapturePrepared())
        FHooks.FinishCapture();
    SelfTransport.reset();
    if (FHost)
        FHooks.UnbindConnections();
    FHost.reset();
    FPlayState.reset();
    FPlayer.reset();
    // The save delay gathers the changes of a burst while the program runs; at its end what it
    // stored is in the file before it goes (a session's end may not wait for a delay).
    SettingsRegistry().Flush();
}

void TMainCore::edSyncOffsetChange(int32_t Value)
{
    if (FHost)
        FHost->Parameters().edSyncOffsetChange(Value);
}

void TMainCore::edSyncSensitivityChange(int32_t Value)
{
    if (FHost)
        FHost->Parameters().edSyncSensitivityChange(Value);
}

} // namespace orvane

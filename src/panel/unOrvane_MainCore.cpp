#include "panel/unOrvane_MainCore.h"

#include "connections/Orvane_Config_TLB.h"
#include "platform/desktop/filter_catalog.h"
#include "platform/logging/log.h"

#include <unistd.h>

namespace orvane {

TMainCore::TMainCore(TMainHooks &Hooks, MessageLoop &Loop, platform::TimerClock &Clock,
                     Options Opts)
    : Hooks(Hooks), Loop(Loop), Clock(Clock), Opts(std::move(Opts))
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
    Hooks.ShowFirstPages();
    Hooks.ResetPlayState();

    FSeekTimer = std::make_unique<TSeekTimer>(Clock);
    FSeekTimer2 = std::make_unique<TSeekTimer2>();

    FPlayer = std::make_unique<TDVPlayer>(Loop);
    Hooks.BindPlayerEvents(*FPlayer);

    // The connections come after the player they drive and load their stored rows before the
    // settings, whose default edits then reach them.
    TMainConnectionsViews views = Hooks.ConnectionsViews();
    FPlayState = std::make_unique<TConnectionPlayStateAdapter>(views.PlayState);
    FHost = std::make_unique<TConnectionsHost>(
        TConnectionsHostParts{.Loop = Loop,
                              .Player = *FPlayer,
                              .Clock = Clock,
                              .PlayState = *FPlayState,
                              .TimecodeView = views.TimecodeView,
                              .ParamsStorage = FParamsStorage,
                              .Deferred = views.Deferred,
                              .Events = &Hooks,
                              .Hiding = views.Hiding,
                              .ShowError = std::move(views.ShowError)});
    SelfTransport = std::make_unique<TOrvaneTransport>(*FHost);

    Hooks.ResetDeviceAndRewind();

    Hooks.FillHotKeyCombo();
    Hooks.LoadCmdLists();
    LoadSettings();
    Hooks.RestorePlacement();
    Hooks.HandWin2KCompToPlayer();
    Hooks.ShowVersionInAbout();
    Hooks.CreateDeviceWatcher();

    SelfTransport->ID("", SelfServConnType, "", uint32_t(getpid()), 0, &SelfConnID);

    Hooks.cbOPTPriorityChange();
    Hooks.ShowCapFileTypeHint();
    Hooks.ShowTrayIcon();
    FHost->ApplyConnectionParams();
    Hooks.RunCmdEvent(cmdListOnStart, 0);
    Hooks.AdjustTimecodeLayout();
    Hooks.LayoutSpeedTicks();
}

void TMainCore::EnsureDecoderRegistered()
{
    // The DV decoder is part of the program: the program lists it in the catalog itself, so
    // that the check finds it; no external program is started.
    try {
        if (desktop::FilterRegistered(Opts.FilterCatalog, DecoderFilterName))
            return;
    } catch (const std::exception &) {
        Hooks.ShowMessage(AdminRightsMessage);
        return;
    }
    // Only for other programs that look into the catalog: the program itself goes on without
    // the entry, so a catalog it cannot write is logged, not put in the user's way.
    try {
        desktop::RegisterFilter(Opts.FilterCatalog, DecoderFilterName);
    } catch (const std::exception &e) {
        logging::Write(logging::Level::Warning, "start", e.what());
    }
}

void TMainCore::LoadSettings()
{
    DeviceUID = RegReadString(reg::General, reg::DeviceUID, "");
    FOnOffHotKey = RegReadCardinal(reg::HotKey, reg::OnOffHotKey, 0);
    Hooks.SetOnOffHotKey(FOnOffHotKey);
    IOptionControls &controls = Hooks.OptionControls();
    for (const reg::OptionControl &c : reg::OptionControls)
        controls.LoadControl(c);
}

void TMainCore::SaveSettings()
{
    RegBatch batch;
    RegWriteCardinal(reg::HotKey, reg::OnOffHotKey, FOnOffHotKey);
    IOptionControls &controls = Hooks.OptionControls();
    for (const reg::OptionControl &c : reg::OptionControls)
        controls.SaveControl(c);
}

void TMainCore::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    Hooks.RunCmdEvent(cmdListOnClose, 0);
    // The settings and the placement reach the settings file together or not at all.
    {
        RegBatch batch;
        SaveSettings();
        Hooks.SavePlacement();
    }
    // The editors' video windows come back while the rest of the program shuts down.
    Hooks.RestoreHiddenWindows();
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
    Hooks.FreeDeviceWatcher();
    if (FPlayer) {
        // Nothing the closing player reports may reach a window that is going away.
        Hooks.UnbindPlayerEvents(*FPlayer);
        FPlayer->Events.Clear();
        if (Hooks.IsPlayerReady())
            FPlayer->Close();
    }
    FSeekTimer.reset();
    FSeekTimer2.reset();
    if (Hooks.CapturePrepared())
        Hooks.FinishCapture();
    SelfTransport.reset();
    if (FHost)
        Hooks.UnbindConnections();
    FHost.reset();
    FPlayState.reset();
    FPlayer.reset();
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

#include "connections/ConnectionsHost.h"

#include "engine/unOrvane_DSF_Util_Window.h"

#include <utility>

namespace orvane {

TConnectionsHost::TConnectionsHost(const TConnectionsHostParts &Parts)
    : FLoop(Parts.Loop), FPlayState(Parts.PlayState), FRecords(Parts.Clock, {}, Parts.MutexExists),
      FLinked(*this, Parts.ShowError), FFiles(FLinked, Parts.ShowError),
      FList(FRecords, Parts.Clock), FPlayer(
                                        Parts.Player, [this] { return FPlayState.IsPlayerReady(); },
                                        [this] { return FPlayState.PlayStandard(); }),
      FTimecodes(FPlayer, Parts.TimecodeView, FLinked), FClock(Parts.Clock),
      FDisplayInterval(Parts.DisplayIntervalMs),
      FDisplayTimer(Parts.DisplayIntervalMs ? Parts.Clock.CreateTimer() : nullptr),
      FWindow(FLoop.CreateWindow([this](const Message &M) {
          if (const auto *update = M.As<TUpdateTimecode>())
              if (update->Kind >= 0 && update->Kind <= tcShift)
                  ShowReportedTime(static_cast<TTimecodeKind>(update->Kind));
      })),
      FEngine(FPlayer, FTimecodes, FList, Parts.Clock, FWindow),
      FParameters(FEngine.Params, Parts.ParamsStorage, [this] { return SelectedName(); })
{
    // The list is made after the records it shows, so the records get their parts now.
    FRecords.SetParts({.Files = &FFiles,
                       .Rows = &FList,
                       .Sync = &FEngine,
                       .Events = Parts.Events,
                       .Params = &FParameters,
                       .Timecodes = &FTimecodes,
                       .Deferred = Parts.Deferred});
    FList.SetParts({.Timecodes = &FTimecodes,
                    .Playback = &FPlayState,
                    .Params = &FParameters,
                    .Hiding = Parts.Hiding,
                    .Projects = this});
    // Lock files that clients left when they ended while no copy of the program ran.
    if (!Parts.MutexExists)
        TConnectionRecords::RemoveStaleLockFiles();
    // The stored rows come before the window's settings: a row without an offset takes the
    // default edit's start value, not the stored one.
    FParameters.LoadConnectionParams();
    if (FDisplayTimer)
        FDisplayTimer->SetOnTimer([this] {
            FDisplayTimer->SetEnabled(false);
            ShowPendingTimes();
        });
    FPositions = Parts.Player.Positions().SubscribePositions(
        [this](int64_t Position) { PlayerPosition(Position); });
}

TConnectionsHost::~TConnectionsHost()
{
    // No record outlives the parts its timers and calls reach.
    BeginShutdown();
    FRecords.Clear();
    FRecords.SetParts({});
    FLoop.DestroyWindow(FWindow);
}

void TConnectionsHost::BeginShutdown()
{
    FRecords.BeginShutdown();
    FPositions.Reset();
    FPendingKinds = 0;
    if (FDisplayTimer)
        FDisplayTimer->SetEnabled(false);
}

HRESULT TConnectionsHost::Serve(TOrvaneTransportCall &Call, const TCallPeer &Peer)
{
    // A call for another peer's connection is answered as one for an ID that names none.
    const auto foreign = [&](int32_t ID) { return Peer && FRecords.IsForeignCall(ID, *Peer); };
    const auto bind = [&](int32_t ID) {
        if (Peer && ID != 0)
            FRecords.BindPeer(ID, *Peer);
    };
    return std::visit(
        TCallVisitor{[&](THalloCall &c) {
                         const HRESULT hr = FRecords.Hallo(c.Desc, c.ConnType, c.AVIFileName, c.PID,
                                                           c.VideoWindow, c.ID);
                         bind(c.ID);
                         return hr;
                     },
                     // A client that comes back over a new bus connection brings the ID it holds;
                     // the connection is its own from then on. Another peer's connection is not
                     // taken over while that peer is still on the bus.
                     [&](THalloAgainCall &c) {
                         if (Peer && !FRecords.MayClaim(c.ID, *Peer))
                             return S_FALSE;
                         const HRESULT hr = FRecords.HalloAgain(c.Desc, c.ConnType, c.AVIFileName,
                                                                c.PID, c.VideoWindow, c.ID);
                         if (hr == S_OK && c.ConnType != SelfServConnType)
                             bind(c.ID);
                         return hr;
                     },
                     [&](TByeByeCall &c) { return foreign(c.ID) ? S_OK : FRecords.ByeBye(c.ID); },
                     [&]<typename R>(R &c) {
                         if constexpr (IsCallOf<R, TSyncCall>)
                             return foreign(c.ID) ? S_FALSE : FRecords.ServeSync(c);
                         else if constexpr (IsIgnoredCall<R>)
                             return S_OK;
                         else
                             static_assert(IsIgnoredCall<R>, "every automation call has a route");
                     }},
        Call);
}

void TConnectionsHost::PlayerOpened(int32_t Code, const TDVPlayerFileInfo &Request)
{
    FOpenedPending.reset();
    FAfterLock = nullptr; // this answer's own caller asks again
    // Locking the Shift moves the player to Ext + Shift unless it stands there already; a
    // position that is still the previous one would make it skip that move.
    if (Code == 0 && FPlayer.GetPosition() != Request.Position) {
        FOpenedPending = Request;
        return;
    }
    FList.PlayerOpened(Request.Tag);
}

void TConnectionsHost::PlayerPosition(int64_t Position)
{
    if (!FPlayState.IsPlayerReady())
        return;
    FTimecodes.SetTimecode(tcDV, Position);
    ShowReportedTime(tcDV);
    if (FOpenedPending) {
        const int32_t connection = FOpenedPending->Tag;
        FOpenedPending.reset();
        FList.PlayerOpened(connection);
        if (std::function<void()> then = std::exchange(FAfterLock, nullptr))
            then();
    }
}

void TConnectionsHost::AfterShiftLock(std::function<void()> Then)
{
    if (FOpenedPending)
        FAfterLock = std::move(Then);
    else if (Then)
        Then();
}

void TConnectionsHost::ShowReportedTime(TTimecodeKind Kind)
{
    if (!FDisplayTimer) {
        FTimecodes.UpdateTimecodeDisplays(Kind);
        return;
    }
    FPendingKinds |= uint8_t(1u << Kind);
    if (FDisplayTimer->Enabled())
        return; // the refresh due shows it
    // Reports further apart than the interval (a file playing at its rate) are shown as they
    // come; only one that follows a refresh too closely waits for the rest of the interval,
    // so the displays cost no wake-up of their own while nothing is left to show.
    const uint32_t since = FClock.TickCount() - FLastShown;
    if (!FShownOnce || since >= FDisplayInterval) {
        ShowPendingTimes();
        return;
    }
    FDisplayTimer->SetInterval(FDisplayInterval - since);
    FDisplayTimer->SetEnabled(true);
}

void TConnectionsHost::ShowPendingTimes()
{
    FLastShown = FClock.TickCount();
    FShownOnce = true;
    // The displays read the times as they are now: the newest report is what they show.
    const uint8_t pending = std::exchange(FPendingKinds, uint8_t(0));
    if (pending & (1u << tcDV))
        FTimecodes.UpdateTimecodeDisplays(tcDV); // the Ext and, unlocked, the Shift with it
    else if (pending & (1u << tcExt))
        FTimecodes.UpdateTimecodeDisplays(tcExt);
    if (pending & (1u << tcShift))
        FTimecodes.UpdateTimecodeDisplays(tcShift);
}

std::optional<std::string> TConnectionsHost::SelectedName() const
{
    TConnectionInfo *info = nullptr;
    if (!FRecords.FindConnection(FRecords.ExtConnID(), &info))
        return std::nullopt;
    return info->Name;
}

bool TConnectionsHost::GetSelectedConnection(TSelectedConnection &Selected)
{
    TConnectionInfo *info = nullptr;
    if (!FRecords.FindConnection(FRecords.ExtConnID(), &info))
        return false;
    Selected.DVFile = info->DVFile;
    Selected.Standard = info->Standard;
    return true;
}

std::string TConnectionsHost::PlayFile()
{
    return FPlayState.PlayFile();
}

void TConnectionsHost::SetTCStartForDVFile(const std::string &DVFile, RefTime TCStart)
{
    for (size_t i = 0; i < FRecords.Count(); ++i)
        if (FRecords.Row(i).DVFile == DVFile)
            FRecords.Row(i).TCStart = TCStart;
    FList.ListChanged();
}

void TConnectionsHost::SaveProjectNameForFile(const std::string &DVFile, const std::string &Name)
{
    FLinked.SaveProjectNameForFile(DVFile, Name);
}

} // namespace orvane

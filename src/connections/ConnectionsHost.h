// The main window's connection side, made and wired in one place: the connection records, the
// linked project file, what a connection learns from its files, the connection list, the DV,
// Ext and Shift timecodes, the sync engine and the connection parameters. The window owns one,
// hands it the player, its play state, its views and its timer clock. The automation calls come
// straight here (Serve) and are routed to the records and the sync engine; the host follows the
// player's positions itself. The window forwards the player's "opened" answers, the Exit, and
// its controls' handlers to the parts (Records, List, Timecodes, Engine, Parameters). The list's
// view is the window's table model, which makes itself the view of List().
//
// Main thread only, like every part it holds. It owns no thread; the player's terminal thread
// is the player's, and its reports reach the parts only through the message loop.
#pragma once

#include "connections/ConnectionFileFacts.h"
#include "connections/ConnectionList.h"
#include "connections/ConnectionParams.h"
#include "connections/ConnectionRecords.h"
#include "connections/DVPlayerSyncAdapter.h"
#include "connections/LinkedProjectFile.h"
#include "connections/SyncEngine.h"
#include "connections/Timecodes.h"
#include "connections/unOrvaneTransport.h"
#include "engine/unOrvane_DVPlayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

// The window's play state as the connections see it: whether a file is open for playing, in
// which standard, which file, and opening a connection's DV file (IConnectionPlayback).
class IConnectionPlayState : public IConnectionPlayback {
public:
    virtual bool IsPlayerReady() = 0;
    virtual TDVStandard PlayStandard() = 0;
    virtual std::string PlayFile() = 0;

protected:
    ~IConnectionPlayState() = default;
};

// What the window hands over. The references must outlive the host; a null part is left out.
struct TConnectionsHostParts {
    MessageLoop &Loop; // the main thread's loop; the player's messages arrive on it
    TDVPlayer &Player;
    platform::TimerClock &Clock;
    IConnectionPlayState &PlayState;
    ITimecodeView &TimecodeView;
    IConnectionParamsStorage &ParamsStorage;
    IDeferredCalls *Deferred = nullptr;
    IConnectionCommandEvents *Events = nullptr;
    IConnectionWindowHiding *Hiding = nullptr;
    // Red status texts (a connection's DV file with an unsupported frame rate).
    std::function<void(const std::string &)> ShowError = {};
    // Whether a client's liveness lock is held; by default the platform's lock files.
    std::function<bool(const std::string &)> MutexExists = {};
    // The shortest time between two refreshes of the times the player and the selected editor
    // report (a screen refresh); 0 shows each report at once.
    uint32_t DisplayIntervalMs = 0;
};

class TConnectionsHost : public IOrvaneTransportCalls,
                         private ILinkedProjectHost,
                         private IProjectNameStore {
public:
    // Makes the parts in the window's start-up order and loads the stored parameter rows (before
    // the window loads its settings, whose default edits then reach Parameters()). The window
    // calls ApplyConnectionParams once its start-up has loaded everything.
    explicit TConnectionsHost(const TConnectionsHostParts &Parts);
    ~TConnectionsHost();
    TConnectionsHost(const TConnectionsHost &) = delete;
    TConnectionsHost &operator=(const TConnectionsHost &) = delete;

    // The automation calls: the hellos and the goodbye go to the records, the reports to the
    // sync engine through the record their ID names. With a Peer, a connection belongs to the
    // peer that said hello with its ID, and another peer's calls for it are answered as calls
    // for an ID that names no connection.
    HRESULT Serve(TOrvaneTransportCall &Call, const TCallPeer &Peer) override;
    void PeerLeft(const std::string &Peer) override { FRecords.PeerLeft(Peer); }

    // The player's "opened" answers, from the window's handlers once its play state has taken
    // them, and its positions, which the host takes from the player itself until Exit. The
    // Shift locks at the opened connection's start once the player stands there: a file that
    // was already open only repositions, and its "opened" event can come before the position
    // report of that move.
    void PlayerOpened(int32_t Code, const TDVPlayerFileInfo &Request);
    void PlayerPosition(int64_t Position);
    // Runs Then once the Shift of the connection just opened is locked: at once, unless that
    // lock waits for the position report (then only the newest waiting call is kept).
    void AfterShiftLock(std::function<void()> Then);
    // Start-up's last connection step, and Exit: removals and the player's positions are
    // ignored from then on.
    void ApplyConnectionParams() { FParameters.ApplyConnectionParams(); }
    void BeginShutdown();

    TConnectionRecords &Records() { return FRecords; }
    TConnectionList &List() { return FList; }
    TTimecodes &Timecodes() { return FTimecodes; }
    TSyncEngine &Engine() { return FEngine; }
    TConnectionParameters &Parameters() { return FParameters; }
    TLinkedProjectFile &LinkedProject() { return FLinked; }
    IConnectionFileFacts &FileFacts() { return FFiles; }

private:
    // ILinkedProjectHost
    bool GetSelectedConnection(TSelectedConnection &Selected) override;
    std::string PlayFile() override;
    void SetTCStartForDVFile(const std::string &DVFile, RefTime TCStart) override;
    // IProjectNameStore
    void SaveProjectNameForFile(const std::string &DVFile, const std::string &Name) override;

    std::optional<std::string> SelectedName() const;
    // Shows a reported time at once when the displays were last refreshed a whole interval
    // ago, else with the refresh at the interval's end, which shows whatever times are newest
    // then.
    void ShowReportedTime(TTimecodeKind Kind);
    void ShowPendingTimes();

    MessageLoop &FLoop;
    IConnectionPlayState &FPlayState;
    TConnectionRecords FRecords;
    TLinkedProjectFile FLinked;
    TConnectionFileFacts FFiles;
    TConnectionList FList;
    TDVPlayerSyncAdapter FPlayer;
    TTimecodes FTimecodes;
    platform::TimerClock &FClock;
    // Reports may come far more often than a screen can show them: one refresh per interval.
    uint32_t FDisplayInterval;
    std::unique_ptr<platform::Timer> FDisplayTimer; // the refresh of a report that came early
    uint8_t FPendingKinds = 0;                      // bit per TTimecodeKind
    uint32_t FLastShown = 0;                        // the tick of the last refresh
    bool FShownOnce = false;
    // Receives WM_UPDATETIMECODE, which the engine posts after the Ext time changed.
    HWND FWindow;
    TSyncEngine FEngine;
    TConnectionParameters FParameters;
    // An "opened" event waiting for the position report of its move.
    std::optional<TDVPlayerFileInfo> FOpenedPending;
    std::function<void()> FAfterLock;
    // Last: no position reaches a part being freed.
    TPlayerPositionSubscription FPositions;
};

} // namespace orvane

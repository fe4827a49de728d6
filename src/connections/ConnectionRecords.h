// The connection records of the main window: IDs, hello, hello-again and goodbye, the record
// list in list order, and the liveness probe that removes a client whose process has gone
// without a goodbye. The connections host owns one and routes the automation calls to it.
//
// Main thread only: automation calls, the records' timers and the window's own handlers all
// arrive on the thread that made the records, so nothing here takes a lock of its own (the
// record's Lock is held for the sync engine around a client's reports). Debug builds check the
// thread at every entry. A call can still arrive re-entrantly, from inside a part's step (a
// modal loop); records stay alive for the call that serves them.
#pragma once

#include "connections/ConnectionInfo.h"
#include "connections/ConnectionParts.h"
#include "platform/automation/timer.h"
#include "platform/graph/hresult.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvane {

// The liveness mutex a connected client holds: "OrvaneFilterConnectionN" + its ID in decimal.
inline constexpr const char *kConnectionMutexPrefix = "OrvaneFilterConnectionN";
std::string ConnectionMutexName(int32_t ID);

// Longest Desc, ConnType or AVIFileName a hello may bring: a path's limit on this system.
// Longer ones are refused with E_INVALIDARG and change nothing.
inline constexpr size_t kMaxConnectionText = 4096;

// How often each connection's liveness lock is probed, and how often the one probe timer ticks
// to do it for all of them: a record is probed at the first tick at least a period after its
// hello (ticks come late, never early, so half a tick is allowed).
inline constexpr uint32_t kAlivePeriodMs = 2000;
inline constexpr uint32_t kAliveTickMs = 1000;

class TConnectionRecords {
public:
    // MutexExists answers whether a named mutex is held; by default the platform's lock files,
    // which the records then also remove when their connections go.
    TConnectionRecords(platform::TimerClock &Clock, const TConnectionParts &Parts = {},
                       std::function<bool(const std::string &)> MutexExists = {});
    ~TConnectionRecords();
    TConnectionRecords(const TConnectionRecords &) = delete;
    TConnectionRecords &operator=(const TConnectionRecords &) = delete;

    // Parts made after the records (the list, which needs the records) are given here.
    void SetParts(const TConnectionParts &Parts);
    const TConnectionParts &GetParts() const { return FParts; }

    // The registration calls. A hello with texts longer than kMaxConnectionText is refused
    // with E_INVALIDARG; the system's own client gets ID 0 and no record. A hello again with an
    // ID that is not positive is refused the same way: every ID a hello gives is positive.
    HRESULT Hallo(const std::string &Desc, const std::string &ConnType,
                  const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow, int32_t &ID);
    HRESULT HalloAgain(const std::string &Desc, const std::string &ConnType,
                       const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow,
                       int32_t ID);
    HRESULT ByeBye(int32_t ID);

    // Which bus peer each connection belongs to: IDs travel in every call, so without this any
    // peer could act on another's connection.
    // The ID names a connection that another peer said hello with.
    bool IsForeignCall(int32_t ID, const std::string &Peer) const;
    // Peer may take the ID over with a hello again: the ID names no connection, or one that is
    // Peer's already, or one whose peer has left the bus (a client back on a new connection).
    bool MayClaim(int32_t ID, const std::string &Peer) const;
    // The connection of this ID belongs to Peer from now on.
    void BindPeer(int32_t ID, const std::string &Peer);
    // Peer has left the bus; its connections stay until their clients go.
    void PeerLeft(const std::string &Peer);

    // A call of the sync engine for the connection its ID names, served with the record's lock
    // held: S_OK when a record has that ID, S_FALSE when none has.
    HRESULT ServeSync(const TSyncCall &Call);
    HRESULT NewSegment(int32_t ID, int64_t Start, int64_t Stop, double Rate);
    HRESULT Receive(int32_t ID, const std::string &LinkID, int64_t pTimeStart, int64_t pTimeEnd);

    void AddConnection(int32_t ID, const std::string &Desc, const std::string &ConnType,
                       const std::string &AVIFileName, uint32_t PID, uint64_t VideoWindow);
    void RemoveConnection(int32_t ID);
    // The first record in list order with this ID; false for an ID that is not positive.
    bool FindConnection(int32_t ID, TConnectionInfo **Node = nullptr) const;
    bool IsConnectionSelected(int32_t ID) const;
    // Removes every record, as the window does when it is destroyed; fires no command list.
    void Clear();
    // The program is shutting down: removals are ignored from now on.
    void BeginShutdown();

    // The selected (Ext) connection: Info becomes the one record with Selected and ExtConnID
    // its ID; null selects none (ExtConnID -1).
    void SetSelectedConnection(TConnectionInfo *Info);
    // The selected connection, -1 for none.
    int32_t ExtConnID() const { return FExtConnID; }
    // Hellos served so far plus one, and the next display number.
    uint32_t ConnCounter() const { return FConnCounter; }
    int32_t ConnNumber() const { return FConnNumber; }

    // The liveness probe of the record whose ID is Tag.
    void ConnectionAliveTimer(int32_t Tag);
    // One timer probes every record, each once per kAlivePeriodMs; it runs while any is listed.
    bool AliveProbeRunning() const { return FAliveTimer && FAliveTimer->Enabled(); }
    // Removes the liveness lock files that no client holds, left behind by clients that ended
    // before this program saw them go: the start's clean-up.
    static void RemoveStaleLockFiles();
    // Lock files of removed connections still held by their clients, tried again every
    // liveness period.
    size_t PendingLockFiles() const { return FPendingLockFiles.size(); }

    size_t Count() const { return FRows.size(); }
    TConnectionInfo &Row(size_t Index) const { return *FRows[Index]; }
    // The row of a record, Count() when it is not listed.
    size_t IndexOf(const TConnectionInfo *Info) const;

private:
    friend struct ConnectionRecordsPeer; // tests: the counter, the random source

    void AssertMainThread() const;
    int32_t NewConnectionID();
    std::shared_ptr<TConnectionInfo> Find(int32_t ID) const;
    // Stops what a removed record owns, each part on its own so that one failing spares the
    // rest. The record itself goes with its last reference: a call being served for it (or
    // the tick of its own timer) may still hold one.
    static void VSTFreeNode(TConnectionInfo &Info);

    void PostCmdEvent(int ListID);
    // A removed connection's lock file goes once its client lets go of it.
    void RemoveLockFile(int32_t ID);
    void RetryLockFiles();
    // The tick of the one liveness timer: probes each record whose period is up.
    void ProbeConnections();

    platform::TimerClock &FClock;
    TConnectionParts FParts;
    std::function<bool(const std::string &)> MutexExists;
    std::vector<std::shared_ptr<TConnectionInfo>> FRows;
    uint32_t FConnCounter = 1;
    // Where IDs come from: random, so that no client can tell another's ID from its own or
    // from a clock.
    std::function<uint32_t()> FRandom;
    int32_t FConnNumber = 1;
    int32_t FExtConnID = -1;
    bool FShuttingDown = false;
    // Liveness is read from the platform's lock files (no MutexExists was given), so the
    // records clean them up too.
    bool FLockFiles;
    std::vector<int32_t> FPendingLockFiles;
    std::unique_ptr<platform::Timer> FLockFileTimer;
    std::unique_ptr<platform::Timer> FAliveTimer;
    // Posted calls hold it weakly, so that one arriving after the records are gone does nothing.
    std::shared_ptr<TConnectionRecords *> FSelf;
    std::thread::id FOwnerThread;
};

} // namespace orvane

#include "connections/ConnectionRecords.h"

#include "connections/ConnectionStep.h"
#include "connections/Orvane_Config_TLB.h"
#include "engine/unOrvane_DSF_Util.h"
#include "platform/automation/named_mutex.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <random>
#include <sys/random.h>
#include <utility>

namespace orvane {

namespace {

// An exception leaves a hook's step at its default.
using connection_step::Step;

// Lock files of removed connections waiting for their clients to let go.
constexpr size_t kMaxPendingLockFiles = 1024;

bool TextsFit(const std::string &Desc, const std::string &ConnType, const std::string &AVIFile)
{
    return Desc.size() <= kMaxConnectionText && ConnType.size() <= kMaxConnectionText &&
           AVIFile.size() <= kMaxConnectionText;
}

uint32_t SystemRandom()
{
    uint32_t value = 0;
    if (::getrandom(&value, sizeof value, 0) == ssize_t(sizeof value))
        return value;
    return std::random_device{}();
}

} // namespace

uint32_t StopTimerInterval(TDVStandard Standard)
{
    const double fps = DVStandards[Standard == stdNTSC ? stdNTSC : stdPAL].FPS;
    return static_cast<uint32_t>(std::llround(1000.0 / fps * 2));
}

uint32_t IdleTimerInterval(TDVStandard Standard)
{
    const double fps = DVStandards[Standard == stdNTSC ? stdNTSC : stdPAL].FPS;
    return static_cast<uint32_t>(std::llround(1000.0 / fps * 30));
}

std::string ConnectionMutexName(int32_t ID)
{
    return kConnectionMutexPrefix + std::to_string(ID);
}

TConnectionRecords::TConnectionRecords(platform::TimerClock &Clock, const TConnectionParts &Parts,
                                       std::function<bool(const std::string &)> MutexExists)
    : FClock(Clock), FParts(Parts), MutexExists(std::move(MutexExists)), FRandom(SystemRandom),
      FLockFiles(!this->MutexExists), FSelf(std::make_shared<TConnectionRecords *>(this)),
      FOwnerThread(std::this_thread::get_id())
{
    if (!this->MutexExists)
        this->MutexExists = [](const std::string &name) {
            return platform::NamedMutex::Exists(name);
        };
}

TConnectionRecords::~TConnectionRecords()
{
    Clear();
}

void TConnectionRecords::SetParts(const TConnectionParts &Parts)
{
    AssertMainThread();
    this->FParts = Parts;
}

void TConnectionRecords::AssertMainThread() const
{
    assert(std::this_thread::get_id() == FOwnerThread &&
           "the connection records are used on the main thread only");
}

void TConnectionRecords::PostCmdEvent(int ListID)
{
    // Never inside the automation call: the command list may wait for the player or show a
    // dialog, and the client waits for its call to return.
    IDeferredCalls *deferred = FParts.Deferred;
    if (!deferred || !FParts.Events)
        return;
    std::weak_ptr<TConnectionRecords *> self = FSelf;
    Step([&] {
        deferred->Post([self, ListID] {
            if (const auto alive = self.lock())
                if (IConnectionCommandEvents *events = (*alive)->FParts.Events)
                    Step([&] { events->RunCmdEvent(ListID, 1); });
        });
    });
}

int32_t TConnectionRecords::NewConnectionID()
{
    // Positive, so that no ID reads as "none selected" (-1) or as the system's own (0), and
    // never the ID of a listed connection. With far fewer records than IDs a free one comes
    // within a few draws; should the source keep repeating itself, the next free one is taken.
    uint32_t draw = 0;
    for (int attempt = 0; attempt < 64; ++attempt) {
        draw = FRandom() & 0x7FFFFFFFu;
        if (draw != 0 && !FindConnection(int32_t(draw)))
            return int32_t(draw);
    }
    for (;;) {
        draw = (draw + 1) & 0x7FFFFFFFu;
        if (draw != 0 && !FindConnection(int32_t(draw)))
            return int32_t(draw);
    }
}

HRESULT TConnectionRecords::Hallo(const std::string &Desc, const std::string &ConnType,
                                  const std::string &AVIFileName, uint32_t PID,
                                  uint64_t VideoWindow, int32_t &ID)
{
    AssertMainThread();
    if (!TextsFit(Desc, ConnType, AVIFileName)) {
        ID = 0;
        return E_INVALIDARG;
    }
    if (ConnType == SelfServConnType) {
        ID = 0;
        return S_OK;
    }
    ID = NewConnectionID();
    AddConnection(ID, Desc, ConnType, AVIFileName, PID, VideoWindow);
    ++FConnCounter;
    return S_OK;
}

HRESULT TConnectionRecords::HalloAgain(const std::string &Desc, const std::string &ConnType,
                                       const std::string &AVIFileName, uint32_t PID,
                                       uint64_t VideoWindow, int32_t ID)
{
    AssertMainThread();
    // A client's ID is one this program handed out, and every one it hands out is positive:
    // an ID of its own ("none selected", the self client's) would let a client stand for it.
    if (ID <= 0 || !TextsFit(Desc, ConnType, AVIFileName))
        return E_INVALIDARG;
    // A client that says hello again while it is still listed keeps its one record.
    if (ConnType != SelfServConnType && !FindConnection(ID))
        AddConnection(ID, Desc, ConnType, AVIFileName, PID, VideoWindow);
    return S_OK;
}

HRESULT TConnectionRecords::ByeBye(int32_t ID)
{
    AssertMainThread();
    if (ID != 0)
        RemoveConnection(ID);
    return S_OK;
}

bool TConnectionRecords::IsForeignCall(int32_t ID, const std::string &Peer) const
{
    const std::shared_ptr<TConnectionInfo> info = Find(ID);
    return info && !info->Peer.empty() && info->Peer != Peer;
}

bool TConnectionRecords::MayClaim(int32_t ID, const std::string &Peer) const
{
    const std::shared_ptr<TConnectionInfo> info = Find(ID);
    return !info || info->Peer.empty() || info->Peer == Peer || info->PeerGone;
}

void TConnectionRecords::BindPeer(int32_t ID, const std::string &Peer)
{
    AssertMainThread();
    if (const std::shared_ptr<TConnectionInfo> info = Find(ID)) {
        info->Peer = Peer;
        info->PeerGone = false;
    }
}

void TConnectionRecords::PeerLeft(const std::string &Peer)
{
    AssertMainThread();
    for (const auto &row : FRows)
        if (row->Peer == Peer)
            row->PeerGone = true;
}

HRESULT TConnectionRecords::ServeSync(const TSyncCall &Call)
{
    AssertMainThread();
    // Held for the call: a re-entrant goodbye must not free the record or its lock under it.
    const std::shared_ptr<TConnectionInfo> info =
        Find(std::visit([](const auto &call) { return call.ID; }, Call));
    if (!info)
        return S_FALSE;
    std::lock_guard guard(info->Lock);
    Step(FParts.Sync, [&](IConnectionSync &sync) { sync.Serve(*info, Call); });
    return S_OK;
}

HRESULT TConnectionRecords::NewSegment(int32_t ID, int64_t Start, int64_t Stop, double Rate)
{
    return ServeSync(TNewSegmentCall{.ID = ID, .Start = Start, .Stop = Stop, .Rate = Rate});
}

HRESULT TConnectionRecords::Receive(int32_t ID, const std::string &LinkID, int64_t pTimeStart,
                                    int64_t pTimeEnd)
{
    return ServeSync(
        TReceiveCall{.ID = ID, .pTimeStart = pTimeStart, .pTimeEnd = pTimeEnd, .LinkID = LinkID});
}

void TConnectionRecords::AddConnection(int32_t ID, const std::string &Desc,
                                       const std::string &ConnType, const std::string &AVIFileName,
                                       uint32_t PID, uint64_t VideoWindow)
{
    AssertMainThread();
    if (ID <= 0)
        return;
    if (FRows.empty())
        PostCmdEvent(cmdListFirstConnection);

    auto node = std::make_shared<TConnectionInfo>();
    TConnectionInfo &info = *node;
    info.ID = ID;
    info.Number = FConnNumber;
    info.Name = Desc;
    info.AVIFile = AVIFileName;

    IConnectionFileFacts *files = FParts.Files;
    Step(files, [&](IConnectionFileFacts &f) { info.DVFile = f.SpecialAVIDVFile(info.AVIFile); });

    std::string project;
    std::string shift = "00:00:00.00";
    Step(files, [&](IConnectionFileFacts &f) {
        if (!f.LoadLinkedProjectConfig(info.DVFile, project, shift)) {
            project.clear();
            shift = "00:00:00.00";
        }
    });
    info.Project = project;

    info.Standard = stdPAL;
    Step(files, [&](IConnectionFileFacts &f) {
        const TDVStandard standard = f.GetFileVideoFormat(info.DVFile);
        info.Standard = standard == stdNTSC ? stdNTSC : stdPAL;
    });

    info.AliveProbedAt = FClock.TickCount();
    if (!FAliveTimer) {
        FAliveTimer = FClock.CreateTimer();
        FAliveTimer->SetInterval(kAliveTickMs);
        FAliveTimer->SetOnTimer([this] { ProbeConnections(); });
    }
    FAliveTimer->SetEnabled(true);
    info.StopTimer = FClock.CreateTimer();
    info.StopTimer->SetInterval(StopTimerInterval(info.Standard));
    info.StopTimer->SetOnTimer(
        [this, ID] { Step(FParts.Sync, [&](IConnectionSync &sync) { sync.ExtStopTimer(ID); }); });

    info.ExtPlaying = false;
    info.LastTime = 0;
    info.LastTick = 0;
    info.AutoSelNew = true;
    info.AutoSelActive = true;

    info.IdleTimer = FClock.CreateTimer();
    info.IdleTimer->SetInterval(IdleTimerInterval(info.Standard));
    info.IdleTimer->SetOnTimer(
        [this, ID] { Step(FParts.Sync, [&](IConnectionSync &sync) { sync.ExtIdleTimer(ID); }); });

    // An unreadable shift text counts as no shift. A shift is a position, so it starts on a
    // frame of the DV file's standard.
    info.TCStart = 0;
    Step([&] {
        info.TCStart = RoundToFrameStart(TimecodeStrToRefTime(shift, info.Standard), info.Standard);
    });

    info.PID = PID;
    info.VideoWindow = VideoWindow;

    FRows.push_back(node); // node keeps the record alive should a hook below remove it
    Step(FParts.Rows, [&](IConnectionListRows &rows) { rows.ConnectionAdded(info); });
    ++FConnNumber;
    Step(FParts.Params,
         [&](IConnectionParamsTable &params) { params.AddConnectionParams(info.Name); });
}

void TConnectionRecords::RemoveConnection(int32_t ID)
{
    AssertMainThread();
    if (FShuttingDown || ID == 0)
        return;
    const bool hadRows = !FRows.empty();
    if (const std::shared_ptr<TConnectionInfo> node = Find(ID)) {
        Step(FParts.Rows, [&](IConnectionListRows &rows) { rows.RemovingConnection(*node); });
        // Looked up again: the hook may have changed the list.
        const auto it = std::find(FRows.begin(), FRows.end(), node);
        if (it != FRows.end())
            FRows.erase(it);
        VSTFreeNode(*node);
        if (FExtConnID == ID) {
            // The selected connection is gone: nothing is selected any more, and a locked
            // Shift no longer has a timeline to follow.
            FExtConnID = -1;
            Step(FParts.Timecodes, [&](IShiftExtTimecodes &tc) {
                if (tc.IsShiftLocked()) {
                    tc.UnlockShift();
                    tc.SetExtTime(0);
                }
            });
        }
    }
    RemoveLockFile(ID);
    Step(FParts.Params, [&](IConnectionParamsTable &params) { params.ApplyConnectionParams(); });
    if (hadRows && FRows.empty())
        PostCmdEvent(cmdListNoConnections);
}

std::shared_ptr<TConnectionInfo> TConnectionRecords::Find(int32_t ID) const
{
    // No record has a non-positive ID, so "none selected" never finds one.
    if (ID <= 0)
        return nullptr;
    for (const auto &row : FRows)
        if (row->ID == ID)
            return row;
    return nullptr;
}

bool TConnectionRecords::FindConnection(int32_t ID, TConnectionInfo **Node) const
{
    const std::shared_ptr<TConnectionInfo> row = Find(ID);
    if (Node)
        *Node = row.get();
    return row != nullptr;
}

size_t TConnectionRecords::IndexOf(const TConnectionInfo *Info) const
{
    const auto it = std::find_if(FRows.begin(), FRows.end(),
                                 [&](const auto &row) { return row.get() == Info; });
    return size_t(it - FRows.begin());
}

void TConnectionRecords::SetSelectedConnection(TConnectionInfo *Info)
{
    AssertMainThread();
    for (const auto &row : FRows)
        row->Selected = row.get() == Info;
    FExtConnID = Info && IndexOf(Info) < FRows.size() ? Info->ID : -1;
}

void TConnectionRecords::BeginShutdown()
{
    AssertMainThread();
    FShuttingDown = true;
}

bool TConnectionRecords::IsConnectionSelected(int32_t ID) const
{
    TConnectionInfo *info = nullptr;
    return FindConnection(ID, &info) && info->Selected;
}

void TConnectionRecords::Clear()
{
    AssertMainThread();
    while (!FRows.empty()) {
        std::shared_ptr<TConnectionInfo> node = std::move(FRows.back());
        FRows.pop_back();
        VSTFreeNode(*node);
    }
}

void TConnectionRecords::VSTFreeNode(TConnectionInfo &Info)
{
    for (auto *timer : {&Info.IdleTimer, &Info.StopTimer})
        Step([&] {
            if (*timer)
                (*timer)->SetEnabled(false);
        });
    Info.VideoWindow = 0;
}

void TConnectionRecords::RemoveStaleLockFiles()
{
    platform::NamedMutex::RemoveFreeFiles(kConnectionMutexPrefix);
}

void TConnectionRecords::RemoveLockFile(int32_t ID)
{
    // A client usually lets go of its lock after its goodbye, so the file may still be held
    // now; it is tried again until the client lets go or ends. A client that came back under
    // the ID (listed again) keeps its file.
    if (!FLockFiles || FindConnection(ID) ||
        platform::NamedMutex::RemoveIfFree(ConnectionMutexName(ID)))
        return;
    if (std::find(FPendingLockFiles.begin(), FPendingLockFiles.end(), ID) !=
        FPendingLockFiles.end())
        return;
    // Bounded: the oldest is left to the next start's clean-up.
    if (FPendingLockFiles.size() >= kMaxPendingLockFiles)
        FPendingLockFiles.erase(FPendingLockFiles.begin());
    FPendingLockFiles.push_back(ID);
    if (!FLockFileTimer) {
        FLockFileTimer = FClock.CreateTimer();
        FLockFileTimer->SetInterval(2000);
        FLockFileTimer->SetOnTimer([this] { RetryLockFiles(); });
    }
    FLockFileTimer->SetEnabled(true);
}

void TConnectionRecords::RetryLockFiles()
{
    AssertMainThread();
    std::erase_if(FPendingLockFiles, [this](int32_t ID) {
        return FindConnection(ID) || platform::NamedMutex::RemoveIfFree(ConnectionMutexName(ID));
    });
    if (FPendingLockFiles.empty())
        FLockFileTimer->SetEnabled(false);
}

void TConnectionRecords::ConnectionAliveTimer(int32_t Tag)
{
    AssertMainThread();
    const std::shared_ptr<TConnectionInfo> info = Find(Tag);
    if (!info)
        return;
    bool alive = false;
    Step([&] { alive = MutexExists(ConnectionMutexName(Tag)); });
    info->AliveProbedAt = FClock.TickCount();
    if (alive)
        return;
    ByeBye(Tag);
}

void TConnectionRecords::ProbeConnections()
{
    AssertMainThread();
    if (FRows.empty()) {
        FAliveTimer->SetEnabled(false); // no wake-ups without connections
        return;
    }
    // A probe may remove records (and a command list run then may add some): the IDs first.
    const uint32_t now = FClock.TickCount();
    std::vector<int32_t> due;
    for (const auto &row : FRows)
        if (now - row->AliveProbedAt >= kAlivePeriodMs - kAliveTickMs / 2)
            due.push_back(row->ID);
    for (int32_t ID : due)
        ConnectionAliveTimer(ID);
    if (FRows.empty())
        FAliveTimer->SetEnabled(false);
}

} // namespace orvane

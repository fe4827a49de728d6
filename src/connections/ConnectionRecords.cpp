#include "connections/ConnectionRecords.h"

#include "connections/Orvane_Config_TLB.h"
#include "engine/unOrvane_DSF_Util.h"
#include "platform/automation/named_mutex.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane {

namespace {

// Runs one hook; an exception leaves the step at its default.
template <typename F> void Step(F &&f)
{
    try {
        f();
    } catch (...) {
    }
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
    return "OrvaneFilterConnectionN" + std::to_string(ID);
}

TConnectionRecords::TConnectionRecords(platform::TimerClock &Clock, TConnectionHooks &Hooks,
                                       std::function<bool(const std::string &)> MutexExists)
    : Clock(Clock), Hooks(Hooks), MutexExists(std::move(MutexExists))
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

int32_t TConnectionRecords::NewConnectionID()
{
    // The counter fills the high half, the tick count the low half. A combination that gives 0
    // (the system's own ID) or the ID of a listed connection is skipped by advancing the
    // counter; with fewer than 65536 records some counter value is always free.
    const uint32_t tick = Clock.TickCount() & 0xFFFFu;
    for (uint32_t attempt = 0; attempt < 0x10000u; ++attempt, ++ConnCounter) {
        const int32_t id = static_cast<int32_t>(((ConnCounter & 0xFFFFu) << 16) | tick);
        if (id != 0 && !FindConnection(id))
            return id;
    }
    return 0;
}

HRESULT TConnectionRecords::Hallo(const std::string &Desc, const std::string &ConnType,
                                  const std::string &AVIFileName, uint32_t PID,
                                  uint64_t VideoWindow, int32_t &ID)
{
    std::lock_guard guard(ConnLock);
    if (ConnType == SelfServConnType) {
        ID = 0;
        return S_OK;
    }
    ID = NewConnectionID();
    AddConnection(ID, Desc, ConnType, AVIFileName, PID, VideoWindow);
    ++ConnCounter;
    return S_OK;
}

HRESULT TConnectionRecords::HalloAgain(const std::string &Desc, const std::string &ConnType,
                                       const std::string &AVIFileName, uint32_t PID,
                                       uint64_t VideoWindow, int32_t ID)
{
    std::lock_guard guard(ConnLock);
    // A client that says hello again while it is still listed keeps its one record.
    if (ConnType != SelfServConnType && !FindConnection(ID))
        AddConnection(ID, Desc, ConnType, AVIFileName, PID, VideoWindow);
    return S_OK;
}

HRESULT TConnectionRecords::ByeBye(int32_t ID)
{
    if (ID != 0)
        RemoveConnection(ID);
    return S_OK;
}

HRESULT TConnectionRecords::NewSegment(int32_t ID, int64_t Start, int64_t Stop, double Rate)
{
    // Held for the call: a re-entrant goodbye must not free the record or its lock under it.
    const std::shared_ptr<TConnectionInfo> info = Find(ID);
    if (!info)
        return S_FALSE;
    std::lock_guard guard(info->Lock);
    Step([&] { Hooks.NewSegment(*info, Start, Stop, Rate); });
    return S_OK;
}

HRESULT TConnectionRecords::Receive(int32_t ID, const std::string &LinkID, int64_t pTimeStart,
                                    int64_t pTimeEnd)
{
    const std::shared_ptr<TConnectionInfo> info = Find(ID);
    if (!info)
        return S_FALSE;
    std::lock_guard guard(info->Lock);
    Step([&] { Hooks.Receive(*info, LinkID, pTimeStart, pTimeEnd); });
    return S_OK;
}

void TConnectionRecords::AddConnection(int32_t ID, const std::string &Desc,
                                       const std::string &ConnType, const std::string &AVIFileName,
                                       uint32_t PID, uint64_t VideoWindow)
{
    if (ID == 0)
        return;
    if (Rows.empty())
        Step([&] { Hooks.RunCmdEvent(cmdListFirstConnection, 1); });

    auto node = std::make_shared<TConnectionInfo>();
    TConnectionInfo &info = *node;
    info.ID = ID;
    info.Number = ConnNumber;
    info.Name = Desc;
    info.AVIFile = AVIFileName;

    Step([&] { info.DVFile = Hooks.SpecialAVIDVFile(info.AVIFile); });

    std::string project;
    std::string shift = "00:00:00.00";
    Step([&] {
        if (!Hooks.LoadLinkedProjectConfig(info.DVFile, project, shift)) {
            project.clear();
            shift = "00:00:00.00";
        }
    });
    info.Project = project;

    info.Standard = stdPAL;
    Step([&] {
        const TDVStandard standard = Hooks.GetFileVideoFormat(info.DVFile);
        info.Standard = standard == stdNTSC ? stdNTSC : stdPAL;
    });

    info.AliveTimer = Clock.CreateTimer();
    info.AliveTimer->SetInterval(2000);
    info.AliveTimer->SetOnTimer([this, ID] { ConnectionAliveTimer(ID); });
    info.AliveTimer->SetEnabled(true);
    info.StopTimer = Clock.CreateTimer();
    info.StopTimer->SetInterval(StopTimerInterval(info.Standard));
    info.StopTimer->SetOnTimer([this, ID] { Step([&] { Hooks.ExtStopTimer(ID); }); });

    info.ExtPlaying = false;
    info.LastTime = 0;
    info.LastTick = 0;
    info.AutoSelNew = true;
    info.AutoSelActive = true;

    info.IdleTimer = Clock.CreateTimer();
    info.IdleTimer->SetInterval(IdleTimerInterval(info.Standard));
    info.IdleTimer->SetOnTimer([this, ID] { Step([&] { Hooks.ExtIdleTimer(ID); }); });

    // An unreadable shift text counts as no shift. A shift is a position, so it starts on a
    // frame of the DV file's standard.
    info.TCStart = 0;
    Step([&] {
        info.TCStart = RoundToFrameStart(TimecodeStrToRefTime(shift, info.Standard), info.Standard);
    });

    info.PID = PID;
    info.VideoWindow = VideoWindow;

    Rows.push_back(node); // node keeps the record alive should a hook below remove it
    Step([&] { Hooks.ConnectionAdded(info); });
    ++ConnNumber;
    Step([&] { Hooks.AddConnectionParams(info.Name); });
}

void TConnectionRecords::RemoveConnection(int32_t ID)
{
    bool shuttingDown = false;
    Step([&] { shuttingDown = Hooks.ShuttingDown(); });
    if (shuttingDown || ID == 0)
        return;
    const bool hadRows = !Rows.empty();
    if (const std::shared_ptr<TConnectionInfo> node = Find(ID)) {
        Step([&] { Hooks.RemovingConnection(*node); });
        // Looked up again: the hook may have changed the list.
        const auto it = std::find(Rows.begin(), Rows.end(), node);
        if (it != Rows.end())
            Rows.erase(it);
        VSTFreeNode(*node);
        if (ExtConnID == ID) {
            // The selected connection is gone: nothing is selected any more.
            ExtConnID = -1;
            Step([&] { Hooks.ExtConnectionRemoved(ID); });
        }
    }
    Step([&] { Hooks.ApplyConnectionParams(); });
    if (hadRows && Rows.empty())
        Step([&] { Hooks.RunCmdEvent(cmdListNoConnections, 1); });
}

std::shared_ptr<TConnectionInfo> TConnectionRecords::Find(int32_t ID) const
{
    if (ID == 0)
        return nullptr;
    for (const auto &row : Rows)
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

bool TConnectionRecords::IsConnectionSelected(int32_t ID) const
{
    TConnectionInfo *info = nullptr;
    return FindConnection(ID, &info) && info->Selected;
}

void TConnectionRecords::Clear()
{
    while (!Rows.empty()) {
        std::shared_ptr<TConnectionInfo> node = std::move(Rows.back());
        Rows.pop_back();
        VSTFreeNode(*node);
    }
}

void TConnectionRecords::VSTFreeNode(TConnectionInfo &Info)
{
    for (auto *timer : {&Info.AliveTimer, &Info.IdleTimer, &Info.StopTimer})
        Step([&] {
            if (*timer)
                (*timer)->SetEnabled(false);
        });
    Info.VideoWindow = 0;
}

void TConnectionRecords::ConnectionAliveTimer(int32_t Tag)
{
    const std::shared_ptr<TConnectionInfo> info = Find(Tag);
    if (!info)
        return;
    bool alive = false;
    Step([&] { alive = MutexExists(ConnectionMutexName(Tag)); });
    if (alive)
        return;
    info->AliveTimer->SetEnabled(false);
    ByeBye(Tag);
}

} // namespace orvane

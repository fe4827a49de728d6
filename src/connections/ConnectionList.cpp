#include "connections/ConnectionList.h"

#include "connections/ConnectionStep.h"
#include "engine/unOrvane_DSF_Util.h"

#include <algorithm>

namespace orvane {

const std::array<TConnectionColumnInfo, colCount> ConnectionColumns{{
    {"Cmd", 10, false, false},
    {"Ext", 25, true, false},
    {"N", 30, true, true},
    {"Name", 130, false, true},
    {"Project", 129, false, true},
    {"Play", 30, true, false},
    {"Seek", 30, true, false},
    {"Time", 70, false, false},
}};

namespace {

using connection_step::Step;

int FlashIndex(int Column)
{
    return Column == colSeek ? 1 : 0;
}

} // namespace

// Lights one cell once: counts itself into the cell when made and out again on its one tick.
class TConnectionList::TFlashTimer {
public:
    TFlashTimer(int32_t ConnID, int Column, std::unique_ptr<platform::Timer> Timer)
        : ConnID(ConnID), Column(Column), Timer(std::move(Timer))
    {
    }
    const int32_t ConnID;
    const int Column;
    std::unique_ptr<platform::Timer> Timer;
};

TConnectionList::TConnectionList(TConnectionRecords &Records, platform::TimerClock &Clock,
                                 const TConnectionListParts &Parts)
    : Records(Records), Clock(Clock), Parts(Parts)
{
}

TConnectionList::~TConnectionList()
{
    TConnectionParts parts = Records.GetParts();
    if (parts.Rows == this) {
        parts.Rows = nullptr;
        Records.SetParts(parts);
    }
}

TConnectionInfo *TConnectionList::Find(int32_t ID) const
{
    TConnectionInfo *info = nullptr;
    return Records.FindConnection(ID, &info) ? info : nullptr;
}

TConnectionInfo *TConnectionList::RecordAt(size_t Row) const
{
    return Row < Rows.size() ? Find(Rows[Row].ID) : nullptr;
}

size_t TConnectionList::RowOf(int32_t ID) const
{
    const auto it = std::find_if(Rows.begin(), Rows.end(),
                                 [&](const TRow &row) { return row.ID == ID && ID != 0; });
    return size_t(it - Rows.begin());
}

void TConnectionList::RowChanged(size_t Row)
{
    if (Row < Rows.size())
        Step(Parts.View, [&](IConnectionListView &view) { view.RowChanged(Row); });
}

void TConnectionList::ListChanged()
{
    Step(Parts.View, [&](IConnectionListView &view) { view.ListChanged(); });
}

void TConnectionList::ConnectionAdded(TConnectionInfo &Info)
{
    const size_t row = Rows.size();
    Step(Parts.View, [&](IConnectionListView &view) { view.RowAboutToBeInserted(row); });
    TRow added;
    added.ID = Info.ID;
    added.Visible = !FOnlyActive;
    Rows.push_back(added);
    Step(Parts.View, [&](IConnectionListView &view) { view.RowInserted(); });
}

void TConnectionList::RemovingConnection(TConnectionInfo &Info)
{
    // Its client has left: a window hidden for it would be lost to the user.
    Step(Parts.Hiding, [&](IConnectionWindowHiding &h) { h.RestoreHideForConnection(Info); });
    Step(Parts.View, [&](IConnectionListView &view) { view.EndEdit(); });
    const size_t row = RowOf(Info.ID);
    if (row >= Rows.size())
        return;
    Step(Parts.View, [&](IConnectionListView &view) { view.RowAboutToBeRemoved(row); });
    Rows.erase(Rows.begin() + std::ptrdiff_t(row));
    Step(Parts.View, [&](IConnectionListView &view) { view.RowRemoved(); });
}

std::string TConnectionList::Text(size_t Row, int Column) const
{
    const TConnectionInfo *info = RecordAt(Row);
    if (!info)
        return {};
    switch (Column) {
    case colN:
        return std::to_string(info->Number);
    case colName:
        return info->Name;
    case colProject:
        return info->Project;
    case colTime:
        return RefTimeToTimecodeStr(info->Standard, info->SegStart + info->Pos, 0);
    default:
        return {};
    }
}

bool TConnectionList::IsSelected(size_t Row) const
{
    const TConnectionInfo *info = RecordAt(Row);
    return info && info->Selected;
}

TConnectionList::TFlash TConnectionList::Flash(size_t Row, int Column) const
{
    if (Row >= Rows.size() || (Column != colPlay && Column != colSeek))
        return {};
    return Rows[Row].Flashes[FlashIndex(Column)];
}

void TConnectionList::SetProjectText(size_t Row, const std::string &Text)
{
    TConnectionInfo *info = RecordAt(Row);
    if (!info)
        return;
    info->Project = Text;
    const std::string dvFile = info->DVFile;
    // A connection without a DV file has no linked project file, and shares it with no one:
    // an empty name would stand for the selected connection's file instead.
    if (!dvFile.empty()) {
        Step(Parts.Projects,
             [&](IProjectNameStore &store) { store.SaveProjectNameForFile(dvFile, Text); });
        for (size_t i = 0; i < Records.Count(); ++i)
            if (Records.Row(i).DVFile == dvFile)
                Records.Row(i).Project = Text;
    }
    ListChanged();
}

void TConnectionList::ConnectionActivity(int32_t ID, int Column, uint32_t Interval, uint32_t Color)
{
    TConnectionInfo *info = Find(ID);
    if (!info)
        return;
    const bool active = FActiveWhenSeeking || info->Pos > 0;
    if (FAutoSelLastActiveCon && info->AutoSelActive && active) {
        info->AutoSelActive = false;
        info->AutoSelNew = false;
        if (!info->Selected)
            SelectConnection(*info, TSelectAction::Select);
        // Selecting reaches other parts; the record may have gone meanwhile.
        if (!(info = Find(ID)))
            return;
    }
    if (FAutoSelLastNewCon && !Rows.empty() && Rows.back().ID == ID && info->AutoSelNew && active) {
        info->AutoSelNew = false;
        SelectConnection(*info, TSelectAction::Select);
        if (!(info = Find(ID)))
            return;
    }
    if (FOnlyActive || info->Selected)
        SetVisible(RowOf(ID), true);
    if (FShowActivity)
        StartFlash(ID, Column, Interval, Color);
}

void TConnectionList::StartFlash(int32_t ID, int Column, uint32_t Interval, uint32_t Color)
{
    if (Column != colPlay && Column != colSeek)
        return;
    auto flash = std::make_unique<TFlashTimer>(ID, Column, Clock.CreateTimer());
    TFlashTimer *timer = flash.get();
    timer->Timer->SetInterval(Interval);
    timer->Timer->SetOnTimer([this, timer] { FlashEnded(timer); });
    const size_t row = RowOf(ID);
    if (row < Rows.size()) {
        TFlash &cell = Rows[row].Flashes[FlashIndex(Column)];
        ++cell.Count;
        cell.Color = Color;
        RowChanged(row);
    }
    FlashTimers.push_back(std::move(flash));
    timer->Timer->SetEnabled(true);
}

void TConnectionList::FlashEnded(TFlashTimer *Timer)
{
    const size_t row = RowOf(Timer->ConnID);
    if (row < Rows.size()) {
        TFlash &cell = Rows[row].Flashes[FlashIndex(Timer->Column)];
        cell.Count = std::max(0, cell.Count - 1);
        RowChanged(row);
    }
    // Frees the timer from inside its own tick, which the timer interface allows.
    const auto it = std::find_if(FlashTimers.begin(), FlashTimers.end(),
                                 [&](const auto &t) { return t.get() == Timer; });
    if (it != FlashTimers.end())
        FlashTimers.erase(it);
}

void TConnectionList::SelectConnection(TConnectionInfo &Info, TSelectAction Action)
{
    const bool wasSelected = Info.Selected;
    if ((Action == TSelectAction::Select && wasSelected) ||
        (Action == TSelectAction::Deselect && !wasSelected))
        return;
    const int32_t id = Info.ID;
    IShiftExtTimecodes *timecodes = Parts.Timecodes;
    if (!wasSelected) {
        const int32_t previous = Records.ExtConnID();
        Records.SetSelectedConnection(&Info);
        const RefTime ext = Info.SegStart + Info.Pos;
        Step(timecodes, [&](IShiftExtTimecodes &tc) { tc.SetExtTime(ext); });
        if (TConnectionInfo *info = Find(id))
            Step(Parts.Playback, [&](IConnectionPlayback &p) { p.PlayConnectionFile(*info); });
        if (TConnectionInfo *info = Find(id))
            Step(Parts.Hiding,
                 [&](IConnectionWindowHiding &h) { h.ApplyHideForConnection(*info); });
        // After the new connection's hide: a window the two share (two timelines of one
        // editor) is then held by the new one and stays off screen instead of flickering.
        if (TConnectionInfo *info = Find(previous); info && previous != id)
            Step(Parts.Hiding,
                 [&](IConnectionWindowHiding &h) { h.RestoreHideForConnection(*info); });
    } else {
        Records.SetSelectedConnection(nullptr);
        Step(timecodes, [&](IShiftExtTimecodes &tc) { tc.SetExtTime(0); });
        if (TConnectionInfo *info = Find(id))
            Step(Parts.Hiding,
                 [&](IConnectionWindowHiding &h) { h.RestoreHideForConnection(*info); });
    }
    Step(Parts.Params, [&](IConnectionParamsTable &params) { params.ApplyConnectionParams(); });
    Step(timecodes, [&](IShiftExtTimecodes &tc) {
        if (tc.IsShiftLocked())
            tc.ApplyShiftFromEdit();
    });
    ListChanged();
}

void TConnectionList::ToggleRow(size_t Row)
{
    if (TConnectionInfo *info = RecordAt(Row))
        SelectConnection(*info, TSelectAction::Toggle);
    RowChanged(Row);
}

void TConnectionList::DeselectExt()
{
    if (TConnectionInfo *info = Find(Records.ExtConnID()))
        SelectConnection(*info, TSelectAction::Deselect);
}

void TConnectionList::PlayerOpened(int32_t ConnID)
{
    if (ConnID == -1)
        return;
    if (const TConnectionInfo *info = Find(ConnID)) {
        const RefTime start = info->TCStart;
        Step(Parts.Timecodes, [&](IShiftExtTimecodes &tc) { tc.LockShiftAt(start); });
    }
}

void TConnectionList::SetVisible(size_t Row, bool Visible)
{
    if (Row < Rows.size() && Rows[Row].Visible != Visible) {
        Rows[Row].Visible = Visible;
        RowChanged(Row);
    }
}

void TConnectionList::HideAll()
{
    for (size_t row = 0; row < Rows.size(); ++row)
        Rows[row].Visible = IsSelected(row);
    ListChanged();
}

void TConnectionList::ShowAll()
{
    for (TRow &row : Rows)
        row.Visible = true;
    ListChanged();
}

void TConnectionList::SetOnlyActive(bool On)
{
    const bool checking = On && !FOnlyActive;
    FOnlyActive = On;
    if (checking)
        HideAll();
}

void TConnectionList::SetAutoSelLastNewCon(bool On)
{
    FAutoSelLastNewCon = On;
    if (On)
        FAutoSelLastActiveCon = false;
}

void TConnectionList::SetAutoSelLastActiveCon(bool On)
{
    FAutoSelLastActiveCon = On;
    if (On)
        FAutoSelLastNewCon = false;
}

} // namespace orvane

/*
 * Keeps the list's rows in step with the connection records. Each row holds only a record ID, its
 * visibility and two flash cells, and every text or selection is read back through the records by
 * ID, so a vanished record reads as empty. The view is told before and after each insert or
 * remove. Calls into other window parts go through Step. Selecting a connection makes it the Ext
 * connection, plays its file and moves which windows are hidden. Activity reports light the Play
 * or Seek cell, with one timer per lit cell.
 */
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

// Play maps to cell 0 and Seek to cell 1. Any other column would also give 0, so callers check the
// column first.
int FlashIndex(int Column)
{
    return Column == colSeek ? 1 : 0;
}

} // namespace

// Keeps one cell lit until its latest flash has run its time: a report that comes while the cell
// is lit moves the end, and the one timer wakes up again for the rest instead of a timer per
// report (an editor reports every frame, a scrubbing one far more often).
class TConnectionList::TFlashTimer {
public:
    TFlashTimer(int32_t ConnID, int Column, std::unique_ptr<platform::Timer> Timer)
        : ConnID(ConnID), Column(Column), Timer(std::move(Timer))
    {
    }
    const int32_t ConnID;
    const int Column;
    std::unique_ptr<platform::Timer> Timer;
    // The tick at which the cell goes dark. It is compared by wrapping subtraction, so the tick
    // counter may roll over.
    uint32_t EndTick = 0;
};

TConnectionList::TConnectionList(TConnectionRecords &Records, platform::TimerClock &Clock,
                                 const TConnectionListParts &Parts)
    : FRecords(Records), FClock(Clock), FParts(Parts)
{
}

// Unhooks itself only while it is still the registered Rows, so a list registered later stays in
// place.
TConnectionList::~TConnectionList()
{
    TConnectionParts parts = FRecords.GetParts();
    if (parts.Rows == this) {
        parts.Rows = nullptr;
        FRecords.SetParts(parts);
    }
}

// Gives null for an unknown ID. Callers find the record again after calls that reach other parts,
// since the pointer may then be stale.
TConnectionInfo *TConnectionList::Find(int32_t ID) const
{
    TConnectionInfo *info = nullptr;
    return FRecords.FindConnection(ID, &info) ? info : nullptr;
}

TConnectionInfo *TConnectionList::RecordAt(size_t Row) const
{
    return Row < FRows.size() ? Find(FRows[Row].ID) : nullptr;
}

// Returns FRows.size() when no row matches. ID 0 never matches, so it always reads as absent.
size_t TConnectionList::RowOf(int32_t ID) const
{
    const auto it = std::find_if(FRows.begin(), FRows.end(),
                                 [&](const TRow &row) { return row.ID == ID && ID != 0; });
    return size_t(it - FRows.begin());
}

void TConnectionList::RowChanged(size_t Row)
{
    if (Row < FRows.size())
        Step(FParts.View, [&](IConnectionListView &view) { view.RowChanged(Row); });
}

void TConnectionList::ListChanged()
{
    Step(FParts.View, [&](IConnectionListView &view) { view.ListChanged(); });
}

void TConnectionList::ConnectionAdded(TConnectionInfo &Info)
{
    // The new row's index is the current end, and the view learns it before the row exists.
    const size_t row = FRows.size();
    Step(FParts.View, [&](IConnectionListView &view) { view.RowAboutToBeInserted(row); });
    TRow added;
    added.ID = Info.ID;
    added.Visible = !FOnlyActive;
    FRows.push_back(added);
    Step(FParts.View, [&](IConnectionListView &view) { view.RowInserted(); });
}

// Hidden windows are restored and the edit ended even when the ID has no row.
void TConnectionList::RemovingConnection(TConnectionInfo &Info)
{
    // Its client has left: a window hidden for it would be lost to the user.
    Step(FParts.Hiding, [&](IConnectionWindowHiding &h) { h.RestoreHideForConnection(Info); });
    Step(FParts.View, [&](IConnectionListView &view) { view.EndEdit(); });
    const size_t row = RowOf(Info.ID);
    if (row >= FRows.size())
        return;
    Step(FParts.View, [&](IConnectionListView &view) { view.RowAboutToBeRemoved(row); });
    FRows.erase(FRows.begin() + std::ptrdiff_t(row));
    Step(FParts.View, [&](IConnectionListView &view) { view.RowRemoved(); });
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
        // The shown time is the segment start plus the position within it.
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
    if (Row >= FRows.size() || (Column != colPlay && Column != colSeek))
        return {};
    return FRows[Row].Flashes[FlashIndex(Column)];
}

void TConnectionList::SetProjectText(size_t Row, const std::string &Text)
{
    TConnectionInfo *info = RecordAt(Row);
    if (!info)
        return;
    info->Project = Text;
    // The loop gives the new name to every record playing the same DV file, this one included.
    const std::string dvFile = info->DVFile;
    // A connection without a DV file has no linked project file, and shares it with no one:
    // an empty name would stand for the selected connection's file instead.
    if (!dvFile.empty()) {
        Step(FParts.Projects,
             [&](IProjectNameStore &store) { store.SaveProjectNameForFile(dvFile, Text); });
        for (size_t i = 0; i < FRecords.Count(); ++i)
            if (FRecords.Row(i).DVFile == dvFile)
                FRecords.Row(i).Project = Text;
    }
    ListChanged();
}

void TConnectionList::ConnectionActivity(int32_t ID, int Column, uint32_t Interval, uint32_t Color)
{
    TConnectionInfo *info = Find(ID);
    if (!info)
        return;
    // A connection whose special AVI named no DV file has nothing to show: the rules would
    // only take the device from the connection it follows.
    const bool active = (FActiveWhenSeeking || info->Pos > 0) && !info->DVFile.empty();
    // Both auto-select flags are cleared, so a connection is selected this way at most once.
    if (FAutoSelLastActiveCon && info->AutoSelActive && active) {
        info->AutoSelActive = false;
        info->AutoSelNew = false;
        if (!info->Selected)
            SelectConnection(*info, TSelectAction::Select);
        // Selecting reaches other parts; the record may have gone meanwhile.
        if (!(info = Find(ID)))
            return;
    }
    // Only the most recently added row qualifies as the last new connection.
    if (FAutoSelLastNewCon && !FRows.empty() && FRows.back().ID == ID && info->AutoSelNew &&
        active) {
        info->AutoSelNew = false;
        SelectConnection(*info, TSelectAction::Select);
        if (!(info = Find(ID)))
            return;
    }
    // If the ID has lost its row, RowOf gives FRows.size() and SetVisible ignores it.
    if (FOnlyActive || info->Selected)
        SetVisible(RowOf(ID), true);
    if (FShowActivity)
        StartFlash(ID, Column, Interval, Color);
}

void TConnectionList::StartFlash(int32_t ID, int Column, uint32_t Interval, uint32_t Color)
{
    if (Column != colPlay && Column != colSeek)
        return;
    const size_t row = RowOf(ID);
    if (row >= FRows.size())
        return;
    TFlash &cell = FRows[row].Flashes[FlashIndex(Column)];
    // Example: at tick 1000 with an Interval of 500, the cell should stay lit until 1500.
    const uint32_t end = FClock.TickCount() + Interval;
    const auto it = std::find_if(FlashTimers.begin(), FlashTimers.end(), [&](const auto &t) {
        return t->ConnID == ID && t->Column == Column;
    });
    if (it != FlashTimers.end()) {
        TFlashTimer &lit = **it;
        // The signed difference keeps the later end even across a wrap. For example, EndTick
        // 0xFFFFFF00 and end 0x10 differ by 0x110, so the end moves.
        if (int32_t(end - lit.EndTick) > 0)
            lit.EndTick = end;
        // The row is repainted only when the cell was dark or its colour changes.
        if (cell.Count == 0 || cell.Color != Color) {
            cell.Count = 1;
            cell.Color = Color;
            RowChanged(row);
        }
        return;
    }
    auto flash = std::make_unique<TFlashTimer>(ID, Column, FClock.CreateTimer());
    TFlashTimer *timer = flash.get();
    timer->EndTick = end;
    timer->Timer->SetInterval(Interval);
    // The raw pointer stays valid while FlashTimers owns the timer, and FlashEnded erases it only
    // when the cell ends.
    timer->Timer->SetOnTimer([this, timer] { FlashEnded(timer); });
    cell.Count = 1;
    cell.Color = Color;
    RowChanged(row);
    FlashTimers.push_back(std::move(flash));
    timer->Timer->SetEnabled(true);
}

void TConnectionList::FlashEnded(TFlashTimer *Timer)
{
    const size_t row = RowOf(Timer->ConnID);
    // Example: EndTick 1500 at tick 1200 leaves 300, so the timer is rearmed for 300 ticks rather
    // than ending the flash.
    const int32_t left = int32_t(Timer->EndTick - FClock.TickCount());
    if (row < FRows.size() && left > 0) {
        // Reports kept coming: lit for the rest of the latest one's time.
        Timer->Timer->SetEnabled(false);
        Timer->Timer->SetInterval(uint32_t(left));
        Timer->Timer->SetEnabled(true);
        return;
    }
    // If the row is gone, nothing is repainted, but the timer is still freed.
    if (row < FRows.size()) {
        FRows[row].Flashes[FlashIndex(Timer->Column)].Count = 0;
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
    // Toggle never returns here; it always flips the selection.
    if ((Action == TSelectAction::Select && wasSelected) ||
        (Action == TSelectAction::Deselect && !wasSelected))
        return;
    const int32_t id = Info.ID;
    IShiftExtTimecodes *timecodes = FParts.Timecodes;
    if (!wasSelected) {
        // The previous Ext ID is read before the selection changes, so its hidden windows can be
        // restored afterwards.
        const int32_t previous = FRecords.ExtConnID();
        FRecords.SetSelectedConnection(&Info);
        const RefTime ext = Info.SegStart + Info.Pos;
        Step(timecodes, [&](IShiftExtTimecodes &tc) { tc.SetExtTime(ext); });
        // The record is found again after each Step, because the call may have removed it.
        if (TConnectionInfo *info = Find(id))
            Step(FParts.Playback, [&](IConnectionPlayback &p) { p.PlayConnectionFile(*info); });
        if (TConnectionInfo *info = Find(id))
            Step(FParts.Hiding,
                 [&](IConnectionWindowHiding &h) { h.ApplyHideForConnection(*info); });
        // After the new connection's hide: a window the two share (two timelines of one
        // editor) is then held by the new one and stays off screen instead of flickering.
        if (TConnectionInfo *info = Find(previous); info && previous != id)
            Step(FParts.Hiding,
                 [&](IConnectionWindowHiding &h) { h.RestoreHideForConnection(*info); });
    } else {
        FRecords.SetSelectedConnection(nullptr);
        Step(timecodes, [&](IShiftExtTimecodes &tc) { tc.SetExtTime(0); });
        if (TConnectionInfo *info = Find(id))
            Step(FParts.Hiding,
                 [&](IConnectionWindowHiding &h) { h.RestoreHideForConnection(*info); });
    }
    // Both branches reapply the connection parameters and, while the Shift is locked, the edited
    // Shift.
    Step(FParts.Params, [&](IConnectionParamsTable &params) { params.ApplyConnectionParams(); });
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
    // The row is repainted even when it has no record.
    RowChanged(Row);
}

void TConnectionList::DeselectExt()
{
    if (TConnectionInfo *info = Find(FRecords.ExtConnID()))
        SelectConnection(*info, TSelectAction::Deselect);
}

void TConnectionList::PlayerOpened(int32_t ConnID)
{
    // -1 stands for no connection, and the Shift is left as it is.
    if (ConnID == -1)
        return;
    if (const TConnectionInfo *info = Find(ConnID)) {
        const RefTime start = info->TCStart;
        Step(FParts.Timecodes, [&](IShiftExtTimecodes &tc) { tc.LockShiftAt(start); });
    }
}

void TConnectionList::SetVisible(size_t Row, bool Visible)
{
    if (Row < FRows.size() && FRows[Row].Visible != Visible) {
        FRows[Row].Visible = Visible;
        RowChanged(Row);
    }
}

void TConnectionList::HideAll()
{
    // Only selected rows stay visible.
    for (size_t row = 0; row < FRows.size(); ++row)
        FRows[row].Visible = IsSelected(row);
    ListChanged();
}

void TConnectionList::ShowAll()
{
    for (TRow &row : FRows)
        row.Visible = true;
    ListChanged();
}

void TConnectionList::SetOnlyActive(bool On)
{
    // Rows are hidden only when the setting turns on. Turning it off does not show them again.
    const bool checking = On && !FOnlyActive;
    FOnlyActive = On;
    if (checking)
        HideAll();
}

void TConnectionList::SetAutoSelLastNewCon(bool On)
{
    FAutoSelLastNewCon = On;
    // The two auto-select modes exclude each other, so turning one on turns the other off.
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

// The connection list as a model: one row per connection record, in the records' order, with
// the columns the window shows, the activity flashes, the selection of the Ext connection (by
// the user or by the two automatic rules), the rows' visibility and the editable Project cell.
// A view (the window's table) draws it and tells it what the user did; it tells the view what
// changed through IConnectionListView.
//
// Main thread only, like the records it shows. Flash timers run on the project's timer
// interface; each lives for one interval and frees itself.
#pragma once

#include "connections/ConnectionParts.h"
#include "connections/ConnectionRecords.h"
#include "platform/automation/timer.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

struct TConnectionColumnInfo {
    const char *Caption;
    int Width;
    bool Centred;
    bool Resizable;
};
extern const std::array<TConnectionColumnInfo, colCount> ConnectionColumns;

enum class TSelectAction { Deselect = 0, Select = 1, Toggle = 2 };

// The play state: makes the connection's DV file the play file, with its standard, the
// connection as the request's tag and TCStart as the start position, and opens it in the
// player (nothing in capture mode). The player's "opened" event comes back later, through the
// event loop, to TConnectionList::PlayerOpened.
class IConnectionPlayback {
public:
    virtual void PlayConnectionFile(const TConnectionInfo &Info) = 0;

protected:
    ~IConnectionPlayback() = default;
};

// Client video-window hiding: applies the connection's hiding rule when it is selected, and
// brings back what was hidden for it once it is no longer followed (deselected, or leaving).
class IConnectionWindowHiding {
public:
    virtual void ApplyHideForConnection(const TConnectionInfo &Info) = 0;
    virtual void RestoreHideForConnection(const TConnectionInfo &Info) = 0;

protected:
    ~IConnectionWindowHiding() = default;
};

// The linked project file: stores a project name for a DV file (writes only a change).
class IProjectNameStore {
public:
    virtual void SaveProjectNameForFile(const std::string &DVFile,
                                        const std::string &ProjectName) = 0;

protected:
    ~IProjectNameStore() = default;
};

// What the list tells its view. Rows are inserted at the end and removed one at a time.
class IConnectionListView {
public:
    virtual void RowAboutToBeInserted(size_t Row) = 0;
    virtual void RowInserted() = 0;
    virtual void RowAboutToBeRemoved(size_t Row) = 0;
    virtual void RowRemoved() = 0;
    // Repaint one row, or all of them (texts, marks, visibility).
    virtual void RowChanged(size_t Row) = 0;
    virtual void ListChanged() = 0;
    // Ends an edit in progress (its row is about to go).
    virtual void EndEdit() = 0;

protected:
    ~IConnectionListView() = default;
};

struct TConnectionListParts {
    IShiftExtTimecodes *Timecodes = nullptr;
    IConnectionPlayback *Playback = nullptr;
    IConnectionParamsTable *Params = nullptr;
    IConnectionWindowHiding *Hiding = nullptr;
    IProjectNameStore *Projects = nullptr;
    IConnectionListView *View = nullptr;
};

// Made after the records, it is given to them as their Rows part; destroying it takes it back.
class TConnectionList : public IConnectionListRows, public ISyncConnections {
public:
    struct TFlash {
        int32_t Count = 0; // 1 while a flash runs in the cell (lit), else 0
        uint32_t Color = 0;
    };

    TConnectionList(TConnectionRecords &Records, platform::TimerClock &Clock,
                    const TConnectionListParts &Parts = {});
    ~TConnectionList();
    TConnectionList(const TConnectionList &) = delete;
    TConnectionList &operator=(const TConnectionList &) = delete;
    void SetParts(const TConnectionListParts &Parts) { this->FParts = Parts; }
    void SetView(IConnectionListView *View) { FParts.View = View; }

    // IConnectionListRows, called by the records.
    void ConnectionAdded(TConnectionInfo &Info) override;
    void RemovingConnection(TConnectionInfo &Info) override;

    size_t RowCount() const { return FRows.size(); }
    // The record of a row; null when it is gone.
    TConnectionInfo *RecordAt(size_t Row) const;
    int32_t IDAt(size_t Row) const { return Row < FRows.size() ? FRows[Row].ID : 0; }
    // The row of a connection, RowCount() when it has none.
    size_t RowOf(int32_t ID) const;
    // Column texts; colCmd, colExt, colPlay and colSeek have none.
    std::string Text(size_t Row, int Column) const;
    bool IsVisible(size_t Row) const { return Row < FRows.size() && FRows[Row].Visible; }
    // The Ext mark; the selected row's texts are drawn black, the others grey.
    bool IsSelected(size_t Row) const;
    TFlash Flash(size_t Row, int Column) const;
    static bool IsEditable(int Column) { return Column == colProject; }
    // A new Project text: the row's project, stored in its DV file's linked project file and
    // copied to every other row of the same DV file.
    void SetProjectText(size_t Row, const std::string &Text);

    // A client's report: the automatic selection rules, visibility and a flash in Column
    // (colPlay or colSeek) for Interval ms. Nothing for an ID without a record.
    void ConnectionActivity(int32_t ID, int Column, uint32_t Interval, uint32_t Color) override;
    // ISyncConnections: the records' lookup and Ext connection, and a row's repaint.
    TConnectionInfo *FindConnection(int32_t ID) override { return Find(ID); }
    int32_t ExtConnID() override { return FRecords.ExtConnID(); }
    void RepaintConnection(const TConnectionInfo &Info) override { RowChanged(RowOf(Info.ID)); }
    void SelectConnection(TConnectionInfo &Info, TSelectAction Action);
    // The user's toggle on a row (a click in the Ext cell, Space on the focused row).
    void ToggleRow(size_t Row);
    // Deselects the Ext connection, if any (the capture mode takes the device).
    void DeselectExt();
    // The player has opened (or failed to open) a file for connection ConnID (-1 for none):
    // if that connection still exists, its stored start becomes the Shift, locked.
    void PlayerOpened(int32_t ConnID);

    // Repaints every row: records changed outside the list (a start stored for a DV file).
    void ListChanged();

    // "Hide all" leaves only the selected row visible; "Show all" shows every row.
    void HideAll();
    void ShowAll();

    // Option boxes below the list. The two automatic rules exclude each other.
    bool AutoSelLastNewCon() const { return FAutoSelLastNewCon; }
    bool AutoSelLastActiveCon() const { return FAutoSelLastActiveCon; }
    void SetAutoSelLastNewCon(bool On);
    void SetAutoSelLastActiveCon(bool On);
    // "Seeking" (any report makes a connection active) or "Playing" (only a position after
    // the segment start does).
    bool ActiveWhenSeeking() const { return FActiveWhenSeeking; }
    void SetActiveWhenSeeking(bool On) { FActiveWhenSeeking = On; }
    // "Show only active": checking it hides every row but the selected one.
    bool OnlyActive() const { return FOnlyActive; }
    void SetOnlyActive(bool On);
    // "Show connections activity": draw the flashes.
    bool ShowActivity() const { return FShowActivity; }
    void SetShowActivity(bool On) { FShowActivity = On; }

private:
    struct TRow {
        int32_t ID = 0;
        bool Visible = true;
        std::array<TFlash, 2> Flashes{}; // colPlay, colSeek
    };
    class TFlashTimer;

    TConnectionInfo *Find(int32_t ID) const;
    void StartFlash(int32_t ID, int Column, uint32_t Interval, uint32_t Color);
    void FlashEnded(TFlashTimer *Timer);
    void SetVisible(size_t Row, bool Visible);
    void RowChanged(size_t Row);

    TConnectionRecords &FRecords;
    platform::TimerClock &FClock;
    TConnectionListParts FParts;
    std::vector<TRow> FRows;
    std::list<std::unique_ptr<TFlashTimer>> FlashTimers;
    bool FAutoSelLastNewCon = false;
    bool FAutoSelLastActiveCon = true;
    bool FActiveWhenSeeking = false;
    bool FOnlyActive = false;
    bool FShowActivity = true;
};

} // namespace orvane

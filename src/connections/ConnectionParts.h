// What the connection records need of the other parts of the window, one small interface per
// concern, each implemented by the class that owns that concern:
//
//   IConnectionFileFacts      media facts of a client's file        TConnectionFileFacts
//   IConnectionListRows       the rows of the connection list        TConnectionList
//   IConnectionSync           the sync engine                        TSyncEngine
//   IConnectionCommandEvents  command lists fired by connections     the command lists
//   IConnectionParamsTable    the connection parameter table         TConnectionParameters
//   IShiftExtTimecodes        the Shift lock and the Ext time        TTimecodes
//   IDeferredCalls            running a call from the event loop     the application
//
// And what the sync engine needs of the list, served by TConnectionList:
//
//   IConnectionActivity       the activity cells of a row
//   ISyncConnections          records by ID, the Ext connection, row repaints
//
// A part that is not given (a null pointer in TConnectionParts) is skipped and its step keeps
// its default. An exception thrown by a part is caught where it is called and the step counts
// as having given its default; it never reaches an automation client. Everything here is
// called on the main thread.
#pragma once

#include "connections/ConnectionInfo.h"
#include "connections/Orvane_Config_TLB.h"

#include <functional>
#include <string>

namespace orvane {

// Columns of the connection list; the activity cells are named by them.
enum TConnectionColumn : int {
    colCmd = 0, // hidden; an unchecked check box nothing reads
    colExt,     // radio mark of the selected row
    colN,
    colName,
    colProject, // the only editable cell
    colPlay,    // flashes on every sample report
    colSeek,    // flashes on every new segment
    colTime,
    colCount
};

// Colours have red in the low byte, then green, then blue.
inline constexpr uint32_t clActivityPlay = 0x008000;  // green
inline constexpr uint32_t clActivitySeek = 0x0000FF;  // red
inline constexpr uint32_t ActivityPlayInterval = 80;  // ms
inline constexpr uint32_t ActivitySeekInterval = 300; // ms

// Command lists run for the connection events.
inline constexpr int cmdListFirstConnection = 51;
inline constexpr int cmdListNoConnections = 52;

class IConnectionFileFacts {
public:
    // The DV file named in the special AVI file's tag; empty without a readable tag.
    virtual std::string SpecialAVIDVFile(const std::string &AVIFile) = 0;
    // The linked project file of a DV file: its project name and shift text. Returns false
    // and leaves the defaults (empty, "00:00:00.00") when there is none.
    virtual bool LoadLinkedProjectConfig(const std::string &DVFile, std::string &Project,
                                         std::string &Shift) = 0;
    // The standard of a DV file by its frame rate; stdPAL for one that cannot be read.
    virtual TDVStandard GetFileVideoFormat(const std::string &DVFile) = 0;

protected:
    ~IConnectionFileFacts() = default;
};

class IConnectionListRows {
public:
    // A record was added: its row is shown (check box off, hidden when only active rows show).
    virtual void ConnectionAdded(TConnectionInfo &Info) = 0;
    // A record is about to be deleted; the list ends any edit in progress and drops its row.
    virtual void RemovingConnection(TConnectionInfo &Info) = 0;

protected:
    ~IConnectionListRows() = default;
};

class IConnectionSync {
public:
    // A client's report (NewSegment, Receive) for its record, called with the record's lock
    // held.
    virtual void Serve(TConnectionInfo &Info, const TSyncCall &Call) = 0;
    // The record's timers, by the record's ID.
    virtual void ExtStopTimer(int32_t ID) = 0;
    virtual void ExtIdleTimer(int32_t ID) = 0;

protected:
    ~IConnectionSync() = default;
};

class IConnectionCommandEvents {
public:
    // Runs a command list. The records call it from the event loop, after the automation call
    // that caused it has returned.
    virtual void RunCmdEvent(int ListID, int StartIndex) = 0;

protected:
    ~IConnectionCommandEvents() = default;
};

class IConnectionParamsTable {
public:
    // Makes sure the parameter table has a row for Name and stores the table.
    virtual void AddConnectionParams(const std::string &Name) = 0;
    // Applies the current connection's parameters and repaints the parameter table.
    virtual void ApplyConnectionParams() = 0;

protected:
    ~IConnectionParamsTable() = default;
};

class IShiftExtTimecodes {
public:
    virtual bool IsShiftLocked() = 0;
    // Releases the Lock Shift button as a programmatic (non-user) change.
    virtual void UnlockShift() = 0;
    // Sets the Shift to Time and locks it, as a programmatic change (the player has opened a
    // connection's DV file).
    virtual void LockShiftAt(RefTime Time) = 0;
    // Takes the Shift from its edit (which may move the player).
    virtual void ApplyShiftFromEdit() = 0;
    // Sets the Ext time and refreshes its display.
    virtual void SetExtTime(RefTime Time) = 0;

protected:
    ~IShiftExtTimecodes() = default;
};

// What the sync engine signals with each report of a client.
class IConnectionActivity {
public:
    // Column colPlay for a sample report, colSeek for a new segment; Interval in ms. May
    // select the connection (the automatic selection rules).
    virtual void ConnectionActivity(int32_t ID, int Column, uint32_t Interval, uint32_t Color) = 0;

protected:
    ~IConnectionActivity() = default;
};

// What the sync engine needs of the connection list besides the activity.
class ISyncConnections : public IConnectionActivity {
public:
    // The first record with this ID, or null.
    virtual TConnectionInfo *FindConnection(int32_t ID) = 0;
    // The selected connection's ID, -1 for none.
    virtual int32_t ExtConnID() = 0;
    // Repaints the record's row (its Time column).
    virtual void RepaintConnection(const TConnectionInfo &Info) = 0;

protected:
    ~ISyncConnections() = default;
};

class IDeferredCalls {
public:
    // Runs Call on the main thread's event loop once the current call has returned; calls run
    // in the order they were posted. Call on the main thread.
    virtual void Post(std::function<void()> Call) = 0;

protected:
    ~IDeferredCalls() = default;
};

// The parts the connection records work with; each may be left out.
struct TConnectionParts {
    IConnectionFileFacts *Files = nullptr;
    IConnectionListRows *Rows = nullptr;
    IConnectionSync *Sync = nullptr;
    IConnectionCommandEvents *Events = nullptr;
    IConnectionParamsTable *Params = nullptr;
    IShiftExtTimecodes *Timecodes = nullptr;
    // Without one, command lists are not run at all: never inside the automation call.
    IDeferredCalls *Deferred = nullptr;
};

} // namespace orvane

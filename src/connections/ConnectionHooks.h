// The steps of adding and removing a connection that belong to other parts of the window: the
// special AVI tag, the linked project file, the list's rows, command lists, connection
// parameters, the Ext timecode and the sync engine. The defaults do nothing, so each part can
// fill in its own. An exception thrown by a hook is caught where it is called and the step
// counts as having given its default; it never reaches an automation client.
#pragma once

#include "connections/ConnectionInfo.h"

#include <string>

namespace orvane {

// Command lists run for the connection events.
inline constexpr int cmdListFirstConnection = 51;
inline constexpr int cmdListNoConnections = 52;

class TConnectionHooks {
public:
    virtual ~TConnectionHooks() = default;

    // A command list fired by a connection event. It runs from the event loop after the
    // automation call returns, never inside it; the implementation queues it.
    virtual void RunCmdEvent(int ListID, int StartIndex) {}
    // The DV file named in the special AVI file's tag; empty without a readable tag.
    virtual std::string SpecialAVIDVFile(const std::string &AVIFile) { return {}; }
    // The linked project file of a DV file: its project name and shift text. Returns false
    // and leaves the defaults (empty, "00:00:00.00") when there is none.
    virtual bool LoadLinkedProjectConfig(const std::string &DVFile, std::string &Project,
                                         std::string &Shift)
    {
        return false;
    }
    // The standard of a DV file by its frame rate; stdPAL for one that cannot be read.
    virtual TDVStandard GetFileVideoFormat(const std::string &DVFile) { return stdPAL; }
    // A record was added: its row is shown (check box off, hidden when only active rows show).
    virtual void ConnectionAdded(TConnectionInfo &Info) {}
    // Makes sure the parameter table has a row for Name and stores the table.
    virtual void AddConnectionParams(const std::string &Name) {}

    // True once the program is shutting down; removals are then ignored.
    virtual bool ShuttingDown() { return false; }
    // A record is about to be deleted; the list ends any edit in progress and drops its row.
    virtual void RemovingConnection(TConnectionInfo &Info) {}
    // The Ext connection was removed: unlock the Shift if it is locked and show Ext 0.
    virtual void ExtConnectionRemoved(int32_t ID) {}
    // Applies the current connection's parameters and repaints the parameter table.
    virtual void ApplyConnectionParams() {}

    // The sync engine, with the record's lock held.
    virtual void NewSegment(TConnectionInfo &Info, int64_t Start, int64_t Stop, double Rate) {}
    virtual void Receive(TConnectionInfo &Info, const std::string &LinkID, int64_t pTimeStart,
                         int64_t pTimeEnd)
    {
    }
    virtual void ExtStopTimer(int32_t ID) {}
    virtual void ExtIdleTimer(int32_t ID) {}
};

} // namespace orvane

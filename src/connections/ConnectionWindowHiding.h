// The hiding rules of the clients' video windows, between the connections and the hiding worker:
// which jobs a selected connection, a toggled Hide box, a deselected connection and a client
// that leaves start. The main window owns one as its hiding helper and binds it to its
// connections host's parameter table and records once they exist; until then, and after
// Unbind, nothing is started.
//
// Main thread only, like the table and the records it reads. It owns no thread: the jobs run on
// the worker behind IHideVWJobs, and starting one never waits for X.
#pragma once

#include "connections/ConnectionList.h"
#include "connections/ConnectionParams.h"
#include "connections/ConnectionRecords.h"
#include "connections/unOrvane_HideVW.h"

namespace orvane {

class TConnectionWindowHiding final : public IConnectionWindowHiding {
public:
    explicit TConnectionWindowHiding(IHideVWJobs &Jobs) : FJobs(Jobs) {}

    void Bind(const TConnectionParamsTable &Table, const TConnectionRecords &Records);
    void Unbind();

    // The connection was selected: hide or restore its window as its parameter row says; no
    // row, nothing.
    void ApplyHideForConnection(const TConnectionInfo &Info) override;
    // The connection was deselected or is leaving: bring back what was hidden for it.
    void RestoreHideForConnection(const TConnectionInfo &Info) override;
    // The row's Hide box was toggled: hide or restore the window of every connection whose
    // name is exactly the row's.
    void ApplyHideToConnections(const TConnectionParams &Row);

private:
    void Start(const TConnectionInfo &Info, const TConnectionParams &Row);

    IHideVWJobs &FJobs;
    const TConnectionParamsTable *FTable = nullptr;
    const TConnectionRecords *FRecords = nullptr;
};

} // namespace orvane

/*
 * Starts the jobs that hide or restore the clients' video windows, reading rows from the bound
 * parameter table and records. While nothing is bound, applying starts no job, but restoring still
 * reaches the jobs.
 */
#include "connections/ConnectionWindowHiding.h"

namespace orvane {

void TConnectionWindowHiding::Bind(const TConnectionParamsTable &Table,
                                   const TConnectionRecords &Records)
{
    FTable = &Table;
    FRecords = &Records;
}

void TConnectionWindowHiding::Unbind()
{
    FTable = nullptr;
    FRecords = nullptr;
}

void TConnectionWindowHiding::Start(const TConnectionInfo &Info, const TConnectionParams &Row)
{
    // A checked Hide box gives hide mode, otherwise restore; the row's HideType and Mask go with
    // either.
    FJobs.Start(
        THideVW::Create(Info, Row.HideType, Row.Mask, Row.Hide ? kHideModeHide : kHideModeRestore));
}

void TConnectionWindowHiding::ApplyHideForConnection(const TConnectionInfo &Info)
{
    size_t index = 0;
    // Without a bound table, or a row of the connection's name, no job starts.
    if (FTable && FTable->FindConnectionParams(Info.Name, &index))
        Start(Info, FTable->Row(index));
}

void TConnectionWindowHiding::RestoreHideForConnection(const TConnectionInfo &Info)
{
    FJobs.RestoreHidden(Info.ID);
}

void TConnectionWindowHiding::ApplyHideToConnections(const TConnectionParams &Row)
{
    if (!FRecords)
        return;
    // Each record whose name matches exactly gets its own job.
    for (size_t i = 0; i < FRecords->Count(); ++i)
        if (FRecords->Row(i).Name == Row.Name)
            Start(FRecords->Row(i), Row);
}

} // namespace orvane

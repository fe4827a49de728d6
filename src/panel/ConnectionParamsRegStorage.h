// The connection parameter rows in the settings, under "Connections\" + the row's position:
// the eight parameters, and when the row was last seen and whether the user edited it.
#pragma once

#include "connections/ConnectionParams.h"

namespace orvane {

class TConnectionParamsRegStorage : public IConnectionParamsStorage {
public:
    // Deletes every row key, then writes each row in table order, all in one settings write.
    void SaveConnectionParams(const TConnectionParamsTable &Table) override;
    // Fills the table with the stored rows as adding each in the order its key is listed would
    // (a name already present keeps its first row, a name past the hello limit is dropped),
    // in N log N. Missing or unreadable values take the defaults; a row stored without the
    // edited mark counts as edited when it differs from what a hello would make.
    void LoadConnectionParams(TConnectionParamsTable &Table, int32_t DefaultOffset,
                              int32_t DefaultSensitivity) override;
};

} // namespace orvane

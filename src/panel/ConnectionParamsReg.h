// The connection parameter rows in the settings, under "Connections\" + the row's position.
#pragma once

#include "connections/ConnectionParams.h"

namespace orvane {

class TConnectionParamsRegStorage : public IConnectionParamsStorage {
public:
    // Deletes every row key, then writes each row in table order, all in one settings write.
    void SaveConnectionParams(const TConnectionParamsTable &Table) override;
    // Clears the table and adds each stored row in the order its key is listed; a name that
    // is already present keeps its first row. Missing or unreadable values take the defaults.
    void LoadConnectionParams(TConnectionParamsTable &Table, int32_t DefaultOffset,
                              int32_t DefaultSensitivity) override;
};

} // namespace orvane

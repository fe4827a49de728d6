#include "panel/ConnectionParamsRegStorage.h"

#include "panel/unOrvane_RegUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

void TConnectionParamsRegStorage::SaveConnectionParams(const TConnectionParamsTable &Table)
{
    // Every row replaced in one change: a crash never leaves the user without parameters, and
    // a hello, which stores the whole table, costs one call.
    settings::Key rows;
    for (size_t i = 0; i < Table.Count(); ++i) {
        const TConnectionParams &row = Table.Row(i);
        auto &values = rows.subkeys.emplace(std::to_string(i), std::make_unique<settings::Key>())
                           .first->second->values;
        values.emplace(reg::Description, RegStringValue(row.Name));
        values.emplace(reg::UseDefault, RegBoolValue(row.UseDefault));
        values.emplace(reg::Offset, RegIntegerValue(row.Offset));
        values.emplace(reg::Sensitivity, RegIntegerValue(row.Sensitivity));
        values.emplace(reg::HideType, RegIntegerValue(row.HideType));
        values.emplace(reg::Mask, RegStringValue(row.Mask));
        values.emplace(reg::Hide, RegBoolValue(row.Hide));
        values.emplace(reg::TCComp, RegIntegerValue(row.TCComp));
        values.emplace(reg::LastSeen, RegCardinalValue(uint32_t(
                                          std::clamp<int64_t>(row.LastSeen, 0, UINT32_MAX))));
        values.emplace(reg::Edited, RegBoolValue(row.Edited));
    }
    RegReplaceSubKeys(reg::Connections, std::move(rows));
}

void TConnectionParamsRegStorage::LoadConnectionParams(TConnectionParamsTable &Table,
                                                       int32_t DefaultOffset,
                                                       int32_t DefaultSensitivity)
{
    std::vector<TConnectionParams> rows;
    RegReadSubKeys(reg::Connections, [&](const std::string &, const TRegValues &values) {
        TConnectionParams row;
        row.Name = values.String(reg::Description, "");
        row.Offset = values.Integer(reg::Offset, DefaultOffset);
        row.Sensitivity = values.Integer(reg::Sensitivity, DefaultSensitivity);
        row.UseDefault = values.Bool(reg::UseDefault, true);
        // A type that is no byte is an unknown one: shown empty, hiding nothing.
        const int32_t type = values.Integer(reg::HideType, kHideInternal);
        row.HideType = type >= 0 && type <= 0xFF ? uint8_t(type) : kHideUnknown;
        row.Mask = values.String(reg::Mask, "");
        row.Hide = values.Bool(reg::Hide, false);
        row.TCComp = values.Integer(reg::TCComp, 0);
        // Rows stored before these were kept are taken as seen longest ago; such a row that
        // differs from what a hello would make counts as the user's.
        row.LastSeen = values.Cardinal(reg::LastSeen, 0);
        TConnectionParams fresh;
        fresh.Name = row.Name;
        fresh.Offset = DefaultOffset;
        fresh.Sensitivity = DefaultSensitivity;
        row.Edited = values.Bool(reg::Edited, !(row == fresh));
        rows.push_back(std::move(row));
    });
    Table.Assign(std::move(rows));
}

} // namespace orvane

/*
 * Implements the parameter rows' helpers, the table that holds them sorted by name, and
 * TConnectionParameters, which applies the selected connection's row to the sync engine's values.
 * The table keeps its rows ordered by ASCII-folded name, so adding uses upper_bound and lookup
 * uses equal_range followed by an exact, case-sensitive match. DropOldDefaultRows bounds the rows
 * that hold only defaults by removing those seen longest ago. Edits from the view run table
 * change, MarkEdited, apply, then store through IConnectionParamsStorage, so an edited row is
 * never dropped later.
 */
#include "connections/ConnectionParams.h"

#include "connections/ConnectionRecords.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <unordered_set>

namespace orvane {

namespace {

// Only ASCII lowercase letters are folded; other bytes, including those above 0x7F, stay as they
// are, so the order does not depend on the locale.
char Fold(char C)
{
    return (C >= 'a' && C <= 'z') ? char(C - 'a' + 'A') : C;
}

// Case-insensitive order comparing folded bytes as unsigned, so bytes above 0x7F sort after ASCII;
// "abc" and "ABC" compare equal, and "ab" sorts before "abc".
bool NameLess(const TConnectionParams &A, const TConnectionParams &B)
{
    return std::lexicographical_compare(
        A.Name.begin(), A.Name.end(), B.Name.begin(), B.Name.end(),
        [](char x, char y) { return uint8_t(Fold(x)) < uint8_t(Fold(y)); });
}

// Orders rows that may go: seen longest ago first, then by their place in the table.
struct TDropCandidate {
    int64_t LastSeen;
    size_t Index;
    bool operator<(const TDropCandidate &Other) const
    {
        // Ties on LastSeen fall back to the table index, so rows never seen (LastSeen 0) go first,
        // earliest in the table first, and the chosen set is always the same.
        return LastSeen != Other.LastSeen ? LastSeen < Other.LastSeen : Index < Other.Index;
    }
};

} // namespace

bool operator==(const TConnectionParams &A, const TConnectionParams &B)
{
    // LastSeen and Edited are left out, so a row seen later or marked edited still equals one with
    // the same parameters.
    return A.Name == B.Name && A.Offset == B.Offset && A.Sensitivity == B.Sensitivity &&
           A.UseDefault == B.UseDefault && A.HideType == B.HideType && A.Mask == B.Mask &&
           A.Hide == B.Hide && A.TCComp == B.TCComp;
}

bool HoldsOnlyDefaults(const TConnectionParams &Row)
{
    // Edited is checked first: a row the user toggled back to its initial state still counts as
    // changed. Offset and Sensitivity are not looked at because, with UseDefault, the default
    // edits supply them.
    return !Row.Edited && Row.UseDefault && !Row.Hide && Row.HideType == kHideInternal &&
           Row.Mask.empty() && Row.TCComp == 0;
}

// The 1, 0 ranges have Min > Max and mean no range; Sensitivity is held to 1..10 and TC
// compensation to -10..10.
const TParamsColumnInfo ParamsColumns[pcCount] = {
    {"Connection", 175, kTableColor, TParamsEditor::None, 1, 0},
    {"Sync offset", 75, 0x00F3FDCC, TParamsEditor::Spin, 1, 0},
    {"Sensitivity", 75, 0x00F3FDCC, TParamsEditor::Spin, 1, 10},
    {"Use default", 75, 0x00F3FDCC, TParamsEditor::CheckBox, 1, 0},
    {"Hide Type", 75, 0x00BBF2CA, TParamsEditor::DropDown, 1, 0},
    {"Mask", 75, 0x00BBF2CA, TParamsEditor::Text, 1, 0},
    {"Hide", 40, 0x00BBF2CA, TParamsEditor::CheckBox, 1, 0},
    {"TC compensation", 75, 0x00BBE8F2, TParamsEditor::Spin, -10, 10},
};

std::string HideTypeToStr(uint8_t HideType)
{
    switch (HideType) {
    case kHideInternal:
        return "Internal";
    case kHideCaption:
        return "Caption";
    default:
        // kHideUnknown and any other value show as empty text.
        return {};
    }
}

std::optional<uint8_t> StrToHideType(const std::string &Text)
{
    if (Text == "Internal")
        return kHideInternal;
    if (Text == "Caption")
        return kHideCaption;
    return std::nullopt;
}

std::optional<int32_t> ParseWholeNumber(const std::string &Text)
{
    const char *first = Text.data();
    const char *last = Text.data() + Text.size();
    // from_chars accepts a '-' but not a '+', so a leading '+' is skipped here; "+12" gives 12.
    if (first != last && *first == '+')
        ++first;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Empty text, a lone "+", an overflow or trailing characters give nothing; "12x" and " 12" are
    // refused.
    if (first == last || ec != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// --- table ---

bool TConnectionParamsTable::AddConnectionParams(const TConnectionParams &Params)
{
    // A name already present makes this fail, and the selection then stays as it was.
    if (Params.Name.size() > kMaxConnectionText || FindConnectionParams(Params.Name))
        return false;
    // After the rows whose names sort equal: the order adding and a stable sort give.
    const auto at = std::upper_bound(FRows.begin(), FRows.end(), Params, NameLess);
    // The index is taken before the insert, which invalidates the iterator at.
    const size_t index = size_t(at - FRows.begin());
    FRows.insert(at, Params);
    FSelected = index;
    return true;
}

void TConnectionParamsTable::Assign(std::vector<TConnectionParams> Rows)
{
    Clear();
    // The string_views point into Rows, so the set is cleared before any row is moved out below.
    std::unordered_set<std::string_view> names;
    names.reserve(Rows.size());
    std::vector<size_t> kept;
    kept.reserve(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Name.size() <= kMaxConnectionText && names.insert(Rows[i].Name).second)
            kept.push_back(i);
    names.clear();
    if (kept.empty())
        return;
    // Taken before sorting: the last kept row in input order is the one adding in turn would have
    // selected.
    const size_t lastAdded = kept.back();
    // Stable, so names that fold equal keep their input order, as upper_bound insertion after
    // equal names does. Input "b","A","a" sorts to "A","a","b", and the last added, "a", is
    // selected at index 1.
    std::stable_sort(kept.begin(), kept.end(),
                     [&](size_t a, size_t b) { return NameLess(Rows[a], Rows[b]); });
    FRows.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] == lastAdded)
            FSelected = i;
        FRows.push_back(std::move(Rows[kept[i]]));
    }
}

bool TConnectionParamsTable::FindConnectionParams(const std::string &Name, size_t *Index) const
{
    // The rows stay sorted: an exact match is among the rows whose names sort equal to it.
    TConnectionParams key;
    key.Name = Name;
    // The range holds every name that folds equal: for "Cam" it may hold "CAM", "cam" and "Cam";
    // the loop picks the exact one.
    const auto [first, last] = std::equal_range(FRows.begin(), FRows.end(), key, NameLess);
    for (auto it = first; it != last; ++it)
        if (it->Name == Name) {
            if (Index)
                *Index = size_t(it - FRows.begin());
            return true;
        }
    return false;
}

size_t TConnectionParamsTable::DropOldDefaultRows(size_t MaxDefaultRows,
                                                  const std::vector<std::string> &Keep)
{
    std::vector<TDropCandidate> candidates;
    size_t defaults = 0;
    for (size_t i = 0; i < FRows.size(); ++i) {
        if (!HoldsOnlyDefaults(FRows[i]))
            continue;
        ++defaults;
        if (std::find(Keep.begin(), Keep.end(), FRows[i].Name) == Keep.end())
            candidates.push_back({FRows[i].LastSeen, i});
    }
    // defaults counts kept rows too, so rows in Keep count toward the bound without ever being
    // dropped.
    if (defaults <= MaxDefaultRows)
        return 0;
    // Capped by the candidates: with 260 default rows, a bound of 256 and one kept, 4 rows go; if
    // too many are kept, fewer go.
    const size_t count = std::min(defaults - MaxDefaultRows, candidates.size());
    // Puts the count oldest candidates first, in no particular order; only which ones they are
    // matters.
    std::nth_element(candidates.begin(), candidates.begin() + std::ptrdiff_t(count),
                     candidates.end());
    // Marking by index lets one pass rebuild the rows in their old order, which keeps the table
    // sorted.
    std::vector<bool> drop(FRows.size(), false);
    for (size_t i = 0; i < count; ++i)
        drop[candidates[i].Index] = true;
    std::vector<TConnectionParams> rows;
    rows.reserve(FRows.size() - count);
    std::optional<size_t> selected;
    for (size_t i = 0; i < FRows.size(); ++i) {
        if (drop[i])
            continue;
        // The selection is remapped: selected row 5 with rows 1 and 3 dropped becomes 3; a dropped
        // selected row leaves none selected.
        if (FSelected == i)
            selected = rows.size();
        rows.push_back(std::move(FRows[i]));
    }
    FRows = std::move(rows);
    FSelected = selected;
    return count;
}

void TConnectionParamsTable::MarkSeen(size_t Index, int64_t Now)
{
    if (Index < FRows.size())
        FRows[Index].LastSeen = Now;
}

void TConnectionParamsTable::MarkEdited(size_t Index)
{
    if (Index < FRows.size())
        FRows[Index].Edited = true;
}

void TConnectionParamsTable::DeleteRow(size_t Index)
{
    if (Index >= FRows.size())
        return;
    FRows.erase(FRows.begin() + std::ptrdiff_t(Index));
    if (FRows.empty())
        FSelected.reset();
    else
        FSelected = std::min(Index, FRows.size() - 1); // the next row, else the previous one
}

void TConnectionParamsTable::Clear()
{
    FRows.clear();
    FSelected.reset();
}

void TConnectionParamsTable::Select(std::optional<size_t> Index)
{
    // An index past the end clears the selection instead of keeping a stale one.
    FSelected = (Index && *Index < FRows.size()) ? Index : std::nullopt;
}

std::string TConnectionParamsTable::Text(size_t Index, int Column) const
{
    if (Index >= FRows.size())
        return {};
    const TConnectionParams &row = FRows[Index];
    switch (Column) {
    case pcConnection:
        return row.Name;
    case pcSyncOffset:
        return std::to_string(row.Offset);
    case pcSensitivity:
        return std::to_string(row.Sensitivity);
    case pcHideType:
        return HideTypeToStr(row.HideType);
    case pcMask:
        return row.Mask;
    case pcTCComp:
        return std::to_string(row.TCComp);
    // The check box columns have no text; Checked gives their state.
    default:
        return {};
    }
}

bool TConnectionParamsTable::Checked(size_t Index, int Column) const
{
    if (Index >= FRows.size())
        return false;
    if (Column == pcUseDefault)
        return FRows[Index].UseDefault;
    if (Column == pcHide)
        return FRows[Index].Hide;
    return false;
}

bool TConnectionParamsTable::IsEditable(int Column)
{
    return Column == pcSyncOffset || Column == pcSensitivity || Column == pcHideType ||
           Column == pcMask || Column == pcTCComp;
}

TParamsTextColor TConnectionParamsTable::TextColor(size_t Index, int Column) const
{
    if (Index >= FRows.size())
        return TParamsTextColor::Normal;
    const TConnectionParams &row = FRows[Index];
    switch (Column) {
    case pcConnection:
        return TParamsTextColor::Black;
    case pcSyncOffset:
    case pcSensitivity:
        // Offset and sensitivity are grey while the defaults supply them; the mask is black only
        // while hiding by caption.
        return row.UseDefault ? TParamsTextColor::Grey : TParamsTextColor::Black;
    case pcHideType:
        return row.Hide ? TParamsTextColor::Black : TParamsTextColor::Grey;
    case pcMask:
        return row.Hide && row.HideType == kHideCaption ? TParamsTextColor::Black
                                                        : TParamsTextColor::Grey;
    default:
        return TParamsTextColor::Normal;
    }
}

bool TConnectionParamsTable::IsCurrentRow(size_t Index,
                                          const std::optional<std::string> &SelectedName) const
{
    // Exact comparison, so a row whose name differs only in case is not drawn as current.
    return SelectedName && Index < FRows.size() && FRows[Index].Name == *SelectedName;
}

bool TConnectionParamsTable::SetText(size_t Index, int Column, const std::string &Text)
{
    if (Index >= FRows.size() || !IsEditable(Column))
        return false;
    TConnectionParams &row = FRows[Index];
    if (Column == pcMask) {
        row.Mask = Text;
        return true;
    }
    if (Column == pcHideType) {
        const std::optional<uint8_t> type = StrToHideType(Text);
        if (!type)
            return false;
        row.HideType = *type;
        return true;
    }
    const std::optional<int32_t> value = ParseWholeNumber(Text);
    const TParamsColumnInfo &info = ParamsColumns[Column];
    // Only columns with Min <= Max are range-checked, so any int32 goes into Sync offset; "11" in
    // Sensitivity is refused, "-10" in TC compensation accepted.
    if (!value || (info.Min <= info.Max && (*value < info.Min || *value > info.Max)))
        return false;
    (Column == pcSyncOffset    ? row.Offset
     : Column == pcSensitivity ? row.Sensitivity
                               : row.TCComp) = *value;
    return true;
}

bool TConnectionParamsTable::Toggle(size_t Index, int Column)
{
    if (Index >= FRows.size())
        return false;
    if (Column == pcUseDefault)
        FRows[Index].UseDefault = !FRows[Index].UseDefault;
    else if (Column == pcHide)
        FRows[Index].Hide = !FRows[Index].Hide;
    else
        return false;
    return true;
}

// --- applying ---

TConnectionParameters::TConnectionParameters(
    TSyncParams &Effective, IConnectionParamsStorage &Storage,
    std::function<std::optional<std::string>()> SelectedName)
    : FEffective(Effective), FStorage(Storage), FSelectedName(std::move(SelectedName))
{
}

TConnectionParams TConnectionParameters::DefaultRow(const std::string &Name) const
{
    TConnectionParams row;
    // Uses the default edits' values at the time of creation; UseDefault stays true and nothing is
    // hidden.
    row.Name = Name;
    row.Offset = DefaultOffset;
    row.Sensitivity = DefaultSensitivity;
    return row;
}

int64_t TConnectionParameters::Time() const
{
    // A replacement clock, if set, gives the time instead of the system clock.
    if (Now)
        return Now();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void TConnectionParameters::DropOldDefaultRows(const std::optional<std::string> &Seen)
{
    std::vector<std::string> keep;
    if (Seen)
        keep.push_back(*Seen);
    // The selected connection's row is kept too, so the row being applied is not dropped.
    if (std::optional<std::string> selected = FSelectedName ? FSelectedName() : std::nullopt)
        keep.push_back(std::move(*selected));
    Table.DropOldDefaultRows(kMaxDefaultParamsRows, keep);
}

void TConnectionParameters::LoadConnectionParams()
{
    FStorage.LoadConnectionParams(Table, DefaultOffset, DefaultSensitivity);
    // A file from before the bound may hold many more rows; the next save drops them.
    Table.DropOldDefaultRows(kMaxDefaultParamsRows, {});
}

void TConnectionParameters::SaveConnectionParams()
{
    FStorage.SaveConnectionParams(Table);
}

void TConnectionParameters::ApplyConnectionParams()
{
    // Reset first: without a selected connection the effective values stay as they are, but the
    // default edits write them from now on and the info line says defaults.
    UseConnParams = false;
    InfoLine = {kUsingDefaultParams, 4};
    const std::optional<std::string> name = FSelectedName ? FSelectedName() : std::nullopt;
    if (name) {
        size_t index = 0;
        if (!Table.FindConnectionParams(*name, &index)) {
            // Stored with the next save.
            Table.AddConnectionParams(DefaultRow(*name));
            DropOldDefaultRows(name);
        }
        // Looked up again because adding may fail for a long name and dropping rows shifts
        // indices, so the first index cannot be trusted.
        const bool found = Table.FindConnectionParams(*name, &index);
        if (found)
            Table.MarkSeen(index, Time());
        // A name too long for a row has the defaults.
        const TConnectionParams row = found ? Table.Row(index) : DefaultRow(*name);
        if (!row.UseDefault) {
            FEffective.SyncOffset = row.Offset;
            FEffective.SyncSensitivity = row.Sensitivity;
            UseConnParams = true;
            InfoLine = {kUsingCustomParams + row.Name, 0};
        } else {
            FEffective.SyncOffset = DefaultOffset;
            FEffective.SyncSensitivity = DefaultSensitivity;
        }
        // Compensation comes from the row even with UseDefault, which covers only offset and
        // sensitivity.
        FEffective.TCComp = row.TCComp;
    }
    if (OnChanged)
        OnChanged();
}

void TConnectionParameters::AddConnectionParams(const std::string &Name)
{
    if (Name.size() > kMaxConnectionText)
        return;
    size_t index = 0;
    if (!Table.FindConnectionParams(Name, &index)) {
        Table.AddConnectionParams(DefaultRow(Name));
        // Looked up again to find the sorted position the new row was inserted at.
        Table.FindConnectionParams(Name, &index);
    }
    Table.MarkSeen(index, Time());
    DropOldDefaultRows(Name);
    SaveConnectionParams();
}

void TConnectionParameters::edSyncOffsetChange(int32_t Value)
{
    DefaultOffset = Value;
    // While a custom row applies, the edit's value is only stored as the default.
    if (!UseConnParams)
        FEffective.SyncOffset = Value;
}

void TConnectionParameters::edSyncSensitivityChange(int32_t Value)
{
    DefaultSensitivity = Value;
    if (!UseConnParams)
        FEffective.SyncSensitivity = Value;
}

bool TConnectionParameters::NewText(size_t Index, int Column, const std::string &Text)
{
    if (!Table.SetText(Index, Column, Text))
        return false;
    // Marked edited so the row no longer holds only defaults and is never dropped.
    Table.MarkEdited(Index);
    ApplyConnectionParams();
    SaveConnectionParams();
    return true;
}

void TConnectionParameters::ToggleAndApply(size_t Index, int Column)
{
    if (!Table.Toggle(Index, Column))
        return;
    Table.MarkEdited(Index);
    SaveConnectionParams();
    // Only UseDefault changes the effective values; Hide goes to the running video windows through
    // OnApplyHide.
    if (Column == pcUseDefault)
        ApplyConnectionParams();
    else if (OnApplyHide)
        OnApplyHide(Table.Row(Index));
}

void TConnectionParameters::MouseDown(std::optional<size_t> Index, int Column)
{
    FPressRow = Index;
    FPressColumn = Column;
}

void TConnectionParameters::MouseUp(std::optional<size_t> Index, int Column)
{
    // The release must land on the pressed row and column; a drag to another cell or a release
    // outside any row does nothing.
    if (!Index || FPressRow != Index || FPressColumn != Column)
        return;
    if (Column == pcUseDefault || Column == pcHide)
        ToggleAndApply(*Index, Column);
}

void TConnectionParameters::SpaceKey(int FocusedColumn)
{
    const std::optional<size_t> row = Table.Selected();
    if (!row)
        return;
    // Column 0 and column 7 toggle nothing.
    if (FocusedColumn >= pcSyncOffset && FocusedColumn <= pcUseDefault)
        ToggleAndApply(*row, pcUseDefault);
    else if (FocusedColumn >= pcHideType && FocusedColumn <= pcHide)
        ToggleAndApply(*row, pcHide);
}

void TConnectionParameters::DeleteSelectedRow()
{
    const std::optional<size_t> row = Table.Selected();
    if (!row)
        return;
    Table.DeleteRow(*row);
    // If the deleted row was the selected connection's, applying adds it again with the defaults.
    ApplyConnectionParams();
    SaveConnectionParams();
}

} // namespace orvane

// Connection parameters: one row per connection name with its sync offset, sensitivity,
// use-default flag, window-hiding rule and timecode compensation; the table of rows as the
// options page shows and edits it; and the effective offset, sensitivity and compensation
// that the sync engine uses.
//
// TConnectionParamsTable is a plain table model (rows, columns, texts, edits, toggles) that a
// view only adapts. TConnectionParameters holds the table and the default edits' values and
// applies the selected connection's row; it is the connection records' and list's parameter
// table. Storing goes through IConnectionParamsStorage, which the settings side implements.
// Main thread only.
#pragma once

#include "connections/ConnectionParts.h"
#include "connections/SyncParams.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

inline constexpr uint8_t kHideInternal = 0;
inline constexpr uint8_t kHideCaption = 1;
// A stored hide type that is neither (shown empty, hides nothing).
inline constexpr uint8_t kHideUnknown = 0xFF;

struct TConnectionParams {
    std::string Name;        // the connection's Desc, exactly
    int32_t Offset = 0;      // frames
    int32_t Sensitivity = 2; // frames
    bool UseDefault = true;  // the default edits supply offset and sensitivity
    uint8_t HideType = 0;    // kHideInternal or kHideCaption
    std::string Mask;        // caption mask for kHideCaption
    bool Hide = false;       // the video window is moved off screen
    int32_t TCComp = 0;      // frames added to segment starts

    // What is known about the row rather than a parameter of it: when a connection of this name
    // was last seen (seconds since the epoch, 0 unknown) and whether the user changed the row
    // in the table. Equality compares the parameters only.
    int64_t LastSeen = 0;
    bool Edited = false;

    friend bool operator==(const TConnectionParams &A, const TConnectionParams &B);
};

// A row holds only the defaults when nothing in it was set by a user: it was never edited in
// the table, the default edits supply its offset and sensitivity, it hides nothing and adds no
// compensation. Such a row is made again, the same, at the next hello of its name.
bool HoldsOnlyDefaults(const TConnectionParams &Row);

// Rows that hold only the defaults are kept up to this number; past it those seen longest ago
// go first. A row a user changed is never dropped by the program. Even with names at the
// hello limit, escaped, the rows stay well below the settings file's size limit.
inline constexpr size_t kMaxDefaultParamsRows = 256;

std::string HideTypeToStr(uint8_t HideType);
// "Internal" 0, "Caption" 1; nothing for any other text.
std::optional<uint8_t> StrToHideType(const std::string &Text);

// A whole number in decimal with an optional sign, nothing else; nothing when out of range.
std::optional<int32_t> ParseWholeNumber(const std::string &Text);

// Columns of the table.
enum TParamsColumn : int {
    pcConnection = 0,
    pcSyncOffset = 1,
    pcSensitivity = 2,
    pcUseDefault = 3,
    pcHideType = 4,
    pcMask = 5,
    pcHide = 6,
    pcTCComp = 7,
    pcCount = 8,
};

enum class TParamsEditor { None, CheckBox, Spin, DropDown, Text };

struct TParamsColumnInfo {
    const char *Caption;
    int Width;
    uint32_t Color; // red in the low byte; 0xFFFFFFFF for the table's own
    TParamsEditor Editor;
    int32_t Min, Max; // spin range; Min > Max for none
};
inline constexpr uint32_t kTableColor = 0xFFFFFFFF;
inline constexpr uint32_t kCurrentRowColor = 0x00FFB9FF;
extern const TParamsColumnInfo ParamsColumns[pcCount];

enum class TParamsTextColor { Normal, Black, Grey };

class TConnectionParamsTable {
public:
    size_t Count() const { return FRows.size(); }
    const TConnectionParams &Row(size_t Index) const { return FRows.at(Index); }
    const std::vector<TConnectionParams> &Rows() const { return FRows; }

    // Appends a row unless one has this Name, selects it and keeps the table sorted by name
    // (ASCII case folded, stable). True when a row was added; a name longer than a hello may
    // bring never gets a row.
    bool AddConnectionParams(const TConnectionParams &Params);
    // Replaces the rows by these, as adding each in turn would, in O(N log N): later rows with
    // a name already present and names too long are dropped; the last row added is selected.
    void Assign(std::vector<TConnectionParams> Rows);
    // The first row in table order whose Name equals Name exactly (case-sensitive).
    bool FindConnectionParams(const std::string &Name, size_t *Index = nullptr) const;
    // Keeps at most MaxDefaultRows rows that hold only the defaults, dropping those seen
    // longest ago first; rows named Keep stay. The selected row stays selected when it stays.
    // Returns how many rows were dropped.
    size_t DropOldDefaultRows(size_t MaxDefaultRows, const std::vector<std::string> &Keep);
    // Notes that a connection of the row's name was seen at Now, or that the user changed it.
    void MarkSeen(size_t Index, int64_t Now);
    void MarkEdited(size_t Index);
    // Deletes a row; its next row, else its previous one, becomes the selected row.
    void DeleteRow(size_t Index);
    void Clear();

    // The selected (and focused) row, or none.
    std::optional<size_t> Selected() const { return FSelected; }
    void Select(std::optional<size_t> Index);

    // What a cell shows.
    std::string Text(size_t Index, int Column) const;
    bool Checked(size_t Index, int Column) const;
    static bool IsEditable(int Column);
    TParamsTextColor TextColor(size_t Index, int Column) const;
    // The row of the selected connection, drawn framed in kCurrentRowColor.
    bool IsCurrentRow(size_t Index, const std::optional<std::string> &SelectedName) const;

    // A new text for an editable cell. False, with the row unchanged, for a column that is
    // not editable or a text its editor cannot deliver (not a whole number, out of the spin
    // range, not a hide type).
    bool SetText(size_t Index, int Column, const std::string &Text);
    // Toggles UseDefault (column 3) or Hide (column 6); false for other columns.
    bool Toggle(size_t Index, int Column);

private:
    std::vector<TConnectionParams> FRows;
    std::optional<size_t> FSelected;
};

// Where the table is kept: the settings side implements it.
class IConnectionParamsStorage {
public:
    virtual void SaveConnectionParams(const TConnectionParamsTable &Table) = 0;
    // Fills the table from the stored rows; missing offsets and sensitivities take the given
    // defaults.
    virtual void LoadConnectionParams(TConnectionParamsTable &Table, int32_t DefaultOffset,
                                      int32_t DefaultSensitivity) = 0;

protected:
    ~IConnectionParamsStorage() = default;
};

// The info line below the table. Kind is that of the window's label status: 4 normal, 0
// purple.
struct TParamsInfoLine {
    std::string Text;
    int Kind = 4;
    friend bool operator==(const TParamsInfoLine &, const TParamsInfoLine &) = default;
};
inline constexpr const char *kUsingDefaultParams = "Using default parameters";
inline constexpr const char *kUsingCustomParams = "Using custom parameters. Connection: ";

class TConnectionParameters : public IConnectionParamsTable {
public:
    // Effective is the sync engine's; it is written by ApplyConnectionParams and the default
    // edits. SelectedName gives the selected connection's Name, or nothing without one.
    TConnectionParameters(TSyncParams &Effective, IConnectionParamsStorage &Storage,
                          std::function<std::optional<std::string>()> SelectedName);

    TConnectionParamsTable Table;
    bool UseConnParams = false;
    TParamsInfoLine InfoLine{kUsingDefaultParams, 4};
    // The default edits' values, as whole numbers.
    int32_t DefaultOffset = 0;
    int32_t DefaultSensitivity = 2;

    // Called when a row's Hide, hide type or mask should reach the running video windows.
    std::function<void(const TConnectionParams &Row)> OnApplyHide;
    // Called after the effective values or the info line changed; the view repaints.
    std::function<void()> OnChanged;
    // The time rows are marked seen with, in seconds since the epoch; the system clock unless
    // replaced.
    std::function<int64_t()> Now;

    // Loads the stored rows; rows past the bound go with the next save.
    void LoadConnectionParams();
    void SaveConnectionParams();
    // IConnectionParamsTable.
    void ApplyConnectionParams() override;
    // A connection said hello: make sure its name has a row (the defaults) marked seen, keep the
    // rows within their bound, then store. A name longer than a hello may bring gets no row.
    void AddConnectionParams(const std::string &Name) override;

    // The default edits changed; their value reaches the engine only while the selected
    // connection has no custom row.
    void edSyncOffsetChange(int32_t Value);
    void edSyncSensitivityChange(int32_t Value);

    // Table edits as the view forwards them; each applies and stores what it changed.
    bool NewText(size_t Index, int Column, const std::string &Text);
    // Mouse press and release on cells: a release on the pressed cell toggles column 3 or 6.
    void MouseDown(std::optional<size_t> Index, int Column);
    void MouseUp(std::optional<size_t> Index, int Column);
    // Space on the selected row, by the focused column: 1-3 UseDefault, 4-6 Hide.
    void SpaceKey(int FocusedColumn);
    void DeleteSelectedRow();

private:
    TConnectionParams DefaultRow(const std::string &Name) const;
    int64_t Time() const;
    void DropOldDefaultRows(const std::optional<std::string> &Seen);
    void ToggleAndApply(size_t Index, int Column);

    TSyncParams &FEffective;
    IConnectionParamsStorage &FStorage;
    std::function<std::optional<std::string>()> FSelectedName;
    std::optional<size_t> FPressRow;
    int FPressColumn = -1;
};

} // namespace orvane

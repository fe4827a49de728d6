/*
 * Exercises the connection parameters table and the TConnectionParameters controller built on it.
 * The table tests check that rows stay sorted under a case-folded order while lookups match names
 * exactly, that Assign equals adding rows one by one, that text edits are validated per column,
 * and that old rows holding only defaults are dropped past a bound. The fixture tests drive the
 * controller as a user would, through edits, mouse presses, Space, deletions and hellos. They
 * check which row's values reach the effective TSyncParams and how often the rows are saved
 * through a counting storage.
 */
#include "connections/ConnectionParams.h"

#include "connections/ConnectionRecords.h"

#include <gtest/gtest.h>
#include <random>

namespace orvane {
namespace {

// Stands in for persistent storage: each save bumps a counter and snapshots the rows, and loading
// leaves the table untouched, so the tests can count exactly which actions store.
struct CountingStorage : IConnectionParamsStorage {
    void SaveConnectionParams(const TConnectionParamsTable &Table) override
    {
        ++saves;
        saved = Table.Rows();
    }
    void LoadConnectionParams(TConnectionParamsTable &, int32_t, int32_t) override {}
    int saves = 0;
    std::vector<TConnectionParams> saved;
};

// Lists row names in table order, so sort order can be compared as a plain vector.
std::vector<std::string> Names(const TConnectionParamsTable &Table)
{
    std::vector<std::string> names;
    for (const auto &row : Table.Rows())
        names.push_back(row.Name);
    return names;
}

// Builds a row with the values that a fresh default row is expected to hold unless the caller
// overrides them.
TConnectionParams Row(const std::string &Name, bool UseDefault = true, int32_t Offset = 0,
                      int32_t Sensitivity = 2, int32_t TCComp = 0)
{
    TConnectionParams row;
    row.Name = Name;
    row.UseDefault = UseDefault;
    row.Offset = Offset;
    row.Sensitivity = Sensitivity;
    row.TCComp = TCComp;
    return row;
}

// "Alpha" sorts before "beta" despite the capital, yet finding "alpha" fails, so ordering folds
// case but lookup does not.
TEST(ConnectionParamsTable, SortedCaseFoldedFoundExactly)
{
    TConnectionParamsTable table;
    EXPECT_TRUE(table.AddConnectionParams(Row("beta")));
    EXPECT_TRUE(table.AddConnectionParams(Row("Alpha")));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(table.Selected(), 0u); // the added row, where sorting put it
    EXPECT_FALSE(table.FindConnectionParams("alpha"));
    EXPECT_TRUE(table.AddConnectionParams(Row("alpha")));
    // An exact duplicate name is refused even when its other fields differ.
    EXPECT_FALSE(table.AddConnectionParams(Row("alpha", false)));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
    // Starting at 9 shows that the find really writes the index.
    size_t index = 9;
    EXPECT_TRUE(table.FindConnectionParams("alpha", &index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(table.Selected(), 1u);
    // This expectation holds only if letters are not folded to lower case, since '_' lies between
    // 'Z' and 'a' in ASCII.
    EXPECT_TRUE(table.AddConnectionParams(Row("_x"))); // "_" sorts after the folded letters
    EXPECT_EQ(Names(table).back(), "_x");
}

TEST(ConnectionParamsTable, AssigningManyRowsIsAddingEachInTurn)
{
    // Names that collide when folded, exact duplicates, empty names and one past the hello
    // limit, in a shuffled order: the table must be what adding them one by one makes.
    std::vector<TConnectionParams> rows;
    // A fixed seed makes the shuffled names, and so the expected table, the same on every run.
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        std::string name = "Ed" + std::to_string(random() % 1500);
        // Every third name starts with 'e', so it collides with an "Ed" name under folding but
        // stays distinct under exact lookup.
        if (i % 3 == 0)
            name[0] = 'e';
        // Every 500th row has an empty name, and Offset records i, so equal Rows also prove that
        // the same duplicate survives both ways.
        rows.push_back(Row(i % 500 == 0 ? "" : name, true, i));
    }
    rows.push_back(Row(std::string(kMaxConnectionText + 1, 'x')));
    rows.push_back(Row(std::string(kMaxConnectionText, 'x')));
    TConnectionParamsTable oneByOne, assigned;
    for (const TConnectionParams &row : rows)
        oneByOne.AddConnectionParams(row);
    // This row must vanish: Assign replaces the table rather than adding to it.
    assigned.AddConnectionParams(Row("dropped by the assignment"));
    assigned.Assign(rows);
    EXPECT_EQ(assigned.Rows(), oneByOne.Rows());
    EXPECT_EQ(assigned.Selected(), oneByOne.Selected());
    for (const TConnectionParams &row : oneByOne.Rows())
        EXPECT_EQ(row.Name.size() <= kMaxConnectionText, true);
    size_t index = 0;
    ASSERT_TRUE(assigned.FindConnectionParams("Ed7", &index));
    EXPECT_EQ(assigned.Row(index).Name, "Ed7");
    // Assigning nothing empties the table and clears the selection.
    assigned.Assign({});
    EXPECT_EQ(assigned.Count(), 0u);
    EXPECT_EQ(assigned.Selected(), std::nullopt);
}

TEST(ConnectionParamsTable, FortyThousandRowsLoadSortedAndFindable)
{
    // Loading went through adding each row with a search and a full sort: 40,000 rows took
    // over a minute. This many rows are only loadable in N log N.
    constexpr int kRows = 40000;
    std::vector<TConnectionParams> rows;
    // Rows are fed in descending order, so Assign has to sort them rather than rely on input
    // order.
    for (int i = kRows - 1; i >= 0; --i)
        rows.push_back(Row("Editor " + std::to_string(i), true, i));
    rows.push_back(Row("Editor 5", true, -1)); // a later duplicate is dropped
    TConnectionParamsTable table;
    table.Assign(std::move(rows));
    ASSERT_EQ(table.Count(), size_t(kRows));
    // A strict less-than shows both sorted order and the absence of the dropped duplicate; plain
    // string comparison works here because every name shares the same case.
    for (size_t i = 1; i < table.Count(); ++i)
        ASSERT_LT(table.Row(i - 1).Name, table.Row(i).Name);
    for (int i = 0; i < kRows; i += 97) {
        size_t index = 0;
        ASSERT_TRUE(table.FindConnectionParams("Editor " + std::to_string(i), &index));
        // Offset equal to i shows that the row found is the one built for that name.
        EXPECT_EQ(table.Row(index).Offset, i);
    }
    // "Editor 0" is the last row actually added; the trailing duplicate is refused and does not
    // take the selection.
    EXPECT_EQ(table.Row(*table.Selected()).Name, "Editor 0"); // the last one added
}

TEST(ConnectionParamsTable, OnlyOldRowsOfDefaultsGoPastTheBound)
{
    TConnectionParamsTable table;
    // Adds a default row with the given LastSeen after letting Change mark it as set by the user
    // in one way.
    auto add = [&](const std::string &Name, int64_t Seen, auto &&Change) {
        TConnectionParams row = Row(Name);
        row.LastSeen = Seen;
        Change(row);
        table.AddConnectionParams(row);
    };
    auto none = [](TConnectionParams &) {};
    // What the user set, in each way a row can be set, however old.
    add("custom", 1, [](TConnectionParams &r) { r.UseDefault = false; });
    add("hidden", 1, [](TConnectionParams &r) { r.Hide = true; });
    add("caption", 1, [](TConnectionParams &r) { r.HideType = kHideCaption; });
    add("masked", 1, [](TConnectionParams &r) { r.Mask = "*"; });
    add("compensated", 1, [](TConnectionParams &r) { r.TCComp = 2; });
    add("edited", 1, [](TConnectionParams &r) { r.Edited = true; });
    // Rows of defaults: never seen (from an older file), then seen at 10, 20, ... 50.
    add("never", 0, none);
    for (int i = 1; i <= 5; ++i)
        add("seen " + std::to_string(i * 10), i * 10, none);
    // The last row in sorted order is "seen 50"; its name is kept to check that the selection
    // follows the row, not the index.
    table.Select(table.Count() - 1);
    const std::string selectedName = table.Row(*table.Selected()).Name;

    // Six default rows are within a bound of 6, so nothing goes.
    EXPECT_EQ(table.DropOldDefaultRows(6, {}), 0u);
    // Oldest first, but "seen 10" is kept by name: "never", "seen 20" and "seen 30" go.
    EXPECT_EQ(table.DropOldDefaultRows(3, {"seen 10"}), 3u);
    EXPECT_EQ(Names(table),
              (std::vector<std::string>{"caption", "compensated", "custom", "edited", "hidden",
                                        "masked", "seen 10", "seen 40", "seen 50"}));
    EXPECT_EQ(table.Row(*table.Selected()).Name, selectedName);
    // Nothing but kept rows and rows of the user's: nothing more can go.
    EXPECT_EQ(table.DropOldDefaultRows(0, {"seen 10", "seen 40", "seen 50"}), 0u);
    // With no names kept, all three default rows go and only the six user rows remain.
    EXPECT_EQ(table.DropOldDefaultRows(0, {}), 3u);
    EXPECT_EQ(table.Count(), 6u);
    EXPECT_EQ(table.Selected(), std::nullopt); // the selected row went
}

TEST(ConnectionParamsTable, EditsTakeOnlyWhatTheirEditorCanDeliver)
{
    TConnectionParamsTable table;
    table.AddConnectionParams(Row("A"));
    // Cases run in order on one row, so each shown value is whatever the last accepted text left.
    const struct {
        int column;
        const char *text;
        bool taken;
        const char *shown;
    } cases[] = {
        {pcSyncOffset, "5", true, "5"},
        {pcSyncOffset, "-12", true, "-12"},
        {pcSyncOffset, "+7", true, "7"},
        {pcSyncOffset, "2.5", false, "7"},
        {pcSyncOffset, "abc", false, "7"},
        {pcSyncOffset, "", false, "7"},
        {pcSyncOffset, "99999999999", false, "7"},
        {pcSensitivity, "10", true, "10"},
        {pcSensitivity, "0", false, "10"},
        {pcSensitivity, "11", false, "10"},
        {pcTCComp, "-10", true, "-10"},
        {pcTCComp, "11", false, "-10"},
        {pcHideType, "Caption", true, "Caption"},
        {pcHideType, "caption", false, "Caption"},
        {pcMask, "*Video* 1", true, "*Video* 1"},
        {pcConnection, "B", false, "A"},
        {pcUseDefault, "1", false, ""},
        {pcHide, "1", false, ""},
    };
    for (const auto &c : cases) {
        // A refused text leaves the previous value shown: "2.5", letters, empty and an overflowing
        // number all keep "7".
        EXPECT_EQ(table.SetText(0, c.column, c.text), c.taken) << c.column << " " << c.text;
        EXPECT_EQ(table.Text(0, c.column), c.shown) << c.column << " " << c.text;
    }
    // Row 5 does not exist, so the edit is refused.
    EXPECT_FALSE(table.SetText(5, pcMask, "x"));
}

TEST(ConnectionParamsTable, HideTypesAndTextColours)
{
    EXPECT_EQ(HideTypeToStr(0), "Internal");
    EXPECT_EQ(HideTypeToStr(1), "Caption");
    EXPECT_EQ(HideTypeToStr(7), "");
    EXPECT_EQ(StrToHideType("Internal"), 0);
    EXPECT_EQ(StrToHideType("Caption"), 1);
    EXPECT_EQ(StrToHideType(""), std::nullopt);

    TConnectionParamsTable table;
    TConnectionParams row = Row("A");
    table.AddConnectionParams(row);
    using C = TParamsTextColor;
    // Offset is grey while UseDefault is on, and hide type is grey while Hide is off; toggling
    // both turns them black.
    EXPECT_EQ(table.TextColor(0, pcSyncOffset), C::Grey); // UseDefault on
    EXPECT_EQ(table.TextColor(0, pcHideType), C::Grey);   // Hide off
    table.Toggle(0, pcUseDefault);
    table.Toggle(0, pcHide);
    EXPECT_EQ(table.TextColor(0, pcSensitivity), C::Black);
    EXPECT_EQ(table.TextColor(0, pcHideType), C::Black);
    EXPECT_EQ(table.TextColor(0, pcMask), C::Grey); // only for a caption mask
    table.SetText(0, pcHideType, "Caption");
    EXPECT_EQ(table.TextColor(0, pcMask), C::Black);
    EXPECT_EQ(table.TextColor(0, pcConnection), C::Black);
    EXPECT_EQ(table.TextColor(0, pcTCComp), C::Normal);
    // The current row must match the connection name exactly in case, and no connection matches no
    // row.
    EXPECT_TRUE(table.IsCurrentRow(0, std::string("A")));
    EXPECT_FALSE(table.IsCurrentRow(0, std::string("a")));
    EXPECT_FALSE(table.IsCurrentRow(0, std::nullopt));
}

class ConnectionParametersTest : public ::testing::Test {
protected:
    ConnectionParametersTest()
    {
        // Records the name of each row whose hiding is applied.
        params.OnApplyHide = [this](const TConnectionParams &row) { hidden.push_back(row.Name); };
    }

    TSyncParams effective;
    CountingStorage storage;
    std::optional<std::string> selected;
    // Declared after effective, storage and selected, so all three exist before params is built;
    // the tests read effective after each call to see what the controller set.
    TConnectionParameters params{effective, storage, [this] { return selected; }};
    std::vector<std::string> hidden;
};

TEST_F(ConnectionParametersTest, SelectedConnectionsRowIsInForce)
{
    params.edSyncOffsetChange(1);
    params.edSyncSensitivityChange(3);
    // The edits hold offset 1 and sensitivity 3; the custom row holds 5, 4 and 2.
    params.Table.AddConnectionParams(Row("Editor", false, 5, 4, 2));

    selected = "Editor";
    params.ApplyConnectionParams();
    EXPECT_TRUE(params.UseConnParams);
    EXPECT_EQ(params.InfoLine, (TParamsInfoLine{"Using custom parameters. Connection: Editor", 0}));
    EXPECT_EQ(effective.SyncOffset, 5);
    EXPECT_EQ(effective.SyncSensitivity, 4);
    EXPECT_EQ(effective.TCComp, 2);
    // The default edits do not reach the engine while a custom row is in force.
    params.edSyncOffsetChange(8);
    EXPECT_EQ(effective.SyncOffset, 5);

    // Use default on: the edits' values, the row's compensation still.
    params.MouseDown(0, pcUseDefault);
    params.MouseUp(0, pcUseDefault);
    EXPECT_EQ(storage.saves, 1);
    EXPECT_FALSE(params.UseConnParams);
    EXPECT_EQ(params.InfoLine, (TParamsInfoLine{"Using default parameters", 4}));
    EXPECT_EQ(effective.SyncOffset, 8);
    EXPECT_EQ(effective.SyncSensitivity, 3);
    EXPECT_EQ(effective.TCComp, 2);

    // Nothing selected: default info line, the last values stay until an edit changes.
    params.Table.Toggle(0, pcUseDefault);
    params.ApplyConnectionParams();
    // With nothing selected, the info line shows defaults but the values stay put until an edit
    // changes one.
    selected.reset();
    params.ApplyConnectionParams();
    EXPECT_EQ(params.InfoLine.Text, "Using default parameters");
    EXPECT_EQ(effective.SyncOffset, 5);
    EXPECT_EQ(effective.TCComp, 2);
    params.edSyncOffsetChange(0);
    EXPECT_EQ(effective.SyncOffset, 0);
    EXPECT_EQ(effective.TCComp, 2);
}

TEST_F(ConnectionParametersTest, UnknownSelectedNameGetsADefaultRowStoredLater)
{
    params.edSyncOffsetChange(2);
    params.Table.AddConnectionParams(Row("Alpha", false, 9, 9, 9));
    // "alpha" differs from "Alpha" only by case, so no exact row is found and a default row is
    // made from the edits' offset 2.
    selected = "alpha";
    params.ApplyConnectionParams();
    // The new row is not stored yet; it goes out with the next save.
    EXPECT_EQ(storage.saves, 0); // stored with the next save
    size_t index = 0;
    ASSERT_TRUE(params.Table.FindConnectionParams("alpha", &index));
    TConnectionParams expected = Row("alpha", true, 2, 2, 0);
    EXPECT_EQ(params.Table.Row(index), expected);
    EXPECT_EQ(effective.SyncOffset, 2);
    EXPECT_EQ(effective.TCComp, 0);

    // A hello for an existing name adds no row but still saves; "New" adds one, so the last
    // snapshot holds 3 rows.
    params.AddConnectionParams("alpha"); // a hello: no second row, but stored
    params.AddConnectionParams("New");
    EXPECT_EQ(params.Table.Count(), 3u);
    EXPECT_EQ(storage.saves, 2);
    EXPECT_EQ(storage.saved.size(), 3u);
}

TEST_F(ConnectionParametersTest, EditingAppliesAndStoresOnlyWhatWasTaken)
{
    params.Table.AddConnectionParams(Row("Editor", false));
    selected = "Editor";
    // Accepted edits on the selected custom row apply at once and save; the refused "zero" saves
    // nothing.
    EXPECT_TRUE(params.NewText(0, pcSyncOffset, "6"));
    EXPECT_EQ(effective.SyncOffset, 6);
    EXPECT_EQ(storage.saves, 1);
    EXPECT_FALSE(params.NewText(0, pcSensitivity, "zero"));
    EXPECT_EQ(storage.saves, 1);
    EXPECT_TRUE(params.NewText(0, pcTCComp, "-2"));
    EXPECT_EQ(effective.TCComp, -2);
    EXPECT_TRUE(params.NewText(0, pcMask, "*Video*"));
    // Setting a mask does not call OnApplyHide.
    EXPECT_TRUE(hidden.empty()); // a new mask waits for Hide or a selection
    EXPECT_EQ(storage.saves, 3);
}

TEST_F(ConnectionParametersTest, TogglesByMouseAndSpace)
{
    params.Table.AddConnectionParams(Row("A"));
    params.Table.AddConnectionParams(Row("B"));
    // Press on one row, release on another: nothing.
    params.MouseDown(0, pcHide);
    params.MouseUp(1, pcHide);
    params.MouseDown(0, pcHide);
    params.MouseUp(0, pcMask);
    EXPECT_EQ(storage.saves, 0);
    params.MouseDown(0, pcHide);
    params.MouseUp(0, pcHide);
    EXPECT_TRUE(params.Table.Row(0).Hide);
    EXPECT_EQ(hidden, std::vector<std::string>{"A"});
    EXPECT_EQ(storage.saves, 1);

    // Space acts on the selected row by the focused column.
    params.Table.Select(1);
    const struct {
        int column;
        bool useDefault, hide;
    } cases[] = {
        {pcConnection, true, false}, {pcSyncOffset, false, false}, {pcUseDefault, true, false},
        {pcHideType, true, true},    {pcHide, true, false},        {pcTCComp, true, false},
    };
    for (const auto &c : cases) {
        // On row B: a value column toggles UseDefault, hide type toggles Hide, and connection and
        // TCComp change nothing.
        params.SpaceKey(c.column);
        EXPECT_EQ(params.Table.Row(1).UseDefault, c.useDefault) << c.column;
        EXPECT_EQ(params.Table.Row(1).Hide, c.hide) << c.column;
    }
    // One hide from row A, then row B's Hide turned on and off; OnApplyHide runs in both
    // directions.
    EXPECT_EQ(hidden.size(), 3u);
}

TEST_F(ConnectionParametersTest, DeletingMovesTheSelectionAndReAddsTheSelectedConnection)
{
    for (const char *name : {"A", "B", "C"})
        params.Table.AddConnectionParams(Row(name, false, 4));
    selected = "B";
    params.Table.Select(1);
    // B is the selected connection, so deleting it brings it back at once as a default row.
    params.DeleteSelectedRow(); // B: it comes back as a default row
    EXPECT_EQ(Names(params.Table), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(params.Table.Row(1).UseDefault);
    EXPECT_EQ(storage.saves, 1);
    selected.reset();
    params.Table.Select(2);
    // Deleting the last row selects the one before it, deleting the first selects the next, and
    // deleting the only row clears the selection.
    params.DeleteSelectedRow(); // the last row: the previous one becomes selected
    EXPECT_EQ(params.Table.Selected(), 1u);
    params.Table.Select(0);
    params.DeleteSelectedRow(); // the next row
    EXPECT_EQ(Names(params.Table), std::vector<std::string>{"B"});
    EXPECT_EQ(params.Table.Selected(), 0u);
    params.DeleteSelectedRow();
    EXPECT_EQ(params.Table.Selected(), std::nullopt);
    params.DeleteSelectedRow(); // nothing selected: nothing
    // Four real deletions save four times; deleting with nothing selected saves nothing.
    EXPECT_EQ(storage.saves, 4);
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

TEST_F(ConnectionParametersTest, HellosKeepTheRowsBoundedAndTheUsersRows)
{
    int64_t now = 1000;
    // An injected clock makes each hello's last-seen time distinct and increasing.
    params.Now = [&] { return now; };
    params.AddConnectionParams("Mine");
    // Setting TCComp makes "Mine" the user's row, so the bound never drops it however old it is.
    ASSERT_TRUE(params.NewText(0, pcTCComp, "3")); // the user's row, seen once long ago
    selected = "Selected";
    params.ApplyConnectionParams(); // the selected connection's row is made and seen
    const int before = storage.saves;
    constexpr int kHellos = 10000;
    for (int i = 0; i < kHellos; ++i) {
        ++now;
        params.AddConnectionParams("Editor " + std::to_string(i));
        // Default rows stay within kMaxDefaultParamsRows; the extra one is "Mine".
        ASSERT_LE(params.Table.Count(), kMaxDefaultParamsRows + 1);
    }
    EXPECT_EQ(storage.saves, before + kHellos);
    EXPECT_EQ(storage.saved.size(), kMaxDefaultParamsRows + 1);
    size_t index = 0;
    EXPECT_TRUE(params.Table.FindConnectionParams("Mine", &index));
    EXPECT_EQ(params.Table.Row(index).TCComp, 3);
    EXPECT_TRUE(params.Table.FindConnectionParams("Selected"));
    // The newest hellos stay, the older ones went first.
    EXPECT_TRUE(params.Table.FindConnectionParams("Editor " + std::to_string(kHellos - 1)));
    EXPECT_TRUE(params.Table.FindConnectionParams(
        "Editor " + std::to_string(kHellos - kMaxDefaultParamsRows + 1)));
    EXPECT_FALSE(params.Table.FindConnectionParams(
        "Editor " + std::to_string(kHellos - kMaxDefaultParamsRows)));
    // A name seen again is new again.
    params.AddConnectionParams("Editor " + std::to_string(kHellos - kMaxDefaultParamsRows + 1));
    ++now;
    params.AddConnectionParams("one more");
    EXPECT_TRUE(params.Table.FindConnectionParams(
        "Editor " + std::to_string(kHellos - kMaxDefaultParamsRows + 1)));
}

TEST_F(ConnectionParametersTest, ADescriptionPastTheHelloLimitNeverBecomesARow)
{
    const std::string tooLong(kMaxConnectionText + 1, 'd');
    // A name past kMaxConnectionText is refused outright, with no row and no save.
    params.AddConnectionParams(tooLong);
    EXPECT_EQ(params.Table.Count(), 0u);
    EXPECT_EQ(storage.saves, 0);
    // Selected (it cannot be: a hello refuses it), it gets the defaults and no row.
    params.edSyncOffsetChange(4);
    selected = tooLong;
    // Selecting such a name makes no row, and the edits' offset 4 applies.
    params.ApplyConnectionParams();
    EXPECT_EQ(params.Table.Count(), 0u);
    EXPECT_EQ(effective.SyncOffset, 4);
    // A name exactly at the limit is accepted.
    params.AddConnectionParams(std::string(kMaxConnectionText, 'd'));
    EXPECT_EQ(params.Table.Count(), 1u);
}

} // namespace
} // namespace orvane

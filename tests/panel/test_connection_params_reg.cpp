#include "panel/ConnectionParamsRegStorage.h"
#include "panel/unOrvane_RegUtils.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using settings::Value;

class ConnectionParamsReg : public ::testing::Test {
protected:
    ConnectionParamsReg() { UseSettingsFolder(dir.Path()); }
    ~ConnectionParamsReg() override { CloseSettingsRegistry(); }

    void Store(const std::string &Row, std::string_view Name, Value V)
    {
        ASSERT_TRUE(SettingsRegistry().SetValue("Connections\\" + Row, Name, std::move(V)));
    }
    TConnectionParamsTable Load(int32_t DefaultOffset = 0, int32_t DefaultSensitivity = 2)
    {
        TConnectionParamsTable table;
        storage.LoadConnectionParams(table, DefaultOffset, DefaultSensitivity);
        return table;
    }

    testing::TempDir dir;
    TConnectionParamsRegStorage storage;
};

TEST_F(ConnectionParamsReg, RoundTripInTableOrderAcrossARestart)
{
    TConnectionParamsTable table;
    TConnectionParams beta{"beta", -3, 7, false, kHideCaption, "*Video*", true, -10};
    TConnectionParams alpha{"Alpha", 0, 1, true, kHideInternal, "", false, 10};
    table.AddConnectionParams(beta);
    table.AddConnectionParams(alpha);
    storage.SaveConnectionParams(table);

    EXPECT_EQ(RegReadString("Connections\\0", "Description", ""), "Alpha");
    EXPECT_EQ(RegReadString("Connections\\1", "Description", ""), "beta");
    EXPECT_EQ(RegReadInteger("Connections\\1", "TCComp", 0), -10);

    // Read back by a new store from the file, as at the next start.
    ASSERT_TRUE(SettingsRegistry().Flush());
    CloseSettingsRegistry();
    UseSettingsFolder(dir.Path());
    const TConnectionParamsTable loaded = Load(5, 5);
    EXPECT_EQ(loaded.Rows(), (std::vector<TConnectionParams>{alpha, beta}));
}

TEST_F(ConnectionParamsReg, SaveReplacesEveryRowInOneWrite)
{
    TConnectionParamsTable table;
    for (const char *name : {"A", "B", "C"}) {
        TConnectionParams row;
        row.Name = name;
        table.AddConnectionParams(row);
    }
    storage.SaveConnectionParams(table);
    Store("0", "Stray", Value::String("x"));
    ASSERT_TRUE(SettingsRegistry().Flush());
    const uint64_t writes = SettingsRegistry().FileWrites();

    table.DeleteRow(0);
    table.DeleteRow(0);
    storage.SaveConnectionParams(table);
    ASSERT_TRUE(SettingsRegistry().Flush());
    EXPECT_EQ(SettingsRegistry().FileWrites(), writes + 1);
    std::vector<std::string> keys;
    RegGetKeyNames("Connections\\", keys);
    EXPECT_EQ(keys, std::vector<std::string>{"0"});
    EXPECT_EQ(RegReadString("Connections\\0", "Description", ""), "C");
    EXPECT_EQ(RegReadString("Connections\\0", "Stray", "gone"), "gone");
}

TEST_F(ConnectionParamsReg, MissingAndBadValuesTakeTheDefaults)
{
    // A row with nothing but its name; the offset and sensitivity come from the defaults that
    // the edits have when the rows are loaded (0 and 2 at start-up).
    Store("0", "Description", Value::String("Bare"));
    // Values of the wrong kind, and a hide type that is no type at all.
    Store("1", "Description", Value::String("Odd"));
    Store("1", "Offset", Value::String("12"));
    Store("1", "Sensitivity", Value::Dword(0));
    Store("1", "UseDefault", Value::String("0"));
    Store("1", "HideType", Value::Dword(7));
    Store("1", "Mask", Value::Dword(3));
    Store("1", "Hide", Value::Dword(5));
    Store("1", "TCComp", Value::Dword(uint32_t(-4)));
    Store("2", "Description", Value::String("Huge type"));
    Store("2", "HideType", Value::Dword(257));
    // A key without a description makes a row without a name.
    Store("3", "Offset", Value::Dword(1));

    const TConnectionParamsTable table = Load();
    ASSERT_EQ(table.Count(), 4u);
    EXPECT_EQ(table.Row(0), (TConnectionParams{"", 1, 2, true, 0, "", false, 0}));
    EXPECT_EQ(table.Row(1), (TConnectionParams{"Bare", 0, 2, true, 0, "", false, 0}));
    EXPECT_EQ(table.Row(2),
              (TConnectionParams{"Huge type", 0, 2, true, kHideUnknown, "", false, 0}));
    EXPECT_EQ(table.Row(3), (TConnectionParams{"Odd", 0, 0, true, 7, "", true, -4}));
    EXPECT_EQ(table.Text(3, pcHideType), "");
    EXPECT_EQ(table.Text(2, pcHideType), "");
}

TEST_F(ConnectionParamsReg, DuplicateNamesKeepTheFirstListedRow)
{
    Store("0", "Description", Value::String("Same"));
    Store("0", "Offset", Value::Dword(1));
    Store("1", "Description", Value::String("Same"));
    Store("1", "Offset", Value::Dword(2));
    TConnectionParamsTable table = Load();
    ASSERT_EQ(table.Count(), 1u);
    EXPECT_EQ(table.Row(0).Offset, 1);
    storage.SaveConnectionParams(table);
    std::vector<std::string> keys;
    RegGetKeyNames("Connections\\", keys);
    EXPECT_EQ(keys, std::vector<std::string>{"0"});
    // An empty store loads an empty table, clearing what the table held.
    RegDeleteSubKeys("Connections\\");
    storage.LoadConnectionParams(table, 0, 2);
    EXPECT_EQ(table.Count(), 0u);
}

TEST_F(ConnectionParamsReg, WhenSeenAndEditedAreKeptAndOlderRowsAreJudgedByTheirValues)
{
    TConnectionParamsTable table;
    TConnectionParams seen{"seen", 0, 2, true, 0, "", false, 0};
    seen.LastSeen = 1'800'000'000;
    TConnectionParams edited = seen;
    edited.Name = "edited";
    edited.Edited = true;
    table.AddConnectionParams(seen);
    table.AddConnectionParams(edited);
    storage.SaveConnectionParams(table);
    // Rows stored before these values were: one as a hello makes it, one the user changed.
    Store("2", "Description", Value::String("old default"));
    Store("2", "Offset", Value::Dword(0));
    Store("3", "Description", Value::String("old offset"));
    Store("3", "Offset", Value::Dword(6));

    const TConnectionParamsTable loaded = Load();
    ASSERT_EQ(loaded.Count(), 4u);
    auto row = [&](const std::string &Name) {
        size_t index = 0;
        EXPECT_TRUE(loaded.FindConnectionParams(Name, &index)) << Name;
        return loaded.Row(index);
    };
    EXPECT_EQ(row("seen").LastSeen, 1'800'000'000);
    EXPECT_FALSE(row("seen").Edited);
    EXPECT_TRUE(row("edited").Edited);
    EXPECT_EQ(row("old default").LastSeen, 0);
    EXPECT_TRUE(HoldsOnlyDefaults(row("old default")));
    EXPECT_FALSE(HoldsOnlyDefaults(row("old offset")));
}

TEST_F(ConnectionParamsReg, FortyThousandStoredRowsLoadInTheirOrder)
{
    // As a flood of hellos left them before the rows were bounded: each a key of its own, in
    // the store's listing order, with a duplicate and a description past the hello limit.
    constexpr int kRows = 40000;
    {
        RegBatch batch;
        for (int i = 0; i < kRows; ++i) {
            const std::string section = reg::ConnectionSection(i);
            RegWriteString(section, reg::Description, "Editor " + std::to_string(kRows - i));
            RegWriteInteger(section, reg::Offset, i);
        }
        RegWriteString(reg::ConnectionSection(kRows), reg::Description, "Editor 1");
        RegWriteString(reg::ConnectionSection(kRows + 1), reg::Description, std::string(4097, 'x'));
    }
    const TConnectionParamsTable table = Load();
    ASSERT_EQ(table.Count(), size_t(kRows));
    for (size_t i = 1; i < table.Count(); ++i)
        ASSERT_LT(table.Row(i - 1).Name, table.Row(i).Name);
    size_t index = 0;
    ASSERT_TRUE(table.FindConnectionParams("Editor 1", &index));
    EXPECT_EQ(table.Row(index).Offset, kRows - 1);
}

} // namespace
} // namespace orvane

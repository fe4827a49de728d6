/*
 * Tests the registry-style settings helpers: typed reads and writes over a settings store,
 * creating and deleting keys, counting file writes, and the table of main-window option controls
 * with their stored value names. Each RegUtils test points the store at a fresh temporary folder
 * in SetUp, then closes the store and deletes the folder in TearDown, so no test sees another's
 * values. Write counts are read only after Flush, so tests compare whole file writes rather than
 * pending changes. The settings-folder test changes HOME and XDG_CONFIG_HOME and restores what it
 * found.
 */
#include "panel/unOrvane_RegUtils.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <pwd.h>
#include <set>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using settings::Value;

class RegUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable buffer ending in
        // exactly those six characters; std::string::data() is writable here.
        std::string pattern = (fs::temp_directory_path() / "orvane-regutils-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        dir_ = pattern;
        UseSettingsFolder(dir_);
    }
    void TearDown() override
    {
        // The store is closed before remove_all, so nothing the store holds is left pointing into
        // the deleted folder.
        CloseSettingsRegistry();
        fs::remove_all(dir_);
    }
    void Store(std::string_view section, std::string_view name, Value v)
    {
        // Writes a raw Value of any kind straight into the store, bypassing the Reg* writers, so
        // tests can plant kinds those writers would not produce. A failed ASSERT here leaves only
        // this helper, not the test.
        ASSERT_TRUE(SettingsRegistry().SetValue(section, name, std::move(v)));
    }
    uint64_t WritesAfterFlush()
    {
        // EXPECT, not ASSERT, because gtest's ASSERT macros need a void function. Flushing first
        // makes the counter include every pending change.
        EXPECT_TRUE(SettingsRegistry().Flush());
        return SettingsRegistry().FileWrites();
    }

    fs::path dir_;
};

// Builds the little-endian bytes of a double's bit pattern, cut short or zero-padded to size. For
// 1.0 the bits are 0x3FF0000000000000, giving 00 00 00 00 00 00 F0 3F, which is what the test of
// written kinds expects. Size 4 keeps the low four bytes; size 9 adds one zero byte.
std::vector<uint8_t> DoubleBytes(double d, size_t size = 8)
{
    const uint64_t bits = std::bit_cast<uint64_t>(d);
    std::vector<uint8_t> b(size);
    for (size_t i = 0; i < size && i < 8; ++i)
        b[i] = uint8_t(bits >> (8 * i));
    return b;
}

// Each row stores one value and reads it through all five typed readers. A reader accepts only its
// own kind, so a Dword 0xffffffff reads as -1 through the integer reader, a string "3" is not
// parsed as a number, and only an 8-byte binary reads as a float.
TEST_F(RegUtils, TypedReadsFallBackToTheDefaultOnAnotherKind)
{
    const struct {
        const char *what;
        std::optional<Value> stored;
        std::string str;
        int32_t integer;
        uint32_t cardinal;
        double real;
        bool boolean;
    } cases[] = {
        // Defaults: "d", -7, 7, 1.5, true.
        {"missing", std::nullopt, "d", -7, 7, 1.5, true},
        {"dword 5", Value::Dword(5), "d", 5, 5, 1.5, true},
        {"dword 0", Value::Dword(0), "d", 0, 0, 1.5, false},
        {"dword max", Value::Dword(0xffffffffu), "d", -1, 0xffffffffu, 1.5, true},
        {"string 3", Value::String("3"), "3", -7, 7, 1.5, true},
        {"empty string", Value::String(""), "", -7, 7, 1.5, true},
        {"float", Value::Binary(DoubleBytes(2.25)), "d", -7, 7, 2.25, true},
        {"4-byte float", Value::Binary(DoubleBytes(2.25, 4)), "d", -7, 7, 1.5, true},
        {"9-byte float", Value::Binary(DoubleBytes(2.25, 9)), "d", -7, 7, 1.5, true},
        {"empty binary", Value::Binary({}), "d", -7, 7, 1.5, true},
    };
    for (const auto &c : cases) {
        // Rows without a stored value write nothing, so the "missing" row shows every default.
        if (c.stored)
            Store("General\\", c.what, *c.stored);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RegReadString("General\\", c.what, "d"), c.str);
        EXPECT_EQ(RegReadInteger("General\\", c.what, -7), c.integer);
        EXPECT_EQ(RegReadCardinal("General\\", c.what, 7), c.cardinal);
        EXPECT_EQ(RegReadFloat("General\\", c.what, 1.5), c.real);
        EXPECT_EQ(RegReadBool("General\\", c.what, true), c.boolean);
    }
    // The bool default also shows through for a missing value when it is false.
    EXPECT_FALSE(RegReadBool("General\\", "missing", false));
}

TEST_F(RegUtils, WritesStoreTheKindsOfTheRegistryLayout)
{
    RegWriteString("General\\", "s", "text");
    RegWriteInteger("General\\", "i", -2);
    RegWriteCardinal("HotKey\\", "buOnOff", 16507);
    RegWriteFloat("General\\", "f", 1.0);
    RegWriteBool("General\\", "t", true);
    RegWriteBool("General\\", "b", false);
    auto &store = SettingsRegistry();
    EXPECT_EQ(store.GetValue("General", "s"), Value::String("text"));
    // -2 is kept as its two's-complement Dword, 0xfffffffe; the cardinal read at the end returns
    // those same bits.
    EXPECT_EQ(store.GetValue("General", "i"), Value::Dword(0xfffffffeu));
    EXPECT_EQ(store.GetValue("HotKey", "buOnOff"), Value::Dword(16507));
    EXPECT_EQ(store.GetValue("General", "f"), Value::Binary({0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
    EXPECT_EQ(store.GetValue("General", "t"), Value::Dword(1));
    EXPECT_EQ(store.GetValue("General", "b"), Value::Dword(0));
    EXPECT_EQ(RegReadCardinal("General\\", "i", 0), 0xfffffffeu);

    // A write replaces a value of another kind.
    RegWriteString("General\\", "i", "now a string");
    // The string write replaced the Dword, so the integer reader now finds another kind and
    // returns its default, 9.
    EXPECT_EQ(RegReadInteger("General\\", "i", 9), 9);
}

TEST_F(RegUtils, FloatsKeepEveryBit)
{
    // The list holds signed zero, infinities and a NaN. Bit patterns are compared because NaN
    // never equals itself and 0.0 equals -0.0.
    const double values[] = {0.0, -0.0, 2.0, -1e-300, 1e308, INFINITY, -INFINITY, std::nan("1")};
    for (double d : values) {
        RegWriteFloat("General\\", "edSyncOffset_Value", d);
        EXPECT_EQ(std::bit_cast<uint64_t>(RegReadFloat("General\\", "edSyncOffset_Value", 5)),
                  std::bit_cast<uint64_t>(d));
    }
}

TEST_F(RegUtils, WritesCreateEveryLevelAndReadsCreateNone)
{
    EXPECT_EQ(RegReadString("A\\B\\", "v", "dflt"), "dflt");
    // The read above found nothing and must not have created "A" along the way.
    EXPECT_FALSE(SettingsRegistry().KeyExists("A"));

    RegWriteString("A\\B\\C\\", "v", "x");
    // Prefilled with "stale" to show that RegGetKeyNames replaces the vector's contents rather
    // than appending to them.
    std::vector<std::string> names{"stale"};
    RegGetKeyNames("A\\", names);
    EXPECT_EQ(names, std::vector<std::string>{"B"});
    // Lower case and a missing trailing backslash still reach the same keys; the value name "V"
    // below is matched the same way.
    RegGetKeyNames("a\\b", names);
    EXPECT_EQ(names, std::vector<std::string>{"C"});
    EXPECT_EQ(RegReadString("a\\B\\c", "V", ""), "x");
    // A missing key leaves the vector empty, which clears the earlier contents.
    RegGetKeyNames("Missing\\", names);
    EXPECT_TRUE(names.empty());
}

TEST_F(RegUtils, DeletingSubKeysKeepsTheSectionsOwnValues)
{
    // The section gets a value of its own next to twelve row subkeys, each of which has a deeper
    // subkey, to show that only subkeys are removed.
    RegWriteInteger(reg::Connections, "own", 4);
    for (int row = 0; row < 12; ++row) {
        RegWriteString(reg::ConnectionSection(row), reg::Description, "c" + std::to_string(row));
        RegWriteInteger(reg::ConnectionSection(row) + "\\deeper", reg::Offset, row);
    }
    RegWriteString(reg::General, reg::DVFile, "/v/a.avi");
    const uint64_t writes = WritesAfterFlush();

    RegDeleteSubKeys(reg::Connections);
    // Twelve subtrees removed in one call still cost a single file write.
    EXPECT_EQ(WritesAfterFlush(), writes + 1); // twelve deletions, one file write

    std::vector<std::string> names;
    RegGetKeyNames(reg::Connections, names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(SettingsRegistry().KeyExists("Connections\\3\\deeper"));
    EXPECT_EQ(RegReadInteger(reg::Connections, "own", 0), 4);
    EXPECT_EQ(RegReadString(reg::General, reg::DVFile, ""), "/v/a.avi");

    // Nothing to delete: no change, no write.
    RegDeleteSubKeys(reg::Connections);
    RegDeleteSubKeys("Missing\\");
    EXPECT_EQ(WritesAfterFlush(), writes + 1);
    EXPECT_FALSE(SettingsRegistry().KeyExists("Missing"));
}

TEST_F(RegUtils, ARewriteOfTheConnectionRowsIsOneFileWrite)
{
    for (int row = 0; row < 3; ++row)
        RegWriteString(reg::ConnectionSection(row), reg::Description, "old");
    const uint64_t writes = WritesAfterFlush();
    {
        // Every change made while the batch is alive, from the deletion to the last row, ends up
        // as one file write after Flush.
        RegBatch batch;
        RegDeleteSubKeys(reg::Connections);
        for (int row = 0; row < 2; ++row) {
            const std::string section = reg::ConnectionSection(row);
            RegWriteString(section, reg::Description, "new" + std::to_string(row));
            RegWriteBool(section, reg::UseDefault, false);
            RegWriteInteger(section, reg::Offset, -3);
            RegWriteInteger(section, reg::Sensitivity, 2);
            RegWriteInteger(section, reg::HideType, 1);
            RegWriteString(section, reg::Mask, "*Video*");
            RegWriteBool(section, reg::Hide, true);
            RegWriteInteger(section, reg::TCComp, -10);
        }
    }
    EXPECT_EQ(WritesAfterFlush(), writes + 1);

    // What a later start reads.
    CloseSettingsRegistry();
    UseSettingsFolder(dir_);
    std::vector<std::string> names;
    RegGetKeyNames(reg::Connections, names);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(RegReadString("Connections\\1", reg::Description, ""), "new1");
    EXPECT_EQ(RegReadInteger("Connections\\1", reg::TCComp, 0), -10);
    EXPECT_FALSE(RegReadBool("Connections\\0", reg::UseDefault, true));
}

TEST_F(RegUtils, OptionControlValueNames)
{
    std::set<std::string> names;
    for (const auto &c : reg::OptionControls)
        names.insert(reg::ControlValueName(c.Name, c.Kind));
    // Equal sizes prove that no two option controls share a value name.
    EXPECT_EQ(names.size(), reg::OptionControls.size());
    for (const char *name : {"ckAutoSelLastActiveCon_Checked", "buShowConnOptions_Down",
                             "edSyncOffset_Value", "cbOPTPriority_ItemIndex", "edDefSpAviName_Text",
                             "rgCapFileType_ItemIndex", "buOnTop_Down"})
        EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_EQ(reg::CmdButtonsSection(21), "CmdButtons\\21");
    EXPECT_EQ(reg::CmdEventsSection(62), "CmdEvents\\62");
}

// The option controls of the main window as they are stored: the value name (control name and
// the suffix of its kind), the order of loading and saving, and the state each has as the window
// is built, which is also what a missing value gives.
TEST(OptionControls, StoredNamesOrderAndDesignStates)
{
    enum Stored { Boolean, Float, Integer, String };
    struct Row {
        const char *valueName;
        Stored stored;
        double design;
        const char *text;
    };
    const Row expected[] = {
        {"ckAutoSelLastActiveCon_Checked", Boolean, 1, ""},
        {"ckAutoSelLastNewCon_Checked", Boolean, 0, ""},
        {"ckAutoSelSeeking_Checked", Boolean, 0, ""},
        {"ckAutoSelPlaying_Checked", Boolean, 1, ""},
        {"ckVSTOnlyActive_Checked", Boolean, 0, ""},
        {"buShowConnOptions_Down", Boolean, 1, ""},
        {"ckStopWhenRelease_Checked", Boolean, 1, ""},
        {"ckRewindWhenStop_Checked", Boolean, 0, ""},
        {"ckVDTShowAllCapDev_Checked", Boolean, 0, ""},
        {"edSyncOffset_Value", Float, 0, ""},
        {"edSyncSensitivity_Value", Float, 2, ""},
        {"cbOPTPriority_ItemIndex", Integer, 1, ""},
        {"ckShowConnectionsActivity_Checked", Boolean, 1, ""},
        {"edDefSpAviName_Text", String, 0, "*_vnq"},
        {"ckWin2KComp_Checked", Boolean, 0, ""},
        {"edRewindWhenStopSkip_Value", Float, 1, ""},
        {"edRewindWhenStopJump_Value", Float, 1, ""},
        {"ckShowRewindWhenStop_Checked", Boolean, 0, ""},
        {"rgCapFileType_ItemIndex", Integer, 0, ""},
        {"edDefCapFolder_Text", String, 0, "Capture"},
        {"edDefCapName_Text", String, 0, "DV"},
        {"buOnTop_Down", Boolean, 0, ""},
    };
    // Maps each control kind to how its value is stored: a SpinEdit as a float, a ComboBox or
    // RadioGroup as an integer, an Edit as a string, and every other kind as a boolean.
    const auto storedAs = [](reg::ControlKind k) {
        switch (k) {
        case reg::ControlKind::SpinEdit:
            return Float;
        case reg::ControlKind::ComboBox:
        case reg::ControlKind::RadioGroup:
            return Integer;
        case reg::ControlKind::Edit:
            return String;
        default:
            return Boolean;
        }
    };
    ASSERT_EQ(reg::OptionControls.size(), std::size(expected));
    // The table must match OptionControls index by index, since that order is the order of loading
    // and saving.
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Row &want = expected[i];
        const reg::OptionControl &c = reg::OptionControls[i];
        SCOPED_TRACE(std::to_string(i + 1) + ": " + want.valueName);
        EXPECT_EQ(reg::ControlValueName(c.Name, c.Kind), want.valueName);
        EXPECT_EQ(storedAs(c.Kind), want.stored);
        // String controls keep their design state in Text; the other kinds keep it in the numeric
        // Design, where booleans appear as 0 or 1.
        if (want.stored == String) {
            EXPECT_EQ(c.Text, want.text);
        } else {
            EXPECT_EQ(c.Design, want.design);
        }
    }
}

TEST(SettingsFolder, FollowsXdgConfigHome)
{
    const char *old_xdg = std::getenv("XDG_CONFIG_HOME");
    // The value is copied at once because a later setenv or unsetenv may invalidate the pointer
    // that getenv returned.
    const std::string saved_xdg = old_xdg ? old_xdg : "";
    const char *old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";

    ::setenv("HOME", "/home/u", 1);
    const struct {
        const char *xdg; // nullptr: unset
        const char *folder;
    } cases[] = {
        {"/cfg", "/cfg/Pellix/Orvane"},
        {nullptr, "/home/u/.config/Pellix/Orvane"},
        {"", "/home/u/.config/Pellix/Orvane"},
        {"relative/cfg", "/home/u/.config/Pellix/Orvane"},
    };
    for (const auto &c : cases) {
        if (c.xdg)
            ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(DefaultSettingsFolder(), fs::path(c.folder)) << (c.xdg ? c.xdg : "unset");
    }
    // Without HOME (su, cron) the home of the password database, not the current folder.
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    // With HOME unset, the expected folder comes from the password database entry of the current
    // user.
    const passwd *pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(DefaultSettingsFolder(), fs::path(pw->pw_dir) / ".config/Pellix/Orvane");

    if (old_xdg)
        ::setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    if (old_home)
        ::setenv("HOME", saved_home.c_str(), 1);
    else
        ::unsetenv("HOME");
}

} // namespace
} // namespace orvane

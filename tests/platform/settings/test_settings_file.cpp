/*
 * Tests the settings text format by building key trees with CreateKey, writing them with
 * FormatSettingsText, reading text back with ParseSettingsText, and checking the values, the key
 * structure and skipped_lines. The helpers Find and Get resolve a backslash-separated path through
 * SplitKeyPath and FindKey, then look up a value by name. The cases cover round trips of awkward
 * bytes, hand-written spacing and escapes, case-insensitive names, damaged lines and headers,
 * duplicate merging, the depth limit and input without a final newline.
 */
#include "platform/settings/settings_file.h"

#include <gtest/gtest.h>

namespace orvane::settings {
namespace {

const Key *Find(const Key &root, std::string_view path)
{
    return FindKey(root, SplitKeyPath(path));
}

// Returns nullopt both when the key path does not resolve and when the name is absent, so a
// missing value stays distinct from an empty one.
std::optional<Value> Get(const Key &root, std::string_view path, std::string_view name)
{
    const Key *k = Find(root, path);
    if (!k)
        return std::nullopt;
    auto it = k->values.find(name);
    if (it == k->values.end())
        return std::nullopt;
    return it->second;
}

TEST(SettingsFile, RoundTripKeepsAwkwardNamesAndValues)
{
    std::string every_byte;
    // Holds all 256 char values, NUL and control bytes included, and is used both as a value and
    // as a value name.
    for (int c = 0; c < 256; ++c)
        every_byte += static_cast<char>(c);
    const std::vector<uint8_t> bytes = {0x00, 0xff, 0x10, 0x0a};

    Key root;
    struct Entry {
        const char *path;
        std::string name;
        Value value;
    } entries[] = {
        {"General", "DeviceUID", Value::String("vcr \"1\"\nline\r\ttab\\")},
        {"General", "Empty", Value::String("")},
        {"General", "", Value::String("the key's default value")},
        {"General", "All", Value::String(every_byte)},
        {"HotKey", "buOnOff", Value::Dword(0xffffffffu)},
        {"HotKey", "Zero", Value::Dword(0)},
        {"a/b\\x", "slash", Value::Binary(bytes)}, // one level named "a/b", one named "x"
        {"Sp ace ]\x01\"", every_byte, Value::Binary({})},
        {"", "root value", Value::Dword(7)},
    };
    // CreateKey yields the key at the path, adding any missing levels, and the empty path "" puts
    // its value directly on the root.
    for (const auto &e : entries)
        CreateKey(root, SplitKeyPath(e.path))->values[e.name] = e.value;
    CreateKey(root, SplitKeyPath("Empty\\Leaf")); // keys without values survive too

    const std::string text = FormatSettingsText(root);
    ParseResult back = ParseSettingsText(text);
    // The formatted text is streamed into the failure message so that a mismatch shows the whole
    // file.
    EXPECT_EQ(back.skipped_lines, 0u) << text;
    for (const auto &e : entries) {
        auto v = Get(back.root, e.path, e.name);
        ASSERT_TRUE(v) << e.path << " / " << e.name;
        EXPECT_EQ(*v, e.value) << e.path;
    }
    EXPECT_TRUE(Find(back.root, "Empty\\Leaf"));
    // Formatting the parsed tree again must give identical text, so the output for a given tree is
    // deterministic.
    EXPECT_EQ(FormatSettingsText(back.root), text);
    // Control characters never reach the file raw: every line stays one line.
    for (char c : text)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

TEST(SettingsFile, ReadsHandWrittenText)
{
    // Mixes CRLF and LF endings, a comment line, a blank line, tabs, padding around "=" and no
    // spaces at all, and every line must parse.
    const char *text = "# comment\r\n"
                       "\n"
                       "  [General]  \r\n"
                       "\t\"DeviceUID\"=string\"x\"\n"
                       "\"n\"  =  dword   42   \n"
                       "\"f\" = binary 000000000000F03F\n"
                       "[general/Sub]\n"
                       "\"s\" = string \"\\x41\\/\"\n";
    ParseResult r = ParseSettingsText(text);
    EXPECT_EQ(r.skipped_lines, 0u);
    EXPECT_EQ(Get(r.root, "General", "DeviceUID"), Value::String("x"));
    // The lookup with "GENERAL" and "N" succeeds, so key and value names match without regard to
    // case.
    EXPECT_EQ(Get(r.root, "GENERAL", "N"), Value::Dword(42));
    // Hex digit pairs are read in order and in either case, so "000000000000F03F" gives eight
    // bytes ending 0xf0, 0x3f.
    EXPECT_EQ(Get(r.root, "General", "f"), Value::Binary({0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
    // "[general/Sub]" is a level below the same key; the first spelling stays.
    EXPECT_EQ(Get(r.root, "General\\sub", "s"), Value::String("A/"));
    ASSERT_EQ(r.root.subkeys.size(), 1u);
    EXPECT_EQ(r.root.subkeys.begin()->first, "General");
}

TEST(SettingsFile, DamagedLinesAreSkippedAndTheRestKept)
{
    const struct {
        const char *line;
    } damaged[] = {
        {"\"v\" = dword 4294967296"}, // too large
        {"\"v\" = dword -1"},
        {"\"v\" = dword 0x10"},
        {"\"v\" = dword"},
        {"\"v\" = binary 0"},           // odd digit count
        {"\"v\" = binary 00 11"},       // no blanks between bytes
        {"\"v\" = string \"open"},      // no closing quote
        {"\"v\" = string \"a\" extra"}, // trailing text
        {"\"v\" = string \"\\q\""},     // unknown escape
        {"\"v\" = string \"\\x4\""},    // short hex escape
        {"\"v\" = text \"a\""},         // unknown kind
        {"\"v\" string \"a\""},         // no "="
        {"v = dword 1"},                // unquoted name
        {"\"v\" = dword 1\"\""},
    };
    for (const auto &d : damaged) {
        // Each damaged line sits between two good values of key K, so exactly one line must be
        // skipped and both of its neighbours kept.
        const std::string text =
            std::string("[K]\n\"before\" = dword 1\n") + d.line + "\n\"after\" = dword 2\n";
        ParseResult r = ParseSettingsText(text);
        EXPECT_EQ(r.skipped_lines, 1u) << d.line;
        EXPECT_EQ(Get(r.root, "K", "before"), Value::Dword(1)) << d.line;
        EXPECT_EQ(Get(r.root, "K", "after"), Value::Dword(2)) << d.line;
        EXPECT_FALSE(Get(r.root, "K", "v")) << d.line;
    }
}

TEST(SettingsFile, ValuesAfterADamagedHeaderAreNotFiledUnderTheKeyBefore)
{
    // The last two: bytes written over the bracket of a header.
    const char *headers[] = {
        "[]",      "[A//B]",           "[A/]", "[/A]", "[A", "[A\\\\B]", "[A\\z]",
        "[A\\x0]", "\x13\xfe\x01A/B]", "xx]  "};
    for (const char *header : headers) {
        const std::string text = std::string("[Good]\n\"g\" = dword 1\n") + header +
                                 "\n\"lost\" = dword 2\n[Next]\n\"n\" = dword 3\n";
        ParseResult r = ParseSettingsText(text);
        // Two lines are skipped: the bad header and the "lost" value after it, which gets no key
        // instead of falling back to [Good]. The [Next] header restores normal parsing.
        EXPECT_EQ(r.skipped_lines, 2u) << header;
        EXPECT_EQ(Get(r.root, "Good", "g"), Value::Dword(1)) << header;
        EXPECT_FALSE(Get(r.root, "Good", "lost")) << header;
        EXPECT_EQ(Get(r.root, "Next", "n"), Value::Dword(3)) << header;
    }
}

TEST(SettingsFile, LaterDuplicatesWinAndHeadersMerge)
{
    ParseResult r = ParseSettingsText("[A]\n\"v\" = dword 1\n\"w\" = dword 5\n[a]\n\"V\" = "
                                      "string \"two\"\n");
    EXPECT_EQ(Get(r.root, "A", "v"), Value::String("two"));
    EXPECT_EQ(Get(r.root, "A", "w"), Value::Dword(5));
    // The later "V" replaces the value but the stored name keeps its first spelling "v".
    EXPECT_EQ(r.root.subkeys.at("A")->values.begin()->first, "v");
}

TEST(SettingsFile, NestingDeeperThanTheLimitIsRefused)
{
    std::string ok = "[";
    // Builds a header with exactly kMaxKeyDepth levels. With a limit of 3 it would be "[k/k/k]",
    // and too_deep adds a fourth "/k".
    for (size_t i = 0; i < kMaxKeyDepth; ++i)
        ok += i ? "/k" : "k";
    const std::string too_deep = ok + "/k]\n\"v\" = dword 1\n";
    ok += "]\n\"v\" = dword 1\n";
    EXPECT_EQ(ParseSettingsText(ok).skipped_lines, 0u);
    ParseResult r = ParseSettingsText(too_deep);
    // The too-deep header and its value line both count as skipped, and no partial key path is
    // left behind.
    EXPECT_EQ(r.skipped_lines, 2u);
    EXPECT_TRUE(r.root.subkeys.empty());
}

TEST(SettingsFile, NoFinalNewlineAndStrayBytes)
{
    // sizeof minus one drops only the terminating NUL, so the embedded NUL and 0xff form one stray
    // line that is counted once, and the last line is read without a trailing newline.
    static const char text[] = "[K]\n\"v\" = dword 9\n\0\xff\n\"w\" = dword 1";
    ParseResult r = ParseSettingsText(std::string_view(text, sizeof text - 1));
    EXPECT_EQ(Get(r.root, "K", "v"), Value::Dword(9));
    EXPECT_EQ(Get(r.root, "K", "w"), Value::Dword(1));
    EXPECT_EQ(r.skipped_lines, 1u);
}

} // namespace
} // namespace orvane::settings

/*
 * Tests of the D-Bus activation files: how a command is quoted into an Exec line, how the service
 * and interface files are written, rewritten and removed, and how failures come back as false with
 * a message. Each test points XDG_DATA_HOME into its own TempDir through ScopedEnv, so the files
 * land in a folder removed afterwards and the old value returns when the test ends.
 */
#include "platform/automation/activation_files.h"
#include "platform/automation/temp_env.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane::automation {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Reads the whole file into a string, so a test can compare a file's exact contents, newlines
// included.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The rules these cases pin down: a word with a space goes in single quotes; a word with a single
// quote goes in double quotes. A word that neither kind of quote can carry unchanged makes the
// whole line empty: "/it's $HOME" has a single quote, and inside double quotes the $ would expand.
// An empty word becomes ''.
TEST(ActivationFiles, ExecLineQuotesOnlyWhatNeedsIt)
{
    const struct {
        std::vector<std::string> exec;
        const char *line;
    } cases[] = {
        {{"/usr/bin/orvane", "-Embedding"}, "/usr/bin/orvane -Embedding"},
        {{"/opt/My Apps/orvane", "-Embedding"}, "'/opt/My Apps/orvane' -Embedding"},
        {{"/opt/it's/orvane"}, "\"/opt/it's/orvane\""},
        {{"/a\"b$c"}, "'/a\"b$c'"},
        {{"/a b", "/it's"}, "'/a b' \"/it's\""},
        // Nothing the bus could read back unchanged: no line at all.
        {{"/it's \"quoted\""}, ""},
        {{"/back\\slash"}, ""},
        {{"/ok", "/it's $HOME"}, ""},
        {{""}, "''"},
    };
    // Each case is checked on its own, so one wrong line does not hide the others.
    for (const auto &c : cases)
        EXPECT_EQ(ExecLine(c.exec), c.line);
}

TEST(ActivationFiles, WriteRewriteAndRemove)
{
    TempDir tmp;
    ScopedEnv data("XDG_DATA_HOME", tmp / "data");
    const ActivationEntry entry{
        "Test_Svc.Name", {"/opt/x y/prog", "-Embedding"}, "Test_Svc.IFace", "<node/>\n"};
    std::string error;
    ASSERT_TRUE(WriteActivationFiles(entry, &error)) << error;
    // The expected layout is DataHome()/dbus-1/services/<name>.service and
    // DataHome()/dbus-1/interfaces/<interface>.xml.
    const std::string service = tmp / "data/dbus-1/services/Test_Svc.Name.service";
    const std::string iface = tmp / "data/dbus-1/interfaces/Test_Svc.IFace.xml";
    EXPECT_EQ(ServiceFilePath("Test_Svc.Name"), service);
    // The space in "/opt/x y/prog" gets this line single quotes, as in the ExecLine cases.
    EXPECT_EQ(ReadAll(service), "[D-BUS Service]\nName=Test_Svc.Name\n"
                                "Exec='/opt/x y/prog' -Embedding\n");
    EXPECT_EQ(ReadAll(iface), "<node/>\n");
    // A rewrite replaces the files and leaves no temporary file behind.
    ASSERT_TRUE(WriteActivationFiles(entry, &error)) << error;
    // Exactly one entry may remain in the services folder: a temporary file left by the rewrite
    // would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp / "data/dbus-1/services"),
                            std::filesystem::directory_iterator()),
              1);

    // Both files go in one call, given the service name and the interface name.
    ASSERT_TRUE(RemoveActivationFiles("Test_Svc.Name", "Test_Svc.IFace", &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(service));
    EXPECT_FALSE(std::filesystem::exists(iface));
    // Removing what is not there succeeds.
    EXPECT_TRUE(RemoveActivationFiles("Test_Svc.Name", "Test_Svc.IFace", &error)) << error;
}

TEST(ActivationFiles, FailuresAreReported)
{
    TempDir tmp;
    {
        // The data folder is a plain file: nothing can be written under it.
        std::ofstream(tmp / "file") << "x";
        // Every path under a regular file fails, so the write must return false and fill the
        // error.
        ScopedEnv data("XDG_DATA_HOME", tmp / "file");
        std::string error;
        EXPECT_FALSE(WriteActivationFiles({"A.B", {"/p"}, "A.I", "<node/>"}, &error));
        EXPECT_FALSE(error.empty());
    }
    {
        // Something that cannot be unlinked stands where the service file belongs.
        ScopedEnv data("XDG_DATA_HOME", tmp / "d");
        // A non-empty folder under the service file's name cannot be removed as a file, and the
        // message must name it.
        std::filesystem::create_directories(tmp / "d/dbus-1/services/A.B.service/inner");
        std::string error;
        EXPECT_FALSE(RemoveActivationFiles("A.B", "A.I", &error));
        EXPECT_NE(error.find("A.B.service"), std::string::npos) << error;
    }
    {
        ScopedEnv data("XDG_DATA_HOME", tmp / "d2");
        std::string error;
        // These three are refused: a newline in the command would add a second Exec key, "../A"
        // would leave the services folder, and the command cannot be quoted.
        EXPECT_FALSE(WriteActivationFiles({"A.B", {"/p\nExec=/bin/evil"}, "A.I", ""}, &error));
        EXPECT_FALSE(WriteActivationFiles({"../A", {"/p"}, "A.I", ""}, &error));
        EXPECT_FALSE(WriteActivationFiles({"A.B", {"/it's \"x\""}, "A.I", ""}, &error));
        // None of the refused entries created the services folder, so every check runs before
        // anything is written.
        EXPECT_FALSE(std::filesystem::exists(tmp / "d2/dbus-1/services"));
    }
    {
        // A relative XDG_DATA_HOME is ignored and HOME/.local/share is used instead.
        ScopedEnv data("XDG_DATA_HOME", "relative");
        ScopedEnv home("HOME", tmp / "home");
        EXPECT_EQ(DataHome(), tmp / "home/.local/share");
    }
}

} // namespace
} // namespace orvane::automation

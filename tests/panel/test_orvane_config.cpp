/*
 * Tests how the control panel starts up, keeping every file it writes inside a temp folder by
 * pointing XDG_RUNTIME_DIR or XDG_DATA_HOME there. Command-line switches select a start mode, and
 * the first match in a fixed order wins. Only a standalone start takes the single-instance lock,
 * which is a file under the runtime folder. Each start mode except Unregister writes a D-Bus
 * service file and an interface description under the data folder; Unregister removes both. The
 * test also checks that the program's own path comes back absolute.
 */
#include "connections/Orvane_Config_TLB.h"
#include "panel/Orvane_Config.h"
#include "platform/automation/temp_env.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

using Params = std::vector<std::string>;

TEST(StartMode, SwitchesAfterSlashOrDashInAnyCase)
{
    const struct {
        Params params;
        TStartMode mode;
    } cases[] = {
        {{}, TStartMode::Standalone},
        {{"-Automation"}, TStartMode::Automation},
        {{"/EMBEDDING"}, TStartMode::Automation},
        {{"/regserver"}, TStartMode::Register},
        {{"-UnRegServer"}, TStartMode::Unregister},
        {{"/show", "x", "-embedding"}, TStartMode::Automation}, // any position
        {{"AUTOMATION"}, TStartMode::Standalone},               // no leading "/" or "-"
        {{"/automation2"}, TStartMode::Standalone},             // more text after the word
        {{"--regserver"}, TStartMode::Standalone},
        {{"/ regserver"}, TStartMode::Standalone},
        {{"/"}, TStartMode::Standalone},
        {{"-"}, TStartMode::Standalone},
        {{"/show"}, TStartMode::Standalone},
        // The first hit in the order AUTOMATION, EMBEDDING, REGSERVER, UNREGSERVER wins.
        {{"/unregserver", "/regserver"}, TStartMode::Register},
        {{"/regserver", "/embedding"}, TStartMode::Automation},
        {{"/unregserver", "-automation"}, TStartMode::Automation},
    };
    // The joined parameters serve only to name the failing case in the message.
    for (const auto &c : cases) {
        std::string joined;
        for (const auto &p : c.params)
            joined += p + " ";
        EXPECT_EQ(StartModeFromParams(c.params), c.mode) << joined;
    }
    // Case folding is plain ASCII: a dotless or dotted i of other alphabets is no "I".
    EXPECT_FALSE(FindCmdLineSwitch({"/EMBEDD\xC4\xB0NG"}, "EMBEDDING"));
}

// A second standalone start fails while the first holds the lock. Automation and registration
// starts succeed even then, but never own the lock. After the release, a new standalone start gets
// it.
TEST(SingleInstance, OnlyAPlainStartEndsWhileAnotherCopyRuns)
{
    testing::TempDir tmp;
    testing::ScopedEnv runtime("XDG_RUNTIME_DIR", tmp.Path());
    automation::NamedMutex first;
    ASSERT_TRUE(SingleInstanceCheck(TStartMode::Standalone, first));
    EXPECT_TRUE(first.Owned());
    EXPECT_TRUE(std::filesystem::exists(tmp / "orvane/Orvane Control Panel"));

    automation::NamedMutex second;
    EXPECT_FALSE(SingleInstanceCheck(TStartMode::Standalone, second));
    for (TStartMode mode : {TStartMode::Automation, TStartMode::Register, TStartMode::Unregister}) {
        automation::NamedMutex other;
        EXPECT_TRUE(SingleInstanceCheck(mode, other));
        EXPECT_FALSE(other.Owned());
    }

    first.Release();
    automation::NamedMutex third;
    EXPECT_TRUE(SingleInstanceCheck(TStartMode::Standalone, third));
    EXPECT_TRUE(third.Owned());

    // A lock folder that cannot be used does not stop a start.
    testing::ScopedEnv broken("XDG_RUNTIME_DIR", tmp / "orvane/Orvane Control Panel");
    automation::NamedMutex fourth;
    EXPECT_TRUE(SingleInstanceCheck(TStartMode::Standalone, fourth));
}

// Reads a whole file as text; a file that cannot be opened gives an empty string, so a missing
// file fails the comparison instead of throwing.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Registration, EveryStartWritesUnregisterRemoves)
{
    testing::TempDir tmp;
    testing::ScopedEnv data("XDG_DATA_HOME", tmp.Path());
    const std::string service = tmp / "dbus-1/services/Orvane_Config.OrvaneTransport.service";
    const std::string typelib = tmp / "dbus-1/interfaces/Orvane_Config.IOrvaneTransport.xml";
    std::string error;
    // The folder is cleared before each mode, so the files checked come from that call alone. The
    // Exec line single-quotes the path, which contains a space, and adds -Embedding.
    for (TStartMode mode : {TStartMode::Standalone, TStartMode::Automation, TStartMode::Register}) {
        std::filesystem::remove_all(tmp / "dbus-1");
        ASSERT_TRUE(UpdateRegistration(mode, "/opt/Orvane Panel/orvane", error)) << error;
        EXPECT_EQ(ReadAll(service), "[D-BUS Service]\nName=Orvane_Config.OrvaneTransport\n"
                                    "Exec='/opt/Orvane Panel/orvane' -Embedding\n");
        EXPECT_EQ(ReadAll(typelib), Orvane_ConfigTypeLibraryXml());
    }
    // The program path given here differs from the one written, so removal does not depend on it.
    ASSERT_TRUE(UpdateRegistration(TStartMode::Unregister, "/opt/orvane", error)) << error;
    EXPECT_FALSE(std::filesystem::exists(service));
    EXPECT_FALSE(std::filesystem::exists(typelib));
}

// With the data folder below a plain file, every write and removal fails. Standalone and
// Automation still report success with an empty error, while Register and Unregister return false
// with a message.
TEST(Registration, AFailureEndsOnlyARegistrationStart)
{
    testing::TempDir tmp;
    std::ofstream(tmp / "plain-file") << "x";
    // Below a plain file nothing can be written or removed.
    testing::ScopedEnv data("XDG_DATA_HOME", tmp / "plain-file");
    const struct {
        TStartMode mode;
        bool goesOn;
    } cases[] = {
        {TStartMode::Standalone, true},
        {TStartMode::Automation, true},
        {TStartMode::Register, false},
        {TStartMode::Unregister, false},
    };
    for (const auto &c : cases) {
        std::string error;
        EXPECT_EQ(UpdateRegistration(c.mode, "/opt/orvane", error), c.goesOn) << int(c.mode);
        EXPECT_EQ(error.empty(), c.goesOn) << int(c.mode) << ": " << error;
    }
    std::string error;
    testing::ScopedEnv fine("XDG_DATA_HOME", tmp / "d");
    // Even with a usable data folder, an empty program path makes a registration start fail with a
    // message.
    EXPECT_FALSE(UpdateRegistration(TStartMode::Register, "", error));
    EXPECT_FALSE(error.empty());
}

TEST(Registration, ProgramPathIsAbsolute)
{
    // The path must start with a slash and name something that exists.
    const std::string path = ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_TRUE(std::filesystem::exists(path));
}

} // namespace
} // namespace orvane

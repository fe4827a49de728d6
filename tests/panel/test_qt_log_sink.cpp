// The platform's log lines reach Qt's logging under "orvane.<category>" with their level.
#include "panel/QtLogSink.h"
#include "platform/logging/log.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

struct Seen {
    QtMsgType type;
    std::string category;
    std::string text;
};
std::vector<Seen> seen;

std::string Read(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Handler(QtMsgType Type, const QMessageLogContext &Context, const QString &Text)
{
    seen.push_back({Type, Context.category ? Context.category : "", Text.toStdString()});
}

TEST(QtLogSink, LinesGoToQtCategoriesWithTheirLevels)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QtMessageHandler before = qInstallMessageHandler(Handler);
    InstallQtLogSink();
    const logging::Category terminal("terminal"), bus("automation");
    terminal.Error("opening a.avi: no such file");
    bus.Warning("method Receive: failed");
    terminal.Error("again");
    logging::SetLogSink({}); // the default again
    qInstallMessageHandler(before);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].type, QtCriticalMsg);
    EXPECT_EQ(seen[0].category, "orvane.terminal");
    EXPECT_EQ(seen[0].text, "opening a.avi: no such file");
    EXPECT_EQ(seen[1].type, QtWarningMsg);
    EXPECT_EQ(seen[1].category, "orvane.automation");
    EXPECT_EQ(seen[2].category, "orvane.terminal");
}

// The log file: the start line first, the lines of this start after it, the previous start's
// file kept aside, and no more than the limit however much is logged; the lines still reach
// the handler that was there before.
// Where the log file goes: XDG_STATE_HOME, else the home's .local/state, the home from the
// password database when HOME is unset or not absolute; never a folder under /tmp.
TEST(QtLogSink, TheLogFileIsInTheUsersOwnStateFolder)
{
    struct Env {
        const char *name;
        std::string old;
        bool had;
        explicit Env(const char *Name) : name(Name), had(std::getenv(Name) != nullptr)
        {
            if (had)
                old = std::getenv(Name);
        }
        ~Env() { had ? (void)::setenv(name, old.c_str(), 1) : (void)::unsetenv(name); }
    } state("XDG_STATE_HOME"), home("HOME");
    const passwd *pw = ::getpwuid(::getuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    const std::string passwordHome = pw->pw_dir;
    const struct {
        const char *state, *home;
        std::string wanted;
    } rows[] = {
        {"/s", "/h", "/s/orvane/orvane.log"},
        {nullptr, "/h", "/h/.local/state/orvane/orvane.log"},
        {"relative", "/h", "/h/.local/state/orvane/orvane.log"},
        {nullptr, nullptr, passwordHome + "/.local/state/orvane/orvane.log"},
        {nullptr, "relative", passwordHome + "/.local/state/orvane/orvane.log"},
    };
    for (const auto &r : rows) {
        r.state ? (void)::setenv("XDG_STATE_HOME", r.state, 1) : (void)::unsetenv("XDG_STATE_HOME");
        r.home ? (void)::setenv("HOME", r.home, 1) : (void)::unsetenv("HOME");
        EXPECT_EQ(DefaultLogFilePath(), r.wanted)
            << (r.state ? r.state : "-") << " " << (r.home ? r.home : "-");
    }
    EXPECT_FALSE(InstallLogFile("", "started"));
}

TEST(QtLogSink, TheLogFileKeepsThePreviousStartAndStopsAtItsLimit)
{
    namespace fs = std::filesystem;
    orvane::testing::TempDir dir;
    const std::string path = dir.File("state/orvane/orvane.log");
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "the start before\n";

    seen.clear();
    const QtMessageHandler before = qInstallMessageHandler(Handler);
    InstallQtLogSink();
    ASSERT_TRUE(InstallLogFile(path, "started, process 1, parameters: /show"));
    const logging::Category dv("dv");
    dv.Warning("virtual device file a.device gives no device: no name");
    const std::string filler(1000, 'x');
    const size_t lines = kMaxLogFileSize / filler.size() + 10;
    for (size_t i = 0; i < lines; ++i)
        dv.Error(filler);
    logging::SetLogSink({});
    qInstallMessageHandler(before);

    EXPECT_EQ(Read(path + ".old"), "the start before\n");
    const std::string log = Read(path);
    EXPECT_EQ(log.rfind("orvane.start info: started, process 1, parameters: /show\n"
                        "orvane.dv warning: virtual device file a.device gives no device: no name\n"
                        "orvane.dv error: xxx",
                        0),
              0u);
    EXPECT_LE(log.size(), kMaxLogFileSize + 200);
    EXPECT_GT(log.size(), kMaxLogFileSize - 2 * filler.size());
    EXPECT_NE(log.find("the log file is full"), std::string::npos);
    EXPECT_EQ(seen.size(), lines + 1); // the handler before still saw every line
    EXPECT_EQ(fs::status(fs::path(path).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
}

} // namespace
} // namespace orvane

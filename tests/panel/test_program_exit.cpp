// The running program ended from outside: SIGTERM is an Exit, so the settings reach the file,
// and the program ends by itself with status 0.
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

TEST(ProgramExit, SigtermSavesTheSettingsAndEnds)
{
    testing::BusSession bus;
    ASSERT_TRUE(bus.Ok());
    const std::filesystem::path settings = bus.Folder() / "config/Pellix/Orvane/settings.conf";
    QProcess *p = bus.Start(ORVANE_PROGRAM, {"/show"});
    ASSERT_TRUE(bus.WaitForName(OrvaneTransportBusName));
    EXPECT_FALSE(std::filesystem::exists(settings)); // a first start writes nothing

    p->terminate(); // SIGTERM
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    std::ifstream in(settings);
    std::stringstream text;
    text << in.rdbuf();
    for (const char *value :
         {"\"edSyncSensitivity_Value\"", "\"cbOPTPriority_ItemIndex\"", "\"buOnTop_Down\"",
          "\"WindowPlacement\"", "\"buOnOff\"", "\"DeviceUID\" = string \"virtual:default\""})
        EXPECT_NE(text.str().find(value), std::string::npos) << value << "\n" << text.str();
}

// The settings cannot be written (here their folder cannot be made; a full disk is the same to
// the program): the last save at Exit fails after the window is gone, and the log says so.
TEST(ProgramExit, ALastSaveThatFailsIsLogged)
{
    testing::BusSession bus;
    ASSERT_TRUE(bus.Ok());
    std::ofstream(bus.Folder() / "config/Pellix") << "a file where the folder should be";
    QProcess *p = bus.Start(ORVANE_PROGRAM, {"/show"});
    ASSERT_TRUE(bus.WaitForName(OrvaneTransportBusName));
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 0);
    const std::string err = p->readAllStandardError().toStdString();
    const size_t at = err.find("the last save at Exit failed: ");
    ASSERT_NE(at, std::string::npos) << err;
    const std::string line = err.substr(at, err.find('\n', at) - at);
    EXPECT_NE(line.find(bus.Folder() / "config/Pellix/Orvane/settings.conf"), std::string::npos)
        << line;
}

} // namespace
} // namespace orvane

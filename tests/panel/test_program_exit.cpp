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

} // namespace
} // namespace orvane

// The program as the user and the bus start it, each case on its own private session bus.
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"

#include <QDBusMessage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace orvane {
namespace {

using testing::BusSession;

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.Ok()); }

    std::string ServiceFile() const
    {
        return bus.DataHome() + "/dbus-1/services/Orvane_Config.OrvaneTransport.service";
    }
    std::string TypeLibFile() const
    {
        return bus.DataHome() + "/dbus-1/interfaces/Orvane_Config.IOrvaneTransport.xml";
    }
    // The ID a new client gets, or -1 when the call fails.
    int64_t Hello()
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            OrvaneTransportBusName, OrvaneTransportObjectPath, OrvaneTransportInterface, "ID");
        m.setArguments({QString("probe"), QString("Filter"), QString(), 1u, qulonglong(0)});
        QDBusMessage reply = bus.Connection().call(m, QDBus::Block, 25000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return -1;
        return reply.arguments()[1].toInt();
    }
    uint NameOwnerPid()
    {
        QDBusReply<uint> pid = bus.Connection().interface()->servicePid(OrvaneTransportBusName);
        return pid.isValid() ? pid.value() : 0;
    }

    BusSession bus;
};

TEST_F(ProgramStartTest, SecondPlainStartEndsAtOnceAndSilently)
{
    QProcess *first = bus.Start(ORVANE_PROGRAM, {});
    ASSERT_TRUE(bus.WaitForName(OrvaneTransportBusName));
    EXPECT_GT(Hello(), 0);
    std::filesystem::remove(ServiceFile());

    QString err;
    EXPECT_EQ(bus.Run(ORVANE_PROGRAM, {}, &err, 10000), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(bus.Run(ORVANE_PROGRAM, {"/show"}, &err, 10000), 0);
    // It ended before registering anything, and the running copy is untouched.
    EXPECT_FALSE(std::filesystem::exists(ServiceFile()));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(NameOwnerPid(), uint(first->processId()));
    EXPECT_GT(Hello(), 0);
}

TEST_F(ProgramStartTest, SwitchStartPassesTheSingleInstanceRuleButNotTheBusName)
{
    QProcess *first = bus.Start(ORVANE_PROGRAM, {});
    ASSERT_TRUE(bus.WaitForName(OrvaneTransportBusName));
    std::filesystem::remove(ServiceFile());

    QString err;
    EXPECT_EQ(bus.Run(ORVANE_PROGRAM, {"-Embedding"}, &err), 1);
    // It went past the single-instance rule (it rewrote the registration) and then found
    // the bus name taken.
    EXPECT_TRUE(std::filesystem::exists(ServiceFile()));
    EXPECT_TRUE(err.contains("another copy already serves Orvane_Config.OrvaneTransport"))
        << err.toStdString();
    EXPECT_EQ(NameOwnerPid(), uint(first->processId()));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ProgramStartTest, RegserverAndUnregserverWriteRemoveAndEnd)
{
    QString err;
    ASSERT_EQ(bus.Run(ORVANE_PROGRAM, {"/RegServer"}, &err), 0) << err.toStdString();
    EXPECT_EQ(ReadAll(ServiceFile()), std::string("[D-BUS Service]\n"
                                                  "Name=Orvane_Config.OrvaneTransport\n"
                                                  "Exec=") +
                                          ORVANE_PROGRAM + " -Embedding\n");
    EXPECT_EQ(ReadAll(TypeLibFile()), Orvane_ConfigTypeLibraryXml());
    // It made no window and took no bus name.
    EXPECT_FALSE(bus.Connection().interface()->isServiceRegistered(OrvaneTransportBusName));

    // Unregistering works while another copy runs.
    bus.Start(ORVANE_PROGRAM, {});
    ASSERT_TRUE(bus.WaitForName(OrvaneTransportBusName));
    ASSERT_EQ(bus.Run(ORVANE_PROGRAM, {"-unregserver"}, &err), 0) << err.toStdString();
    EXPECT_FALSE(std::filesystem::exists(ServiceFile()));
    EXPECT_FALSE(std::filesystem::exists(TypeLibFile()));
}

TEST_F(ProgramStartTest, RegistrationFailures)
{
    // The data folder is a plain file: the entries can be neither written nor removed.
    std::ofstream(bus.Folder() / "not-a-folder") << "x";
    QProcessEnvironment env = bus.Environment();
    env.insert("XDG_DATA_HOME", QString::fromStdString(bus.Folder() / "not-a-folder"));
    QString err;
    EXPECT_EQ(bus.Run(ORVANE_PROGRAM, {"/regserver"}, &err, 20000, &env), 1);
    EXPECT_TRUE(err.contains("registration failed")) << err.toStdString();
    EXPECT_EQ(bus.Run(ORVANE_PROGRAM, {"/unregserver"}, &err, 20000, &env), 1);
    EXPECT_TRUE(err.contains("registration failed")) << err.toStdString();

    // A plain start ignores the failure and comes up.
    bus.Start(ORVANE_PROGRAM, {}, &env);
    EXPECT_TRUE(bus.WaitForName(OrvaneTransportBusName));
}

// A filter catalog the program cannot read (left so by a run under sudo) holds nothing up:
// the bus name answers within its usual start time and the log says which folder and why.
TEST_F(ProgramStartTest, AnUnreadableFilterCatalogIsLoggedAndHoldsNothingUp)
{
    const std::string catalog = bus.DataHome() + "/orvane/filters";
    std::string cause;
    if (::geteuid() == 0) {
        // Root reads any folder: a file where the folder should be cannot be listed by anyone.
        std::filesystem::create_directories(bus.DataHome() + "/orvane");
        std::ofstream(catalog) << "x";
        cause = "Not a directory";
    } else {
        std::filesystem::create_directories(catalog);
        std::filesystem::permissions(catalog, std::filesystem::perms::none);
        cause = "Permission denied";
    }
    QProcess *p = bus.Start(ORVANE_PROGRAM, {});
    const bool named = bus.WaitForName(OrvaneTransportBusName);
    std::filesystem::permissions(catalog, std::filesystem::perms::owner_all);
    ASSERT_TRUE(named);
    EXPECT_GT(Hello(), 0);
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(20000));
    const std::string err = p->readAllStandardError().toStdString();
    EXPECT_NE(err.find("filter catalog not checked: cannot list " + catalog + ": " + cause),
              std::string::npos)
        << err;
}

TEST_F(ProgramStartTest, TheBusStartsTheRegisteredProgramOnAClientsCall)
{
    QString err;
    ASSERT_EQ(bus.Run(ORVANE_PROGRAM, {"-regserver"}, &err), 0) << err.toStdString();
    ASSERT_FALSE(bus.Connection().interface()->isServiceRegistered(OrvaneTransportBusName));
    bus.KillOwnerAtEnd(OrvaneTransportBusName);
    EXPECT_GT(Hello(), 0);
    EXPECT_TRUE(bus.Connection().interface()->isServiceRegistered(OrvaneTransportBusName));
    const uint owner = NameOwnerPid();
    // The started copy took the single-instance lock: a plain start now ends at once.
    EXPECT_EQ(bus.Run(ORVANE_PROGRAM, {}, &err, 10000), 0);
    EXPECT_EQ(err, "");
    EXPECT_GT(Hello(), 0);
    EXPECT_EQ(NameOwnerPid(), owner);
}

TEST(ProgramActivation, ProgramPathsThatNeedQuoting)
{
    // The bus reads the Exec line with its own rules; each folder name takes another quoting.
    for (const std::string folder : {"My Apps", "it's here"}) {
        BusSession bus;
        ASSERT_TRUE(bus.Ok());
        const std::string dir = bus.Folder() / folder;
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(ORVANE_PROGRAM, dir + "/orvane");
        std::filesystem::permissions(dir + "/orvane", std::filesystem::perms::owner_all);
        QString err;
        ASSERT_EQ(bus.Run(QString::fromStdString(dir + "/orvane"), {"/regserver"}, &err), 0)
            << err.toStdString();
        bus.KillOwnerAtEnd(OrvaneTransportBusName);
        QDBusMessage m = QDBusMessage::createMethodCall(
            OrvaneTransportBusName, OrvaneTransportObjectPath, OrvaneTransportInterface, "ID");
        m.setArguments({QString("probe"), QString("Filter"), QString(), 1u, qulonglong(0)});
        QDBusMessage reply = bus.Connection().call(m, QDBus::Block, 25000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << folder << ": " << reply.errorMessage().toStdString();
        EXPECT_GT(reply.arguments().value(1).toInt(), 0);
    }
}

// Without a display the program says so and ends with an error before it writes anything;
// registration still works, since it opens no window.
TEST_F(ProgramStartTest, WithoutADisplayOnlyRegistrationRuns)
{
    QProcessEnvironment plain = bus.Environment();
    plain.remove("QT_QPA_PLATFORM");
    QProcessEnvironment deadX = plain;
    deadX.insert("DISPLAY", ":9876"); // no X server there
    QProcessEnvironment noCompositor = plain;
    noCompositor.insert("QT_QPA_PLATFORM", "wayland");
    noCompositor.insert("WAYLAND_DISPLAY", "wayland-none");
    const struct {
        const char *what;
        const QProcessEnvironment &env;
        QStringList args;
    } cases[] = {
        {"no DISPLAY", plain, {}},
        {"unreachable display", deadX, {}},
        {"started by the bus", plain, {"/automation"}},
        {"no compositor", noCompositor, {"/show"}},
    };
    for (const auto &c : cases) {
        QString err;
        EXPECT_EQ(bus.Run(ORVANE_PROGRAM, c.args, &err, 20000, &c.env), 1) << c.what;
        EXPECT_TRUE(err.contains("needs a graphical session"))
            << c.what << ": " << err.toStdString();
        EXPECT_FALSE(std::filesystem::exists(ServiceFile())) << c.what;
        EXPECT_FALSE(std::filesystem::exists(TypeLibFile())) << c.what;
    }
    // The platform argument wins over the environment.
    QString err;
    QProcess *p = bus.Start(ORVANE_PROGRAM, {"-platform", "offscreen"}, &plain);
    EXPECT_TRUE(bus.WaitForName(OrvaneTransportBusName)) << err.toStdString();
    p->kill();
    p->waitForFinished(5000);
    std::filesystem::remove(ServiceFile());
    EXPECT_EQ(bus.Run(ORVANE_PROGRAM, {"/regserver"}, &err, 20000, &plain), 0) << err.toStdString();
    EXPECT_TRUE(std::filesystem::exists(ServiceFile()));
}

} // namespace
} // namespace orvane

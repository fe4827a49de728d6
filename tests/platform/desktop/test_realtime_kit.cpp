// The system's priority path as an ordinary user meets it. A probe process (never this one)
// sets levels against a stand-in for the desktop's real-time service on a private system bus;
// the stand-in records what it granted to which thread.
#include "connections/bus_session.h"
#include "platform/desktop/thread_priority.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>

namespace orvane {
namespace {

using testing::BusSession;

struct Step {
    bool ok = false;
    int route = 0, service = 0, nice = 0, mainNice = 0;
    bool realtime = false;
    std::string text;
};

struct ProbeRun {
    int exitCode = -1;
    std::vector<Step> steps;
    pid_t main = 0, raised = 0, later = 0;
    std::string output;
};

using Grant = std::tuple<std::string, uint64_t, int>; // kind, thread, level

class RealtimeKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus_.Ok()) << "no private bus";
        env_ = bus_.Environment();
        // The private bus stands in for the system bus for every program started here.
        env_.insert("DBUS_SYSTEM_BUS_ADDRESS", env_.value("DBUS_SESSION_BUS_ADDRESS"));
    }

    void StartService(int MinNice, int MaxRealtime, long long RtTimeMax)
    {
        // Debian's python3 with python3-dbus and python3-gi (scripts/install-deps.sh).
        QProcess *service = bus_.Start(
            ORVANE_RTKIT_STANDIN,
            {QString::number(MinNice), QString::number(MaxRealtime), QString::number(RtTimeMax)},
            &env_);
        ASSERT_TRUE(bus_.WaitForName("org.freedesktop.RealtimeKit1"))
            << service->readAllStandardError().toStdString();
    }

    ProbeRun Probe(const QStringList &Levels)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(ORVANE_PRIORITY_PROBE, QStringList{"--as-user"} + Levels);
        ProbeRun run;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return run;
        }
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())
                         .toStdString();
        for (const QString &line : QString::fromStdString(run.output).split('\n')) {
            auto field = [&](const char *Name) {
                const QString key = QString::fromLatin1(Name) + "=";
                const qsizetype at = line.indexOf(key);
                return at < 0 ? QString() : line.mid(at + key.size()).section(' ', 0, 0);
            };
            if (line.startsWith("step ")) {
                Step s;
                s.ok = field("ok") == "1";
                s.route = field("route").toInt();
                s.service = field("service").toInt();
                s.nice = field("nice").toInt();
                s.realtime = field("realtime") == "1";
                s.mainNice = field("main").toInt();
                s.text = line.mid(line.indexOf("text=") + 5).toStdString();
                run.steps.push_back(s);
            } else if (line.startsWith("threads ")) {
                run.main = pid_t(field("main").toInt());
                run.raised = pid_t(field("raised").toInt());
                run.later = pid_t(field("later").toInt());
            }
        }
        return run;
    }

    std::set<Grant> Grants()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
            "org.orvane.test.RealtimeKitStandIn", "Calls");
        const QDBusMessage reply = bus_.Connection().call(call);
        std::set<Grant> out;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString kind;
            qulonglong thread = 0;
            int level = 0;
            arg.beginStructure();
            arg >> kind >> thread >> level;
            arg.endStructure();
            out.insert({kind.toStdString(), thread, level});
        }
        arg.endArray();
        return out;
    }

    BusSession bus_;
    QProcessEnvironment env_;
};

using desktop::PriorityRoute;
using desktop::ServiceAnswer;

// An ordinary user goes to idle by itself, comes back to normal and up to high and real-time
// through the service; the raised thread keeps its own level under a lower class, and a thread
// started later takes the class.
TEST_F(RealtimeKitTest, AnOrdinaryUserIsRaisedAndBroughtBackThroughTheService)
{
    StartService(-15, 20, 200000);
    const ProbeRun run = Probe({"19", "0", "-10", "rt"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.steps.size(), 4u) << run.output;
    ASSERT_NE(run.main, 0) << run.output;

    // Idle needs no right: the system did it.
    EXPECT_TRUE(run.steps[0].ok) << run.output;
    EXPECT_EQ(run.steps[0].route, int(PriorityRoute::System));
    EXPECT_EQ(run.steps[0].mainNice, 19);
    // Back to normal and up to high: the service (which records instead of applying).
    for (size_t i : {1u, 2u}) {
        EXPECT_TRUE(run.steps[i].ok) << run.output;
        EXPECT_EQ(run.steps[i].route, int(PriorityRoute::RealtimeKit)) << run.output;
    }
    EXPECT_EQ(run.steps[2].text.find("nice -10 on "), 0u) << run.steps[2].text;
    EXPECT_NE(run.steps[2].text.find(" through RealtimeKit"), std::string::npos);
    EXPECT_TRUE(run.steps[3].ok) << run.output;
    EXPECT_TRUE(run.steps[3].realtime);
    EXPECT_EQ(run.steps[3].text.find("real-time on "), 0u) << run.steps[3].text;

    const std::set<Grant> grants = Grants();
    const uint64_t main = uint64_t(run.main), raised = uint64_t(run.raised),
                   later = uint64_t(run.later);
    for (const Grant &g :
         {Grant{"high", main, 0}, Grant{"high", main, -10}, Grant{"realtime", main, 10},
          Grant{"high", raised, -10}, Grant{"realtime", raised, 10}, Grant{"realtime", later, 10}})
        EXPECT_TRUE(grants.count(g))
            << std::get<0>(g) << " " << std::get<1>(g) << " " << std::get<2>(g) << "\n"
            << run.output;
    // The idle class was the system's; the raised thread never went down to the class.
    EXPECT_FALSE(grants.count(Grant{"high", main, 19}));
    EXPECT_FALSE(grants.count(Grant{"high", raised, 0}));
    EXPECT_FALSE(grants.count(Grant{"high", raised, 19}));
}

// Without the service a user still reaches idle; coming back is refused, and the refusal
// names the cause and what would allow it.
TEST_F(RealtimeKitTest, WithoutTheServiceTheRefusalSaysWhatWouldAllowIt)
{
    const ProbeRun run = Probe({"19", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.steps.size(), 2u) << run.output;
    EXPECT_TRUE(run.steps[0].ok);
    EXPECT_EQ(run.steps[0].mainNice, 19);
    EXPECT_FALSE(run.steps[1].ok);
    EXPECT_EQ(run.steps[1].service, int(ServiceAnswer::Absent));
    EXPECT_EQ(run.steps[1].mainNice, 19);
    EXPECT_EQ(run.steps[1].text.rfind("the system refused it (Permission denied) and the "
                                      "real-time service RealtimeKit is not there (",
                                      0),
              0u)
        << run.steps[1].text;
    EXPECT_NE(run.steps[1].text.find("the package rtkit, or the capability CAP_SYS_NICE"),
              std::string::npos)
        << run.steps[1].text;
}

// Within the service's limits: a nice level below its floor is asked at the floor; no
// real-time priority at all is a refusal that says so.
TEST_F(RealtimeKitTest, TheServicesLimitsAreKept)
{
    StartService(-5, 0, 200000);
    const ProbeRun run = Probe({"-10", "rt"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.steps.size(), 2u) << run.output;
    EXPECT_TRUE(run.steps[0].ok) << run.output;
    EXPECT_EQ(run.steps[0].nice, -5);
    EXPECT_TRUE(Grants().count(Grant{"high", uint64_t(run.main), -5})) << run.output;
    EXPECT_FALSE(run.steps[1].ok);
    EXPECT_EQ(run.steps[1].service, int(ServiceAnswer::Refused));
    EXPECT_NE(run.steps[1].text.find("RealtimeKit refused it too (it allows no real-time "
                                     "priority)"),
              std::string::npos)
        << run.steps[1].text;
}

} // namespace
} // namespace orvane

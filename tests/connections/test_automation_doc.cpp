// The automation document's snippets against the real program on a private session bus, started
// by D-Bus activation as a client would start it: each shell and code snippet runs as written
// (the document's example folder "/video/" stands for the test's folder), and the frames it
// names are read from the timecode of the frame the built-in virtual deck publishes. The C
// header's numbers are checked against the table the program serves.
#include "Orvane_Config.IOrvaneTransport.h"
#include "connections/ConnectionRecords.h"
#include "connections/Orvane_Config_TLB.h"
#include "connections/SyncEngine.h"
#include "connections/bus_session.h"
#include "engine/unOrvane_DSF_Util.h"
#include "platform/automation/named_mutex.h"
#include "platform/graph/hresult.h"
#include "platform/media/media_fixtures.h"
#include "support/special_avi.h"
#include "support/wait_until.h"

#include <QDBusMessage>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace orvane {
namespace {

using testing::BusSession;
using testing::TempDir;

constexpr RefTime FT = 400000;
constexpr long kShift = 10; // frames, in the DV file's linked project file

std::string ReadText(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The snippets of the document by label: the fenced block after "<!-- snippet: NAME -->".
std::map<std::string, std::string> Snippets(size_t *Fences)
{
    const std::string doc = ReadText(ORVANE_AUTOMATION_DOC);
    const std::string label = "<!-- snippet: ", fence = "```";
    std::map<std::string, std::string> found;
    *Fences = 0;
    for (size_t at = doc.find("\n" + fence); at != std::string::npos;
         at = doc.find("\n" + fence, at + 1)) {
        // An opening fence; its closing one is the next fence at a line's start.
        const size_t body = doc.find('\n', at + 1);
        const size_t close = doc.find("\n" + fence, body);
        if (body == std::string::npos || close == std::string::npos)
            break;
        ++*Fences;
        const size_t labelAt = doc.rfind(label, at);
        if (labelAt != std::string::npos && doc.find('\n', labelAt) == at) {
            const size_t nameAt = labelAt + label.size();
            const std::string name = doc.substr(nameAt, doc.find(' ', nameAt) - nameAt);
            found[name] = doc.substr(body + 1, close - body);
        }
        at = close + 1;
    }
    return found;
}

std::string Replace(std::string Text, const std::string &From, const std::string &To)
{
    for (size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
        Text.replace(at, From.size(), To);
    return Text;
}

// The frame of the fixture's DV file in a raw DV frame: its timecode starts at 10:00:00:00.
long FrameIndex(long Tc)
{
    if (Tc < 0)
        return -1;
    const long h = Tc / 1000000, m = Tc / 10000 % 100, s = Tc / 100 % 100, f = Tc % 100;
    return (((h - 10) * 60 + m) * 60 + s) * 25 + f;
}

std::string TimecodeText(long Frame)
{
    char text[16];
    std::snprintf(text, sizeof text, "10:%02ld:%02ld:%02ld", Frame / 25 / 60 % 60, Frame / 25 % 60,
                  Frame % 25);
    return text;
}

class AutomationDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg is needed for the fixtures";
        ASSERT_TRUE(bus.Ok());
        snippets = Snippets(&fences);
        // The document's files: /video/clip.avi and its special AVI, Shift 10 frames.
        const std::string raw = dir.File("clip.dv");
        dv = dir.File("clip.avi");
        special = dir.File("clip special.avi");
        ASSERT_TRUE(testing::MakeRawDv(raw, true, 4) && testing::MakeType2(raw, dv));
        ASSERT_TRUE(testing::MakeSpecialAVI(special, dv, 100 * FT, stdPAL));
        testing::WriteLinkedProjectFile(dv, "Example", " 00:00:00.10");
        // Registered, not started: the first call starts it, as the document says.
        QString err;
        ASSERT_EQ(bus.Run(ORVANE_PROGRAM, {"-REGSERVER"}, &err), 0) << err.toStdString();
        bus.KillOwnerAtEnd(OrvaneTransportBusName);
        env = bus.Environment();
        // Debian's python3 with python3-dbus, whatever else the test account has first.
        env.insert("PATH", "/usr/bin:/bin:" + env.value("PATH"));
    }

    std::string Deck() const { return bus.RuntimeDir() + "/orvane/default.dv"; }

    long Shown() const
    {
        std::error_code ec;
        if (!std::filesystem::exists(Deck(), ec))
            return -1;
        return FrameIndex(testing::TimecodeOf(testing::ReadFile(Deck())));
    }

    long WaitShown(long Frame) const
    {
        long shown = -1;
        testing::WaitUntil([&] { return (shown = Shown()) == Frame; }, std::chrono::seconds(30));
        return shown;
    }

    // Starts a snippet under bash in the test's folder, with the document's folder replaced.
    void StartScript(QProcess &Script, const std::string &Name, const QStringList &Args = {},
                     const std::string &Folder = {})
    {
        ASSERT_TRUE(snippets.count(Name)) << Name;
        const std::string file = dir.File(Name + ".sh");
        std::ofstream(file) << Replace(snippets[Name], "/video/", dir.Path() + "/");
        Script.setProcessEnvironment(env);
        Script.setWorkingDirectory(QString::fromStdString(Folder.empty() ? dir.Path() : Folder));
        Script.start("bash", QStringList{QString::fromStdString(file)} + Args);
        ASSERT_TRUE(Script.waitForStarted(10000));
    }

    static std::string NextLine(QProcess &Script)
    {
        QElapsedTimer t;
        t.start();
        while (!Script.canReadLine() && t.elapsed() < 60000 && Script.state() == QProcess::Running)
            Script.waitForReadyRead(100);
        return Script.canReadLine() ? Script.readLine().trimmed().toStdString() : "no line";
    }

    // A client of this test on a bus connection of its own.
    QDBusConnection Peer(const QString &Name)
    {
        return QDBusConnection::connectToBus(env.value("DBUS_SESSION_BUS_ADDRESS"), Name);
    }

    // The arguments of a hello from this process, for an editor named Desc with its AVI file.
    static QList<QVariant> HelloArgs(const char *Desc, const std::string &AVIFile)
    {
        return {QString(Desc), QString("Test"), QString::fromStdString(AVIFile), uint(getpid()),
                qulonglong(0)};
    }

    static QList<QVariant> Call(QDBusConnection &Bus, const char *Method, QList<QVariant> Args)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            OrvaneTransportBusName, OrvaneTransportObjectPath, OrvaneTransportInterface, Method);
        call.setArguments(Args);
        const QDBusMessage reply = Bus.call(call, QDBus::Block, 60000);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments() : QList<QVariant>{};
    }

    // Holds a connection's lock by the header's rule, in this process.
    int HoldLock(int32_t ID)
    {
        const testing::ScopedEnv runtime("XDG_RUNTIME_DIR", bus.RuntimeDir());
        char path[ORVANE_LOCK_PATH_MAX];
        EXPECT_GT(orvane_lock_path(path, sizeof path, ID), 0);
        const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX), 0);
        return fd;
    }

    TempDir dir;
    std::string dv, special;
    BusSession bus;
    QProcessEnvironment env;
    std::map<std::string, std::string> snippets;
    size_t fences = 0;
};

TEST_F(AutomationDocTest, EveryCodeBlockIsALabelledSnippet)
{
    EXPECT_EQ(snippets.size(), fences) << "a code block without a test";
    for (const char *name : {"introspect", "deck", "example", "session", "lock", "monitor"})
        EXPECT_TRUE(snippets.count(name)) << name;
}

TEST_F(AutomationDocTest, TheShellSessionKeepsItsConnectionAndTheDeckShowsItsFrames)
{
    QProcess script;
    StartScript(script, "session", {QString::fromStdString(special)});
    const std::string hello = NextLine(script);
    ASSERT_EQ(hello.rfind("0 ", 0), 0u) << hello << script.readAllStandardError().toStdString();
    EXPECT_GT(std::stol(hello.substr(2)), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NextLine(script), "0") << i;
    EXPECT_EQ(NextLine(script), "the deck shows frame 1 + Shift");
    EXPECT_EQ(WaitShown(1 + kShift), 1 + kShift);
    script.write("\n");
    EXPECT_EQ(NextLine(script), "0");
    EXPECT_EQ(NextLine(script), "0");
    EXPECT_EQ(NextLine(script), "the deck shows frame 80 + Shift");
    EXPECT_EQ(WaitShown(80 + kShift), 80 + kShift);
    script.write("\n");
    EXPECT_EQ(NextLine(script), "0"); // ByeBye
    EXPECT_EQ(NextLine(script), "1"); // the connection is gone
    ASSERT_TRUE(script.waitForFinished(20000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    EXPECT_EQ(Shown(), 80 + kShift);
}

TEST_F(AutomationDocTest, TheExampleCommandPlaysAndScrubs)
{
    // The example's path is relative to the source folder.
    QProcess script;
    StartScript(script, "example", {}, ORVANE_SOURCE_DIR);
    for (const std::string expected :
         {"hello: connection ", "played frames 0 to 49", "scrubbed to frame 80",
          "scrubbed to frame 5", "scrubbed to frame 60", "goodbye"}) {
        const std::string line = NextLine(script);
        EXPECT_EQ(line.rfind(expected, 0), 0u)
            << line << script.readAllStandardError().toStdString();
        if (expected == "played frames 0 to 49") {
            EXPECT_EQ(WaitShown(49 + kShift), 49 + kShift);
        }
        if (expected.rfind("scrubbed to frame ", 0) == 0) {
            const long frame = std::stol(expected.substr(18));
            EXPECT_EQ(WaitShown(frame + kShift), frame + kShift);
        }
        script.write("\n");
    }
    ASSERT_TRUE(script.waitForFinished(20000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
}

TEST_F(AutomationDocTest, TheIntrospectionAndDeckCommandsShowTheInterfaceAndTheFrame)
{
    QProcess introspect;
    StartScript(introspect, "introspect");
    ASSERT_TRUE(introspect.waitForFinished(60000));
    EXPECT_EQ(introspect.exitCode(), 0) << introspect.readAllStandardError().toStdString();
    const std::string out = introspect.readAllStandardOutput().toStdString();
    // busctl lists ".NewSegment", gdbus "NewSegment(": both, once each.
    EXPECT_NE(out.find(".NewSegment"), std::string::npos) << out;
    EXPECT_NE(out.find("NewSegment("), std::string::npos) << out;

    // A client moves the deck to frame 37 + Shift; the commands show that frame.
    QDBusConnection client = Peer("doc-client");
    const QList<QVariant> hello = Call(client, "ID", HelloArgs("Doc", special));
    ASSERT_EQ(hello.size(), 2);
    const int32_t id = hello[1].toInt();
    const int lock = HoldLock(id);
    EXPECT_EQ(Call(client, "NewSegment", {id, qlonglong(36 * FT), qlonglong(40 * FT), 1.0})
                  .value(0)
                  .toInt(),
              S_OK);
    EXPECT_EQ(
        Call(client, "Receive", {id, qlonglong(FT), qlonglong(2 * FT), QString()}).value(0).toInt(),
        S_OK);
    ASSERT_EQ(WaitShown(37 + kShift), 37 + kShift);

    QProcess deck;
    StartScript(deck, "deck");
    ASSERT_TRUE(deck.waitForFinished(60000));
    EXPECT_EQ(deck.exitCode(), 0) << deck.readAllStandardError().toStdString();
    EXPECT_EQ(deck.readAllStandardOutput().trimmed().toStdString(), TimecodeText(37 + kShift));
    const std::vector<uint8_t> png = testing::ReadFile(dir.File("deck.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    ::close(lock);
    QDBusConnection::disconnectFromBus("doc-client");
}

TEST_F(AutomationDocTest, TheLockSnippetHoldsTheLockWhereTheProgramLooks)
{
    QDBusConnection client = Peer("lock-client");
    const QList<QVariant> hello = Call(client, "ID", HelloArgs("Doc", special));
    ASSERT_EQ(hello.size(), 2);
    const int32_t id = hello[1].toInt();

    QProcess holder;
    holder.setProcessEnvironment(env);
    holder.start(ORVANE_LOCK_SNIPPET_PROGRAM, {QString::number(id)});
    ASSERT_TRUE(holder.waitForStarted(10000));
    const std::string line = NextLine(holder);
    const std::string path =
        bus.RuntimeDir() + "/orvane/" + kConnectionMutexPrefix + std::to_string(id);
    EXPECT_EQ(line, "holding " + path);
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);

    // Held, the connection outlives the program's check; a report still counts.
    EXPECT_EQ(
        Call(client, "Receive", {id, qlonglong(0), qlonglong(FT), QString()}).value(0).toInt(),
        S_OK);
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    QDBusConnection::disconnectFromBus("lock-client");
}

// A hello with a file that is not a special AVI gives a connection without a DV file: it is
// listed and answers, but the device goes on following the connection it follows.
TEST_F(AutomationDocTest, AConnectionWithoutADVFileIsNeverFollowed)
{
    QDBusConnection editor = Peer("editor");
    const QList<QVariant> good = Call(editor, "ID", HelloArgs("Editor", special));
    ASSERT_EQ(good.size(), 2);
    const int32_t goodId = good[1].toInt();
    const int goodLock = HoldLock(goodId);
    EXPECT_EQ(
        Call(editor, "NewSegment", {goodId, qlonglong(0), qlonglong(FT), 1.0}).value(0).toInt(),
        S_OK);
    EXPECT_EQ(Call(editor, "Receive", {goodId, qlonglong(2 * FT), qlonglong(3 * FT), QString()})
                  .value(0)
                  .toInt(),
              S_OK);
    ASSERT_EQ(WaitShown(2 + kShift), 2 + kShift);

    for (const std::string &notSpecial : {dv, dir.File("missing.avi")}) {
        QDBusConnection other = Peer("other");
        const QList<QVariant> hello = Call(other, "ID", HelloArgs("Other", notSpecial));
        ASSERT_EQ(hello.size(), 2) << notSpecial;
        EXPECT_EQ(hello[0].toInt(), S_OK);
        const int32_t otherId = hello[1].toInt();
        const int otherLock = HoldLock(otherId);
        EXPECT_EQ(Call(other, "NewSegment", {otherId, qlonglong(50 * FT), qlonglong(FT), 1.0})
                      .value(0)
                      .toInt(),
                  S_OK);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(Call(other, "Receive", {otherId, qlonglong(n * FT), qlonglong(0), QString()})
                          .value(0)
                          .toInt(),
                      S_OK);
        // The followed editor still moves the device, frame-exact: nothing came in between.
        EXPECT_EQ(Call(editor, "Receive", {goodId, qlonglong(7 * FT), qlonglong(0), QString()})
                      .value(0)
                      .toInt(),
                  S_OK);
        EXPECT_EQ(WaitShown(7 + kShift), 7 + kShift) << notSpecial;
        EXPECT_EQ(Call(editor, "Receive", {goodId, qlonglong(2 * FT), qlonglong(0), QString()})
                      .value(0)
                      .toInt(),
                  S_OK);
        EXPECT_EQ(WaitShown(2 + kShift), 2 + kShift) << notSpecial;
        Call(other, "ByeBye", {otherId});
        ::close(otherLock);
        QDBusConnection::disconnectFromBus("other");
    }
    ::close(goodLock);
    QDBusConnection::disconnectFromBus("editor");
}

// The edges of the document's time arithmetic, at the deck (the fixture's file has frames 0 to 99).
TEST_F(AutomationDocTest, TimesBeforeAndPastTheFileShowItsFirstAndLastFrame)
{
    QDBusConnection client = Peer("edge-client");
    const QList<QVariant> args = HelloArgs("Edge", special);
    const QList<QVariant> hello = Call(client, "ID", args);
    ASSERT_EQ(hello.size(), 2);
    const int32_t id = hello[1].toInt();
    const int lock = HoldLock(id);
    // A hello again from the bus connection that holds the ID changes nothing.
    EXPECT_EQ(Call(client, "HalloAgain", args + QList<QVariant>{id}).value(0).toInt(), S_OK);
    auto segment = [&](RefTime Start) {
        return Call(client, "NewSegment", {id, qlonglong(Start), qlonglong(0), 1.0})
            .value(0)
            .toInt();
    };
    auto report = [&](RefTime Time) {
        return Call(client, "Receive", {id, qlonglong(Time), qlonglong(0), QString()})
            .value(0)
            .toInt();
    };
    EXPECT_EQ(segment(0), S_OK);
    EXPECT_EQ(report(FT), S_OK);
    ASSERT_EQ(WaitShown(1 + kShift), 1 + kShift);

    EXPECT_EQ(segment(-30 * FT), S_OK); // Ext + Shift = -20 frames
    EXPECT_EQ(WaitShown(0), 0);
    EXPECT_EQ(segment(500 * FT), S_OK);
    EXPECT_EQ(WaitShown(99), 99);
    // -10 frames rounds toward zero, to -9: Ext + Shift is frame 1, not 0.
    EXPECT_EQ(segment(-10 * FT), S_OK);
    EXPECT_EQ(WaitShown(1), 1);
    ::close(lock);
    QDBusConnection::disconnectFromBus("edge-client");
}

// The bus monitor of the document shows a client's calls with their arguments.
TEST_F(AutomationDocTest, TheMonitorCommandShowsTheCalls)
{
    QProcess monitor;
    StartScript(monitor, "monitor");
    QDBusConnection client = Peer("watched-client");
    // The monitor is listening once it has printed its own connection's first signal.
    ASSERT_NE(NextLine(monitor), "no line");
    ASSERT_EQ(Call(client, "ByeBye", {4711}).value(0).toInt(), S_OK);
    std::string seen;
    QElapsedTimer t;
    t.start();
    while (seen.find("int32 4711") == std::string::npos && t.elapsed() < 30000 &&
           monitor.state() == QProcess::Running) {
        monitor.waitForReadyRead(100);
        seen += monitor.readAllStandardOutput().toStdString();
    }
    EXPECT_NE(seen.find("member=ByeBye"), std::string::npos) << seen;
    EXPECT_NE(seen.find("int32 4711"), std::string::npos) << seen;
    monitor.terminate();
    monitor.waitForFinished(10000);
    QDBusConnection::disconnectFromBus("watched-client");
}

TEST_F(AutomationDocTest, TheActivatedProgramWritesItsLogFile)
{
    QDBusConnection client = Peer("log-client");
    ASSERT_EQ(Call(client, "ByeBye", {0}).value(0).toInt(), S_OK); // starts the program
    const std::string log = ReadText(bus.StateHome() + "/orvane/orvane.log");
    EXPECT_NE(log.find("orvane.start info: started, process "), std::string::npos) << log;
    EXPECT_NE(log.find("parameters: -Embedding"), std::string::npos) << log;
    QDBusConnection::disconnectFromBus("log-client");
}

// The header's numbers are those the program serves.
TEST(AutomationHeader, MatchesTheServedTable)
{
    EXPECT_STREQ(ORVANE_BUS_NAME, OrvaneTransportBusName);
    EXPECT_STREQ(ORVANE_OBJECT_PATH, OrvaneTransportObjectPath);
    EXPECT_STREQ(ORVANE_INTERFACE, OrvaneTransportInterface);
    const std::map<std::string, std::string> header = {
        {ORVANE_METHOD_ID, ORVANE_SIGNATURE_ID},
        {ORVANE_METHOD_HALLO_AGAIN, ORVANE_SIGNATURE_HALLO_AGAIN},
        {ORVANE_METHOD_BYE_BYE, ORVANE_SIGNATURE_BYE_BYE},
        {ORVANE_METHOD_NEW_SEGMENT, ORVANE_SIGNATURE_NEW_SEGMENT},
        {ORVANE_METHOD_RECEIVE, ORVANE_SIGNATURE_RECEIVE},
        {ORVANE_METHOD_PLAY, ORVANE_SIGNATURE_PLAY},
        {ORVANE_METHOD_PAUSE, ORVANE_SIGNATURE_PAUSE},
        {ORVANE_METHOD_STOP, ORVANE_SIGNATURE_STOP},
        {ORVANE_METHOD_RUN, ORVANE_SIGNATURE_RUN},
        {ORVANE_METHOD_SET_POSITIONS, ORVANE_SIGNATURE_SET_POSITIONS},
        {ORVANE_METHOD_PUT_CURRENT_POSITION, ORVANE_SIGNATURE_PUT_CURRENT_POSITION},
        {ORVANE_METHOD_END_OF_STREAM, ORVANE_SIGNATURE_END_OF_STREAM}};
    std::map<std::string, std::string> served;
    for (const TTypeLibMember &m : OrvaneTransportMembers())
        served[m.name] = m.inSignature;
    EXPECT_EQ(header, served);

    EXPECT_EQ(ORVANE_S_OK, S_OK);
    EXPECT_EQ(ORVANE_S_FALSE, S_FALSE);
    EXPECT_EQ(ORVANE_E_INVALIDARG, E_INVALIDARG);
    EXPECT_EQ(ORVANE_E_UNEXPECTED, E_UNEXPECTED);
    EXPECT_EQ(size_t(ORVANE_MAX_TEXT), kMaxConnectionText);
    EXPECT_EQ(ORVANE_FRAME_TIME_PAL, FrameTime(stdPAL));
    EXPECT_EQ(ORVANE_FRAME_TIME_NTSC, FrameTime(stdNTSC));
    EXPECT_STREQ(ORVANE_LOCK_FILE_PREFIX, kConnectionMutexPrefix);
    for (const RefTime t :
         {RefTime(0), RefTime(199999), RefTime(200000), RefTime(1234567), RefTime(-200001),
          RefTime(-400000), RefTime(-600000), RefTime(-4000000), INT64_MAX, INT64_MIN})
        for (const TDVStandard s : {stdPAL, stdNTSC})
            EXPECT_EQ(orvane_round_time(t, FrameTime(s)), TSyncEngine::RoundExtTimeCode(s, t)) << t;
}

TEST(AutomationHeader, TheLockPathFollowsTheProgramsFolderRule)
{
    TempDir dir;
    for (const std::string &runtime : {dir.Path(), std::string("relative"), std::string()}) {
        const testing::ScopedEnv scoped("XDG_RUNTIME_DIR", runtime);
        if (runtime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        char path[ORVANE_LOCK_PATH_MAX];
        ASSERT_GT(orvane_lock_path(path, sizeof path, -42), 0) << runtime;
        EXPECT_EQ(std::string(path),
                  automation::NamedMutexDirectory() + "/" + ConnectionMutexName(-42))
            << runtime;
        std::vector<char> tiny(8);
        EXPECT_EQ(orvane_lock_path(tiny.data(), tiny.size(), 1), -1);
    }
}

} // namespace
} // namespace orvane

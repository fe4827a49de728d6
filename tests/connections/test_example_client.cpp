// The example client of docs/automation.md against the real program on a private session bus,
// with the program's built-in virtual deck: what the example plays and scrubs is what the deck
// shows, read from the timecode of the frame the deck publishes. So the document's example
// cannot drift from the program.
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"
#include "platform/graph/hresult.h"
#include "platform/media/media_fixtures.h"
#include "support/special_avi.h"
#include "support/wait_until.h"

#include <QDBusMessage>
#include <filesystem>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::BusSession;
using testing::TempDir;

constexpr RefTime FT = 400000;
constexpr long kShift = 10; // frames, stored in the DV file's linked project file

// The frame of the fixture's DV file in a raw DV frame: its timecode starts at 10:00:00:00.
long FrameIndex(const std::vector<uint8_t> &Data)
{
    const long tc = testing::TimecodeOf(Data);
    if (tc < 0)
        return -1;
    const long h = tc / 1000000, m = tc / 10000 % 100, s = tc / 100 % 100, f = tc % 100;
    return (((h - 10) * 60 + m) * 60 + s) * 25 + f;
}

class ExampleClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg is needed for the fixtures";
        ASSERT_TRUE(bus.Ok());
        const std::string raw = dir.File("clip.dv");
        dv = dir.File("clip.avi");
        special = dir.File("clip special.avi");
        ASSERT_TRUE(testing::MakeRawDv(raw, true, 4) && testing::MakeType2(raw, dv));
        ASSERT_TRUE(testing::MakeSpecialAVI(special, dv, 10 * FT, stdPAL));
        // The linked project file as the special AVI page leaves it, with a locked Shift.
        testing::WriteLinkedProjectFile(dv, "Example", " 00:00:00.10");
        program = bus.Start(ORVANE_PROGRAM, {});
        ASSERT_TRUE(bus.WaitForName(OrvaneTransportBusName));
    }

    // The frame the built-in deck shows now, -1 for none.
    long Shown() const
    {
        const std::string path = bus.RuntimeDir() + "/orvane/default.dv";
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            return -1;
        return FrameIndex(testing::ReadFile(path));
    }

    // The example's next line of output; while waiting for it, every frame the deck shows is
    // noted in Seen (a frame repeated at once noted once).
    std::string NextLine(QProcess &Client, std::vector<long> *Seen = nullptr)
    {
        QElapsedTimer t;
        t.start();
        while (!Client.canReadLine() && t.elapsed() < 60000 &&
               Client.state() == QProcess::Running) {
            Client.waitForReadyRead(5);
            if (const long f = Shown(); Seen && f >= 0 && (Seen->empty() || Seen->back() != f))
                Seen->push_back(f);
        }
        return Client.canReadLine() ? Client.readLine().trimmed().toStdString() : "no line";
    }

    // Waits until the deck shows Frame; the frame it shows last when it does not.
    long WaitShown(long Frame)
    {
        long shown = -1;
        testing::WaitUntil([&] { return (shown = Shown()) == Frame; }, std::chrono::seconds(30));
        return shown;
    }

    TempDir dir;
    std::string dv, special;
    BusSession bus;
    QProcess *program = nullptr;
};

TEST_F(ExampleClientTest, TheDeckShowsWhatTheExamplePlaysAndScrubsShifted)
{
    QProcess client;
    client.setProcessEnvironment(bus.Environment());
    client.start(ORVANE_EXAMPLE_CLIENT, {QString::fromStdString(special), "--play", "0", "49",
                                         "--scrub", "80", "5", "60", "--wait"});
    ASSERT_TRUE(client.waitForStarted(10000));
    auto next = [&] { client.write("\n"); };

    // The example needs Debian's python3 with python3-dbus (scripts/install-deps.sh).
    const std::string hello = NextLine(client);
    ASSERT_EQ(hello.rfind("hello: connection ", 0), 0u)
        << hello << "\n"
        << client.readAllStandardError().toStdString();
    const int32_t id = std::stoi(hello.substr(18));
    EXPECT_NE(id, 0);

    // Played at the editor's rate: the deck moves forward through the range, moved by the
    // Shift, and stands on the last frame once the editor stops.
    next();
    std::vector<long> seen;
    EXPECT_EQ(NextLine(client, &seen), "played frames 0 to 49");
    EXPECT_EQ(WaitShown(49 + kShift), 49 + kShift);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], 0 + kShift) << i;
        EXPECT_LE(seen[i], 49 + kShift) << i;
        if (i > 0) {
            EXPECT_GT(seen[i], seen[i - 1]) << i;
        }
    }

    for (const long frame : {80L, 5L, 60L}) {
        next();
        EXPECT_EQ(NextLine(client), "scrubbed to frame " + std::to_string(frame));
        EXPECT_EQ(WaitShown(frame + kShift), frame + kShift) << "scrub to " << frame;
    }

    next();
    EXPECT_EQ(NextLine(client), "goodbye");
    next();
    ASSERT_TRUE(client.waitForFinished(20000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    EXPECT_EQ(client.readAllStandardError().toStdString(), "");

    // The connection is gone; the picture stays where the editor left it.
    QDBusMessage call = QDBusMessage::createMethodCall(
        OrvaneTransportBusName, OrvaneTransportObjectPath, OrvaneTransportInterface, "Receive");
    call.setArguments({id, qlonglong(0), qlonglong(FT), QString()});
    const QDBusMessage reply = bus.Connection().call(call, QDBus::Block, 20000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().value(0).toInt(), S_FALSE);
    EXPECT_EQ(Shown(), 60 + kShift);
    EXPECT_EQ(program->state(), QProcess::Running);
}

} // namespace
} // namespace orvane

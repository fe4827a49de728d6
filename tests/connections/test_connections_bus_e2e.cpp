// The connection side as an editor's plug-in meets it: client processes call the automation
// object on a private session bus, holding their liveness locks; behind the object stand the
// records, the list, the timecodes, the sync engine and the parameters, driving the real DV
// player on an unpaced virtual deck. What the deck shows is read from the frames' own
// timecodes.
#include "connections/ConnectionsHost.h"
#include "connections/OrvaneTransportBus.h"
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"
#include "platform/dv/virtual_device.h"
#include "platform/media/media_fixtures.h"
#include "support/connections_doubles.h"
#include "support/special_avi.h"

#include <QDBusConnection>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

using testing::BusSession;
using testing::TempDir;

constexpr RefTime FT = 400000;

// The frame of the fixture's DV file that a frame shown by the deck is: the fixture's timecode
// starts at 10:00:00:00.
long FrameIndex(const std::vector<uint8_t> &Data)
{
    const long tc = testing::TimecodeOf(Data);
    if (tc < 0)
        return -1;
    const long h = tc / 1000000, m = tc / 10000 % 100, s = tc / 100 % 100, f = tc % 100;
    return (((h - 10) * 60 + m) * 60 + s) * 25 + f;
}

// The window's play state, reduced to what the connections use: a connection's file opens in
// the player, and the player's "opened" answers reach the host once the state has taken them
// (the host follows the positions itself).
class PlayState : public IConnectionPlayState {
public:
    PlayState(TDVPlayer &Player, FilterPtr Device) : player(Player), device(std::move(Device))
    {
        player.Events.On<TPlayerOpened>([this](const TPlayerOpened &e) {
            file = e.Request.FileName;
            standard = e.Request.Standard;
            ready = e.Code == 0;
            ++opened;
            host->PlayerOpened(e.Code, e.Request);
        });
    }
    bool IsPlayerReady() override { return ready; }
    TDVStandard PlayStandard() override { return standard; }
    std::string PlayFile() override { return file; }
    void PlayConnectionFile(const TConnectionInfo &Info) override
    {
        file = Info.DVFile;
        standard = Info.Standard;
        player.Open(Info.DVFile, Info.Standard, Info.ID, device, Info.TCStart);
    }

    TDVPlayer &player;
    FilterPtr device;
    TConnectionsHost *host = nullptr;
    bool ready = false;
    int opened = 0;
    std::string file;
    TDVStandard standard = stdPAL;
};

// Stored parameter rows: one custom row, for the connection named "Custom".
struct Storage : IConnectionParamsStorage {
    void SaveConnectionParams(const TConnectionParamsTable &) override { ++saves; }
    void LoadConnectionParams(TConnectionParamsTable &Table, int32_t, int32_t) override
    {
        Table.Clear();
        TConnectionParams custom;
        custom.Name = "Custom";
        custom.Offset = 5;
        custom.Sensitivity = 3;
        custom.UseDefault = false;
        Table.AddConnectionParams(custom);
    }
    int saves = 0;
};

class ConnectionsBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!testing::HaveFfmpeg())
            return;
        dir_ = new TempDir();
        dv_ = dir_->File("clip.avi");
        special_ = dir_->File("special.avi");
        broken_ = dir_->File("broken.avi");
        brokenSpecial_ = dir_->File("brokenspecial.avi");
        const std::string raw = dir_->File("clip.dv");
        if (!testing::MakeRawDv(raw, true, 2) || !testing::MakeType2(raw, dv_) ||
            !testing::MakeSpecialAVI(special_, dv_, 10 * FT, stdPAL))
            return;
        // A DV file whose linked project file cannot be read, with its own special AVI.
        std::filesystem::copy_file(dv_, broken_);
        if (!testing::MakeSpecialAVI(brokenSpecial_, broken_, 10 * FT, stdPAL))
            return;
        testing::WriteFile(LinkedProjectConfigFileName(broken_), {'<', 'O', 'r', 'v', '>', '<'});
        testing::WriteLinkedProjectFile(dv_, "Feature", "00:00:00.10");
        ready_ = true;
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override
    {
        if (!ready_)
            GTEST_SKIP() << "ffmpeg is needed for the fixtures";
        ASSERT_TRUE(bus.Ok());
        deck->SetPaced(false);
        deck->SetRecordLimit(256);
        state.host = &host;
        conn = bus.Connection();
        ASSERT_TRUE(object->Register(conn, OrvaneTransportObjectPath));
        ASSERT_EQ(platform::RequestBusName(conn, OrvaneTransportBusName),
                  platform::BusNameResult::Owned);
    }
    void TearDown() override
    {
        if (conn.isConnected())
            conn.unregisterObject(OrvaneTransportObjectPath);
    }

    // The main thread's two loops: Qt's (bus calls, the client processes) and the player's.
    void Pump()
    {
        QCoreApplication::processEvents();
        loop.ProcessMessages();
    }
    bool PumpUntil(const std::function<bool()> &Done, int TimeoutMs = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (!Done()) {
            if (t.elapsed() > TimeoutMs)
                return false;
            Pump();
            QThread::usleep(200);
        }
        return true;
    }

    // One client process, driven line by line while the server keeps running.
    class Client {
    public:
        Client(ConnectionsBusTest &T) : t(T), p(T.bus.Start(ORVANE_TEST_CLIENT, {})) {}
        std::string Send(const std::string &Line)
        {
            Write(Line);
            return Answer();
        }
        // A call whose answer is read later, while other clients call.
        void Write(const std::string &Line) { p->write((Line + "\n").c_str()); }
        std::string Answer()
        {
            std::string answer = "no answer";
            t.PumpUntil(
                [&] {
                    p->waitForReadyRead(1);
                    if (!p->canReadLine())
                        return false;
                    answer = p->readLine().trimmed().toStdString();
                    return true;
                },
                60000);
            return answer;
        }
        // A hello that holds its liveness lock; the HRESULT and the ID.
        std::pair<int, int32_t> Hello(const std::string &AVI, const std::string &Desc = "Editor")
        {
            std::istringstream in(Send("hello " + Desc + " Filter " + AVI));
            int hr = -1, id = 0;
            in >> hr >> id;
            if (hr == 0 && id != 0) {
                EXPECT_EQ(Send("lock " + std::to_string(id)), "locked");
            }
            return {hr, id};
        }
        void Kill()
        {
            p->kill();
            p->waitForFinished(5000);
        }

    private:
        ConnectionsBusTest &t;
        QProcess *p;
    };

    TConnectionInfo *Record(int32_t ID)
    {
        TConnectionInfo *info = nullptr;
        return host.Records().FindConnection(ID, &info) ? info : nullptr;
    }
    // The frame the deck shows last, -1 for none.
    long Shown()
    {
        const auto frames = deck->Received();
        return frames.empty() ? -1 : FrameIndex(frames.back().data);
    }
    // Waits until the deck shows Frame and the player's report of it has reached the DV time.
    bool ShowsFrame(long Frame)
    {
        return PumpUntil([&] { return Shown() == Frame && host.Timecodes().DVTime == Frame * FT; });
    }
    // Every frame the deck received from the Index-th on, a frame repeated at once counted once.
    std::vector<long> FramesSince(size_t Index)
    {
        std::vector<long> out;
        const auto frames = deck->Received();
        for (size_t i = Index; i < frames.size(); ++i) {
            const long f = FrameIndex(frames[i].data);
            if (out.empty() || out.back() != f)
                out.push_back(f);
        }
        return out;
    }

    // A client says hello with the special AVI, reports a segment at 5 frames and its first
    // sample: that connection is selected, its file opens and the Shift locks at its stored
    // 10 frames, so the deck shows Ext 6 + Shift 10.
    int32_t Connect(Client &C, const std::string &Desc = "Editor")
    {
        const auto [hr, id] = C.Hello(special_, Desc);
        EXPECT_EQ(hr, 0);
        EXPECT_EQ(C.Send("segment " + std::to_string(id) + " " + std::to_string(5 * FT)), "0");
        clock.Advance(40);
        EXPECT_EQ(C.Send("receive " + std::to_string(id) + " " + std::to_string(FT)), "0");
        EXPECT_TRUE(PumpUntil([&] { return host.Timecodes().ShiftLocked(); }));
        EXPECT_TRUE(ShowsFrame(16));
        return id;
    }

    static inline TempDir *dir_ = nullptr;
    static inline bool ready_ = false;
    static inline std::string dv_, special_, broken_, brokenSpecial_;

    BusSession bus;
    testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", bus.RuntimeDir()};
    QDBusConnection conn{QString()};
    QueuedMessageLoop loop;
    platform::ManualClock clock{1000};
    std::shared_ptr<dv::VirtualDevice> deck = dv::VirtualDevice::Create("e2e", {}, "", "");
    TDVPlayer player{loop};
    PlayState state{player, deck->CreateFilter()};
    // Every DV time the displays showed, as they read it at the refresh.
    struct DVTimeView : testing::NoTimecodeView {
        explicit DVTimeView(std::function<RefTime()> Now) : now(std::move(Now)) {}
        void ShowTimecode(TTimecodeKind Kind) override
        {
            if (Kind == tcDV)
                shown.push_back(now());
        }
        std::function<RefTime()> now;
        std::vector<RefTime> shown;
    } view{[this] { return host.Timecodes().DVTime; }};
    Storage storage;
    static constexpr uint32_t kRefreshMs = 20;
    TConnectionsHost host{{.Loop = loop,
                           .Player = player,
                           .Clock = clock,
                           .PlayState = state,
                           .TimecodeView = view,
                           .ParamsStorage = storage,
                           .DisplayIntervalMs = kRefreshMs}};
    std::unique_ptr<platform::BusObject> object =
        MakeOrvaneTransportBusObject(host, TPeerRule::Owned);
};

TEST_F(ConnectionsBusTest, AHelloAndReportsSelectOpenLockAndShowExtPlusShift)
{
    Client client(*this);
    const int32_t id = Connect(client);
    const TConnectionInfo *info = Record(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->DVFile, dv_);
    EXPECT_EQ(info->Project, "Feature");
    EXPECT_EQ(info->TCStart, 10 * FT);
    EXPECT_TRUE(info->Selected);
    EXPECT_EQ(host.Records().ExtConnID(), id);
    EXPECT_EQ(state.file, dv_);
    EXPECT_EQ(host.Timecodes().ShiftTime, 10 * FT);
    EXPECT_EQ(host.Timecodes().ExtTime, 6 * FT);
    EXPECT_EQ(player.GetPosition(), 16 * FT);
    EXPECT_EQ(host.List().Text(0, colProject), "Feature");
    // The connection's name has its parameter row.
    EXPECT_TRUE(host.Parameters().Table.FindConnectionParams("Editor"));
}

TEST_F(ConnectionsBusTest, TheSelectedConnectionsStoredParametersAreInForce)
{
    // The stored rows are there from the start, before any connection.
    ASSERT_TRUE(host.Parameters().Table.FindConnectionParams("Custom"));
    EXPECT_EQ(host.Engine().Params.SyncOffset, 0);

    Client client(*this);
    Connect(client, "Custom");
    EXPECT_TRUE(host.Parameters().UseConnParams);
    EXPECT_EQ(host.Engine().Params.SyncOffset, 5);
    EXPECT_EQ(host.Engine().Params.SyncSensitivity, 3);
    EXPECT_EQ(host.Parameters().InfoLine.Text, std::string(kUsingCustomParams) + "Custom");
    // Its name had a row already: no second one; the table was stored at the hello.
    EXPECT_EQ(host.Parameters().Table.Count(), 1u);
    EXPECT_GE(storage.saves, 1);
}

TEST_F(ConnectionsBusTest, AnotherEditorOfTheOpenFileTakesOverAtItsExtPlusShift)
{
    Client first(*this), second(*this);
    const int32_t a = Connect(first);
    const int32_t b = second.Hello(special_, "Second").second;
    const std::string ids = std::to_string(b);
    // The second editor stands where the first one does: Ext 6, so Ext + Shift is the frame
    // the deck shows already.
    EXPECT_EQ(second.Send("segment " + ids + " " + std::to_string(5 * FT)), "0");
    clock.Advance(40);
    // Its first report after the segment start selects it. The file that is open only moves to
    // the connection's start (10), and the Shift lock must bring it back to Ext + Shift.
    EXPECT_EQ(second.Send("receive " + ids + " " + std::to_string(FT)), "0");
    ASSERT_TRUE(PumpUntil([&] { return state.opened == 2 && host.Timecodes().ShiftLocked(); }));
    EXPECT_TRUE(ShowsFrame(16));
    PumpUntil([] { return false; }, 300); // and nothing moves it on afterwards
    EXPECT_EQ(Shown(), 16);
    EXPECT_EQ(host.Timecodes().DVTime, 16 * FT);
    EXPECT_EQ(host.Records().ExtConnID(), b);
    EXPECT_FALSE(Record(a)->Selected);
}

// A file playing reports a frame per frame period, longer than a screen refresh: each report is
// shown as it comes, with no refresh of its own to wait for. Reports closer together than a
// refresh wait for its end and show the newest then, once.
TEST_F(ConnectionsBusTest, APlayersReportIsShownAtOnceUnlessItFollowsARefreshTooClosely)
{
    Client client(*this);
    Connect(client);
    // The reports of the connection's start have all come, and what they left is shown.
    player.Terminal()->WaitIdle();
    Pump();
    clock.Advance(2 * kRefreshMs);
    const size_t before = view.shown.size();
    player.StepBy(1);
    ASSERT_TRUE(ShowsFrame(17));
    ASSERT_EQ(view.shown.size(), before + 1) << "a report a whole refresh after the last one";
    EXPECT_EQ(view.shown.back(), 17 * FT);

    player.StepBy(1);
    ASSERT_TRUE(ShowsFrame(18));
    player.StepBy(1);
    ASSERT_TRUE(ShowsFrame(19));
    EXPECT_EQ(view.shown.size(), before + 1) << "reports within the refresh";
    clock.Advance(kRefreshMs - 1);
    EXPECT_EQ(view.shown.size(), before + 1);
    clock.Advance(1);
    ASSERT_EQ(view.shown.size(), before + 2);
    EXPECT_EQ(view.shown.back(), 19 * FT);
    clock.Advance(10 * kRefreshMs);
    EXPECT_EQ(view.shown.size(), before + 2) << "nothing left to show";
}

// An "opened" of a connection's file whose player still stands elsewhere locks the Shift only
// at the next position report; what waits for the opening (a command list) goes on after it.
TEST_F(ConnectionsBusTest, WhatWaitsForAnOpeningGoesOnAfterTheShiftLock)
{
    Client client(*this);
    const int32_t id = Connect(client);
    host.Timecodes().UnlockShift();
    TDVPlayerFileInfo request;
    request.FileName = dv_;
    request.Tag = id;
    request.Position = host.Timecodes().DVTime + FT; // not where the player stands
    host.PlayerOpened(0, request);
    std::vector<bool> lockedWhenResumed;
    host.AfterShiftLock([&] { lockedWhenResumed.push_back(host.Timecodes().IsShiftLocked()); });
    EXPECT_TRUE(lockedWhenResumed.empty());
    EXPECT_FALSE(host.Timecodes().IsShiftLocked());
    host.PlayerPosition(host.Timecodes().DVTime);
    EXPECT_EQ(lockedWhenResumed, std::vector<bool>{true});
    // Nothing pending: at once.
    host.AfterShiftLock([&] { lockedWhenResumed.push_back(true); });
    EXPECT_EQ(lockedWhenResumed.size(), 2u);
}

// The host follows the player's positions itself, after the player's own handler, and no longer
// from Exit on.
TEST_F(ConnectionsBusTest, TheHostFollowsThePlayersPositionsUntilExit)
{
    Client client(*this);
    Connect(client);
    std::vector<std::pair<int64_t, RefTime>> seen; // position, DV time the host had then
    player.Events.On<TPlayerPosition>(
        [&](const TPlayerPosition &e) { seen.emplace_back(e.Position, host.Timecodes().DVTime); });
    player.Seek(kSeekAbsolute, 12 * FT);
    ASSERT_TRUE(PumpUntil([&] { return host.Timecodes().DVTime == 12 * FT; }));
    // The player's own handler came first: the first report of the seek found the host
    // still where it was.
    const auto first =
        std::find_if(seen.begin(), seen.end(), [](const auto &s) { return s.first == 12 * FT; });
    ASSERT_NE(first, seen.end());
    EXPECT_NE(first->second, 12 * FT);

    host.BeginShutdown();
    player.Seek(kSeekAbsolute, 14 * FT);
    ASSERT_TRUE(PumpUntil([&] { return seen.back().first == 14 * FT; }));
    EXPECT_EQ(host.Timecodes().DVTime, 12 * FT);
}

TEST_F(ConnectionsBusTest, ShiftAndProjectEditsReachTheLinkedFileAndEveryConnectionOfIt)
{
    const std::string vnq = LinkedProjectConfigFileName(dv_);
    const auto original = testing::ReadFile(vnq);
    Client first(*this), second(*this);
    const int32_t a = Connect(first);
    const int32_t b = second.Hello(special_, "Second").second;

    // The user unlocks, and locks again with a typed Shift.
    host.Timecodes().buLockShiftClick(true, false, {});
    host.Timecodes().buLockShiftClick(true, true, " 00:00:00.12");
    EXPECT_TRUE(ShowsFrame(6 + 12));
    EXPECT_EQ(Record(a)->TCStart, 12 * FT);
    EXPECT_EQ(Record(b)->TCStart, 12 * FT);
    host.List().SetProjectText(host.List().RowOf(b), "Trailer");
    EXPECT_EQ(Record(a)->Project, "Trailer");

    std::string project, shift;
    bool special = false;
    ASSERT_TRUE(host.LinkedProject().LoadLinkedProjectConfig(dv_, project, shift, special));
    EXPECT_EQ(project, "Trailer");
    EXPECT_EQ(LinkedShiftToRefTime(shift, stdPAL), 12 * FT);
    EXPECT_TRUE(special);
    testing::WriteFile(vnq, original);
}

TEST_F(ConnectionsBusTest, PlayStepsThenLeadsAndSilenceTakesThePictureBack)
{
    Client client(*this);
    const int32_t id = Connect(client);
    host.Parameters().edSyncOffsetChange(3); // the sensitivity stays at its default 2
    const std::string ids = std::to_string(id);
    const size_t mark = deck->Received().size();

    EXPECT_EQ(client.Send("segment " + ids + " " + std::to_string(4 * FT)), "0");
    ASSERT_TRUE(ShowsFrame(14));
    // Reports at frame rate: steps until the sensitivity is reached, then the lead of 3.
    const struct {
        int64_t report;
        long shown;
    } plays[] = {{0, 14}, {1, 15}, {2, 19}, {3, 20}, {4, 21}, {5, 22}};
    for (const auto &play : plays) {
        clock.Advance(40);
        EXPECT_EQ(client.Send("receive " + ids + " " + std::to_string(play.report * FT)), "0");
        EXPECT_TRUE(ShowsFrame(play.shown)) << "report " << play.report << " shows " << Shown();
    }
    EXPECT_TRUE(Record(id)->ExtPlaying);
    // Silence for two frame periods: the lead is taken back.
    clock.Advance(80);
    EXPECT_TRUE(ShowsFrame(19));
    EXPECT_FALSE(Record(id)->ExtPlaying);
    EXPECT_EQ(host.Timecodes().ExtTime, 9 * FT);
    EXPECT_EQ(FramesSince(mark), (std::vector<long>{14, 15, 19, 20, 21, 22, 19}));
}

TEST_F(ConnectionsBusTest, GoodbyeOrADeadClientRemovesTheRowAndUnlocksTheShift)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "goodbye");
        Client client(*this);
        const int32_t id = Connect(client);
        ASSERT_EQ(host.List().RowCount(), 1u);
        if (killed) {
            // A probe while the client lives keeps it.
            clock.Advance(2000);
            Pump();
            ASSERT_NE(Record(id), nullptr);
            client.Kill();
            clock.Advance(2000); // within one liveness period
        } else {
            EXPECT_EQ(client.Send("call ByeBye " + std::to_string(id)), "0");
        }
        EXPECT_EQ(Record(id), nullptr);
        EXPECT_EQ(host.List().RowCount(), 0u);
        EXPECT_EQ(host.Records().ExtConnID(), -1);
        EXPECT_FALSE(host.Timecodes().ShiftLocked());
        EXPECT_EQ(host.Timecodes().ExtTime, 0);
        // The picture stays where it was.
        EXPECT_EQ(player.GetPosition(), 16 * FT);
    }
}

TEST_F(ConnectionsBusTest, AnotherPeersCallsForAConnectionAreRefusedUntilItComesBackWithIt)
{
    Client editor(*this), other(*this);
    const int32_t id = Connect(editor);
    const std::string ids = std::to_string(id);
    const size_t shown = deck->Received().size();
    const int64_t segStart = Record(id)->SegStart, pos = Record(id)->Pos;

    // The other peer knows the ID: its calls for it are those for an ID that names nothing.
    EXPECT_EQ(other.Send("segment " + ids + " " + std::to_string(9 * FT)), "1");
    EXPECT_EQ(other.Send("receive " + ids + " " + std::to_string(3 * FT)), "1");
    EXPECT_EQ(other.Send("call ByeBye " + ids), "0");
    Pump();
    ASSERT_NE(Record(id), nullptr);
    EXPECT_EQ(Record(id)->SegStart, segStart);
    EXPECT_EQ(Record(id)->Pos, pos);
    EXPECT_EQ(host.Records().ExtConnID(), id);
    EXPECT_TRUE(host.Timecodes().ShiftLocked());
    EXPECT_EQ(deck->Received().size(), shown);
    // Its own hello gives it an ID of its own, which the editor cannot act on either.
    const int32_t otherId = other.Hello(special_, "Other").second;
    ASSERT_NE(otherId, id);
    EXPECT_EQ(editor.Send("receive " + std::to_string(otherId) + " 0"), "1");
    EXPECT_EQ(other.Send("receive " + std::to_string(otherId) + " 0"), "0");

    // Nor can it take the connection over with a hello again while the editor is on the bus.
    EXPECT_EQ(other.Send("again Other " + ids), "1");
    EXPECT_EQ(Record(id)->Name, "Editor");
    EXPECT_EQ(editor.Send("segment " + ids + " " + std::to_string(5 * FT)), "0");

    // The editor's bus connection ends (its process here) and it comes back over a new one
    // with the ID it holds: the connection is the new peer's from then on.
    editor.Kill();
    ASSERT_TRUE(PumpUntil([&] { return Record(id)->PeerGone; }));
    Client back(*this);
    EXPECT_EQ(back.Send("again Editor " + ids), "0");
    EXPECT_EQ(host.List().RowCount(), 2u);
    EXPECT_EQ(back.Send("segment " + ids + " " + std::to_string(5 * FT)), "0");
    EXPECT_EQ(other.Send("segment " + ids + " " + std::to_string(5 * FT)), "1");
    EXPECT_EQ(other.Send("again Other " + ids), "1");
    EXPECT_EQ(other.Send("call ByeBye " + ids), "0");
    ASSERT_NE(Record(id), nullptr);
    EXPECT_EQ(back.Send("call ByeBye " + ids), "0");
    EXPECT_EQ(Record(id), nullptr);
}

TEST_F(ConnectionsBusTest, AHelloNamingAFileWithAMillionIndexEntriesAnswersAndOthersAreServed)
{
    // Every index entry names the same four megabytes again: the hello read them a million
    // times over, and nobody else was answered for minutes. The tag names the file itself, so
    // that the DV file's frame rate is read from it too.
    const std::string hostile = dir_->File("superindex.avi");
    testing::WriteFile(hostile, testing::BuildSuperIndexAvi(1000000, 1u << 19, "<F>" + hostile));
    Client editor(*this), intruder(*this);
    const int32_t id = Connect(editor);
    const std::string ids = std::to_string(id);
    intruder.Write("hello Intruder Filter " + hostile);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(editor.Send("segment " + ids + " " + std::to_string((5 + i) * FT)), "0");
    std::istringstream in(intruder.Answer());
    int hr = -1, newId = 0;
    in >> hr >> newId;
    EXPECT_EQ(hr, 0);
    const TConnectionInfo *info = Record(newId);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->DVFile, hostile);
    EXPECT_EQ(info->Standard, stdPAL);
    EXPECT_EQ(editor.Send("segment " + ids + " " + std::to_string(5 * FT)), "0");
    EXPECT_EQ(host.Records().ExtConnID(), id);
}

TEST_F(ConnectionsBusTest, NoClientTakesTheIdOfNoSelectionAndUnlocksTheUsersShift)
{
    // Listed but not selected, while the user's Shift is locked: a client that came in as
    // "none selected" stood for the selection, and its goodbye unlocked the Shift.
    Client editor(*this), intruder(*this);
    const int32_t id = editor.Hello(special_).second;
    host.Timecodes().buLockShiftClick(true, true, "00:00:00.05");
    ASSERT_TRUE(host.Timecodes().ShiftLocked());
    ASSERT_EQ(host.Records().ExtConnID(), -1);
    const std::string refused = std::to_string(int(E_INVALIDARG));
    for (const char *bad : {"-1", "0", "-7", "-2147483648"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(intruder.Send(std::string("again Intruder ") + bad), refused);
        EXPECT_EQ(intruder.Send(std::string("call ByeBye ") + bad), "0");
        Pump();
        EXPECT_EQ(host.List().RowCount(), 1u);
        EXPECT_EQ(host.Records().ExtConnID(), -1);
        EXPECT_TRUE(host.Timecodes().ShiftLocked());
    }
    EXPECT_NE(Record(id), nullptr);
}

TEST_F(ConnectionsBusTest, LockFilesGoWithTheirConnectionsAndStaleOnesAtStart)
{
    const std::filesystem::path folder = std::filesystem::path(bus.RuntimeDir()) / "orvane";
    auto file = [&](int32_t ID) { return folder / ConnectionMutexName(ID); };

    // A goodbye while the client still holds its lock: the file goes once it lets go.
    Client editor(*this);
    const int32_t a = editor.Hello(special_).second;
    ASSERT_TRUE(std::filesystem::exists(file(a)));
    EXPECT_EQ(editor.Send("call ByeBye " + std::to_string(a)), "0");
    EXPECT_EQ(Record(a), nullptr);
    EXPECT_TRUE(std::filesystem::exists(file(a)));
    EXPECT_EQ(editor.Send("unlock"), "unlocked");
    clock.Advance(2000);
    EXPECT_FALSE(std::filesystem::exists(file(a)));
    EXPECT_EQ(host.Records().PendingLockFiles(), 0u);

    // A killed client: the liveness probe removes its connection and its file.
    Client killed(*this);
    const int32_t b = killed.Hello(special_).second;
    ASSERT_TRUE(std::filesystem::exists(file(b)));
    killed.Kill();
    clock.Advance(2000);
    EXPECT_EQ(Record(b), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file(b)));

    // At start, files nobody holds go; a held one, and other lock files, stay.
    Client live(*this);
    const int32_t c = live.Hello(special_).second;
    for (const char *name : {"OrvaneFilterConnectionN12345", "OrvaneFilterConnectionN-7"})
        testing::WriteFile((folder / name).string(), {'x'});
    testing::WriteFile((folder / "Orvane Control Panel").string(), {});
    TConnectionsHost restarted{{.Loop = loop,
                                .Player = player,
                                .Clock = clock,
                                .PlayState = state,
                                .TimecodeView = view,
                                .ParamsStorage = storage}};
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Orvane Control Panel", ConnectionMutexName(c)}));
    EXPECT_NE(Record(c), nullptr);
}

TEST_F(ConnectionsBusTest, BadInputGetsItsResultAndChangesNothingElse)
{
    Client editor(*this);
    const int32_t id = Connect(editor);
    Client other(*this);
    const auto vnq = testing::ReadFile(LinkedProjectConfigFileName(broken_));
    const size_t shown = deck->Received().size();

    auto unchanged = [&] {
        Pump();
        EXPECT_EQ(host.Records().ExtConnID(), id);
        EXPECT_TRUE(host.Timecodes().ShiftLocked());
        EXPECT_EQ(host.Timecodes().ShiftTime, 10 * FT);
        EXPECT_EQ(host.Timecodes().ExtTime, 6 * FT);
        EXPECT_EQ(deck->Received().size(), shown);
        EXPECT_EQ(state.opened, 1);
    };

    // Calls for connections that do not exist.
    static const std::string kInvalidArg = std::to_string(int(E_INVALIDARG));
    const struct {
        const char *call;
        std::string result;
    } unknown[] = {{"segment 12345 0", "1"},
                   {"receive 12345 400000", "1"},
                   {"call ByeBye 12345", "0"},
                   {"segment 0 0", "1"},
                   {"call ByeBye 0", "0"},
                   // The program's own IDs are no client's to take.
                   {"again Other -1", kInvalidArg},
                   {"again Other 0", kInvalidArg},
                   {"call ByeBye -1", "0"}};
    for (const auto &u : unknown) {
        EXPECT_EQ(other.Send(u.call), u.result) << u.call;
        unchanged();
    }
    EXPECT_EQ(host.List().RowCount(), 1u);

    // Hellos with files that give nothing: a row with the defaults.
    const struct {
        std::string avi;
        std::string dvFile;
    } files[] = {{dir_->File("missing.avi"), ""}, {dv_, ""}, {brokenSpecial_, broken_}};
    for (const auto &f : files) {
        const auto [hr, newId] = other.Hello(f.avi, "Other");
        EXPECT_EQ(hr, 0) << f.avi;
        const TConnectionInfo *info = Record(newId);
        ASSERT_NE(info, nullptr) << f.avi;
        EXPECT_EQ(info->DVFile, f.dvFile);
        EXPECT_EQ(info->Project, "");
        EXPECT_EQ(info->TCStart, 0);
        EXPECT_FALSE(info->Selected);
        unchanged();
    }
    EXPECT_EQ(testing::ReadFile(LinkedProjectConfigFileName(broken_)), vnq);
    EXPECT_EQ(host.List().RowCount(), 4u);

    // Texts longer than a path may be are refused whole.
    const std::string huge(kMaxConnectionText + 1, 'x');
    for (const std::string &line :
         {"hello " + huge + " Filter " + special_, "hello Editor " + huge + " " + special_,
          "hello Editor Filter /" + std::string(200000, 'y')}) {
        std::istringstream in(other.Send(line));
        int hr = 0, newId = -1;
        in >> hr >> newId;
        EXPECT_EQ(hr, int(E_INVALIDARG));
        EXPECT_EQ(newId, 0);
        unchanged();
    }
    EXPECT_EQ(host.List().RowCount(), 4u);
}

} // namespace
} // namespace orvane

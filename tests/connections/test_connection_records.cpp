/*
 * Tests the connection records: hellos hand out random positive IDs and add rows, the hooks supply
 * each row's file facts, command lists fire on the first and last connection, and goodbyes notify
 * the hooks in a fixed order. They also check that a timed probe drops clients whose named mutex
 * is gone, and that hook exceptions never reach the caller. A single recording object stands
 * behind every interface the records call. It logs each call so a test can compare the exact
 * order, and it runs posted calls at once. The fixture wires one ManualClock, the hooks and a
 * mutex predicate into the records, and Advance on that clock fires the timers synchronously.
 */
#include "connections/ConnectionRecords.h"
#include "engine/unOrvane_DSF_Util.h"
#include "platform/automation/named_mutex.h"
#include "platform/automation/temp_env.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

namespace orvane {

// Reaches private state of TConnectionRecords so that tests can fix the counter and the random
// source.
struct ConnectionRecordsPeer {
    static void SetCounter(TConnectionRecords &Records, uint32_t Counter)
    {
        Records.FConnCounter = Counter;
    }
    // The draws come from Values in turn, the last one repeated.
    static void SetRandom(TConnectionRecords &Records, std::vector<uint32_t> Values)
    {
        // Values is copied into the lambda together with its own index, and std::min clamps that
        // index. With {5}, every draw is 5; with {0, 0x80000000u, 0xFFFFFFFFu}, the fourth and
        // later draws repeat 0xFFFFFFFFu.
        Records.FRandom = [Values, next = size_t(0)]() mutable {
            return Values[std::min(next++, Values.size() - 1)];
        };
    }
};

namespace {

using platform::ManualClock;

// Parts that record what the records asked for and answer from small tables. Deferred calls
// run at once here, so that the log shows where each was posted.
struct RecordingHooks : IConnectionFileFacts,
                        IConnectionListRows,
                        IConnectionSync,
                        IConnectionCommandEvents,
                        IConnectionParamsTable,
                        IShiftExtTimecodes,
                        IDeferredCalls {
    // Set by the fixture's constructor, so that RunCmdEvent can read the row count; it stays null
    // for hooks used without that fixture.
    TConnectionRecords *records = nullptr;
    std::vector<std::string> log;
    std::map<std::string, std::string> tags;                             // AVI -> DV file
    std::map<std::string, std::pair<std::string, std::string>> projects; // DV -> project, shift
    std::map<std::string, TDVStandard> standards;
    // When set, every hook that calls Maybe throws, which lets a test check that the records
    // contain the failure.
    bool throwEverywhere = false;
    // Starts at 99 so that a read of 0 proves the first-connection command ran and saw no rows.
    size_t rowsAtFirstConnection = 99;

    void Maybe()
    {
        if (throwEverywhere)
            throw std::runtime_error("hook failed");
    }
    void RunCmdEvent(int ListID, int StartIndex) override
    {
        log.push_back("cmd " + std::to_string(ListID) + "," + std::to_string(StartIndex));
        // Counting the rows here shows whether the row is added before or after the
        // first-connection command list.
        if (ListID == cmdListFirstConnection)
            rowsAtFirstConnection = records->Count();
        Maybe();
    }
    std::string SpecialAVIDVFile(const std::string &AVIFile) override
    {
        Maybe();
        // An empty result stands for "no tag": the record then gets no DV file, project or shift.
        return tags.count(AVIFile) ? tags[AVIFile] : "";
    }
    bool LoadLinkedProjectConfig(const std::string &DVFile, std::string &Project,
                                 std::string &Shift) override
    {
        Maybe();
        if (!projects.count(DVFile))
            return false;
        std::tie(Project, Shift) = projects[DVFile];
        return true;
    }
    TDVStandard GetFileVideoFormat(const std::string &DVFile) override
    {
        Maybe();
        // Files missing from the table report PAL, so a record without a tag ends up PAL.
        return standards.count(DVFile) ? standards[DVFile] : stdPAL;
    }
    void ConnectionAdded(TConnectionInfo &Info) override
    {
        log.push_back("added " + Info.Name);
        Maybe();
    }
    void AddConnectionParams(const std::string &Name) override
    {
        log.push_back("params " + Name);
        Maybe();
    }
    void RemovingConnection(TConnectionInfo &Info) override
    {
        log.push_back("removing " + Info.Name);
        Maybe();
    }
    // Reporting a locked Shift makes the removal of the selected connection take the unlock path,
    // which logs "ext removed".
    bool IsShiftLocked() override { return true; }
    void UnlockShift() override
    {
        log.push_back("ext removed");
        Maybe();
    }
    void LockShiftAt(RefTime) override {}
    void ApplyShiftFromEdit() override {}
    void SetExtTime(RefTime) override {}
    void Post(std::function<void()> Call) override { Call(); }
    void ExtStopTimer(int32_t) override {}
    void ExtIdleTimer(int32_t) override {}
    void ApplyConnectionParams() override
    {
        log.push_back("apply");
        Maybe();
    }
    void Serve(TConnectionInfo &Info, const TSyncCall &Call) override
    {
        // A new segment stores its start in the record, a sample probes the record's lock and then
        // stores its start, and every other call is ignored.
        std::visit(TCallVisitor{[&](const TNewSegmentCall &c) { Info.SegStart = c.Start; },
                                [&](const TReceiveCall &c) {
                                    // The sync engine runs under the record's lock: another
                                    // thread cannot take it now.
                                    bool free = true;
                                    // The probe runs on a separate thread so that a lock held by
                                    // the calling thread reads as taken; join finishes before free
                                    // is read.
                                    std::thread([&] {
                                        free = Info.Lock.try_lock();
                                        if (free)
                                            Info.Lock.unlock();
                                    }).join();
                                    log.push_back(free ? "receive unlocked" : "receive locked");
                                    Info.Pos = c.pTimeStart;
                                },
                                [](const auto &) {}},
                   Call);
        Maybe();
    }
    // The same object serves all seven parts, in the order of TConnectionParts' fields.
    TConnectionParts Parts() { return {this, this, this, this, this, this, this}; }
};

class ConnectionRecordsTest : public ::testing::Test {
protected:
    ConnectionRecordsTest() { hooks.records = &records; }

    // Returns -1 if Hallo leaves the ID unset; the S_OK check is recorded as a failure but does
    // not stop the test.
    int32_t Hello(const std::string &desc, const std::string &avi = "")
    {
        int32_t id = -1;
        EXPECT_EQ(records.Hallo(desc, "Filter", avi, 42, 0x1234, id), S_OK);
        return id;
    }

    ManualClock clock{0x0012ABCD};
    std::set<std::string> heldMutexes;
    RecordingHooks hooks;
    // Declared after clock, heldMutexes and hooks, so all three exist when the records take them.
    // A client counts as alive while its mutex name is in heldMutexes.
    TConnectionRecords records{clock, hooks.Parts(), [this](const std::string &name) {
                                   return heldMutexes.count(name) > 0;
                               }};
};

TEST_F(ConnectionRecordsTest, IdsAreRandomPositiveAndTheCounterCountsHellos)
{
    // The clock does not show in the IDs: hellos in the same millisecond, and the same hellos
    // of a second set of records on the same clock, give IDs that differ.
    TConnectionRecords again(clock, hooks.Parts(), [](const std::string &) { return true; });
    // The set catches any repeat: 20 IDs from each of the two record sets must make 40 distinct
    // values.
    std::set<int32_t> ids;
    for (int i = 0; i < 20; ++i) {
        const int32_t id = Hello("c" + std::to_string(i));
        int32_t other = 0;
        again.Hallo("c", "Filter", "", 1, 0, other);
        EXPECT_GT(id, 0);
        EXPECT_GT(other, 0);
        ids.insert(id);
        ids.insert(other);
    }
    EXPECT_EQ(ids.size(), 40u);
    // After 20 hellos the counter reads 21; hellos on the other record set do not move it.
    EXPECT_EQ(records.ConnCounter(), 21u);
    again.Clear();

    int32_t self = -1;
    EXPECT_EQ(records.Hallo("x", "SelfServ", "y", 1, 0, self), S_OK);
    // The exact type "SelfServ" gets ID 0 and no row, and the counter stays at 21.
    EXPECT_EQ(self, 0);
    EXPECT_EQ(records.Count(), 20u);
    EXPECT_EQ(records.ConnCounter(), 21u);
    // Only the exact text names the system's own client.
    int32_t other = -1;
    records.Hallo("x", "selfserv", "", 1, 0, other);
    EXPECT_GT(other, 0);

    // Display numbers count records.
    EXPECT_EQ(records.Row(0).Number, 1);
    EXPECT_EQ(records.Row(2).Number, 3);
    // The lowercase client added a 21st row, and ConnNumber reports 22.
    EXPECT_EQ(records.ConnNumber(), 22);
}

TEST_F(ConnectionRecordsTest, IdsSkipZeroNegativesAndListedIds)
{
    TConnectionRecords r(clock, hooks.Parts(), [](const std::string &) { return true; });
    // A draw of 0, or one whose 31 bits are 0, would be the system's own ID; the sign bit is
    // dropped, so that no ID reads as "none selected" (-1).
    ConnectionRecordsPeer::SetRandom(r, {0, 0x80000000u, 0xFFFFFFFFu});
    int32_t id = -1;
    r.Hallo("a", "Filter", "", 1, 0, id);
    EXPECT_EQ(id, 0x7FFFFFFF);

    // A client that came back with an ID the source is about to hand out keeps it alone; a
    // source that keeps repeating a listed ID gives the next free one.
    r.HalloAgain("b", "Filter", "", 1, 0, 5);
    r.HalloAgain("c", "Filter", "", 1, 0, 6);
    // With 5 and 6 already listed, a draw of 5 steps up past 6 to 7.
    ConnectionRecordsPeer::SetRandom(r, {5});
    r.Hallo("d", "Filter", "", 1, 0, id);
    EXPECT_EQ(id, 7);
    // 0x7FFFFFFF is taken by the first hello, so the search wraps round to 1.
    ConnectionRecordsPeer::SetRandom(r, {0x7FFFFFFF});
    r.Hallo("e", "Filter", "", 1, 0, id);
    EXPECT_EQ(id, 1); // past the largest, round to the smallest
    EXPECT_EQ(r.Count(), 5u);
    r.Clear();
}

TEST_F(ConnectionRecordsTest, HalloAgainKeepsTheClientsIdAndAddsNoSecondRow)
{
    EXPECT_EQ(records.HalloAgain("a", "Filter", "", 7, 0, 0x00090001), S_OK);
    // A second HalloAgain with a listed ID returns S_OK but keeps the first name and adds no row.
    EXPECT_EQ(records.HalloAgain("a again", "Filter", "", 7, 0, 0x00090001), S_OK);
    // SelfServ with a listed ID returns S_OK and adds no row either, so the count stays 1.
    EXPECT_EQ(records.HalloAgain("self", "SelfServ", "", 7, 0, 0x00090002), S_OK);
    // The program's own IDs ("none selected", the self client's) and any other that no hello
    // gives are refused, SelfServ or not.
    for (const int32_t id : {0, -1, -2, std::numeric_limits<int32_t>::min()})
        for (const char *type : {"Filter", "SelfServ"})
            EXPECT_EQ(records.HalloAgain("mine", type, "", 7, 0, id), E_INVALIDARG) << id << type;
    EXPECT_FALSE(records.FindConnection(-1));
    ASSERT_EQ(records.Count(), 1u);
    EXPECT_EQ(records.Row(0).Name, "a");
    EXPECT_EQ(records.ConnCounter(), 1u);
}

TEST_F(ConnectionRecordsTest, CommandListsOnFirstAndLastConnection)
{
    const int32_t a = Hello("a");
    // Zero rows are counted while the first-connection list runs, although "a" is added right
    // after.
    EXPECT_EQ(hooks.rowsAtFirstConnection, 0u); // fired before the row exists
    const int32_t b = Hello("b");
    EXPECT_EQ(hooks.log,
              (std::vector<std::string>{"cmd 51,1", "added a", "params a", "added b", "params b"}));
    hooks.log.clear();
    // Logged: a gives "removing" and "apply"; 0x7777 gives only "apply"; 0 gives nothing; b gives
    // "removing", "apply" and then the last-connection list 52.
    records.ByeBye(a);
    records.ByeBye(0x7777); // names no record: only re-applies the parameters
    records.ByeBye(0);      // the system's own ID: nothing at all
    records.ByeBye(b);
    EXPECT_EQ(hooks.log, (std::vector<std::string>{"removing a", "apply", "apply", "removing b",
                                                   "apply", "cmd 52,1"}));
    EXPECT_EQ(records.Count(), 0u);
}

TEST_F(ConnectionRecordsTest, RecordTakesWhatTheHooksDerive)
{
    hooks.tags = {{"/clips/take.avi", "/dv/take.dv.avi"}, {"/clips/ntsc.avi", "/dv/ntsc.avi"}};
    hooks.projects = {{"/dv/take.dv.avi", {"Feature", " 00:00:01.05"}},
                      {"/dv/ntsc.avi", {"Spot", "-00:00:00.29"}}};
    hooks.standards = {{"/dv/ntsc.avi", stdNTSC}};
    Hello("pal", "/clips/take.avi");
    Hello("ntsc", "/clips/ntsc.avi");
    Hello("none", "/clips/missing.avi");

    const TConnectionInfo &pal = records.Row(0);
    EXPECT_EQ(pal.AVIFile, "/clips/take.avi");
    EXPECT_EQ(pal.DVFile, "/dv/take.dv.avi");
    EXPECT_EQ(pal.Project, "Feature");
    // The shift " 00:00:01.05" under PAL is 1 s (10,000,000 units of 100 ns) plus 5 frames of
    // 400,000 units each.
    EXPECT_EQ(pal.TCStart, 10000000 + 5 * 400000);
    EXPECT_EQ(pal.Standard, stdPAL);
    // 80 ms is two 40 ms PAL frame periods, and 1200 ms is thirty of them.
    EXPECT_EQ(pal.StopTimer->Interval(), 80u);
    EXPECT_EQ(pal.IdleTimer->Interval(), 1200u);
    EXPECT_EQ(kAlivePeriodMs, 2000u);
    EXPECT_TRUE(records.AliveProbeRunning());
    // Both timers are created disabled; the probe timer that runs is the shared one.
    EXPECT_FALSE(pal.StopTimer->Enabled());
    EXPECT_FALSE(pal.IdleTimer->Enabled());
    EXPECT_TRUE(pal.AutoSelNew);
    EXPECT_TRUE(pal.AutoSelActive);
    EXPECT_FALSE(pal.Selected);
    EXPECT_EQ(pal.PID, 42u);
    EXPECT_EQ(pal.VideoWindow, 0x1234u);

    const TConnectionInfo &ntsc = records.Row(1);
    EXPECT_EQ(ntsc.Standard, stdNTSC);
    // Under NTSC, two frame periods of about 33.37 ms round to 67 ms, and thirty make 1001 ms.
    EXPECT_EQ(ntsc.StopTimer->Interval(), 67u);
    EXPECT_EQ(ntsc.IdleTimer->Interval(), 1001u);
    // "-00:00:00.29" under NTSC is minus 29 frames of 333,667 units each.
    EXPECT_EQ(ntsc.TCStart, -29 * 333667);

    const TConnectionInfo &none = records.Row(2);
    EXPECT_EQ(none.DVFile, "");
    EXPECT_EQ(none.Project, "");
    EXPECT_EQ(none.TCStart, 0);
    // A file with no tag keeps every derived field empty or zero, with PAL as the standard.
    EXPECT_EQ(none.Standard, stdPAL);
}

TEST_F(ConnectionRecordsTest, UnreadableShiftAndFailingHooksStillGiveARecord)
{
    hooks.tags = {{"/a.avi", "/a.dv"}};
    // A shift that cannot be parsed leaves TCStart at 0, but the project is still taken.
    hooks.projects = {{"/a.dv", {"P", "xx:00:00.00"}}};
    Hello("bad shift", "/a.avi");
    EXPECT_EQ(records.Row(0).TCStart, 0);
    EXPECT_EQ(records.Row(0).Project, "P");

    hooks.throwEverywhere = true;
    int32_t id = -1;
    // Even with every hook throwing, the hello returns S_OK and the record gets the defaults.
    EXPECT_NO_THROW(EXPECT_EQ(records.Hallo("throws", "Filter", "/a.avi", 1, 0, id), S_OK));
    ASSERT_TRUE(records.FindConnection(id));
    TConnectionInfo *info = nullptr;
    records.FindConnection(id, &info);
    EXPECT_EQ(info->DVFile, "");
    EXPECT_EQ(info->Standard, stdPAL);
    // Serve throws on both calls, yet both return S_OK and the record survives until ByeBye.
    EXPECT_NO_THROW(EXPECT_EQ(records.NewSegment(id, 5, 6, 1.0), S_OK));
    EXPECT_NO_THROW(EXPECT_EQ(records.Receive(id, "", 5, 6), S_OK));
    EXPECT_NO_THROW(records.ByeBye(id));
    EXPECT_FALSE(records.FindConnection(id));
}

TEST_F(ConnectionRecordsTest, SegmentsAndSamplesNeedAListedId)
{
    const int32_t id = Hello("a");
    EXPECT_EQ(records.NewSegment(id, 4000000, 8000000, 1.0), S_OK);
    EXPECT_EQ(records.Receive(id, "link", 400000, 800000), S_OK);
    EXPECT_EQ(records.Row(0).SegStart, 4000000);
    EXPECT_EQ(records.Row(0).Pos, 400000);
    // Serve ran while the record's lock was held.
    EXPECT_EQ(hooks.log.back(), "receive locked");
    // 0, -1 and an ID that no hello handed out all give S_FALSE.
    for (int32_t unknown : {0, -1, id + 1}) {
        EXPECT_EQ(records.NewSegment(unknown, 0, 0, 1.0), S_FALSE) << unknown;
        EXPECT_EQ(records.Receive(unknown, "", 0, 0), S_FALSE) << unknown;
    }
    records.ByeBye(id);
    EXPECT_EQ(records.NewSegment(id, 0, 0, 1.0), S_FALSE);
    EXPECT_EQ(records.Receive(id, "", 0, 0), S_FALSE);
}

TEST_F(ConnectionRecordsTest, SelectionAndRemovingTheExtConnection)
{
    const int32_t a = Hello("a");
    const int32_t b = Hello("b");
    TConnectionInfo *info = nullptr;
    records.FindConnection(b, &info);
    records.SetSelectedConnection(info);
    EXPECT_FALSE(records.IsConnectionSelected(a));
    EXPECT_TRUE(records.IsConnectionSelected(b));
    EXPECT_FALSE(records.IsConnectionSelected(0));

    hooks.log.clear();
    records.ByeBye(a);
    // Removing an unselected connection leaves the selection unchanged.
    EXPECT_EQ(records.ExtConnID(), b);
    // Removing the selected one unlocks the Shift ("ext removed") before the parameters are
    // applied, and ExtConnID returns to -1.
    records.ByeBye(b);
    EXPECT_EQ(records.ExtConnID(), -1);
    EXPECT_EQ(hooks.log, (std::vector<std::string>{"removing a", "apply", "removing b",
                                                   "ext removed", "apply", "cmd 52,1"}));
    EXPECT_FALSE(records.IsConnectionSelected(b));
}

TEST_F(ConnectionRecordsTest, NothingIsRemovedWhileShuttingDown)
{
    const int32_t a = Hello("a");
    // From this point on, neither ByeBye nor the probe removes a record.
    records.BeginShutdown();
    records.ByeBye(a);
    clock.Advance(10000); // the probe cannot remove it either
    EXPECT_TRUE(records.FindConnection(a));
}

TEST_F(ConnectionRecordsTest, ProbeRemovesAClientWhoseMutexIsGone)
{
    const int32_t held = Hello("held");
    const int32_t never = Hello("never");
    const int32_t dropped = Hello("dropped");
    // "never" holds no mutex; "held" and "dropped" do for now.
    heldMutexes = {ConnectionMutexName(held), ConnectionMutexName(dropped)};
    EXPECT_EQ(ConnectionMutexName(held), "OrvaneFilterConnectionN" + std::to_string(held));
    EXPECT_EQ(ConnectionMutexName(-5), "OrvaneFilterConnectionN-5");

    // One millisecond short of the 2000 ms period: no probe has run yet.
    clock.Advance(1999);
    EXPECT_EQ(records.Count(), 3u);
    clock.Advance(1); // first probe: "never" has no mutex
    EXPECT_TRUE(records.FindConnection(held));
    EXPECT_FALSE(records.FindConnection(never));
    EXPECT_TRUE(records.FindConnection(dropped));

    // "dropped" lets go, and the next probe, at 4000 ms, removes it.
    heldMutexes.erase(ConnectionMutexName(dropped));
    clock.Advance(2000);
    EXPECT_FALSE(records.FindConnection(dropped));
    clock.Advance(20000);
    // The timers left are held's stop and idle timers plus the shared probe: 3.
    ASSERT_EQ(records.Count(), 1u);
    EXPECT_EQ(records.Row(0).ID, held);
    // The removed records' timers were freed from inside their own ticks.
    EXPECT_EQ(clock.TimerCount(), 3u);
}

// However many clients are connected, their liveness costs the main thread one wake-up a
// second: each is probed every 2 s, never sooner than 1.5 s after its hello, and once they are
// all gone nothing wakes it any more.
TEST(ConnectionRecordsLiveness, OneTimerProbesTwoHundredConnections)
{
    ManualClock clock{7};
    std::set<std::string> held;
    std::map<std::string, std::vector<uint64_t>> probes; // mutex name -> clock at each probe
    std::set<uint64_t> wakeUps;
    // Empty parts. The predicate logs the probe time for each name and collects the distinct
    // wake-up times.
    TConnectionRecords records(clock, {}, [&](const std::string &Name) {
        probes[Name].push_back(clock.Now());
        wakeUps.insert(clock.Now());
        return held.count(Name) > 0;
    });
    std::vector<int32_t> ids;
    std::map<int32_t, uint64_t> helloAt;
    for (int i = 0; i < 200; ++i) {
        int32_t id = 0;
        records.Hallo("c" + std::to_string(i), "Filter", "", 1, 0, id);
        ids.push_back(id);
        helloAt[id] = clock.Now();
        held.insert(ConnectionMutexName(id));
        // 200 hellos at 3 ms apart spread over 600 ms.
        clock.Advance(3); // hellos spread over 0.6 s
    }
    const size_t timersPerRecord = 2; // stop and idle
    // Two timers per record plus one shared probe timer: 401.
    EXPECT_EQ(clock.TimerCount(), 200 * timersPerRecord + 1);

    clock.Advance(10000);
    EXPECT_EQ(records.Count(), 200u);
    // At most one wake-up per second over 10 s, whatever the number of clients.
    EXPECT_LE(wakeUps.size(), 10u);
    for (int32_t id : ids) {
        const std::vector<uint64_t> &at = probes[ConnectionMutexName(id)];
        ASSERT_GE(at.size(), 4u) << id;
        // A 2 s spacing over 10 s leaves room for four or five probes per client.
        EXPECT_LE(at.size(), 5u) << id;
        EXPECT_GE(at.front() - helloAt[id], 1500u) << "probed too soon after its hello";
        for (size_t k = 1; k < at.size(); ++k)
            EXPECT_EQ(at[k] - at[k - 1], 2000u) << id;
    }

    // A client that ends is gone within a period and a tick; the last one's going stops the
    // timer.
    for (int32_t id : ids)
        held.erase(ConnectionMutexName(id));
    // The period plus one tick is enough to find every client gone, and the last removal stops the
    // probe.
    clock.Advance(3000);
    EXPECT_EQ(records.Count(), 0u);
    EXPECT_FALSE(records.AliveProbeRunning());
    wakeUps.clear();
    clock.Advance(10000);
    EXPECT_TRUE(wakeUps.empty());
}

TEST_F(ConnectionRecordsTest, RecordTimersFireTheSyncEngineWithTheirId)
{
    struct SyncHooks : IConnectionSync {
        std::vector<std::string> fired;
        void Serve(TConnectionInfo &, const TSyncCall &) override {}
        void ExtStopTimer(int32_t ID) override { fired.push_back("stop " + std::to_string(ID)); }
        void ExtIdleTimer(int32_t ID) override { fired.push_back("idle " + std::to_string(ID)); }
    } sync;
    // Only the Sync part is given; the other parts are left empty.
    TConnectionRecords r(clock, {.Sync = &sync}, [](const std::string &) { return true; });
    int32_t id = 0;
    r.Hallo("a", "Filter", "", 1, 0, id);
    // Over 1200 ms, an 80 ms stop timer and a 1200 ms idle timer give 15 stop ticks and one idle
    // tick, and the idle tick is recorded last.
    r.Row(0).StopTimer->SetEnabled(true);
    r.Row(0).IdleTimer->SetEnabled(true);
    clock.Advance(1200);
    const std::string s = std::to_string(id);
    ASSERT_GE(sync.fired.size(), 16u);
    EXPECT_EQ(sync.fired.front(), "stop " + s);
    EXPECT_EQ(sync.fired.back(), "idle " + s);
}

TEST_F(ConnectionRecordsTest, GoodbyeFromInsideASampleReport)
{
    // A call arriving re-entrantly (through a modal loop) can remove the record being served.
    struct ReentrantHooks : IConnectionSync {
        TConnectionRecords *records = nullptr;
        void ExtStopTimer(int32_t) override {}
        void ExtIdleTimer(int32_t) override {}
        void Serve(TConnectionInfo &Info, const TSyncCall &Call) override
        {
            if (!std::holds_alternative<TReceiveCall>(Call))
                return;
            // The goodbye removes the very record being served; Receive still answers S_OK, and a
            // later call with the same ID finds nothing.
            records->ByeBye(Info.ID);
            Info.Pos = 1; // still a live record until the call returns
        }
    } reentrant;
    TConnectionRecords r(clock, {.Sync = &reentrant}, [](const std::string &) { return true; });
    reentrant.records = &r;
    int32_t id = 0;
    r.Hallo("a", "Filter", "", 1, 0, id);
    EXPECT_EQ(r.Receive(id, "", 0, 0), S_OK);
    EXPECT_FALSE(r.FindConnection(id));
    EXPECT_EQ(r.Receive(id, "", 0, 0), S_FALSE);
}

TEST(ConnectionRecordsThread, ACallFromAnotherThreadStopsDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the thread check is compiled into debug builds only";
#else
    ManualClock clock;
    TConnectionRecords records(clock);
    // The death message must contain "main thread only".
    EXPECT_DEATH(std::thread([&] { records.ByeBye(5); }).join(), "main thread only");
#endif
}

TEST(ConnectionRecordsLiveness, ProbesThePlatformsLockFiles)
{
    testing::TempDir tmp;
    // Points the platform's lock files at a temporary folder; records built from the clock alone
    // probe real named mutexes.
    testing::ScopedEnv runtime("XDG_RUNTIME_DIR", tmp.Path());
    ManualClock clock;
    TConnectionRecords records(clock);
    int32_t id = 0;
    records.Hallo("client", "Filter", "", 1, 0, id);
    platform::NamedMutex lock;
    ASSERT_EQ(lock.Acquire(ConnectionMutexName(id)), platform::NamedMutex::Status::Owned);
    // Three probes run while the lock is owned, and the record stays.
    clock.Advance(6000);
    EXPECT_TRUE(records.FindConnection(id));
    lock.Release();
    // The first probe after the release removes the record.
    clock.Advance(2000);
    EXPECT_FALSE(records.FindConnection(id));

    // A client that never made its file is gone too, and the probe leaves no file behind.
    records.Hallo("other", "Filter", "", 1, 0, id);
    clock.Advance(2000);
    EXPECT_FALSE(records.FindConnection(id));
    // The probe of a client that never created its file leaves no file in the orvane folder.
    EXPECT_FALSE(std::filesystem::exists(tmp / ("orvane/" + ConnectionMutexName(id))));
}

} // namespace
} // namespace orvane

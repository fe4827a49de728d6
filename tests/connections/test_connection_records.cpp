#include "connections/ConnectionRecords.h"
#include "engine/unOrvane_DSF_Util.h"
#include "platform/automation/named_mutex.h"
#include "platform/automation/temp_env.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

namespace orvane {
namespace {

using platform::ManualClock;

// Hooks that record what the records asked for and answer from small tables.
struct RecordingHooks : TConnectionHooks {
    TConnectionRecords *records = nullptr;
    std::vector<std::string> log;
    std::map<std::string, std::string> tags;                             // AVI -> DV file
    std::map<std::string, std::pair<std::string, std::string>> projects; // DV -> project, shift
    std::map<std::string, TDVStandard> standards;
    bool throwEverywhere = false;
    bool shuttingDown = false;
    size_t rowsAtFirstConnection = 99;

    void Maybe()
    {
        if (throwEverywhere)
            throw std::runtime_error("hook failed");
    }
    void RunCmdEvent(int ListID, int StartIndex) override
    {
        log.push_back("cmd " + std::to_string(ListID) + "," + std::to_string(StartIndex));
        if (ListID == cmdListFirstConnection)
            rowsAtFirstConnection = records->Count();
        Maybe();
    }
    std::string SpecialAVIDVFile(const std::string &AVIFile) override
    {
        Maybe();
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
    bool ShuttingDown() override { return shuttingDown; }
    void RemovingConnection(TConnectionInfo &Info) override
    {
        log.push_back("removing " + Info.Name);
        Maybe();
    }
    void ExtConnectionRemoved(int32_t ID) override
    {
        log.push_back("ext removed");
        Maybe();
    }
    void ApplyConnectionParams() override
    {
        log.push_back("apply");
        Maybe();
    }
    void NewSegment(TConnectionInfo &Info, int64_t Start, int64_t, double) override
    {
        Info.SegStart = Start;
        Maybe();
    }
    void Receive(TConnectionInfo &Info, const std::string &, int64_t pTimeStart, int64_t) override
    {
        // The sync engine runs under the record's lock: another thread cannot take it now.
        bool free = true;
        std::thread([&] {
            free = Info.Lock.try_lock();
            if (free)
                Info.Lock.unlock();
        }).join();
        log.push_back(free ? "receive unlocked" : "receive locked");
        Info.Pos = pTimeStart;
        Maybe();
    }
};

class ConnectionRecordsTest : public ::testing::Test {
protected:
    ConnectionRecordsTest() { hooks.records = &records; }

    int32_t Hello(const std::string &desc, const std::string &avi = "")
    {
        int32_t id = -1;
        EXPECT_EQ(records.Hallo(desc, "Filter", avi, 42, 0x1234, id), S_OK);
        return id;
    }

    ManualClock clock{0x0012ABCD};
    std::set<std::string> heldMutexes;
    RecordingHooks hooks;
    TConnectionRecords records{
        clock, hooks, [this](const std::string &name) { return heldMutexes.count(name) > 0; }};
};

TEST_F(ConnectionRecordsTest, IdsCarryTheCounterAndTheTickCount)
{
    const int32_t first = Hello("a");
    const int32_t second = Hello("b"); // same millisecond, different counter
    EXPECT_EQ(first, 0x0001ABCD);
    EXPECT_EQ(second, 0x0002ABCD);
    EXPECT_EQ(records.ConnCounter, 3u);

    int32_t self = -1;
    EXPECT_EQ(records.Hallo("x", "SelfServ", "y", 1, 0, self), S_OK);
    EXPECT_EQ(self, 0);
    EXPECT_EQ(records.Count(), 2u);
    EXPECT_EQ(records.ConnCounter, 3u);
    // Only the exact text names the system's own client.
    int32_t other = -1;
    records.Hallo("x", "selfserv", "", 1, 0, other);
    EXPECT_EQ(other, 0x0003ABCD);

    // Display numbers count records.
    EXPECT_EQ(records.Row(0).Number, 1);
    EXPECT_EQ(records.Row(2).Number, 3);
    EXPECT_EQ(records.ConnNumber, 4);
}

TEST_F(ConnectionRecordsTest, IdsSkipZeroAndListedIds)
{
    // A counter at a multiple of 65536 with a tick count whose low half is 0 would give 0.
    ManualClock zeroTick(0x00050000);
    TConnectionRecords r(zeroTick, hooks, [](const std::string &) { return true; });
    r.ConnCounter = 0x10000;
    int32_t id = -1;
    r.Hallo("a", "Filter", "", 1, 0, id);
    EXPECT_EQ(id, 0x00010000);
    EXPECT_EQ(r.ConnCounter, 0x10002u);
    EXPECT_TRUE(r.FindConnection(id));

    // A client that came back with an ID the counter is about to hand out keeps it alone.
    r.HalloAgain("b", "Filter", "", 1, 0, 0x00020000);
    r.HalloAgain("c", "Filter", "", 1, 0, 0x00030000);
    r.Hallo("d", "Filter", "", 1, 0, id);
    EXPECT_EQ(id, 0x00040000);
    EXPECT_EQ(r.Count(), 4u);
    r.Clear();
}

TEST_F(ConnectionRecordsTest, HalloAgainKeepsTheClientsIdAndAddsNoSecondRow)
{
    EXPECT_EQ(records.HalloAgain("a", "Filter", "", 7, 0, 0x00090001), S_OK);
    EXPECT_EQ(records.HalloAgain("a again", "Filter", "", 7, 0, 0x00090001), S_OK);
    EXPECT_EQ(records.HalloAgain("self", "SelfServ", "", 7, 0, 0x00090002), S_OK);
    EXPECT_EQ(records.HalloAgain("zero", "Filter", "", 7, 0, 0), S_OK);
    ASSERT_EQ(records.Count(), 1u);
    EXPECT_EQ(records.Row(0).Name, "a");
    EXPECT_EQ(records.ConnCounter, 1u);
}

TEST_F(ConnectionRecordsTest, CommandListsOnFirstAndLastConnection)
{
    const int32_t a = Hello("a");
    EXPECT_EQ(hooks.rowsAtFirstConnection, 0u); // fired before the row exists
    const int32_t b = Hello("b");
    EXPECT_EQ(hooks.log,
              (std::vector<std::string>{"cmd 51,1", "added a", "params a", "added b", "params b"}));
    hooks.log.clear();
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
    EXPECT_EQ(pal.TCStart, 10000000 + 5 * 400000);
    EXPECT_EQ(pal.Standard, stdPAL);
    EXPECT_EQ(pal.StopTimer->Interval(), 80u);
    EXPECT_EQ(pal.IdleTimer->Interval(), 1200u);
    EXPECT_EQ(pal.AliveTimer->Interval(), 2000u);
    EXPECT_TRUE(pal.AliveTimer->Enabled());
    EXPECT_FALSE(pal.StopTimer->Enabled());
    EXPECT_FALSE(pal.IdleTimer->Enabled());
    EXPECT_TRUE(pal.AutoSelNew);
    EXPECT_TRUE(pal.AutoSelActive);
    EXPECT_FALSE(pal.Selected);
    EXPECT_EQ(pal.PID, 42u);
    EXPECT_EQ(pal.VideoWindow, 0x1234u);

    const TConnectionInfo &ntsc = records.Row(1);
    EXPECT_EQ(ntsc.Standard, stdNTSC);
    EXPECT_EQ(ntsc.StopTimer->Interval(), 67u);
    EXPECT_EQ(ntsc.IdleTimer->Interval(), 1001u);
    EXPECT_EQ(ntsc.TCStart, -29 * 333667);

    const TConnectionInfo &none = records.Row(2);
    EXPECT_EQ(none.DVFile, "");
    EXPECT_EQ(none.Project, "");
    EXPECT_EQ(none.TCStart, 0);
    EXPECT_EQ(none.Standard, stdPAL);
}

TEST_F(ConnectionRecordsTest, UnreadableShiftAndFailingHooksStillGiveARecord)
{
    hooks.tags = {{"/a.avi", "/a.dv"}};
    hooks.projects = {{"/a.dv", {"P", "xx:00:00.00"}}};
    Hello("bad shift", "/a.avi");
    EXPECT_EQ(records.Row(0).TCStart, 0);
    EXPECT_EQ(records.Row(0).Project, "P");

    hooks.throwEverywhere = true;
    int32_t id = -1;
    EXPECT_NO_THROW(EXPECT_EQ(records.Hallo("throws", "Filter", "/a.avi", 1, 0, id), S_OK));
    ASSERT_TRUE(records.FindConnection(id));
    TConnectionInfo *info = nullptr;
    records.FindConnection(id, &info);
    EXPECT_EQ(info->DVFile, "");
    EXPECT_EQ(info->Standard, stdPAL);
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
    EXPECT_EQ(hooks.log.back(), "receive locked");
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
    info->Selected = true;
    records.ExtConnID = b;
    EXPECT_FALSE(records.IsConnectionSelected(a));
    EXPECT_TRUE(records.IsConnectionSelected(b));
    EXPECT_FALSE(records.IsConnectionSelected(0));

    hooks.log.clear();
    records.ByeBye(a);
    EXPECT_EQ(records.ExtConnID, b);
    records.ByeBye(b);
    EXPECT_EQ(records.ExtConnID, -1);
    EXPECT_EQ(hooks.log, (std::vector<std::string>{"removing a", "apply", "removing b",
                                                   "ext removed", "apply", "cmd 52,1"}));
    EXPECT_FALSE(records.IsConnectionSelected(b));
}

TEST_F(ConnectionRecordsTest, NothingIsRemovedWhileShuttingDown)
{
    const int32_t a = Hello("a");
    hooks.shuttingDown = true;
    records.ByeBye(a);
    clock.Advance(10000); // the probe cannot remove it either
    EXPECT_TRUE(records.FindConnection(a));
}

TEST_F(ConnectionRecordsTest, ProbeRemovesAClientWhoseMutexIsGone)
{
    const int32_t held = Hello("held");
    const int32_t never = Hello("never");
    const int32_t dropped = Hello("dropped");
    heldMutexes = {ConnectionMutexName(held), ConnectionMutexName(dropped)};
    EXPECT_EQ(ConnectionMutexName(held), "OrvaneFilterConnectionN" + std::to_string(held));
    EXPECT_EQ(ConnectionMutexName(-5), "OrvaneFilterConnectionN-5");

    clock.Advance(1999);
    EXPECT_EQ(records.Count(), 3u);
    clock.Advance(1); // first probe: "never" has no mutex
    EXPECT_TRUE(records.FindConnection(held));
    EXPECT_FALSE(records.FindConnection(never));
    EXPECT_TRUE(records.FindConnection(dropped));

    heldMutexes.erase(ConnectionMutexName(dropped));
    clock.Advance(2000);
    EXPECT_FALSE(records.FindConnection(dropped));
    clock.Advance(20000);
    ASSERT_EQ(records.Count(), 1u);
    EXPECT_EQ(records.Row(0).ID, held);
    // The removed records' timers were freed from inside their own ticks.
    EXPECT_EQ(clock.TimerCount(), 3u);
}

TEST_F(ConnectionRecordsTest, RecordTimersFireTheSyncEngineWithTheirId)
{
    struct SyncHooks : TConnectionHooks {
        std::vector<std::string> fired;
        void ExtStopTimer(int32_t ID) override { fired.push_back("stop " + std::to_string(ID)); }
        void ExtIdleTimer(int32_t ID) override { fired.push_back("idle " + std::to_string(ID)); }
    } sync;
    TConnectionRecords r(clock, sync, [](const std::string &) { return true; });
    int32_t id = 0;
    r.Hallo("a", "Filter", "", 1, 0, id);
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
    struct ReentrantHooks : TConnectionHooks {
        TConnectionRecords *records = nullptr;
        void Receive(TConnectionInfo &Info, const std::string &, int64_t, int64_t) override
        {
            records->ByeBye(Info.ID);
            Info.Pos = 1; // still a live record until the call returns
        }
    } reentrant;
    TConnectionRecords r(clock, reentrant, [](const std::string &) { return true; });
    reentrant.records = &r;
    int32_t id = 0;
    r.Hallo("a", "Filter", "", 1, 0, id);
    EXPECT_EQ(r.Receive(id, "", 0, 0), S_OK);
    EXPECT_FALSE(r.FindConnection(id));
    EXPECT_EQ(r.Receive(id, "", 0, 0), S_FALSE);
}

TEST(ConnectionRecordsLiveness, ProbesThePlatformsLockFiles)
{
    testing::TempDir tmp;
    testing::ScopedEnv runtime("XDG_RUNTIME_DIR", tmp.Path());
    ManualClock clock;
    TConnectionHooks hooks;
    TConnectionRecords records(clock, hooks);
    int32_t id = 0;
    records.Hallo("client", "Filter", "", 1, 0, id);
    platform::NamedMutex lock;
    ASSERT_EQ(lock.Acquire(ConnectionMutexName(id)), platform::NamedMutex::Status::Owned);
    clock.Advance(6000);
    EXPECT_TRUE(records.FindConnection(id));
    lock.Release();
    clock.Advance(2000);
    EXPECT_FALSE(records.FindConnection(id));

    // A client that never made its file is gone too, and the probe leaves no file behind.
    records.Hallo("other", "Filter", "", 1, 0, id);
    clock.Advance(2000);
    EXPECT_FALSE(records.FindConnection(id));
    EXPECT_FALSE(std::filesystem::exists(tmp / ("orvane/" + ConnectionMutexName(id))));
}

} // namespace
} // namespace orvane

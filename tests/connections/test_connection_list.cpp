#include "connections/ConnectionList.h"

#include "platform/logging/log.h"
#include "support/list_activity_sync.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <deque>
#include <functional>

namespace orvane {
namespace {

using platform::ManualClock;
using Log = std::vector<std::string>;

// The rest of the window as the list and the records see it. Its sync engine does what the
// real one does with a report: it updates the record and signals the activity.
struct FakeWindow : IShiftExtTimecodes,
                    IConnectionPlayback,
                    IConnectionParamsTable,
                    IConnectionWindowHiding,
                    IProjectNameStore,
                    IConnectionListView,
                    IConnectionSync,
                    IConnectionCommandEvents,
                    IDeferredCalls {
    TConnectionList *list = nullptr;
    Log log;
    Log viewLog;
    bool locked = false;
    bool lockFails = false;
    std::deque<std::function<void()>> posted;

    bool IsShiftLocked() override { return locked; }
    void UnlockShift() override
    {
        locked = false;
        log.push_back("unlock");
    }
    void LockShiftAt(RefTime Time) override
    {
        if (lockFails)
            throw std::runtime_error("no lock today");
        locked = true;
        log.push_back("lock " + std::to_string(Time));
    }
    void ApplyShiftFromEdit() override { log.push_back("shift from edit"); }
    void SetExtTime(RefTime Time) override { log.push_back("ext " + std::to_string(Time)); }
    void PlayConnectionFile(const TConnectionInfo &Info) override
    {
        log.push_back("play " + Info.DVFile + " " + std::to_string(Info.Standard) + " " +
                      std::to_string(Info.ID) + " " + std::to_string(Info.TCStart));
    }
    void AddConnectionParams(const std::string &) override {}
    void ApplyConnectionParams() override { log.push_back("params"); }
    void ApplyHideForConnection(const TConnectionInfo &Info) override
    {
        log.push_back("hide " + Info.Name);
    }
    void RestoreHideForConnection(const TConnectionInfo &Info) override
    {
        log.push_back("restore " + Info.Name);
    }
    void SaveProjectNameForFile(const std::string &DVFile, const std::string &Name) override
    {
        log.push_back("save " + DVFile + " " + Name);
    }
    void RowAboutToBeInserted(size_t Row) override
    {
        viewLog.push_back("insert " + std::to_string(Row));
    }
    void RowInserted() override { viewLog.push_back("inserted"); }
    void RowAboutToBeRemoved(size_t Row) override
    {
        viewLog.push_back("remove " + std::to_string(Row));
    }
    void RowRemoved() override { viewLog.push_back("removed"); }
    void RowChanged(size_t) override {}
    void ListChanged() override {}
    void EndEdit() override { viewLog.push_back("end edit"); }
    void Serve(TConnectionInfo &Info, const TSyncCall &Call) override
    {
        orvane::testing::ServeAsListActivity(*list, Info, Call);
    }
    void ExtStopTimer(int32_t) override {}
    void ExtIdleTimer(int32_t) override {}
    void RunCmdEvent(int ListID, int StartIndex) override
    {
        log.push_back("cmd " + std::to_string(ListID) + "," + std::to_string(StartIndex));
    }
    void Post(std::function<void()> Call) override { posted.push_back(std::move(Call)); }
    void Pump()
    {
        while (!posted.empty()) {
            auto call = std::move(posted.front());
            posted.pop_front();
            call();
        }
    }
};

class ConnectionListTest : public ::testing::Test {
protected:
    ConnectionListTest()
    {
        window.list = &list;
        records.SetParts({.Rows = &list,
                          .Sync = &window,
                          .Events = &window,
                          .Params = &window,
                          .Timecodes = &window,
                          .Deferred = &window});
    }

    // A client whose special AVI names DVFile; by default one of its own.
    int32_t Hello(const std::string &Name, std::optional<std::string> DVFile = std::nullopt,
                  TDVStandard Standard = stdPAL, RefTime TCStart = 0)
    {
        int32_t id = 0;
        EXPECT_EQ(records.Hallo(Name, "Filter", "", 1, 0, id), S_OK);
        TConnectionInfo *info = nullptr;
        EXPECT_TRUE(records.FindConnection(id, &info));
        // What the file facts would have found.
        info->DVFile = DVFile.value_or("/dv/" + Name + ".avi");
        info->Standard = Standard;
        info->TCStart = TCStart;
        return id;
    }
    TConnectionInfo &Info(int32_t ID)
    {
        TConnectionInfo *info = nullptr;
        records.FindConnection(ID, &info);
        return *info;
    }
    // A sample report: new segment at 0 once, then positions.
    void Play(int32_t ID, int64_t Pos) { records.Receive(ID, "", Pos, Pos + 400000); }
    int32_t Lit(int32_t ID, int Column) { return list.Flash(list.RowOf(ID), Column).Count; }

    ManualClock clock{1000};
    FakeWindow window;
    TConnectionRecords records{clock, {}, [](const std::string &) { return true; }};
    TConnectionList list{records,
                         clock,
                         {.Timecodes = &window,
                          .Playback = &window,
                          .Params = &window,
                          .Hiding = &window,
                          .Projects = &window,
                          .View = &window}};
};

TEST_F(ConnectionListTest, RowsShowTheRecords)
{
    const int32_t pal = Hello("Editor A", "/dv/a.avi");
    const int32_t ntsc = Hello("Editor B", "/dv/b.avi", stdNTSC);
    Info(pal).Project = "Feature";
    Info(pal).SegStart = 10000000;
    Info(pal).Pos = 5 * 400000;
    Info(ntsc).SegStart = -10000000 - 333667;
    EXPECT_EQ(window.viewLog, (Log{"insert 0", "inserted", "insert 1", "inserted"}));

    ASSERT_EQ(list.RowCount(), 2u);
    const std::vector<std::string> row0{"", "", "1", "Editor A", "Feature", "", "", "00:00:01.05"};
    for (int col = 0; col < colCount; ++col)
        EXPECT_EQ(list.Text(0, col), row0[size_t(col)]) << col;
    EXPECT_EQ(list.Text(1, colTime), "-00:00:01.01");
    EXPECT_EQ(list.Text(2, colName), ""); // past the end
    EXPECT_TRUE(list.IsVisible(0));
    EXPECT_FALSE(list.IsSelected(0));
    EXPECT_TRUE(TConnectionList::IsEditable(colProject));
    EXPECT_FALSE(TConnectionList::IsEditable(colName));
}

TEST_F(ConnectionListTest, SelectingOpensTheFileAndItsOpeningLocksTheShift)
{
    const int32_t a = Hello("a", "/dv/a.avi", stdNTSC, -333667);
    const int32_t b = Hello("b", "/dv/b.avi");
    Info(a).SegStart = 4000000;
    Info(a).Pos = 800000;

    window.log.clear();
    list.ToggleRow(0);
    EXPECT_EQ(window.log, (Log{"ext 4800000", "play /dv/a.avi 1 " + std::to_string(a) + " -333667",
                               "hide a", "params"}));
    EXPECT_EQ(records.ExtConnID(), a);
    EXPECT_TRUE(list.IsSelected(0));

    // The player's report that it opened the file for this connection locks the Shift.
    window.log.clear();
    list.PlayerOpened(a);
    list.PlayerOpened(-1);
    list.PlayerOpened(0x7777);
    EXPECT_EQ(window.log, (Log{"lock -333667"}));

    // Selecting another moves the mark; while locked the Shift edit is applied again. What was
    // hidden for the one no longer followed comes back, after the new one's hide (a window the
    // two share stays off screen).
    window.log.clear();
    list.SelectConnection(Info(b), TSelectAction::Select);
    EXPECT_EQ(window.log, (Log{"ext 0", "play /dv/b.avi 0 " + std::to_string(b) + " 0", "hide b",
                               "restore a", "params", "shift from edit"}));
    EXPECT_FALSE(list.IsSelected(0));
    EXPECT_TRUE(list.IsSelected(1));
    EXPECT_EQ(records.ExtConnID(), b);

    // Select on the selected one and deselect on another do nothing at all.
    window.log.clear();
    list.SelectConnection(Info(b), TSelectAction::Select);
    list.SelectConnection(Info(a), TSelectAction::Deselect);
    EXPECT_TRUE(window.log.empty());

    // A click on the Ext cell of the selected row deselects it: Ext 0, parameters fall back.
    window.locked = false;
    list.ToggleRow(1);
    EXPECT_EQ(window.log, (Log{"ext 0", "restore b", "params"}));
    EXPECT_EQ(records.ExtConnID(), -1);
    EXPECT_FALSE(list.IsSelected(1));
    list.ToggleRow(7);  // no such row
    list.DeselectExt(); // none selected
    EXPECT_EQ(window.log.size(), 3u);

    // A client that leaves, selected or not, gets back what was hidden for it.
    list.ToggleRow(0);
    window.log.clear();
    records.ByeBye(b);
    records.ByeBye(a);
    EXPECT_EQ(window.log, (Log{"restore b", "params", "restore a", "params"}));
}

// A part that fails leaves its step undone; the failure is not lost but logged.
TEST_F(ConnectionListTest, AFailingStepIsLoggedAndTheRestGoesOn)
{
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> lines;
    logging::SetLogSink([&](logging::Level, std::string_view Category, std::string_view Message) {
        std::lock_guard l(m);
        lines.push_back(std::string(Category) + ": " + std::string(Message));
        cv.notify_all();
    });
    const int32_t a = Hello("a", "/dv/a.avi");
    window.lockFails = true;
    list.PlayerOpened(a);
    EXPECT_FALSE(window.locked);
    {
        std::unique_lock l(m);
        EXPECT_TRUE(cv.wait_for(l, std::chrono::seconds(60), [&] { return !lines.empty(); }));
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"connections: a connection step: no lock today"}));
    }
    logging::SetLogSink(nullptr);
    window.lockFails = false;
    list.PlayerOpened(a);
    EXPECT_TRUE(window.locked);
}

TEST_F(ConnectionListTest, SelectLastActiveConnection)
{
    ASSERT_TRUE(list.AutoSelLastActiveCon());
    const int32_t a = Hello("a");
    const int32_t b = Hello("b");

    // "Playing": reports at the segment start only seek and never select.
    for (int i = 0; i < 5; ++i)
        Play(a, 0);
    EXPECT_EQ(records.ExtConnID(), -1);
    Play(a, 400000);
    EXPECT_EQ(records.ExtConnID(), a);
    Play(b, 400000);
    EXPECT_EQ(records.ExtConnID(), b);
    // Back to A before it was idle for 30 frames: B stays.
    Play(a, 800000);
    EXPECT_EQ(records.ExtConnID(), b);
    // The idle timer allows A again (the sync engine sets it 30 frames after A's last report).
    Info(a).AutoSelActive = true;
    Play(a, 1200000);
    EXPECT_EQ(records.ExtConnID(), a);

    // "Seeking": the first report, at the segment start, selects.
    list.SetActiveWhenSeeking(true);
    const int32_t c = Hello("c");
    records.NewSegment(c, 0, 0, 1.0);
    EXPECT_EQ(records.ExtConnID(), c);

    // A client whose special AVI named no DV file has nothing to show: never taken.
    const int32_t none = Hello("none", "");
    records.NewSegment(none, 0, 0, 1.0);
    Play(none, 400000);
    EXPECT_EQ(records.ExtConnID(), c);
}

TEST_F(ConnectionListTest, SelectLastActiveNewConnectionOnceAndOnlyTheLastRow)
{
    list.SetAutoSelLastNewCon(true);
    EXPECT_FALSE(list.AutoSelLastActiveCon()); // the two rules exclude each other
    const int32_t a = Hello("a");
    const int32_t b = Hello("b");
    Play(a, 400000);
    EXPECT_EQ(records.ExtConnID(), -1); // not the last row
    Play(b, 0);
    EXPECT_EQ(records.ExtConnID(), -1); // not active yet
    Play(b, 400000);
    EXPECT_EQ(records.ExtConnID(), b);
    list.ToggleRow(1);
    Play(b, 800000);
    EXPECT_EQ(records.ExtConnID(), -1); // at most once per connection

    list.SetAutoSelLastActiveCon(true);
    EXPECT_FALSE(list.AutoSelLastNewCon());
    list.SetAutoSelLastActiveCon(false);
    EXPECT_FALSE(list.AutoSelLastNewCon()); // both may be off
    const int32_t c = Hello("c");
    Play(c, 400000);
    EXPECT_EQ(records.ExtConnID(), -1);

    list.SetAutoSelLastNewCon(true);
    const int32_t none = Hello("none", "");
    Play(none, 400000);
    EXPECT_EQ(records.ExtConnID(), -1); // the last row, but without a DV file
}

TEST_F(ConnectionListTest, FlashesLightTheCellWhileReportsKeepComing)
{
    list.SetAutoSelLastActiveCon(false);
    const int32_t a = Hello("a");
    const size_t timers = clock.TimerCount();

    for (int i = 1; i <= 10; ++i) {
        Play(a, i * 400000);
        EXPECT_GT(Lit(a, colPlay), 0) << i;
        clock.Advance(50);
        EXPECT_GT(Lit(a, colPlay), 0) << i;
    }
    EXPECT_EQ(list.Flash(0, colPlay).Color, clActivityPlay);
    EXPECT_EQ(Lit(a, colSeek), 0);
    clock.Advance(29); // 79 ms after the last report
    EXPECT_EQ(Lit(a, colPlay), 1);
    clock.Advance(1);
    EXPECT_EQ(Lit(a, colPlay), 0);
    EXPECT_EQ(clock.TimerCount(), timers); // every flash timer freed itself

    records.NewSegment(a, 0, 0, 1.0);
    EXPECT_EQ(list.Flash(0, colSeek).Color, clActivitySeek);
    clock.Advance(299);
    EXPECT_EQ(Lit(a, colSeek), 1);
    clock.Advance(1);
    EXPECT_EQ(Lit(a, colSeek), 0);

    // Activity display off: no flash, no timer.
    list.SetShowActivity(false);
    Play(a, 400000);
    EXPECT_EQ(Lit(a, colPlay), 0);
    EXPECT_EQ(clock.TimerCount(), timers);

    // A flash whose record goes before it ticks only frees itself; unknown IDs do nothing.
    list.SetShowActivity(true);
    Play(a, 400000);
    list.ConnectionActivity(0x7777, colPlay, 80, clActivityPlay);
    EXPECT_EQ(clock.TimerCount(), timers + 1);
    records.ByeBye(a);
    clock.Advance(80);
    // Its stop and idle timers went with it; the liveness probe is the records' one for all.
    EXPECT_EQ(clock.TimerCount(), timers - 2);
}

TEST_F(ConnectionListTest, ShowOnlyActiveHideAllShowAll)
{
    list.SetAutoSelLastActiveCon(false);
    const int32_t a = Hello("a");
    list.SetOnlyActive(true);
    EXPECT_FALSE(list.IsVisible(0)); // checking hides every row but the selected one
    const int32_t b = Hello("b");
    const int32_t c = Hello("c");
    EXPECT_FALSE(list.IsVisible(1)); // new rows stay hidden
    Play(b, 0);                      // any report shows the row, active or not
    EXPECT_TRUE(list.IsVisible(1));
    list.SetOnlyActive(false); // unchecking changes nothing
    EXPECT_FALSE(list.IsVisible(0));
    EXPECT_TRUE(list.IsVisible(1));

    list.SelectConnection(Info(c), TSelectAction::Select);
    list.HideAll();
    EXPECT_EQ((std::vector<bool>{list.IsVisible(0), list.IsVisible(1), list.IsVisible(2)}),
              (std::vector<bool>{false, false, true}));
    // Unchecked, only the selected row's reports show it again.
    Play(a, 400000);
    EXPECT_FALSE(list.IsVisible(0));
    list.ShowAll();
    EXPECT_TRUE(list.IsVisible(0) && list.IsVisible(1) && list.IsVisible(2));
    const int32_t d = Hello("d");
    EXPECT_TRUE(list.IsVisible(list.RowOf(d)));

    // A hidden row that a report selects shows itself, the box being unchecked.
    list.SetOnlyActive(true);
    list.SetOnlyActive(false);
    list.SetAutoSelLastActiveCon(true);
    Play(a, 800000);
    EXPECT_EQ(records.ExtConnID(), a);
    EXPECT_TRUE(list.IsVisible(0));
    EXPECT_FALSE(list.IsVisible(1));
}

TEST_F(ConnectionListTest, ProjectEditReachesEveryRowOfTheSameDVFile)
{
    Hello("a", "/dv/same.avi");
    Hello("b", "/dv/other.avi");
    Hello("c", "/dv/same.avi");
    Hello("d", "");
    Hello("e", "");
    window.log.clear();
    list.SetProjectText(2, "Trailer <cut> & more");
    EXPECT_EQ(window.log, (Log{"save /dv/same.avi Trailer <cut> & more"}));
    EXPECT_EQ(list.Text(0, colProject), "Trailer <cut> & more");
    EXPECT_EQ(list.Text(1, colProject), "");
    EXPECT_EQ(list.Text(2, colProject), "Trailer <cut> & more");

    // Without a DV file there is no file to store it in and no row to share it with.
    window.log.clear();
    list.SetProjectText(3, "Loose");
    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(list.Text(3, colProject), "Loose");
    EXPECT_EQ(list.Text(4, colProject), "");
}

TEST_F(ConnectionListTest, RemovingTheExtConnection)
{
    struct Case {
        const char *name;
        bool locked;
        Log log;
    };
    for (const Case &c : {Case{"locked", true, {"restore b", "unlock", "ext 0", "params"}},
                          Case{"unlocked", false, {"restore b", "params"}}}) {
        const int32_t a = Hello("a");
        const int32_t b = Hello("b");
        list.SelectConnection(Info(b), TSelectAction::Select);
        window.locked = c.locked;
        window.log.clear();
        window.viewLog.clear();
        records.ByeBye(b);
        EXPECT_EQ(window.log, c.log) << c.name;
        EXPECT_EQ(window.viewLog, (Log{"end edit", "remove 1", "removed"})) << c.name;
        EXPECT_EQ(records.ExtConnID(), -1) << c.name;
        EXPECT_FALSE(window.locked) << c.name;
        // Another connection removed while one is selected leaves the selection alone.
        const int32_t d = Hello("d");
        list.SelectConnection(Info(d), TSelectAction::Select);
        records.ByeBye(a);
        EXPECT_EQ(records.ExtConnID(), d) << c.name;
        EXPECT_TRUE(list.IsSelected(0)) << c.name;
        records.ByeBye(d);
        EXPECT_EQ(list.RowCount(), 0u);
    }
}

TEST_F(ConnectionListTest, CommandListsRunAfterTheCallReturns)
{
    int32_t a = 0;
    EXPECT_EQ(records.Hallo("a", "Filter", "", 1, 0, a), S_OK);
    EXPECT_TRUE(window.log.empty()); // not inside the call
    window.Pump();
    EXPECT_EQ(window.log, (Log{"cmd 51,1"}));

    // Goodbye of the last one and a new hello before the loop runs: both lists, in order.
    window.log.clear();
    records.ByeBye(a);
    const int32_t b = Hello("b");
    EXPECT_EQ(window.log, (Log{"restore a", "params"}));
    window.Pump();
    EXPECT_EQ(window.log, (Log{"restore a", "params", "cmd 52,1", "cmd 51,1"}));

    // A list posted by records that are gone by the time the loop runs does nothing.
    window.log.clear();
    {
        FakeWindow other;
        ManualClock clock2;
        TConnectionRecords gone(clock2, {.Events = &window, .Deferred = &window});
        int32_t id = 0;
        gone.Hallo("x", "Filter", "", 1, 0, id);
    }
    window.Pump();
    EXPECT_TRUE(window.log.empty());
    records.ByeBye(b);
}

TEST(ConnectionListLife, AListThatGoesFirstIsNoLongerReached)
{
    ManualClock clock;
    TConnectionRecords records(clock, {}, [](const std::string &) { return true; });
    int32_t a = 0;
    {
        TConnectionList list(records, clock);
        records.SetParts({.Rows = &list});
        records.Hallo("a", "Filter", "", 1, 0, a);
        EXPECT_EQ(list.RowCount(), 1u);
    }
    EXPECT_EQ(records.GetParts().Rows, nullptr);
    records.ByeBye(a); // would reach the list's memory otherwise
    EXPECT_EQ(records.Count(), 0u);
}

TEST_F(ConnectionListTest, OverlongHelloTextsAreRefusedAndChangeNothing)
{
    const int32_t a = Hello("a");
    window.Pump();
    window.log.clear();
    const uint32_t counter = records.ConnCounter();
    const std::string huge(kMaxConnectionText + 1, 'x');
    const std::string fits(kMaxConnectionText, 'x');
    for (int field = 0; field < 3; ++field) {
        const std::string &desc = field == 0 ? huge : fits;
        const std::string &type = field == 1 ? huge : "Filter";
        const std::string &avi = field == 2 ? huge : "";
        int32_t id = -1;
        EXPECT_EQ(records.Hallo(desc, type, avi, 1, 0, id), E_INVALIDARG) << field;
        EXPECT_EQ(id, 0) << field;
        EXPECT_EQ(records.HalloAgain(desc, type, avi, 1, 0, 0x00440001), E_INVALIDARG) << field;
    }
    EXPECT_EQ(records.Count(), 1u);
    EXPECT_EQ(list.RowCount(), 1u);
    EXPECT_EQ(records.ConnCounter(), counter);
    EXPECT_EQ(records.ConnNumber(), 2);
    window.Pump();
    EXPECT_TRUE(window.log.empty());

    // The longest allowed texts are taken as they are.
    int32_t id = 0;
    EXPECT_EQ(records.Hallo(fits, fits, fits, 1, 0, id), S_OK);
    EXPECT_EQ(Info(id).Name, fits);
    records.ByeBye(a);
}

} // namespace
} // namespace orvane

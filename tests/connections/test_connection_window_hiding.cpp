// The hiding rules without an X server: which jobs a selection, a toggled Hide box and a
// connection no longer followed start, recorded instead of run.
#include "connections/ConnectionWindowHiding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

// Logs each job as one line instead of running it: Start writes "hide" or "restore" according to
// Mode, followed by every field of the job, and RestoreHidden writes "release".
struct RecordingJobs : IHideVWJobs {
    void Start(THideVW Job) override
    {
        log.push_back((Job.Mode == kHideModeHide ? "hide " : "restore ") +
                      std::to_string(Job.ConnID) + " pid " + std::to_string(Job.PID) + " window " +
                      std::to_string(Job.VideoWindow) + " type " + std::to_string(Job.HideType) +
                      " mask " + Job.Mask);
    }
    void RestoreHidden(int32_t ConnID) override
    {
        log.push_back("release " + std::to_string(ConnID));
    }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

class ConnectionWindowHiding : public ::testing::Test {
protected:
    int32_t Hello(const std::string &Name, uint32_t PID, uint64_t Window)
    {
        int32_t id = 0;
        EXPECT_EQ(records.Hallo(Name, "Filter", "", PID, Window, id), S_OK);
        return id;
    }
    static TConnectionParams Row(const std::string &Name, bool Hide, uint8_t Type = 1,
                                 const std::string &Mask = "*Preview*")
    {
        TConnectionParams row;
        row.Name = Name;
        row.Hide = Hide;
        row.HideType = Type;
        row.Mask = Mask;
        return row;
    }

    platform::ManualClock clock{1000};
    // The mutex predicate always answers true, so no probe removes a connection during these
    // tests.
    TConnectionRecords records{clock, {}, [](const std::string &) { return true; }};
    TConnectionParamsTable table;
    RecordingJobs jobs;
    // Declared after jobs, which it takes by reference.
    TConnectionWindowHiding hiding{jobs};
};

TEST_F(ConnectionWindowHiding, ToggledHideReachesEveryConnectionOfExactlyThatName)
{
    // Bound before the hellos, so the hiding sees both the table and the records.
    hiding.Bind(table, records);
    const int32_t a = Hello("Editor", 11, 0x400001);
    // "editor" and "Editor 2" differ from "Editor", so only a and b get jobs.
    Hello("editor", 12, 0x400002);
    Hello("Editor 2", 13, 0x400003);
    const int32_t b = Hello("Editor", 14, 0);
    const auto hide = [](int32_t ID, const std::string &What) {
        return "hide " + std::to_string(ID) + What;
    };

    hiding.ApplyHideToConnections(Row("Editor", true));
    // The window 0x400001 appears in decimal, as 4194305.
    EXPECT_EQ(jobs.log, (Log{hide(a, " pid 11 window 4194305 type 1 mask *Preview*"),
                             hide(b, " pid 14 window 0 type 1 mask *Preview*")}));
    jobs.log.clear();
    // A row with Hide off sends restore jobs that carry the row's own type and its empty mask.
    hiding.ApplyHideToConnections(Row("Editor", false, 0, ""));
    EXPECT_EQ(jobs.log, (Log{"restore " + std::to_string(a) + " pid 11 window 4194305 type 0 mask ",
                             "restore " + std::to_string(b) + " pid 14 window 0 type 0 mask "}));
    jobs.log.clear();
    // No connection has this name, so nothing is started.
    hiding.ApplyHideToConnections(Row("Nobody", true));
    EXPECT_TRUE(jobs.log.empty());
}

TEST_F(ConnectionWindowHiding, SelectionFollowsTheRowAndReleasesWhatItHeld)
{
    hiding.Bind(table, records);
    const int32_t a = Hello("Editor", 11, 7);
    const int32_t other = Hello("No row", 12, 8);
    TConnectionInfo *info = nullptr, *noRow = nullptr;
    ASSERT_TRUE(records.FindConnection(a, &info));
    ASSERT_TRUE(records.FindConnection(other, &noRow));

    // A connection without a row yet: nothing to do.
    hiding.ApplyHideForConnection(*noRow);
    EXPECT_TRUE(jobs.log.empty());

    // ApplyHideForConnection looks up the row for the connection's name, so the row must be added
    // first.
    table.AddConnectionParams(Row("Editor", true, 0, ""));
    hiding.ApplyHideForConnection(*info);
    table.Clear();
    table.AddConnectionParams(Row("Editor", false, 0, ""));
    hiding.ApplyHideForConnection(*info);
    // Releases whatever the connection's earlier jobs held.
    hiding.RestoreHideForConnection(*info);
    EXPECT_EQ(jobs.log, (Log{"hide " + std::to_string(a) + " pid 11 window 7 type 0 mask ",
                             "restore " + std::to_string(a) + " pid 11 window 7 type 0 mask ",
                             "release " + std::to_string(a)}));

    // Unbound (before the window's connections exist, after Exit): only releases go out.
    jobs.log.clear();
    // After Unbind, both applies do nothing, and only the release goes out.
    hiding.Unbind();
    hiding.ApplyHideForConnection(*info);
    hiding.ApplyHideToConnections(Row("Editor", true));
    hiding.RestoreHideForConnection(*info);
    EXPECT_EQ(jobs.log, (Log{"release " + std::to_string(a)}));
}

} // namespace
} // namespace orvane

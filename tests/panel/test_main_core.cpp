// The main window's life cycle without widgets: the order of start-up and Exit, the decoder
// check, and the settings written at Exit.
#include "panel/MainCore.h"
#include "platform/desktop/filter_catalog.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using Calls = std::vector<std::string>;

// Stands in for the option controls: each load and save appends "load <name>" or "save <name>" to
// the shared log, and each save also writes a true boolean under the control's name in the General
// section, so a save leaves a pending change in the settings that Exit's flush must write.
class RecordingControls : public IOptionControls {
public:
    explicit RecordingControls(Calls &Log) : Log(Log) {}
    void LoadControl(const reg::OptionControl &c) override
    {
        Log.push_back("load " + std::string(c.Name));
    }
    void SaveControl(const reg::OptionControl &c) override
    {
        Log.push_back("save " + std::string(c.Name));
        RegWriteBool(reg::General, c.Name, true);
    }
    // A reference to the hooks' own Log, so option loads and saves interleave with the hook calls
    // in one sequence that a test compares whole.
    Calls &Log;
};

// The connections' views of a program without playback: nothing open, nothing shown.
class ClosedPlayState final : public IMainPlayState {
public:
    bool IsPlayerReady() override { return false; }
    TDVStandard PlayStandard() override { return stdPAL; }
    std::string PlayFile() override { return {}; }
    void PlayConnectionFile(const TConnectionInfo &) override {}
};
// Every call is ignored; it exists so ConnectionsViews can hand the core a timecode view that
// lives as long as the hooks.
class NoTimecodeView final : public ITimecodeView {
public:
    void ShowTimecode(TTimecodeKind) override {}
    void ShowPositionBar(RefTime) override {}
    void ShowShiftLock(bool) override {}
    void StopShuttle() override {}
    void LeaveEdit() override {}
};

// Plays the window for the core: each hook appends a fixed string to Log, so a test checks both
// which steps ran and their order against one expected list. PlayerReady and Capture steer what
// the close path asks, and Core lets IsPlayerReady look at the core's timers at the moment it is
// asked.
class RecordingHooks : public TMainHooks {
public:
    void ShowFirstPages() override { Log.push_back("pages"); }
    void ResetPlayState() override { Log.push_back("play state"); }
    void BindPlayerEvents(TDVPlayer &) override { Log.push_back("bind player"); }
    void ResetDeviceAndRewind() override { Log.push_back("device and rewind"); }
    void FillHotKeyCombo() override { Log.push_back("hot key combo"); }
    void LoadCmdLists() override { Log.push_back("command lists"); }
    IOptionControls &OptionControls() override { return Controls; }
    // The key is logged in decimal, so the start-up test that stores 0x43 expects "hot key 67".
    void SetOnOffHotKey(uint32_t k) override { Log.push_back("hot key " + std::to_string(k)); }
    void RestorePlacement() override { Log.push_back("restore placement"); }
    void HandWin2KCompToPlayer() override { Log.push_back("win2k"); }
    void ShowVersionInAbout() override { Log.push_back("version"); }
    void CreateDeviceWatcher() override { Log.push_back("device watcher"); }
    void cbOPTPriorityChange() override { Log.push_back("priority"); }
    void ShowCapFileTypeHint() override { Log.push_back("capture hint"); }
    void ShowTrayIcon() override { Log.push_back("tray"); }
    void RunCmdEvent(int ID, int Start) override
    {
        Log.push_back("run " + std::to_string(ID) + " " + std::to_string(Start));
    }
    // Offers no deferred-call queue at all.
    IDeferredCalls *DeferredCalls() override { return nullptr; }
    TMainConnectionsViews ConnectionsViews() override
    {
        // Hands out references to members, so the views stay valid for as long as this hooks
        // object lives.
        return {.PlayState = PlayState, .TimecodeView = Timecodes};
    }
    void UnbindConnections() override {}
    void AdjustTimecodeLayout() override { Log.push_back("timecode layout"); }
    void LayoutSpeedTicks() override { Log.push_back("speed ticks"); }
    void SavePlacement() override
    {
        Log.push_back("save placement");
        // Writes a value of its own, so saving the placement also adds to the changes that Exit's
        // single write carries.
        RegWriteString(reg::General, "Placement", "x");
    }
    void FreeDeviceWatcher() override { Log.push_back("free device watcher"); }
    // Logs whether a TPlayerClosed handler is still registered at the moment of the call: the
    // Destroy test registers one, so plain "unbind player" shows the unbind came before anything
    // cleared the player's events.
    void UnbindPlayerEvents(TDVPlayer &Player) override
    {
        Log.push_back(Player.Events.Handles<TPlayerClosed>() ? "unbind player"
                                                             : "unbind player (already)");
    }
    bool IsPlayerReady() override
    {
        // The player is closed while the timers that step it still stand.
        Log.push_back(Core && Core->FSeekTimer && Core->FSeekTimer2 ? "ready? timers alive"
                                                                    : "ready? timers gone");
        return PlayerReady;
    }
    bool CapturePrepared() override
    {
        Log.push_back("capture?");
        return Capture;
    }
    void FinishCapture() override { Log.push_back("finish capture"); }
    void RestoreHiddenWindows() override { Log.push_back("restore hidden windows"); }

    // Declared before Controls on purpose: members are initialised in declaration order, and
    // Controls binds its reference to Log in its initialiser.
    Calls Log;
    RecordingControls Controls{Log};
    ClosedPlayState PlayState;
    NoTimecodeView Timecodes;
    bool PlayerReady = false;
    bool Capture = false;
    // Null except while the Destroy test runs; that test resets it before the core it points to is
    // destroyed.
    TMainCore *Core = nullptr;
};

class MainCore : public ::testing::Test {
protected:
    // Points the settings at a fresh folder and creates the filter catalog with one empty entry
    // whose name differs from the decoder's only in case, which the decoder check's first step
    // depends on.
    void SetUp() override
    {
        UseSettingsFolder(dir / "settings");
        std::filesystem::create_directories(Catalog());
        // The temporary stream creates the empty file and closes it at the end of the statement.
        std::ofstream(Catalog() / "orvane video DECODER");
    }
    // Closes the settings so the next test opens its own folder from nothing.
    void TearDown() override { CloseSettingsRegistry(); }
    std::filesystem::path Catalog() const { return dir / "filters"; }
    TMainCore::Options Opts() const { return {Catalog(), "/opt/orvane"}; }
    // The log from the first entry that starts with From.
    static Calls From(const Calls &Log, const std::string &First)
    {
        auto it = std::find(Log.begin(), Log.end(), First);
        return Calls(it, Log.end());
    }

    testing::TempDir dir;
    QueuedMessageLoop loop;
    platform::ManualClock clock;
    RecordingHooks hooks;
};

TEST_F(MainCore, StartUpRunsEveryStepInItsPlace)
{
    TMainCore core(hooks, loop, clock, Opts());
    // Stored after construction but before FormCreate, which is where the hot key is read: 0x43
    // comes back as "hot key 67" and as FOnOffHotKey.
    RegWriteCardinal(reg::HotKey, reg::OnOffHotKey, 0x43);
    core.FormCreate({});

    Calls expected{"pages",         "play state",    "bind player", "device and rewind",
                   "hot key combo", "command lists", "hot key 67"};
    // One load per option control row, in the table's order, between the hot key and the
    // placement.
    for (const reg::OptionControl &c : reg::OptionControls)
        expected.push_back("load " + std::string(c.Name));
    for (const char *s : {"restore placement", "win2k", "version", "device watcher", "priority",
                          "capture hint", "tray", "run 31 0", "timecode layout", "speed ticks"})
        expected.push_back(s);
    EXPECT_EQ(hooks.Log, expected);

    // The window's own client got an ID and no connection record; the player stands.
    EXPECT_EQ(core.SelfConnID, 0); // the own client's ID
    EXPECT_EQ(core.Connections().Count(), 0u);
    ASSERT_NE(core.Player(), nullptr);
    // RecordingHooks::BindPlayerEvents only logs, so an empty event list shows that the core binds
    // nothing to the player itself.
    EXPECT_TRUE(core.Player()->Events.Empty()); // binding is the window's
    EXPECT_FALSE(core.FSwitchedOff);
    EXPECT_EQ(core.FOnOffHotKey, 0x43u);
}

TEST_F(MainCore, OnlyAnExactFirstShowParameterShowsTheWindow)
{
    // Only a first parameter equal to "/show" in exact case shows the window; the same word in a
    // later place does nothing, and what follows a leading "/show" does not matter.
    const struct {
        std::vector<std::string> params;
        bool shown;
    } cases[] = {
        {{}, false},
        {{"/show"}, true},
        {{"/SHOW"}, false},
        {{"-show"}, false},
        {{"-Embedding", "/show"}, false},
        {{"/show", "-Embedding"}, true},
    };
    for (const auto &c : cases) {
        // A fresh core per case; they share the hooks, whose log this test does not check.
        TMainCore core(hooks, loop, clock, Opts());
        core.FormCreate(c.params);
        EXPECT_EQ(core.ShowAtStart(), c.shown) << (c.params.empty() ? "" : c.params[0]);
    }
}

TEST_F(MainCore, DecoderCheck)
{
    TMainCore core(hooks, loop, clock, Opts());
    // Registered under a name that differs only in case: nothing is started.
    core.EnsureDecoderRegistered();
    EXPECT_EQ(hooks.Log, Calls{});

    // Not listed (a longer name is another filter): the program lists its built-in decoder
    // itself and starts no program; the next check finds it.
    std::filesystem::remove(Catalog() / "orvane video DECODER");
    std::ofstream(Catalog() / "Orvane Video Decoder 2");
    // "Orvane Video Decoder 2" does not count as the decoder; afterwards FilterRegistered finds
    // the exact name, so the check wrote the entry itself, again without calling any hook.
    core.EnsureDecoderRegistered();
    EXPECT_EQ(hooks.Log, Calls{});
    EXPECT_TRUE(desktop::FilterRegistered(Catalog(), "Orvane Video Decoder"));
    std::filesystem::remove_all(Catalog());
    core.EnsureDecoderRegistered(); // a fresh machine: no catalog yet
    EXPECT_EQ(hooks.Log, Calls{});
    EXPECT_TRUE(std::filesystem::exists(Catalog() / "Orvane Video Decoder"));

    // A catalog that cannot be read holds nothing up: no modal box, the log names the folder
    // and the cause, and start-up goes on.
    std::filesystem::remove_all(Catalog());
    // A plain file stands where the catalog folder should be, so listing it fails with "Not a
    // directory".
    std::ofstream(Catalog()) << "not a folder";
    // Captures log lines from here on, so only the check's own warning is counted.
    testing::LogLines log;
    core.EnsureDecoderRegistered();
    EXPECT_EQ(hooks.Log, Calls{});
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("warning start: filter catalog not checked"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(Catalog().string() + ": Not a directory"), std::string::npos)
        << lines[0];
}

TEST_F(MainCore, ExitRunsTheCloseListSavesEverythingInOneWriteThenRestoresHiddenWindows)
{
    TMainCore core(hooks, loop, clock, Opts());
    core.FormCreate({});
    core.FOnOffHotKey = 0x1234;
    // Flushes first, so changes pending from FormCreate are not counted in the Exit write below.
    ASSERT_TRUE(SettingsRegistry().Flush());
    const uint64_t writes = SettingsRegistry().FileWrites();
    hooks.Log.clear();

    core.FormClose();
    // The command event 32 runs before anything is saved; then one save per option control, the
    // placement, and only then the hidden windows come back.
    Calls expected{"run 32 0"};
    for (const reg::OptionControl &c : reg::OptionControls)
        expected.push_back("save " + std::string(c.Name));
    expected.push_back("save placement");
    expected.push_back("restore hidden windows");
    EXPECT_EQ(hooks.Log, expected);
    ASSERT_TRUE(SettingsRegistry().Flush());
    // Every option save and the placement each wrote a value, yet the file was written exactly
    // once: Exit's changes reach disk together.
    EXPECT_EQ(SettingsRegistry().FileWrites(), writes + 1);
    EXPECT_EQ(RegReadCardinal(reg::HotKey, reg::OnOffHotKey, 0), 0x1234u);

    hooks.Log.clear();
    // A second FormClose runs nothing, not even the command event.
    core.FormClose(); // once only
    EXPECT_EQ(hooks.Log, Calls{});
}

TEST_F(MainCore, DestroyUnbindsThePlayerBeforeClosingItAndClosesItBeforeTheTimers)
{
    // Capture follows ready, so the first pass ends at "capture?" and the second adds "finish
    // capture".
    for (const bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        hooks.Log.clear();
        hooks.PlayerReady = ready;
        hooks.Capture = ready;
        TMainCore core(hooks, loop, clock, Opts());
        // Lets IsPlayerReady report whether both seek timers still exist when the core asks.
        hooks.Core = &core;
        core.FormCreate({});
        int events = 0;
        // Handlers registered after FormCreate; events counts any of them running during destroy
        // or after it.
        core.Player()->Events.On<TPlayerClosed>([&](const TPlayerClosed &) { ++events; });
        core.Player()->Events.On<TPlayerOpened>([&](const TPlayerOpened &) { ++events; });
        hooks.Log.clear();

        core.FormDestroy();
        // The device watcher goes first, the player is unbound while its TPlayerClosed handler is
        // still there, readiness is asked while both seek timers exist, and capture is asked last.
        Calls expected{"free device watcher", "unbind player", "ready? timers alive", "capture?"};
        if (ready)
            expected.push_back("finish capture");
        EXPECT_EQ(hooks.Log, expected);
        EXPECT_EQ(core.Player(), nullptr);
        EXPECT_EQ(core.FSeekTimer, nullptr);
        EXPECT_EQ(core.FSeekTimer2, nullptr);
        EXPECT_TRUE(core.ShuttingDown());
        // Drains the queued messages, so a closed or opened event posted during destroy would
        // still be counted.
        loop.ProcessMessages();
        EXPECT_EQ(events, 0);

        hooks.Log.clear();
        core.FormDestroy(); // once only
        EXPECT_EQ(hooks.Log, Calls{});
        // The core dies at the end of this iteration while the hooks live on.
        hooks.Core = nullptr;
    }
}

TEST_F(MainCore, DefaultSyncEditsApplyUnlessAConnectionsOwnAreUsed)
{
    TMainCore core(hooks, loop, clock, Opts());
    core.FormCreate({});
    // While connection parameters are off, each edit goes straight into the engine's parameters:
    // -3 and 7.
    core.edSyncOffsetChange(-3);
    core.edSyncSensitivityChange(7);
    // A reference, so the checks below see later changes.
    const TSyncParams &sync = core.Host().Engine().Params;
    EXPECT_EQ(sync.SyncOffset, -3);
    EXPECT_EQ(sync.SyncSensitivity, 7);
    // Once a connection's own parameters are used, the edits of 5 and 1 leave the engine at -3 and
    // 7.
    core.Host().Parameters().UseConnParams = true;
    core.edSyncOffsetChange(5);
    core.edSyncSensitivityChange(1);
    EXPECT_EQ(sync.SyncOffset, -3);
    EXPECT_EQ(sync.SyncSensitivity, 7);
}

} // namespace
} // namespace orvane

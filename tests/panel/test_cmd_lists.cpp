// Command lists: every code's action, waiting and resuming, bad items, nested firings, storage
// and the editor, with a recording fake of the actions.
#include "panel/CmdLists.h"
#include "panel/OnOffSwitch.h"

#include "capture/DVTransport.h"
#include "panel/unOrvane_RegUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdlib.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace orvane;
using TTree = TCmdLists::TTree;

namespace {

struct RecordingActions : ICmdActions {
    std::vector<std::string> Log;
    bool FileReady = false;
    // Runs inside a click, as a handler that fires an event list would.
    std::function<void()> InsidePrepare;

    void SendDVTransportMode(int32_t Mode) override
    {
        Log.push_back("mode " + std::to_string(Mode));
    }
    void buCaptureSavePrepareClick() override
    {
        Log.push_back("save as");
        if (InsidePrepare)
            InsidePrepare();
    }
    void buCapturePrepareClick() override
    {
        Log.push_back("next");
        if (InsidePrepare)
            InsidePrepare();
    }
    void buCapturePlayClick() override { Log.push_back("capture"); }
    void buCaptureStopClick() override { Log.push_back("stop"); }
    void buOpenStartPlayFileClick() override { Log.push_back("open dialog"); }
    void buPlayClick() override { Log.push_back("play"); }
    void SwitchToPlay() override { Log.push_back("reopen"); }
    void OpenPlayFile(const std::string &FileName) override { Log.push_back("open " + FileName); }
    bool CaptureFileReady() override { return FileReady; }
};

class CmdLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvane-cmdlists-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        dir_ = pattern;
        UseSettingsFolder(dir_);
        RegWriteString(reg::General, reg::DVFile, "/v/last.avi");
        RegWriteString(reg::General, reg::DVCapFile, "/v/cap.avi");
        lists.InitCmdTrees();
    }
    void TearDown() override
    {
        CloseSettingsRegistry();
        fs::remove_all(dir_);
    }
    void SetList(int ID, const std::string &Text)
    {
        TCmdListNode *node = lists.FindNode(ID);
        ASSERT_NE(node, nullptr);
        node->CmdList = Text;
    }

    fs::path dir_;
    RecordingActions actions;
    std::vector<std::string> errors;
    TCmdLists lists{actions, [this](const std::string &Text) { errors.push_back(Text); }};
};

std::string Mode(int Code)
{
    return "mode " + std::to_string(FindDVTransportCommand(Code)->Mode);
}

} // namespace

TEST_F(CmdLists, EveryCodeRunsItsActionAndWaitsWhereItCompletesLater)
{
    struct Case {
        int Code;
        bool FileReady;
        std::string Action; // empty: none
        bool Waits;
    };
    std::vector<Case> cases = {
        {201, false, "save as", true},
        {202, false, "next", true},
        {203, false, "capture", false},
        {204, false, "stop", true},
        {301, false, "open dialog", true},
        {302, false, "reopen", true},
        {303, false, "", false},
        {303, true, "open /v/cap.avi", true},
        {304, false, "play", false},
        {305, false, "open /v/last.avi", true},
        {306, false, "open /v/cap.avi", true},
        {999, false, "", false},
        {0, false, "", false},
    };
    for (int code = 101; code <= 113; ++code)
        cases.push_back({code, false, Mode(code), false});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Code);
        actions.Log.clear();
        actions.FileReady = c.FileReady;
        SetList(11, std::to_string(c.Code) + ",304");
        lists.RunCmdEvent(11, 1);
        std::vector<std::string> expected;
        if (!c.Action.empty())
            expected.push_back(c.Action);
        if (!c.Waits)
            expected.push_back("play");
        EXPECT_EQ(actions.Log, expected);
        EXPECT_EQ(lists.Pending(), c.Waits);
        if (c.Waits) {
            EXPECT_EQ(lists.PendingListID(), 11);
            EXPECT_EQ(lists.PendingNextIndex(), 2);
            lists.Resume(); // the completion
            EXPECT_EQ(actions.Log.back(), "play");
            EXPECT_FALSE(lists.Pending());
        }
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(CmdLists, WaitingListsResumeAfterEachCompletionWithTheListAsItStandsThen)
{
    // Prepare a capture, start it, stop it, open the captured file, play.
    SetList(31, "202,203,204,306,304");
    lists.RunCmdEvent(31, 1);
    EXPECT_EQ(actions.Log, (std::vector<std::string>{"next"}));
    lists.Resume(); // capture prepared
    EXPECT_EQ(actions.Log, (std::vector<std::string>{"next", "capture", "stop"}));
    lists.Resume(); // capture finished
    lists.Resume(); // file opened
    EXPECT_EQ(actions.Log.back(), "play");
    EXPECT_FALSE(lists.Pending());

    // A list whose last command waits stays waiting one past its end; a later completion runs
    // what the user appended meanwhile.
    actions.Log.clear();
    SetList(12, "301");
    lists.RunCmdEvent(12, 1);
    lists.Resume();
    EXPECT_TRUE(lists.Pending());
    EXPECT_EQ(lists.PendingNextIndex(), 2);
    SetList(12, "301,102");
    lists.Resume();
    EXPECT_EQ(actions.Log, (std::vector<std::string>{"open dialog", Mode(102)}));
    EXPECT_FALSE(lists.Pending());
}

TEST_F(CmdLists, FiringsThatDoNothingLeaveAWaitingRunWaiting)
{
    SetList(11, "305,304");
    lists.RunCmdEvent(11, 1);
    SetList(12, ",,");
    lists.RunCmdEvent(12, 1); // empty list
    lists.RunCmdEvent(10, 1); // the AVI page's Tag: no list
    lists.RunCmdEvent(0, 1);
    EXPECT_TRUE(lists.Pending());
    EXPECT_EQ(lists.PendingListID(), 11);

    // A list of transport codes only, fired meanwhile: the first run no longer resumes.
    SetList(13, "110");
    lists.RunCmdEvent(13, 1);
    EXPECT_FALSE(lists.Pending());
    actions.Log.clear();
    lists.Resume();
    EXPECT_TRUE(actions.Log.empty());
}

TEST_F(CmdLists, ItemsSplitAtCommasAndConvertAsWholeNumbers)
{
    struct Case {
        std::string List;
        std::vector<std::string> Log;
        std::string Error;
    };
    const Case cases[] = {
        {"101,,102", {Mode(101), Mode(102)}, ""},
        {",101,", {Mode(101)}, ""},
        {"  101", {Mode(101)}, ""},
        {"101 ,102", {}, "'101 ' is not a valid integer value"},
        {"101,abc,102", {Mode(101)}, "'abc' is not a valid integer value"},
        {"101,1x", {Mode(101)}, "'1x' is not a valid integer value"},
        {"99999999999", {}, "'99999999999' is not a valid integer value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.List);
        actions.Log.clear();
        errors.clear();
        SetList(21, c.List);
        lists.RunCmdEvent(21, 1); // returns: whoever fired the list goes on
        EXPECT_EQ(actions.Log, c.Log);
        if (c.Error.empty())
            EXPECT_TRUE(errors.empty());
        else
            EXPECT_EQ(errors, std::vector<std::string>{c.Error});
    }
    EXPECT_EQ(CountCmdItems("101,abc,,102,"), 3); // counting converts nothing
}

TEST_F(CmdLists, ABadItemLeavesTheWaitingStateAsTheCommandBeforeItLeftIt)
{
    SetList(11, "301,bad,304");
    lists.RunCmdEvent(11, 1);
    lists.Resume(); // opened: the run stops at "bad"
    EXPECT_EQ(errors, std::vector<std::string>{"'bad' is not a valid integer value"});
    EXPECT_TRUE(lists.Pending());
    EXPECT_EQ(lists.PendingNextIndex(), 2);
    EXPECT_EQ(actions.Log, std::vector<std::string>{"open dialog"});
}

TEST_F(CmdLists, NestedEventListsRunInsideTheCommandAndTheOuterWaitWins)
{
    // "Next" switches the window to Capture mode, which fires "From Play to Capture".
    SetList(cmdListFromPlayToCapture, "110,302");
    actions.InsidePrepare = [&] { lists.RunCmdEvent(cmdListFromPlayToCapture, 1); };
    SetList(11, "202,304");
    lists.RunCmdEvent(11, 1);
    EXPECT_EQ(actions.Log, (std::vector<std::string>{"next", Mode(110), "reopen"}));
    EXPECT_EQ(lists.PendingListID(), 11);
    EXPECT_EQ(lists.PendingNextIndex(), 2);
}

TEST_F(CmdLists, AnEventListIsNotFiredAgainInsideItself)
{
    // A preparation that fails at once switches to Capture and back; if the event list
    // prepares again, its own event comes round while it runs.
    SetList(cmdListFromPlayToCapture, "202,104");
    int firings = 0;
    actions.InsidePrepare = [&] {
        if (++firings < 5)
            lists.RunCmdEvent(cmdListFromPlayToCapture, 1);
    };
    lists.RunCmdEvent(cmdListFromPlayToCapture, 1);
    EXPECT_EQ(actions.Log, (std::vector<std::string>{"next"}));
    EXPECT_EQ(lists.PendingListID(), cmdListFromPlayToCapture);

    // Once the run has ended, the event fires as before.
    actions.InsidePrepare = nullptr;
    lists.Resume();
    lists.RunCmdEvent(cmdListFromPlayToCapture, 1);
    EXPECT_EQ(actions.Log, (std::vector<std::string>{"next", Mode(104), "next"}));
}

TEST_F(CmdLists, ListsCaptionsAndVisibilitySurviveARestart)
{
    std::vector<int> shown;
    lists.OnButtonChanged = [&](const TCmdListNode &Node) {
        if (Node.Visible)
            shown.push_back(Node.ID);
    };
    lists.Select(TTree::Buttons, 1); // button "2", list 12
    lists.buVBT_AddToVBLTCmdClick(kEditAdd, CmdCodeToIndex(202));
    lists.buVBT_AddToVBLTCmdClick(kEditAdd, CmdCodeToIndex(101));
    lists.SetButtonCaption(1, "Grab");
    lists.ToggleButtonVisible(1);
    lists.Enter(TTree::Events);
    lists.Select(TTree::Events, 7); // "Switch Off"
    lists.buVBT_AddToVBLTCmdClick(kEditAdd, CmdCodeToIndex(110));

    CloseSettingsRegistry();
    UseSettingsFolder(dir_);
    RecordingActions other;
    TCmdLists reloaded(other, {});
    shown.clear();
    reloaded.OnButtonChanged = lists.OnButtonChanged;
    reloaded.InitCmdTrees();
    const TCmdListNode *bt = reloaded.FindNode(12);
    EXPECT_EQ(bt->CmdList, "202,101");
    EXPECT_EQ(bt->Count, 2);
    EXPECT_EQ(bt->Caption, "Grab");
    EXPECT_TRUE(bt->Visible);
    EXPECT_EQ(shown, std::vector<int>{12});
    EXPECT_EQ(reloaded.FindNode(62)->CmdList, "110");
    EXPECT_EQ(reloaded.FindNode(11)->Caption, "1");
    EXPECT_FALSE(reloaded.FindNode(11)->Visible);
    // Loading leaves the button tree current, its first node shown.
    EXPECT_EQ(reloaded.CurrentTree(), TTree::Buttons);
    EXPECT_EQ(reloaded.Selected(TTree::Buttons), 0);
}

TEST_F(CmdLists, TheEditorAddsMovesAndDeletesOnTheSelectedList)
{
    RegWriteString(reg::CmdButtonsSection(11), reg::CmdList, "101,999,abc");
    lists.LoadCmdSettings();
    // Unknown codes show as "DV commands" and a bad item by its text; both are written back.
    ASSERT_EQ(lists.Lines().size(), 3u);
    EXPECT_EQ(lists.Lines()[1].Caption, "DV commands");
    EXPECT_EQ(lists.Lines()[1].ImageIndex, kCmdComboHeaderImage);
    EXPECT_EQ(lists.Lines()[2].Caption, "abc");
    EXPECT_EQ(lists.SelectedLine(), 2);

    auto stored = [] { return RegReadString(reg::CmdButtonsSection(11), reg::CmdList, "<none>"); };
    // Headers and nothing chosen add nothing.
    for (int index : {-1, 0, 14, 25})
        lists.buVBT_AddToVBLTCmdClick(kEditAdd, index);
    EXPECT_EQ(lists.Lines().size(), 3u);

    lists.SelectLine(0);
    lists.buVBT_AddToVBLTCmdClick(kEditUp, -1); // the first line stays; the list is saved
    EXPECT_EQ(stored(), "101,999,abc");
    lists.buVBT_AddToVBLTCmdClick(kEditDown, -1);
    EXPECT_EQ(stored(), "999,101,abc");
    EXPECT_EQ(lists.SelectedLine(), 1);
    lists.buVBT_AddToVBLTCmdClick(kEditAdd, 24); // appended at the end, not after the selection
    EXPECT_EQ(stored(), "999,101,abc,304");
    EXPECT_EQ(lists.SelectedLine(), 3);
    lists.buVBT_AddToVBLTCmdClick(kEditDelete, -1); // the last line: the previous is selected
    EXPECT_EQ(lists.SelectedLine(), 2);
    lists.SelectLine(0);
    lists.buVBT_AddToVBLTCmdClick(kEditDelete, -1); // the next line takes its place
    EXPECT_EQ(stored(), "101,abc");
    EXPECT_EQ(lists.SelectedLine(), 0);
    EXPECT_EQ(lists.FindNode(11)->Count, 2);

    lists.SelectLine(-1);
    lists.buVBT_AddToVBLTCmdClick(kEditDelete, -1);
    EXPECT_EQ(stored(), "101,abc");
}

TEST(CmdCombo, IndexesAndCodesMapBothWays)
{
    for (int index = 0; index < 25; ++index) {
        const int code = CmdIndexToCode(index);
        EXPECT_EQ(CmdCodeToIndex(code), code == 0 ? 0 : index) << index;
    }
    EXPECT_EQ(CmdIndexToCode(22), cmdOpenRecentCapture);
    EXPECT_EQ(CmdIndexToCode(24), cmdPlay);
    EXPECT_EQ(CmdIndexToCode(-1), 0);
    EXPECT_EQ(CmdCodeToIndex(999), 0);
    // The transport rows name the same commands as the combo.
    for (int code = 101; code <= 113; ++code)
        EXPECT_STREQ(CmdComboItems[CmdCodeToIndex(code)].Caption,
                     FindDVTransportCommand(code)->CommandItem);
}

namespace {

struct RecordingOutput : IPlayerOutput {
    std::vector<std::string> &Log;
    bool Capturing = false;
    bool Rewind = false;
    explicit RecordingOutput(std::vector<std::string> &L) : Log(L) {}
    void SetTrackOnly(bool T) override { Log.push_back(T ? "track only" : "frames"); }
    void SetOutput(bool D) override { Log.push_back(D ? "device" : "no device"); }
    bool CaptureMode() override { return Capturing; }
    bool RewindWhenStop() override { return Rewind; }
    void ApplyShiftFromEdit() override { Log.push_back("shift"); }
};

} // namespace

TEST(OnOffSwitch, OffRunsItsListWhileThePlayerHoldsTheDeviceOnGivesItBackFirst)
{
    std::vector<std::string> log;
    bool switchedOff = false;
    RecordingOutput output(log);
    TOnOffSwitch sw(switchedOff, [&](int ID) { log.push_back("list " + std::to_string(ID)); });
    sw.SetPlayerOutput(&output);

    sw.buOnOffClick(true);
    EXPECT_TRUE(switchedOff);
    EXPECT_EQ(log, (std::vector<std::string>{"track only", "list 62", "no device"}));
    log.clear();
    sw.buOnOffClick(false);
    EXPECT_FALSE(switchedOff);
    EXPECT_EQ(log, (std::vector<std::string>{"frames", "device", "list 61", "shift"}));

    log.clear();
    output.Rewind = true; // rewinding when stopped: the shift is not applied again
    sw.buOnOffClick(true);
    sw.buOnOffClick(false);
    EXPECT_EQ(log, (std::vector<std::string>{"track only", "list 62", "no device", "frames",
                                             "device", "list 61"}));

    // While capturing only the state changes and the lists run.
    log.clear();
    output.Capturing = true;
    sw.buOnOffClick(true);
    EXPECT_TRUE(sw.SwitchedOff());
    EXPECT_EQ(log, std::vector<std::string>{"list 62"});
}

// Custom command lists: the command codes, the fourteen lists (six buttons, eight program
// events), running a list with its waiting and resuming, their storage under CmdButtons and
// CmdEvents, and the editing of a list on the "Custom Commands" page below its widgets.
//
// A list is the text of its command codes, "101,202,301". A command that starts something
// which completes later (a capture preparation or its end, opening a file for play) ends the
// run; the window's completion handlers call Resume() as their last step, and the run goes on
// with the next item of the list as it stands then.
//
// Everything here runs on the main thread; nothing is locked. The command parts own one TCmdLists
// and forwards to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Command codes.
inline constexpr int cmdDVPlayFastestRev = 101;
inline constexpr int cmdDVPlay = 102;
inline constexpr int cmdDVPause = 103;
inline constexpr int cmdDVPlayFastestFwd = 104;
inline constexpr int cmdDVPlaySlowestRev = 105;
inline constexpr int cmdDVStepRev = 106;
inline constexpr int cmdDVStepFwd = 107;
inline constexpr int cmdDVPlaySlowestFwd = 108;
inline constexpr int cmdDVRew = 109;
inline constexpr int cmdDVStop = 110;
inline constexpr int cmdDVFF = 111;
inline constexpr int cmdDVRecordPause = 112;
inline constexpr int cmdDVRecord = 113;
inline constexpr int cmdCaptureSaveAs = 201;
inline constexpr int cmdCaptureNext = 202;
inline constexpr int cmdCapture = 203;
inline constexpr int cmdStopCapture = 204;
inline constexpr int cmdOpenPlayFile = 301;
inline constexpr int cmdReopen = 302;
inline constexpr int cmdOpenRecentCaptureAfterCapture = 303;
inline constexpr int cmdPlay = 304;
inline constexpr int cmdOpenRecentFile = 305;
inline constexpr int cmdOpenRecentCapture = 306;

// List IDs of the program events ("On Start" 31 and "On Close" 32 are in MainCore.h,
// "First Connection" 51 and "No Connections" 52 in connections/ConnectionParts.h).
inline constexpr int cmdListFromPlayToCapture = 41;
inline constexpr int cmdListSwitchOn = 61;
inline constexpr int cmdListSwitchOff = 62;

// An item of the command combo; the two headers have code 0.
struct TCmdComboItem {
    int Code;
    const char *Caption;
    int ImageIndex;
};
inline constexpr int kCmdComboHeaderImage = 15;
extern const std::array<TCmdComboItem, 25> CmdComboItems;
// 0 for the headers and for an index outside the combo.
int CmdIndexToCode(int Index);
// 0 (the "DV commands" header) for a code without an item.
int CmdCodeToIndex(int Code);

// The non-empty items of a list text, split at "," only.
std::vector<std::string> SplitCmdList(std::string_view CmdList);
int CountCmdItems(std::string_view CmdList);
// The item as a whole decimal integer (leading blanks and a sign allowed); nothing when it is
// not one.
std::optional<int32_t> ConvertCmdItem(std::string_view Item);
// "'%s' is not a valid integer value".
std::string CmdItemErrorText(std::string_view Item);

// The actions the commands carry out. The window implements it by forwarding to the pages and
// the play state that own the buttons; a command clicks its button whatever the button's
// enabled state, the handler itself decides whether there is anything to do.
class ICmdActions {
public:
    // 101..113: the transport mode of the command's row of the transport table.
    virtual void SendDVTransportMode(int32_t Mode) = 0;
    virtual void buCaptureSavePrepareClick() = 0; // 201 "Save as"; waits for the preparation
    virtual void buCapturePrepareClick() = 0;     // 202 "Next"; waits for the preparation
    virtual void buCapturePlayClick() = 0;        // 203 "Capture"
    virtual void buCaptureStopClick() = 0;        // 204 "Stop"; waits for the capture's end
    virtual void buOpenStartPlayFileClick() = 0;  // 301 "Open"; waits for the file to open
    virtual void buPlayClick() = 0;               // 304 normal-speed play
    // 302: opens the current play file again (SwitchToPlay); waits for it to open.
    virtual void SwitchToPlay() = 0;
    // 303, 305, 306: makes FileName the play file of no connection, then SwitchToPlay.
    virtual void OpenPlayFile(const std::string &FileName) = 0;
    // FCaptureFileReady: a capture has finished or stopped since a play file was last opened.
    virtual bool CaptureFileReady() = 0;

protected:
    ~ICmdActions() = default;
};

// A list of a command tree.
struct TCmdListNode {
    int ID = 0;
    std::string Name;    // first column: "1".."6", or the event's name
    std::string Caption; // the button's caption; empty for events
    std::string CmdList;
    int Count = 0;
    bool Visible = false; // the button is shown; buttons only
};

// A line of the command view VBLT. An item that is not a number keeps its text, so that
// rebuilding the list writes it back unchanged.
struct TCmdLine {
    int Code = 0;
    std::string Caption;
    int ImageIndex = 0;
    std::string Raw; // the item's text when it is not a number
};

// Tags of the editor buttons.
inline constexpr int kEditAdd = 1;
inline constexpr int kEditUp = 2;
inline constexpr int kEditDown = 3;
inline constexpr int kEditDelete = 4;

class TCmdLists {
public:
    enum class TTree { Buttons, Events };

    // ShowError puts a text in red on the status line.
    TCmdLists(ICmdActions &Actions, std::function<void(const std::string &)> ShowError);

    // --- Running ---
    // Runs the list from item StartIndex (1-based). An item that is not a number stops the run
    // there with its text on the status line; the caller goes on. An event list already
    // running is not fired again inside itself.
    void RunCmdEvent(int ListID, int StartIndex);
    // The last step of each completion handler (capture prepared, capture finished, player
    // opened): the waiting run goes on.
    void Resume();
    bool Pending() const { return FCmdPending; }
    int PendingListID() const { return FCmdListID; }
    int PendingNextIndex() const { return FCmdNextIndex; }

    // --- The trees and their storage ---
    // The six button nodes and the eight event nodes, then the stored lists.
    void InitCmdTrees();
    void LoadCmdSettings();
    // All fourteen lists in one write.
    void SaveCmdSettings() const;

    const std::vector<TCmdListNode> &Nodes(TTree Tree) const;
    TCmdListNode *FindNode(int ListID);
    // The selected node of a tree (-1 none).
    int Selected(TTree Tree) const;
    void Select(TTree Tree, int Row); // VBT_BtChange: VBLT shows its list when it is current
    void Enter(TTree Tree);           // VBT_BtEnter
    TTree CurrentTree() const { return FCurrentCmdTree; }

    // Caption edit (column 1) and Vis toggle of a button node; both save all lists.
    void SetButtonCaption(int Row, const std::string &Caption);
    void ToggleButtonVisible(int Row);
    // Called when a button's caption or visibility changes (loading included).
    std::function<void(const TCmdListNode &)> OnButtonChanged;

    // --- VBLT ---
    const std::vector<TCmdLine> &Lines() const { return FLines; }
    int SelectedLine() const { return FSelectedLine; }
    void SelectLine(int Row) { FSelectedLine = Row; }
    void ShowCmdList(std::string_view CmdList);
    void BuildCmdList(std::string &CmdList, int &Count) const;
    // The four editor buttons by Tag; ComboIndex is the command combo's chosen item (-1 none).
    // Changes the selected node of the current tree and saves all lists.
    void buVBT_AddToVBLTCmdClick(int Tag, int ComboIndex);
    // Called when VBLT or a node changed, to repaint.
    std::function<void()> OnChanged;

private:
    struct RunningGuard;
    std::vector<TCmdListNode> &TreeNodes(TTree Tree);
    void AddCmdLine(int Code, int Index, std::string Raw = {});
    void Changed();

    ICmdActions &FActions;
    std::function<void(const std::string &)> ShowError;
    bool FCmdPending = false;
    int FCmdListID = 0;
    int FCmdNextIndex = 0;
    std::vector<int> FRunning; // event lists being run, innermost last

    std::vector<TCmdListNode> FBt, FEv;
    int FSelBt = -1, FSelEv = -1;
    TTree FCurrentCmdTree = TTree::Buttons;
    std::vector<TCmdLine> FLines;
    int FSelectedLine = -1;
};

} // namespace orvane

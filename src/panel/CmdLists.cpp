/*
 * Holds the command lists run by buttons and program events: each list is a comma-separated string
 * of integer codes stored on a node in one of two trees, button lists or event lists, and loaded
 * from and saved to settings. RunCmdEvent parses a list and sends each code either as a DV
 * transport mode or as an ICmdActions call. A command whose effect completes later stops the run
 * and records where to go on, and Resume continues from there. The editor copies the selected
 * node's list into FLines, edits those lines, then rebuilds and saves the string after each
 * change; OnChanged and OnButtonChanged report updates.
 */
#include "panel/CmdLists.h"

#include "capture/DVTransport.h"
#include "panel/unOrvane_RegUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orvane {

// A table position is the combo index and Code is the list code; code 0 marks a header row. The
// codes are not in ascending order (306, 305, 304), so lookups search by value.
const std::array<TCmdComboItem, 25> CmdComboItems{{
    {0, "DV commands", kCmdComboHeaderImage},
    {101, "DV_Play_Fastest_Rev", 0},
    {102, "DV_Play", 1},
    {103, "DV_Pause", 2},
    {104, "DV_Play_Fastest_Fwd", 3},
    {105, "DV_Play_Slowest_Rev", 4},
    {106, "DV_Step_Rev", 5},
    {107, "DV_Step_Fwd", 6},
    {108, "DV_Play_Slowest_Fwd", 7},
    {109, "DV_Rew", 8},
    {110, "DV_Stop", 9},
    {111, "DV_FF", 10},
    {112, "DV_Record_Pause", 11},
    {113, "DV_Record", 12},
    {0, "Orvane commands", kCmdComboHeaderImage},
    {201, "Capture - Save as dialog", 14},
    {202, "Capture - Next", 14},
    {203, "Capture", 12},
    {204, "Stop capture", 17},
    {301, "Open play file dialog", 13},
    {302, "Reopen", 16},
    {303, "Open recent capture file (after capture only)", 16},
    {306, "Open recent capture file", 16},
    {305, "Open recent file", 16},
    {304, "Play", 1},
}};

int CmdIndexToCode(int Index)
{
    // Out-of-range indexes and header rows both give 0, which callers treat as no command.
    if (Index < 0 || Index >= static_cast<int>(CmdComboItems.size()))
        return 0;
    return CmdComboItems[Index].Code;
}

int CmdCodeToIndex(int Code)
{
    // Code 0 and any code not in the table both map to index 0, the first header row.
    if (Code == 0)
        return 0;
    for (size_t i = 0; i < CmdComboItems.size(); ++i)
        if (CmdComboItems[i].Code == Code)
            return static_cast<int>(i);
    return 0;
}

std::vector<std::string> SplitCmdList(std::string_view CmdList)
{
    std::vector<std::string> items;
    size_t start = 0;
    // Using <= reaches the item after the last comma; empty items are dropped and nothing is
    // trimmed. For example "101,,102," gives {"101","102"}, and an empty string gives no items.
    while (start <= CmdList.size()) {
        size_t end = CmdList.find(',', start);
        if (end == std::string_view::npos)
            end = CmdList.size();
        if (end > start)
            items.emplace_back(CmdList.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

int CountCmdItems(std::string_view CmdList)
{
    // Counts the same non-empty items that RunCmdEvent and ShowCmdList split out.
    return static_cast<int>(SplitCmdList(CmdList).size());
}

std::optional<int32_t> ConvertCmdItem(std::string_view Item)
{
    size_t i = 0;
    // Leading blanks (space and \t through \r) are skipped. The sign is handled here because
    // from_chars does not accept '+', and the whole rest must be digits, so "12 " and "+ 5" are
    // rejected.
    while (i < Item.size() && (Item[i] == ' ' || (Item[i] >= '\t' && Item[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < Item.size() && (Item[i] == '+' || Item[i] == '-'))
        negative = Item[i++] == '-';
    if (i >= Item.size() || !std::isdigit(static_cast<unsigned char>(Item[i])))
        return std::nullopt;
    int64_t value = 0;
    const char *first = Item.data() + i;
    const char *last = Item.data() + Item.size();
    // Parsing into 64 bits lets "-2147483648" read as 2147483648 and still fit after negating. A
    // value too large for 64 bits sets ec and is rejected.
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::string CmdItemErrorText(std::string_view Item)
{
    return "'" + std::string(Item) + "' is not a valid integer value";
}

namespace {

struct TListDef {
    int ID;
    const char *Name;
};
// Button list IDs lie between 11 and 23 and event list IDs between 31 and 62; RunCmdEvent uses ID
// >= 30 to tell events apart.
constexpr TListDef ButtonLists[] = {{11, "1"}, {12, "2"}, {13, "3"},
                                    {21, "4"}, {22, "5"}, {23, "6"}};
constexpr TListDef EventLists[] = {
    {31, "On Start"},
    {32, "On Close"},
    {41, "From Play to Capture"},
    {42, "From Capture to Play"},
    {51, "First Connection"},
    {52, "No Connections"},
    {61, "Switch On"},
    {62, "Switch Off"},
};

} // namespace

struct TCmdLists::RunningGuard {
    std::vector<int> &Running;
    // Pushes on entry and pops on exit, so the running stack stays balanced on every return from
    // the loop. Button lists push 0, so they nest but never block one another.
    RunningGuard(std::vector<int> &R, int ID) : Running(R) { Running.push_back(ID); }
    ~RunningGuard() { Running.pop_back(); }
};

TCmdLists::TCmdLists(ICmdActions &Actions, std::function<void(const std::string &)> ShowError)
    : FActions(Actions), ShowError(std::move(ShowError))
{
}

std::vector<TCmdListNode> &TCmdLists::TreeNodes(TTree Tree)
{
    return Tree == TTree::Buttons ? FBt : FEv;
}

const std::vector<TCmdListNode> &TCmdLists::Nodes(TTree Tree) const
{
    return Tree == TTree::Buttons ? FBt : FEv;
}

TCmdListNode *TCmdLists::FindNode(int ListID)
{
    // Searches the button tree, then the event tree, and returns the first node with that ID.
    for (auto *tree : {&FBt, &FEv})
        for (auto &node : *tree)
            if (node.ID == ListID)
                return &node;
    return nullptr;
}

void TCmdLists::RunCmdEvent(int ListID, int StartIndex)
{
    const TCmdListNode *node = FindNode(ListID);
    if (!node)
        return;
    const bool isEvent = ListID >= 30;
    // An event list's command can fire the same event again (a capture preparation that fails
    // at once switches the mode back and forth); running it inside itself would loop.
    if (isEvent && std::find(FRunning.begin(), FRunning.end(), ListID) != FRunning.end())
        return;
    // A copy: a command may fire lists and the editor may change this one meanwhile.
    const std::vector<std::string> items = SplitCmdList(node->CmdList);
    const int count = static_cast<int>(items.size());
    // StartIndex counts from 1. A start past the end runs nothing and leaves the pending state as
    // it was.
    if (StartIndex < 1)
        StartIndex = 1;
    if (StartIndex > count)
        return;
    RunningGuard running(FRunning, isEvent ? ListID : 0);
    for (int i = StartIndex; i <= count; ++i) {
        const std::string &item = items[i - 1];
        const std::optional<int32_t> code = ConvertCmdItem(item);
        // An item that is not an integer shows the error and ends the run; no resume point is
        // recorded for it.
        if (!code) {
            if (ShowError)
                ShowError(CmdItemErrorText(item));
            return;
        }
        bool waits = false;
        // Codes found in the DV transport table are sent as transport modes. The rest are matched
        // against the Orvane commands, and unknown codes are skipped.
        if (const TDVTransportRow *row = FindDVTransportCommand(*code)) {
            FActions.SendDVTransportMode(static_cast<int32_t>(row->Mode));
        } else {
            switch (*code) {
            case cmdCaptureSaveAs:
                FActions.buCaptureSavePrepareClick();
                waits = true;
                break;
            case cmdCaptureNext:
                FActions.buCapturePrepareClick();
                waits = true;
                break;
            case cmdCapture:
                FActions.buCapturePlayClick();
                break;
            case cmdStopCapture:
                FActions.buCaptureStopClick();
                waits = true;
                break;
            case cmdOpenPlayFile:
                FActions.buOpenStartPlayFileClick();
                waits = true;
                break;
            case cmdReopen:
                FActions.SwitchToPlay();
                waits = true;
                break;
            case cmdOpenRecentCaptureAfterCapture:
                // This command opens the file only when a capture file is ready; otherwise it
                // neither opens nor waits, and the run goes on.
                if (FActions.CaptureFileReady()) {
                    FActions.OpenPlayFile(RegReadString(reg::General, reg::DVCapFile, ""));
                    waits = true;
                }
                break;
            case cmdPlay:
                FActions.buPlayClick();
                break;
            case cmdOpenRecentFile:
                FActions.OpenPlayFile(RegReadString(reg::General, reg::DVFile, ""));
                waits = true;
                break;
            case cmdOpenRecentCapture:
                FActions.OpenPlayFile(RegReadString(reg::General, reg::DVCapFile, ""));
                waits = true;
                break;
            default:
                break;
            }
        }
        // Set last, so that a waiting command overrides whatever a list it fired left.
        if (waits) {
            // Example: with "102,201,110" run from 1, 102 sends a transport mode, then 201 waits
            // and records the next index as 3, which Resume later runs.
            FCmdPending = true;
            FCmdListID = ListID;
            FCmdNextIndex = i + 1;
            return;
        }
        // A command that does not wait clears the flag, so any resume always continues from the
        // most recent waiting command.
        FCmdPending = false;
    }
}

void TCmdLists::Resume()
{
    // The resumed run sets or clears the pending state again in the same way.
    if (FCmdPending)
        RunCmdEvent(FCmdListID, FCmdNextIndex);
}

// --- Trees and storage ---

void TCmdLists::InitCmdTrees()
{
    FBt.clear();
    FEv.clear();
    for (const auto &def : ButtonLists)
        FBt.push_back({def.ID, def.Name, def.Name, {}, 0, false});
    for (const auto &def : EventLists)
        FEv.push_back({def.ID, def.Name, {}, {}, 0, false});
    FSelBt = 0;
    LoadCmdSettings();
}

void TCmdLists::LoadCmdSettings()
{
    for (auto &node : FBt) {
        const std::string section = reg::CmdButtonsSection(node.ID);
        node.Caption = RegReadString(section, reg::Caption, node.Caption);
        node.Visible = RegReadBool(section, reg::Visible, node.Visible);
        node.CmdList = RegReadString(section, reg::CmdList, node.CmdList);
        // The count is always worked out from the loaded string, not read from settings.
        node.Count = CountCmdItems(node.CmdList);
        if (OnButtonChanged)
            OnButtonChanged(node);
    }
    FSelBt = FBt.empty() ? -1 : 0;
    for (auto &node : FEv) {
        node.CmdList = RegReadString(reg::CmdEventsSection(node.ID), reg::CmdList, node.CmdList);
        node.Count = CountCmdItems(node.CmdList);
    }
    FSelEv = FEv.empty() ? -1 : 0;
    // Makes the button tree current and shows its first list in the editor.
    Enter(TTree::Buttons);
}

void TCmdLists::SaveCmdSettings() const
{
    RegBatch batch;
    for (const auto &node : FBt) {
        const std::string section = reg::CmdButtonsSection(node.ID);
        RegWriteString(section, reg::Caption, node.Caption);
        RegWriteBool(section, reg::Visible, node.Visible);
        RegWriteString(section, reg::CmdList, node.CmdList);
    }
    for (const auto &node : FEv)
        RegWriteString(reg::CmdEventsSection(node.ID), reg::CmdList, node.CmdList);
}

int TCmdLists::Selected(TTree Tree) const
{
    return Tree == TTree::Buttons ? FSelBt : FSelEv;
}

void TCmdLists::Select(TTree Tree, int Row)
{
    const auto &nodes = Nodes(Tree);
    // A row out of range becomes -1, meaning no selection, and the editor then shows an empty
    // list.
    const int row = (Row >= 0 && Row < static_cast<int>(nodes.size())) ? Row : -1;
    (Tree == TTree::Buttons ? FSelBt : FSelEv) = row;
    // The editor only shows the current tree, so selecting in the other tree only records the row.
    if (Tree == FCurrentCmdTree)
        ShowCmdList(row >= 0 ? nodes[row].CmdList : std::string());
}

void TCmdLists::Enter(TTree Tree)
{
    FCurrentCmdTree = Tree;
    Select(Tree, Selected(Tree));
}

void TCmdLists::SetButtonCaption(int Row, const std::string &Caption)
{
    if (Row < 0 || Row >= static_cast<int>(FBt.size()))
        return;
    FBt[Row].Caption = Caption;
    if (OnButtonChanged)
        OnButtonChanged(FBt[Row]);
    // Each caption or visibility change writes every list back to settings.
    SaveCmdSettings();
    Changed();
}

void TCmdLists::ToggleButtonVisible(int Row)
{
    if (Row < 0 || Row >= static_cast<int>(FBt.size()))
        return;
    FBt[Row].Visible = !FBt[Row].Visible;
    if (OnButtonChanged)
        OnButtonChanged(FBt[Row]);
    SaveCmdSettings();
    Changed();
}

// --- VBLT ---

void TCmdLists::AddCmdLine(int Code, int Index, std::string Raw)
{
    // Index must be a valid table position. A non-empty Raw replaces the caption, so an unparsable
    // item shows as its own text with the header image of row 0.
    const TCmdComboItem &item = CmdComboItems[Index];
    TCmdLine line{Code, item.Caption, item.ImageIndex, std::move(Raw)};
    if (!line.Raw.empty())
        line.Caption = line.Raw;
    FLines.push_back(std::move(line));
    FSelectedLine = static_cast<int>(FLines.size()) - 1;
}

void TCmdLists::ShowCmdList(std::string_view CmdList)
{
    FLines.clear();
    FSelectedLine = -1;
    for (const std::string &item : SplitCmdList(CmdList)) {
        // A valid integer missing from the table still keeps its own code, shown under the header
        // row, so BuildCmdList writes it back unchanged.
        if (const auto code = ConvertCmdItem(item))
            AddCmdLine(*code, CmdCodeToIndex(*code));
        else
            AddCmdLine(0, 0, item); // kept as it is, shown by its text
    }
    Changed();
}

void TCmdLists::BuildCmdList(std::string &CmdList, int &Count) const
{
    CmdList.clear();
    for (size_t i = 0; i < FLines.size(); ++i) {
        const TCmdLine &line = FLines[i];
        if (i > 0)
            CmdList += ',';
        // Raw items are written back as they were, and parsed ones as plain decimals, so " 101"
        // becomes "101" after a rebuild. Lines {102, "x"} give "102,x" with a count of 2.
        CmdList += line.Raw.empty() ? std::to_string(line.Code) : line.Raw;
    }
    Count = static_cast<int>(FLines.size());
}

void TCmdLists::buVBT_AddToVBLTCmdClick(int Tag, int ComboIndex)
{
    std::vector<TCmdListNode> &nodes = TreeNodes(FCurrentCmdTree);
    const int sel = Selected(FCurrentCmdTree);
    // With no selected node in the current tree there is nothing to edit.
    if (sel < 0 || sel >= static_cast<int>(nodes.size()))
        return;
    const int lines = static_cast<int>(FLines.size());
    const bool hasLine = FSelectedLine >= 0 && FSelectedLine < lines;
    switch (Tag) {
    case kEditAdd: {
        const int code = CmdIndexToCode(ComboIndex);
        if (code == 0)
            return; // nothing chosen, or a header
        AddCmdLine(code, ComboIndex);
        break;
    }
    case kEditUp:
        if (!hasLine)
            return;
        // Moving the top line up or the bottom line down changes nothing but still rebuilds and
        // saves the list.
        if (FSelectedLine > 0) {
            std::swap(FLines[FSelectedLine], FLines[FSelectedLine - 1]);
            --FSelectedLine;
        }
        break;
    case kEditDown:
        if (!hasLine)
            return;
        if (FSelectedLine + 1 < lines) {
            std::swap(FLines[FSelectedLine], FLines[FSelectedLine + 1]);
            ++FSelectedLine;
        }
        break;
    case kEditDelete:
        if (!hasLine)
            return;
        FLines.erase(FLines.begin() + FSelectedLine);
        // After the last line is deleted the selection moves to the new last line, or to -1 when
        // the list is empty.
        if (FSelectedLine >= static_cast<int>(FLines.size()))
            FSelectedLine = static_cast<int>(FLines.size()) - 1;
        break;
    default:
        return;
    }
    // Writes the edited lines into the selected node before saving, so both settings and later
    // runs use the new list.
    BuildCmdList(nodes[sel].CmdList, nodes[sel].Count);
    SaveCmdSettings();
    Changed();
}

void TCmdLists::Changed()
{
    if (OnChanged)
        OnChanged();
}

} // namespace orvane

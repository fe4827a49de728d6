// The settings file is the user's to edit, and other versions of the program write it: every
// value the program reads back from it is outside input. Whatever the file holds, the command
// lists load, show, rebuild and run (an item that is no number stops its run with a status
// text); the connection-parameter rows load with unique names and save and load back the same;
// the window placement restores or is refused; and the capture name template gives a file name
// or a status text that says what is wrong with it.
//
// Input: the settings file.
#include "capture/CaptureFileName.h"
#include "panel/CmdLists.h"
#include "panel/ConnectionParamsRegStorage.h"
#include "panel/unOrvane_RegUtils.h"

#include <QApplication>
#include <QByteArray>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace orvane;

namespace {

const std::filesystem::path &Folder()
{
    static const std::filesystem::path folder = [] {
        for (const char *base : {"/dev/shm", "/tmp"}) {
            std::string path = std::string(base) + "/orvane-fuzz-XXXXXX";
            if (::mkdtemp(path.data()))
                return std::filesystem::path(path);
        }
        return std::filesystem::path("/tmp");
    }();
    return folder;
}

// Commands carried out as counts; the waiting ones are resumed by the harness.
class Actions : public ICmdActions {
public:
    int calls = 0;
    void SendDVTransportMode(int32_t) override { ++calls; }
    void buCaptureSavePrepareClick() override { ++calls; }
    void buCapturePrepareClick() override { ++calls; }
    void buCapturePlayClick() override { ++calls; }
    void buCaptureStopClick() override { ++calls; }
    void buOpenStartPlayFileClick() override { ++calls; }
    void buPlayClick() override { ++calls; }
    void SwitchToPlay() override { ++calls; }
    void OpenPlayFile(const std::string &) override { ++calls; }
    bool CaptureFileReady() override { return calls % 2 == 0; }
};

void CheckCmdLists()
{
    Actions actions;
    std::string error;
    TCmdLists lists(actions, [&](const std::string &Text) { error = Text; });
    lists.InitCmdTrees();
    for (const TCmdLists::TTree tree : {TCmdLists::TTree::Buttons, TCmdLists::TTree::Events}) {
        for (const TCmdListNode &node : lists.Nodes(tree)) {
            if (node.Count != CountCmdItems(node.CmdList))
                std::abort();
            // Shown and rebuilt, a list keeps its items; rebuilt again, it stays the same.
            lists.ShowCmdList(node.CmdList);
            std::string once, twice;
            int onceCount = 0, twiceCount = 0;
            lists.BuildCmdList(once, onceCount);
            lists.ShowCmdList(once);
            lists.BuildCmdList(twice, twiceCount);
            if (once != twice || onceCount != node.Count || twiceCount != onceCount)
                std::abort();
        }
    }
    for (const TCmdLists::TTree tree : {TCmdLists::TTree::Buttons, TCmdLists::TTree::Events}) {
        for (const TCmdListNode &node : std::vector<TCmdListNode>(lists.Nodes(tree))) {
            error.clear();
            lists.RunCmdEvent(node.ID, 1);
            // Each completion resumes the run; a list whose last command waits stays waiting
            // one past its end, so the completions are counted, not waited for.
            for (int resumes = 0; lists.Pending() && resumes <= node.Count; ++resumes)
                lists.Resume();
            if (!error.empty() && error.find("is not a valid integer value") == std::string::npos)
                std::abort();
        }
    }
}

void CheckConnectionRows()
{
    TConnectionParamsRegStorage storage;
    TConnectionParamsTable table;
    storage.LoadConnectionParams(table, 40, 3);
    for (size_t i = 0; i < table.Count(); ++i) {
        size_t first = 0;
        if (!table.FindConnectionParams(table.Row(i).Name, &first) || first != i)
            std::abort(); // names are unique
        for (int column = 0; column < pcCount; ++column)
            (void)table.Text(i, column);
    }
    storage.SaveConnectionParams(table);
    TConnectionParamsTable again;
    storage.LoadConnectionParams(again, 40, 3);
    if (again.Rows() != table.Rows())
        std::abort();
}

// As the main window restores its placement: the stored text is base64 of Qt's geometry.
void CheckPlacement()
{
    static int argc = 1;
    static char name[] = "fuzz_stored_settings", *argv[] = {name, nullptr};
    static QApplication *app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv); // kept for the process
    }();
    static QWidget *window = new QWidget;
    (void)app;
    const std::string b64 = RegReadString(reg::General, "WindowPlacement", "");
    if (!b64.empty())
        window->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(b64)));
}

// The default capture folder and name as the options page loads them. A folder that would lead
// out of the scratch folder is kept inside it, since naming creates the folders.
void CheckCaptureName()
{
    const std::filesystem::path videos = Folder() / "videos";
    TCaptureNameInputs in;
    in.DefCapFolder = RegReadString(
        reg::General, reg::ControlValueName("edDefCapFolder", reg::ControlKind::Edit), "Capture");
    in.DefCapName = RegReadString(
        reg::General, reg::ControlValueName("edDefCapName", reg::ControlKind::Edit), "DV");
    in.VideoFolder = videos.string();
    while (!in.DefCapFolder.empty() && in.DefCapFolder.front() == '/')
        in.DefCapFolder.erase(0, 1);
    for (size_t at; (at = in.DefCapFolder.find("..")) != std::string::npos;)
        in.DefCapFolder.replace(at, 2, "__");
    in.DefCapFolder = in.DefCapFolder.substr(0, 512);
    const TCaptureNameResult result = MakeCaptureFileName(in);
    if (result.FileName.rfind(videos.string() + "/", 0) != 0)
        std::abort();
    if (result.Ok != result.StatusText.empty() ||
        (!result.Ok && result.StatusText.rfind(kStatusInvalidPath, 0) != 0 &&
         result.StatusText.rfind(kStatusInvalidFileName, 0) != 0))
        std::abort();
    std::error_code ec;
    std::filesystem::remove_all(videos, ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CloseSettingsRegistry(); // the store before saves its file now, not over this input
    const std::filesystem::path file = Folder() / "settings.conf";
    FILE *f = std::fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    UseSettingsFolder(Folder());
    CheckCmdLists();
    CheckConnectionRows();
    CheckPlacement();
    CheckCaptureName();
    // Saved now: the store's writer thread is idle, not holding memory in flight, when the
    // input ends and its allocations are checked for leaks.
    SettingsRegistry().Flush();
    return 0;
}

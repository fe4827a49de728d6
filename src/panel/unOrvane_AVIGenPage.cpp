/*
 * Reads a DV file's length and frame rate off the loop's thread and starts a special AVI
 * generation from them. A chosen source goes through GetAVIGenInfoFromFile, which stamps a request
 * with a new FInfoSeq and hands it to InfoWorker under FLock. The worker stores its answer in
 * FResult and posts TAVIGenInfo to FInfoWnd, so OnInfoDone runs on the loop's thread, drops
 * answers for older requests and applies the newest. A Make asked for while that answer is pending
 * waits in FPendingMake and is started from OnInfoDone. The running TAVIGen2 reports through
 * WMAVIGenProgress and WMAVIGenDone.
 */
#include "panel/unOrvane_AVIGenPage.h"

#include "engine/unOrvane_DSF_Util.h"
#include "engine/unOrvane_DSF_Util_Media.h"
#include "engine/unOrvane_DSF_Util_Window.h"
#include "panel/unOrvane_RegUtils.h"
#include "panel/unOrvane_Status.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The info worker's answer (in FResult), posted to the page's own window.
struct TAVIGenInfo {
    // The only message FInfoWnd's handler acts on; it carries no data, and the answer itself waits
    // in FResult.
    static constexpr uint32_t Msg = WM_USER + 1;
};

// Saving only touches the file itself; none of the host's answers is needed.
class TNoHost final : public ILinkedProjectHost {
public:
    // Every answer is false or empty and SetTCStartForDVFile does nothing, so TLinkedProjectFile
    // gets nothing from this host.
    bool GetSelectedConnection(TSelectedConnection &) override { return false; }
    std::string PlayFile() override { return {}; }
    void SetTCStartForDVFile(const std::string &, RefTime) override {}
};

// True for any existing non-folder, FIFOs and devices included; false for an empty name or one
// that stat cannot read.
bool FileExists(const std::string &Name)
{
    struct stat st {};
    return !Name.empty() && ::stat(Name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Stricter than FileExists: only regular files pass, so the info worker never reads from a FIFO or
// a device.
bool IsRegularFile(const std::string &Name)
{
    struct stat st {};
    return ::stat(Name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Examples: "/a/b.dv" gives "/a", "/b.dv" gives "/", and "b.dv" gives an empty string, which
// CanReplace reads as the current folder.
std::string FolderOf(const std::string &Name)
{
    const size_t slash = Name.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : Name.substr(0, slash);
}

// An absolute path with "." and ".." resolved, links kept.
std::string ExpandFileName(const std::string &Name)
{
    // fs::absolute resolves against the current directory; on any error the name comes back
    // unchanged.
    std::error_code ec;
    const fs::path p = fs::absolute(Name, ec);
    return ec ? Name : p.lexically_normal().string();
}

// A file at Name may be replaced when it is not a folder and its folder takes new entries.
bool CanReplace(const std::string &Name)
{
    struct stat st {};
    // A name that stat cannot read counts as replaceable without its folder being checked.
    if (::stat(Name.c_str(), &st) != 0)
        return true;
    if (S_ISDIR(st.st_mode))
        return false;
    const std::string folder = FolderOf(Name);
    // Write and search rights on the folder are what creating or replacing an entry in it needs.
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

TAVIGenPage::TAVIGenPage(IAVIGenView &View, MessageLoop &Loop, HWND Gen)
    : View(View), Loop(Loop), FGenWnd(Gen)
{
    // The handler runs on the loop's thread, so OnInfoDone and every view call it makes stay off
    // the worker.
    FInfoWnd = Loop.CreateWindow([this](const Message &M) {
        if (M.As<TAVIGenInfo>())
            OnInfoDone();
    });
    // Started only after FInfoWnd exists, because the worker posts to it.
    FWorker = std::thread([this] { InfoWorker(); });
}

TAVIGenPage::~TAVIGenPage()
{
    {
        // FStop is set under FLock so the worker cannot miss it between testing its predicate and
        // going to sleep.
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    // The worker is joined before its window is destroyed, so no answer is ever posted to a window
    // that is gone.
    FWorker.join();
    Loop.DestroyWindow(FInfoWnd);
    FAVIGen.reset(); // breaks a running generation and waits for it
}

void TAVIGenPage::InfoWorker()
{
    std::unique_lock lock(FLock);
    for (;;) {
        // Wakes for a stop or a request; a stop wins even when a request is waiting.
        FWake.wait(lock, [&] { return FStop || FRequest; });
        if (FStop)
            return;
        // The request is taken out so that a newer one, stored while this file is read, starts the
        // next round.
        InfoResult info = *FRequest;
        FRequest.reset();
        // Unlocked during the read so GetAVIGenInfoFromFile never waits on a slow file.
        lock.unlock();
        // A FIFO or a device would block the read for as long as nobody writes to it.
        if (IsRegularFile(info.FileName))
            info.Ok = GetVideoFileInfo(info.FileName, info.Duration, info.Rate);
        lock.lock();
        // Overwrites any answer OnInfoDone has not yet taken, so only the newest is kept; the
        // extra post then finds FResult empty.
        FResult = std::move(info);
        PostMessage(FInfoWnd, TAVIGenInfo{});
    }
}

void TAVIGenPage::buAVIGenOpenClick()
{
    // The dialog starts at the last opened file; cancelling leaves both that name and the source
    // unchanged.
    std::string name = FOpenFileName;
    if (!View.RunOpenDialog(name))
        return;
    FOpenFileName = name;
    SetAVIGenSourceFile(name);
}

void TAVIGenPage::buAVIGenRecentPlayClick()
{
    // A missing stored name reads as "", which GetAVIGenInfoFromFile reports as an empty file
    // name; the capture button below works the same way.
    SetAVIGenSourceFile(RegReadString(reg::General, reg::DVFile, ""));
}

void TAVIGenPage::buAVIGenRecentCaptureClick()
{
    SetAVIGenSourceFile(RegReadString(reg::General, reg::DVCapFile, ""));
}

void TAVIGenPage::edAVIGenDVAVIButtonClick()
{
    // Unlike Open, this only sets the DV file's text: no info is read and the save name is not
    // rebuilt.
    std::string name;
    if (!View.RunOpenDialog(name))
        return;
    FOpenFileName = name;
    View.SetDVAVIText(name);
}

void TAVIGenPage::SetAVIGenSourceFile(const std::string &FileName)
{
    // Info is only requested here; its answer arrives later through OnInfoDone, after the view
    // already shows the new name and project.
    GetAVIGenInfoFromFile(FileName);
    View.SetDVAVIText(FileName);
    View.SetProjectName(ExtractFileName(FileName));
    FSaveFileName = MakeSpecialAVIName(FileName);
}

void TAVIGenPage::GetAVIGenInfoFromFile(const std::string &FileName)
{
    View.SetStatus(stOK, "");
    // Bumped even for an empty name, so an answer for the previous file is dropped as well.
    ++FInfoSeq; // any answer still on its way is for an older request
    if (FileName.empty()) {
        FInfoPending = false;
        FInfoOk = false;
        View.SetStatus(stError, std::string(status::EmptyFileName));
        return;
    }
    FInfoPending = true;
    // FInfoOk stays false until ApplyInfo accepts the new answer, so a waiting Make never goes on
    // with the old file's length.
    FInfoOk = false;
    {
        std::lock_guard lock(FLock);
        FRequest = InfoResult{FInfoSeq, FileName};
    }
    FWake.notify_all();
}

void TAVIGenPage::OnInfoDone()
{
    std::optional<InfoResult> info;
    {
        std::lock_guard lock(FLock);
        info.swap(FResult);
    }
    // An empty FResult means an earlier post already delivered the newest answer; a Seq other than
    // FInfoSeq belongs to a file since replaced.
    if (!info || info->Seq != FInfoSeq)
        return;
    FInfoPending = false;
    ApplyInfo(*info);
    if (FPendingMake) {
        // Copied and cleared before StartMake, so a failure there leaves no Make waiting.
        const PendingMake make = *FPendingMake;
        FPendingMake.reset();
        // A Make that waited for this file's length goes on only with that length.
        if (make.NeedsInfo && !FInfoOk) {
            View.SetGenerating(false);
            return;
        }
        View.SetStatus(stOK, std::string(status::CreatingSpecialAvi));
        StartMake(make.FileName);
    }
}

void TAVIGenPage::ApplyInfo(const InfoResult &Info)
{
    FInfoOk = false;
    if (!Info.Ok) {
        View.SetStatus(stError, status::CantGetInfo(Info.FileName));
        return;
    }
    TDVStandard standard;
    // A standard is chosen only when the rate matches the PAL or NTSC FPS exactly.
    if (Info.Rate == DVStandards[stdPAL].FPS) {
        standard = stdPAL;
    } else if (Info.Rate == DVStandards[stdNTSC].FPS) {
        standard = stdNTSC;
    } else {
        // Counted in frames of the file's own rate; a rate of 0 counts PAL frames.
        View.SetTimeText(RefTimeToTimecodeStr(stdPAL, Info.Duration, Info.Rate));
        View.SetStatus(stError, status::UnsupportedFPS(Info.FileName, Info.Rate));
        return;
    }
    View.SetTimeText(RefTimeToTimecodeStr(standard, Info.Duration, 0));
    // Index 0 is PAL and 1 NTSC, the same mapping StartMake reads back.
    View.SetFPSIndex(standard == stdPAL ? 0 : 1);
    View.SetStatus(stOK, std::string(status::OK));
    FInfoOk = true;
}

std::string TAVIGenPage::MakeSpecialAVIName(const std::string &DVFile)
{
    const std::string pattern = View.Pattern();
    const std::string base = StripFileExt(ExtractFileName(DVFile));
    std::string result;
    for (char c : pattern) {
        if (c == '*')
            result += base;
        else
            result += c;
    }
    std::string clean;
    for (char c : result)
        if (std::string_view("\\/:?\"<>|").find(c) == std::string_view::npos)
            clean += c;
    return clean;
}

void TAVIGenPage::edDefSpAviNameChange()
{
    // Rebuilt from the DV file text the view shows now, not from the last source that was set.
    FSaveFileName = MakeSpecialAVIName(View.DVAVIText());
}

std::string TAVIGenPage::edAVIGenProjectNameAfterDialog(const std::string &Name)
{
    return ExtractFileName(Name);
}

// True when a generation has started or is waiting for file info; false when one is already
// running or the save dialog was cancelled.
bool TAVIGenPage::buAVIGenMakeClick()
{
    if (Running()) {
        View.SetStatus(stOK, std::string(status::CreatingSpecialAvi));
        return false;
    }
    std::string fileName = FSaveFileName;
    if (!View.RunSaveDialog(fileName, FolderOf(View.DVAVIText())))
        return false;
    FSaveFileName = fileName;
    // The dialog ran the event loop: a generation may have started meanwhile.
    if (Running())
        return false;
    View.SetStatus(stOK, std::string(status::CreatingSpecialAvi));
    if (FInfoPending) {
        // The time and rate are still being read; Make goes on when they are there.
        FPendingMake = PendingMake{fileName, true};
        View.SetGenerating(true);
        return true;
    }
    StartMake(fileName);
    return true;
}

void TAVIGenPage::StartMake(const std::string &FileName)
{
    // Any FPS index other than 0 means NTSC.
    const TDVStandard standard = View.FPSIndex() != 0 ? stdNTSC : stdPAL;
    const std::string projectName = View.ProjectName();
    std::string dvFile = View.DVAVIText();
    // Checked at start time, because the file may have gone since it was chosen.
    if (!FileExists(dvFile)) {
        View.SetStatus(stError, std::string(status::DVFileNotExists));
        View.SetGenerating(false);
        return;
    }
    // The earlier file stays until the new one replaces it complete.
    if (!CanReplace(FileName)) {
        View.SetStatus(stError, status::CantOverride(FileName));
        View.SetGenerating(false);
        return;
    }
    // Made absolute before it is handed on, so the path no longer depends on the current
    // directory.
    dvFile = ExpandFileName(dvFile);
    // The length is read back from the view's time text, which ApplyInfo sets.
    const RefTime time = UnsignedTimecodeStrToRefTime(View.TimeText(), standard);
    View.SetProgress(0);
    FAVIGen = std::make_unique<TAVIGen2>(FileName, dvFile, time, standard, FGenWnd, kProgressMax,
                                         [dvFile, projectName](const std::string &) {
                                             // One static host serves every call, because the
                                             // callback has no host of its own to hand
                                             // TLinkedProjectFile.
                                             static TNoHost host;
                                             TLinkedProjectFile(host).SaveLinkedProjectConfig(
                                                 dvFile, projectName, "", true, false, true);
                                         });
    View.SetGenerating(true);
}

void TAVIGenPage::buAVIGenBreakClick()
{
    // A running generation is only asked to stop; its end still arrives through WMAVIGenDone,
    // which clears it.
    if (FAVIGen) {
        FAVIGen->Break();
        return;
    }
    // With no generator, Break cancels a Make that is waiting for file info.
    if (FPendingMake) {
        FPendingMake.reset();
        View.SetStatus(stOK, "");
        View.SetGenerating(false);
    }
}

void TAVIGenPage::WMAVIGenProgress(int32_t Position)
{
    View.SetProgress(Position);
}

void TAVIGenPage::WMAVIGenDone(bool Generated)
{
    // Both are read before the reset below destroys the generator.
    const bool broken = !Generated && FAVIGen && FAVIGen->BreakAsked();
    const std::string why = FAVIGen ? FAVIGen->ErrorText() : std::string();
    FAVIGen.reset(); // it has posted its last message; this only joins its thread
    View.SetGenerating(false);
    View.SetProgress(0);
    if (Generated)
        View.SetStatus(stOK, std::string(status::SpecialAviDone));
    else if (broken)
        View.SetStatus(stOK, ""); // the user's own Break: nothing failed
    else if (!why.empty())
        View.SetStatus(stError, status::CantMakeSpecialAviBecause(why));
    else
        View.SetStatus(stError, std::string(status::CantMakeSpecialAvi));
}

bool TAVIGenPage::HasSpecialAVI(const std::string &DVFile)
{
    TNoHost host;
    // Asked of TLinkedProjectFile with a host that answers nothing.
    return TLinkedProjectFile(host).HasSpecialAVI(DVFile);
}

void TAVIGenPage::AskMakeSpecialAVI(const std::string &DVFile)
{
    // A missing file or a folder raises no question.
    if (!FileExists(DVFile))
        return;
    std::string projectName = ExtractFileName(DVFile);
    if (!View.AskForSpecAVI(projectName))
        return;
    const std::string dvFile = ExpandFileName(DVFile);
    SetAVIGenSourceFile(dvFile);
    // Set after SetAVIGenSourceFile, which put in the file's own name, so the name typed in the
    // question wins.
    View.SetProjectName(projectName);
    // The file's info was only just requested, so this Make waits in FPendingMake unless the
    // answer arrived while the save dialog ran.
    buAVIGenMakeClick();
}

} // namespace orvane

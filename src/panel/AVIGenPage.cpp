/*
 * Drives the special AVI page: choosing a DV source, reading its duration and frame rate off the
 * main thread, proposing the output name from a pattern, and starting or breaking a TAVIGen2
 * generation. GetAVIGenInfoFromFile hands a request to InfoWorker through FRequest. The worker
 * leaves its answer in FResult and posts to FInfoWnd, whose handler runs OnInfoDone on the main
 * thread; there an answer counts only if its Seq still equals FInfoSeq. A Make clicked while the
 * info is pending waits in FPendingMake and is started from OnInfoDone. WMAVIGenDone must be given
 * the generator's done message so that it releases the generator and sets the final status.
 */
#include "panel/AVIGenPage.h"

#include "engine/unOrvane_DSF_Util.h"
#include "engine/unOrvane_DSF_Util_Media.h"
#include "engine/unOrvane_DSF_Util_Window.h"
#include "panel/StatusColour.h"
#include "panel/unOrvane_RegUtils.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The info worker's answer (in FResult), posted to the page's own window.
struct TAVIGenInfo {
    static constexpr uint32_t Msg = WM_USER + 1;
};

// Saving only touches the file itself; none of the host's answers is needed.
class TNoHost final : public ILinkedProjectHost {
public:
    bool GetSelectedConnection(TSelectedConnection &) override { return false; }
    std::string PlayFile() override { return {}; }
    void SetTCStartForDVFile(const std::string &, RefTime) override {}
};

bool FileExists(const std::string &Name)
{
    struct stat st {};
    // An empty name fails before stat is called; anything that exists and is not a folder passes,
    // FIFOs and devices included, unlike IsRegularFile.
    return !Name.empty() && ::stat(Name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string &Name)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as one.
    return ::stat(Name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FolderOf(const std::string &Name)
{
    // Examples: "a/b.avi" gives "a", "/b.avi" gives "/", and "b.avi" gives the empty string,
    // meaning no folder.
    const size_t slash = Name.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : Name.substr(0, slash);
}

// An absolute path with "." and ".." resolved, links kept.
std::string ExpandFileName(const std::string &Name)
{
    std::error_code ec;
    const fs::path p = fs::absolute(Name, ec);
    // On any error Name comes back unchanged; otherwise "/v/./x/../c.avi", for example, becomes
    // "/v/c.avi" without touching the disk.
    return ec ? Name : p.lexically_normal().string();
}

// A file at Name may be replaced when it is not a folder and its folder takes new entries.
bool CanReplace(const std::string &Name)
{
    struct stat st {};
    // Any stat failure, a missing file included, counts as replaceable; only an existing folder,
    // or a folder lacking write and search rights, refuses.
    if (::stat(Name.c_str(), &st) != 0)
        return true;
    if (S_ISDIR(st.st_mode))
        return false;
    const std::string folder = FolderOf(Name);
    // An empty folder stands for the current directory; creating or renaming an entry needs both
    // write and search permission on it.
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

TAVIGenPage::TAVIGenPage(IAVIGenView &View, MessageLoop &Loop, HWND Gen)
    : FView(View), FLoop(Loop), FGenWnd(Gen)
{
    // The handler reacts only to TAVIGenInfo notices and runs OnInfoDone on the loop's thread.
    FInfoWnd = Loop.CreateWindow([this](const Message &M) {
        if (M.As<TAVIGenInfo>())
            OnInfoDone();
    });
    // Started last in the constructor because the worker posts to FInfoWnd.
    FWorker = std::thread([this] { InfoWorker(); });
}

TAVIGenPage::~TAVIGenPage()
{
    {
        // Set under the lock so the worker's wait predicate cannot miss it.
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    // May wait for a GetVideoFileInfo call in progress; after the join nothing can post to
    // FInfoWnd, so it can be destroyed next.
    FWorker.join();
    FLoop.DestroyWindow(FInfoWnd);
    FAVIGen.reset(); // breaks a running generation and waits for it
}

// Serves one request at a time: if several arrive before it wakes, only the last is left in
// FRequest to be read.
void TAVIGenPage::InfoWorker()
{
    std::unique_lock lock(FLock);
    for (;;) {
        FWake.wait(lock, [&] { return FStop || FRequest; });
        if (FStop)
            return;
        InfoResult info = *FRequest;
        FRequest.reset();
        // Unlocked during the read so the main thread can queue a newer request meanwhile.
        lock.unlock();
        // A FIFO or a device would block the read for as long as nobody writes to it.
        if (IsRegularFile(info.FileName))
            info.Ok = GetVideoFileInfo(info.FileName, info.Duration, info.Rate);
        lock.lock();
        // Replaces any result not yet taken; OnInfoDone drops stale ones by Seq.
        FResult = std::move(info);
        // Each answer posts a notice, so a later notice may find FResult already swapped out,
        // which OnInfoDone tolerates.
        PostMessage(FInfoWnd, TAVIGenInfo{});
    }
}

void TAVIGenPage::buAVIGenOpenClick()
{
    // The dialog opens at the last chosen name; a cancel leaves FOpenFileName and the page
    // untouched.
    std::string name = FOpenFileName;
    if (!FView.RunOpenDialog(name))
        return;
    FOpenFileName = name;
    SetAVIGenSourceFile(name);
}

void TAVIGenPage::buAVIGenRecentPlayClick()
{
    // An unset value gives an empty name, which GetAVIGenInfoFromFile reports as an error.
    SetAVIGenSourceFile(RegReadString(reg::General, reg::DVFile, ""));
}

void TAVIGenPage::buAVIGenRecentCaptureClick()
{
    SetAVIGenSourceFile(RegReadString(reg::General, reg::DVCapFile, ""));
}

void TAVIGenPage::edAVIGenDVAVIButtonClick()
{
    // Starts from an empty name and only sets the text: no info read and no new proposed save name
    // follow.
    std::string name;
    if (!FView.RunOpenDialog(name))
        return;
    FOpenFileName = name;
    FView.SetDVAVIText(name);
}

void TAVIGenPage::SetAVIGenSourceFile(const std::string &FileName)
{
    // The request goes out first; the fields below are filled at once, while the length and rate
    // arrive later.
    GetAVIGenInfoFromFile(FileName);
    FView.SetDVAVIText(FileName);
    FView.SetProjectName(ExtractFileName(FileName));
    FSaveFileName = MakeSpecialAVIName(FileName);
}

void TAVIGenPage::GetAVIGenInfoFromFile(const std::string &FileName)
{
    FView.SetStatus(stOK, "");
    ++FInfoSeq; // any answer still on its way is for an older request
    if (FileName.empty()) {
        // Nothing will answer, so a Make is not parked; StartMake's existence check then reports
        // the empty name.
        FInfoPending = false;
        FInfoOk = false;
        FView.SetStatus(stError, std::string(status::EmptyFileName));
        return;
    }
    FInfoPending = true;
    FInfoOk = false;
    {
        std::lock_guard lock(FLock);
        // Overwrites a request the worker has not taken yet.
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
    // A stale answer leaves FInfoPending set, since the newest request is still out.
    if (!info || info->Seq != FInfoSeq)
        return;
    FInfoPending = false;
    ApplyInfo(*info);
    if (FPendingMake) {
        const PendingMake make = *FPendingMake;
        FPendingMake.reset();
        // A Make that waited for this file's length goes on only with that length.
        if (make.NeedsInfo && !FInfoOk) {
            FView.SetGenerating(false);
            return;
        }
        FView.SetStatus(stOK, std::string(status::CreatingSpecialAvi));
        // FileName is the name chosen in the save dialog when the Make was parked.
        StartMake(make.FileName);
    }
}

void TAVIGenPage::ApplyInfo(const InfoResult &Info)
{
    // Cleared first so each early return leaves the info marked unusable.
    FInfoOk = false;
    if (!Info.Ok) {
        FView.SetStatus(stError, status::CantGetInfo(Info.FileName));
        return;
    }
    TDVStandard standard;
    // An exact floating-point comparison with each standard's FPS; any other rate is unsupported.
    if (Info.Rate == DVStandards[stdPAL].FPS) {
        standard = stdPAL;
    } else if (Info.Rate == DVStandards[stdNTSC].FPS) {
        standard = stdNTSC;
    } else {
        // Counted in frames of the file's own rate; a rate of 0 counts PAL frames.
        FView.SetTimeText(RefTimeToTimecodeStr(stdPAL, Info.Duration, Info.Rate));
        FView.SetStatus(stError, status::UnsupportedFPS(Info.FileName, Info.Rate));
        return;
    }
    // A known standard goes with a rate of 0, unlike the unsupported case above, which passes the
    // file's own rate.
    FView.SetTimeText(RefTimeToTimecodeStr(standard, Info.Duration, 0));
    FView.SetFPSIndex(standard == stdPAL ? 0 : 1);
    FView.SetStatus(stOK, std::string(status::OK));
    FInfoOk = true;
}

// Example: with the pattern "*_sp.avi" and DVFile "/v/clip.avi", if StripFileExt leaves "clip",
// the result is "clip_sp.avi"; every '*' is replaced, and an empty pattern gives an empty name.
std::string TAVIGenPage::MakeSpecialAVIName(const std::string &DVFile)
{
    const std::string pattern = FView.Pattern();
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
    // Overwrites any name picked in an earlier save dialog.
    FSaveFileName = MakeSpecialAVIName(FView.DVAVIText());
}

std::string TAVIGenPage::edAVIGenProjectNameAfterDialog(const std::string &Name)
{
    return ExtractFileName(Name);
}

bool TAVIGenPage::buAVIGenMakeClick()
{
    // Running also covers a Make parked while the info is read.
    if (Running()) {
        FView.SetStatus(stOK, std::string(status::CreatingSpecialAvi));
        return false;
    }
    std::string fileName = FSaveFileName;
    // Opens in the DV file's folder with the proposed name.
    if (!FView.RunSaveDialog(fileName, FolderOf(FView.DVAVIText())))
        return false;
    FSaveFileName = fileName;
    // The dialog ran the event loop: a generation may have started meanwhile.
    if (Running())
        return false;
    FView.SetStatus(stOK, std::string(status::CreatingSpecialAvi));
    if (FInfoPending) {
        // The time and rate are still being read; Make goes on when they are there.
        FPendingMake = PendingMake{fileName, true};
        // Break becomes enabled, so buAVIGenBreakClick can drop the parked Make.
        FView.SetGenerating(true);
        return true;
    }
    StartMake(fileName);
    return true;
}

void TAVIGenPage::StartMake(const std::string &FileName)
{
    // Any non-zero index means NTSC.
    const TDVStandard standard = FView.FPSIndex() != 0 ? stdNTSC : stdPAL;
    const std::string projectName = FView.ProjectName();
    std::string dvFile = FView.DVAVIText();
    // The DV file is checked when the Make starts, not when it was chosen.
    if (!FileExists(dvFile)) {
        FView.SetStatus(stError, std::string(status::DVFileNotExists));
        FView.SetGenerating(false);
        return;
    }
    // The earlier file stays until the new one replaces it complete.
    if (!CanReplace(FileName)) {
        FView.SetStatus(stError, status::CantOverride(FileName));
        FView.SetGenerating(false);
        return;
    }
    // Expanded after the check; a relative text is resolved against the process's working
    // directory.
    dvFile = ExpandFileName(dvFile);
    // The time comes from the field as shown, so a user's edit counts.
    const RefTime time = UnsignedTimecodeStrToRefTime(FView.TimeText(), standard);
    FView.SetProgress(0);
    // Written by the generator thread before it posts WM_AVIGENDONE, read on its arrival.
    auto notStored = std::make_shared<std::string>();
    // The page keeps its reference for WMAVIGenDone; the lambda's copy keeps the string alive on
    // the generator's thread.
    FNotStored = notStored;
    FAVIGen = std::make_unique<TAVIGen2>(FileName, dvFile, time, standard, FGenWnd, kProgressMax,
                                         [dvFile, projectName, notStored](const std::string &) {
                                             // One host serves all generations; it holds no state.
                                             static TNoHost host;
                                             // notStored.get() is handed over to receive why the
                                             // project file was not stored.
                                             TLinkedProjectFile(host).SaveLinkedProjectConfig(
                                                 dvFile, projectName, "", true, false, true,
                                                 notStored.get());
                                         });
    FView.SetGenerating(true);
}

void TAVIGenPage::buAVIGenBreakClick()
{
    // A running generation is only asked to stop; WMAVIGenDone releases it when its done message
    // arrives.
    if (FAVIGen) {
        FAVIGen->Break();
        return;
    }
    if (FPendingMake) {
        // A parked Make is dropped at once; its info answer still arrives and is applied, but
        // starts nothing.
        FPendingMake.reset();
        FView.SetStatus(stOK, "");
        FView.SetGenerating(false);
    }
}

void TAVIGenPage::WMAVIGenProgress(int32_t Position)
{
    FView.SetProgress(Position);
}

void TAVIGenPage::WMAVIGenDone(bool Generated)
{
    // Read before the reset below, which destroys the generator.
    const bool broken = !Generated && FAVIGen && FAVIGen->BreakAsked();
    const std::string why = FAVIGen ? FAVIGen->ErrorText() : std::string();
    FAVIGen.reset(); // it has posted its last message; this only joins its thread
    // Read after the reset, which joined the generator's thread, so its write is finished.
    const std::string notStored = FNotStored ? *FNotStored : std::string();
    FNotStored.reset();
    FView.SetGenerating(false);
    FView.SetProgress(0);
    // In order: a made file whose project file was not stored is still an error; then come
    // success, the user's Break, a failure with a reason, and one without.
    if (Generated && !notStored.empty())
        FView.SetStatus(stError, status::SpecialAviDoneProjectNotStored(notStored));
    else if (Generated)
        FView.SetStatus(stOK, std::string(status::SpecialAviDone));
    else if (broken)
        FView.SetStatus(stOK, ""); // the user's own Break: nothing failed
    else if (!why.empty())
        FView.SetStatus(stError, status::CantMakeSpecialAviBecause(why));
    else
        FView.SetStatus(stError, std::string(status::CantMakeSpecialAvi));
}

bool TAVIGenPage::HasSpecialAVI(const std::string &DVFile)
{
    // A temporary host serves this one query.
    TNoHost host;
    return TLinkedProjectFile(host).HasSpecialAVI(DVFile);
}

void TAVIGenPage::AskMakeSpecialAVI(const std::string &DVFile)
{
    // A missing file or a folder ends this silently.
    if (!FileExists(DVFile))
        return;
    std::string projectName = ExtractFileName(DVFile);
    if (!FView.AskForSpecAVI(projectName))
        return;
    const std::string dvFile = ExpandFileName(DVFile);
    SetAVIGenSourceFile(dvFile);
    // The user's answer replaces the project name that SetAVIGenSourceFile just set from the file.
    FView.SetProjectName(projectName);
    // Info was just requested, so unless its answer arrives during the save dialog's event loop,
    // the Make is parked until it does; the return value is not used.
    buAVIGenMakeClick();
}

} // namespace orvane

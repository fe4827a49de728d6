// The "Special AVI file" page without its widgets: taking a DV file's length and standard, the
// proposed special AVI name, Make and Break, and the question asked after a capture or an open.
// The program (TOrvaneApp) owns one TAVIGenPage and forwards the page's events to it; the page (or
// a test) is its IAVIGenView.
//
// Everything here runs on the main thread but two pieces of work:
// - the DV file's length and rate are read by a worker thread of TAVIGenPage's own (joined by
//   its destructor); only regular files are read, so a FIFO or a device never stalls it. The
//   result comes back through the message loop; a newer request makes older results void.
// - the special AVI is written by TAVIGen2, which TAVIGenPage owns until WM_AVIGENDONE has been
//   handled (its destructor breaks and waits). The DV file's linked project file gets the
//   project name and the "Generated" mark on the generator's thread once the file is complete.
// A Make while a generation runs is refused.
#pragma once

#include "capture/unOrvane_AviGen2.h"
#include "connections/LinkedProjectFile.h"
#include "engine/StatusKind.h"
#include "platform/desktop/message_loop.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvane {

// The controls and dialogs of the page as the logic sees them.
class IAVIGenView {
public:
    virtual void SetStatus(TStatusKind Kind, const std::string &Text) = 0;
    // edAVIGenTime's text as shown, blanks included ("  :  :  .  " when empty).
    virtual std::string TimeText() = 0;
    virtual void SetTimeText(const std::string &Text) = 0;
    virtual int FPSIndex() = 0; // cbAVIGenFPS: 0 PAL, 1 NTSC
    virtual void SetFPSIndex(int Index) = 0;
    virtual std::string DVAVIText() = 0; // edAVIGenDVAVI
    virtual void SetDVAVIText(const std::string &Text) = 0;
    virtual std::string ProjectName() = 0; // edAVIGenProjectName
    virtual void SetProjectName(const std::string &Text) = 0;
    virtual std::string Pattern() = 0; // edDefSpAviName
    // sdAVIGen: FileName comes in as the proposed name (no folder) and goes out as the chosen
    // full name; Folder is where the dialog opens. False when cancelled.
    virtual bool RunSaveDialog(std::string &FileName, const std::string &Folder) = 0;
    // odAVIGen, FileName in and out as above. False when cancelled.
    virtual bool RunOpenDialog(std::string &FileName) = 0;
    // fmAskForSpecAVI, modal; ProjectName in (selected) and out. True only on "Yes".
    virtual bool AskForSpecAVI(std::string &ProjectName) = 0;
    // Generating: "Save as" disabled and "Break" enabled; idle: the other way round.
    virtual void SetGenerating(bool Generating) = 0;
    virtual void SetProgress(int Position) = 0; // pbAVIGen, 0..kProgressMax

protected:
    ~IAVIGenView() = default;
};

class TAVIGenPage {
public:
    static constexpr int32_t kProgressMax = 100;

    // Gen is the window the generator reports to; its WM_AVIGENPROGRESS and WM_AVIGENDONE are
    // to be handed to WMAVIGenProgress and WMAVIGenDone. Loop is the main thread's.
    TAVIGenPage(IAVIGenView &View, MessageLoop &Loop, HWND Gen);
    ~TAVIGenPage();
    TAVIGenPage(const TAVIGenPage &) = delete;
    TAVIGenPage &operator=(const TAVIGenPage &) = delete;

    void buAVIGenOpenClick();
    void buAVIGenRecentPlayClick();
    void buAVIGenRecentCaptureClick();
    void edAVIGenDVAVIButtonClick();
    void SetAVIGenSourceFile(const std::string &FileName);
    // Starts reading the file's length and rate; the fields and the status follow when done.
    void GetAVIGenInfoFromFile(const std::string &FileName);
    std::string MakeSpecialAVIName(const std::string &DVFile);
    void edDefSpAviNameChange();
    // What the project name's browse dialog leaves in the edit: the name without its folder.
    static std::string edAVIGenProjectNameAfterDialog(const std::string &Name);
    // Make ("Save as"). Refused (false) while a generation runs.
    bool buAVIGenMakeClick();
    void buAVIGenBreakClick();
    void WMAVIGenProgress(int32_t Position);
    void WMAVIGenDone(bool Generated);
    // Offers to make the special AVI of DVFile (after a capture, or an open of a DV file whose
    // linked project file lacks the mark); "Yes" fills the page from the file and runs Make.
    void AskMakeSpecialAVI(const std::string &DVFile);
    // Whether DVFile's linked project file carries the mark that its special AVI was made.
    static bool HasSpecialAVI(const std::string &DVFile);

    bool Running() const { return FAVIGen != nullptr || FPendingMake.has_value(); }
    bool InfoPending() const { return FInfoPending; }
    // sdAVIGen's file name: the proposed name until a dialog chose another.
    const std::string &SaveFileName() const { return FSaveFileName; }

private:
    struct InfoResult {
        uint64_t Seq = 0;
        std::string FileName;
        bool Ok = false;
        RefTime Duration = 0;
        double Rate = 0;
    };
    struct PendingMake {
        std::string FileName;
        bool NeedsInfo = false; // the info read must succeed for the Make to go on
    };

    void InfoWorker();
    void OnInfoDone();
    void ApplyInfo(const InfoResult &Info);
    void StartMake(const std::string &FileName);

    IAVIGenView &FView;
    MessageLoop &FLoop;
    HWND FGenWnd;
    HWND FInfoWnd;
    std::string FSaveFileName;
    std::string FOpenFileName;
    std::unique_ptr<TAVIGen2> FAVIGen;
    // Why the running generation's linked project file was not stored (empty: it was).
    std::shared_ptr<std::string> FNotStored;
    std::optional<PendingMake> FPendingMake;
    bool FInfoPending = false;
    bool FInfoOk = false;
    uint64_t FInfoSeq = 0;

    // The info worker's hand-over, under FLock.
    std::mutex FLock;
    std::condition_variable FWake;
    std::optional<InfoResult> FRequest; // Seq and FileName only
    std::optional<InfoResult> FResult;
    bool FStop = false;
    std::thread FWorker; // last: started after everything it uses
};

} // namespace orvane

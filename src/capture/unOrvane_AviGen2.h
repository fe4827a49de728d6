// The special AVI: a small AVI that stands for one DV AVI file on an editor's track. Its one
// video stream ('vids' 'ORVB', 1x1, disabled) has a sample per frame holding the tag text with
// that frame's number and the DV file's name; an 'ORVA' data chunk holds the tag of frame 0.
//
// TAVIGen2 writes it on a thread of its own at idle priority, reports progress and the result
// by posted messages, and puts the file in place only when it is complete: a break or a failure
// ends with WM_AVIGENDONE 0, leaves no new file and any earlier file at the name as it was.
// Its owner keeps it until WM_AVIGENDONE has arrived (or destroys it, which breaks and waits);
// the owner refuses a second generation while Running().
#pragma once

#include "engine/unOrvane_DSF_Consts.h"
#include "platform/desktop/message_loop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvane {

// "<N>%10d</N><F>%s</F>", without a terminating zero.
std::string SpecialAVITag(int32_t Frame, const std::string &DVFile);

// Readers take at most this much of a tag; a longer one would lose its file name.
inline constexpr size_t kMaxSpecialAVITag = 1024;

class TAVIGen2 {
public:
    // Called on the generator thread once the file is in place, before WM_AVIGENDONE (1) is
    // posted; the place to mark the DV file's linked project file as having a special AVI.
    using GeneratedHook = std::function<void(const std::string &FileName)>;

    // Starts the generation at once. Frames = Duration div the standard's frame time.
    TAVIGen2(const std::string &FileName, const std::string &SourceFile, RefTime Duration,
             TDVStandard Standard, HWND Wnd, int32_t ProgressMax, GeneratedHook OnGenerated = {});
    // Breaks a generation that still runs and waits for the thread.
    ~TAVIGen2();
    TAVIGen2(const TAVIGen2 &) = delete;
    TAVIGen2 &operator=(const TAVIGen2 &) = delete;

    // Asks the generation to stop after the sample being written; any thread.
    void Break();
    // True until WM_AVIGENDONE has been posted.
    bool Running() const { return FRunning.load(); }
    // Whether a Break was asked for (a generation that then ends without a file was broken,
    // not failed).
    bool BreakAsked() const { return FBreak.load(); }
    // Why the generation failed: the system's text with the file it concerns; empty when it
    // did not fail or the reason is unknown.
    std::string ErrorText() const;
    int32_t Frames() const { return FFrames; }

private:
    void Execute();
    bool Generate();

    std::string FFileName;
    std::string FSourceFile;
    RefTime FDuration;
    TDVStandard FStandard;
    std::atomic<bool> FBreak{false};
    int32_t FFrames;
    HWND FWnd;
    int32_t FProgressMax;

    GeneratedHook FOnGenerated;
    std::atomic<bool> FRunning{true};
    mutable std::mutex FErrorMutex;
    std::string FError;
    void Fail(const std::string &File, int Error);
    std::thread FThread;
};

} // namespace orvane

// Moving the editors' own video preview windows off screen and back.
//
// Every hide or restore request is one job (THideVW) that copies what it needs from the
// connection record and the parameter row when it is made, so a connection removed meanwhile
// does not affect it. Jobs run in the order they were started on one worker thread at idle
// priority that THideVWWorker owns; the main thread only posts them and never waits for X.
// The worker remembers the windows it moved off screen and for which connections they are held
// there, so that a connection that is deselected or leaves gets its window back
// (RestoreHidden(ConnID)), and RestoreHidden, at the latest the worker's end at Exit, brings back
// every one still hidden. A window that is gone, a client without a
// window or a caption that matches nothing leaves everything as it was; nothing is reported.
#pragma once

#include "connections/ConnectionInfo.h"
#include "platform/dv/serial_worker.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// How the window is found.
inline constexpr uint8_t kHideTypeInternal = 0; // through the window id the client passed
inline constexpr uint8_t kHideTypeCaption = 1;  // a window of the client's process by caption
// What a job does.
inline constexpr uint8_t kHideModeHide = 0;
inline constexpr uint8_t kHideModeRestore = 1;

// One window a job acted on: the window, and whether it was moved as a video window (relative to
// its parent) rather than as a top-level window.
struct THiddenWindow {
    uint64_t Window = 0;
    bool AsVideoWindow = false;
    bool operator==(const THiddenWindow &) const = default;
};

class THideVW {
public:
    int32_t ConnID = 0; // the connection the job is for; what the worker notes the window under
    uint32_t PID = 0;
    uint64_t VideoWindow = 0; // X11 window id the client passed at its hello, 0 for none
    uint8_t HideType = kHideTypeInternal;
    std::string Mask;
    uint8_t Mode = kHideModeHide;

    static THideVW Create(const TConnectionInfo &Connection, uint8_t HideType,
                          const std::string &Mask, uint8_t Mode);

    struct TResult {
        std::optional<THiddenWindow> Found; // the window the job looked for, when found
        bool Moved = false;
    };
    // Finds the window and moves it as the mode says. Blocks on the X server: worker only.
    TResult Execute() const;
};

// Where hide and restore requests go: the worker, or a test's recording fake.
class IHideVWJobs {
public:
    virtual void Start(THideVW Job) = 0;
    // Queues the restore of the windows held off screen for connection ConnID alone.
    virtual void RestoreHidden(int32_t ConnID) = 0;

protected:
    ~IHideVWJobs() = default;
};

// Owns one thread (joined by the destructor). A job that fails moves nothing and is forgotten.
class THideVWWorker final : public IHideVWJobs {
public:
    THideVWWorker();
    // Runs the jobs still queued, brings back every window still hidden, then joins the worker
    // (each move waits at most a few seconds for a window manager).
    ~THideVWWorker();
    THideVWWorker(const THideVWWorker &) = delete;
    THideVWWorker &operator=(const THideVWWorker &) = delete;

    void Start(THideVW Job) override;
    // Queues the restore of every window that the jobs moved off screen and that no restore
    // has brought back yet (at Exit).
    void RestoreHidden();
    // A window that other connections still hold off screen (hides of theirs that found it
    // already there) stays there: a restore takes only ConnID's hold. A window that is no longer
    // off screen is left where it is.
    void RestoreHidden(int32_t ConnID) override;
    // Waits until every job started before the call has run (tests, shutdown).
    void Flush();
    // The windows moved off screen by this worker and not restored since.
    std::vector<THiddenWindow> HiddenWindows() const;

private:
    struct THeld {
        THiddenWindow Window;
        std::vector<int32_t> Connections; // never empty
    };
    void Note(const THideVW &Job, const THideVW::TResult &Result);
    static void MoveBack(const THiddenWindow &Window);
    mutable std::mutex FLock;
    std::vector<THeld> FHidden;
    dv::SerialWorker FWorker; // last: joined first, while the memory above still exists
};

} // namespace orvane

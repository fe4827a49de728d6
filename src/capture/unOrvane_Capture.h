// The capture thread: builds a capture graph from a DV device to a new DV AVI file, reports
// whether that worked, runs, pauses and stops the graph when told, and tears it down at the
// end, deleting the file when no frame reached it.
//
// Type-1 (FileType 0): "DV in" -> "DVCapTC" -> "AVI Mux" (one interleaved stream).
// Type-2 (FileType 1): "DV in" -> "DVCapTC" -> "DV Splitter" -> "AVI Mux" (video and audio).
//
// Messages, all posted to Wnd (the event types of engine/WindowMessages.h):
//   WM_CAPTUREPREPARED (1162)      once, after building: the building's HRESULT (0 = ready)
//   WM_CAPTURETIMECODEPAL (1170)   time 0 right after it; then per 144000-byte frame, from the
//                                  timecode filter: the frame's start time
//   WM_CAPTURETIMECODENTSC (1169)  per frame of any other length, as above
//   WM_DROPPEDFRAMES (1165)        from the timecode filter: the dropped-frame count, and
//                                  DiskTooSlow when frames were dropped because the queue before
//                                  the file was full
//   WM_CAPTUREFINISHED (1161)      once, the thread's last act: the dropped-frame count, whether
//                                  at least one frame is in the file, and the fault that ended
//                                  the capture by itself (0 when the owner finished it): the
//                                  writer's error (ERROR_DISK_FULL as 0x80070070, ...),
//                                  VFW_E_DEVICE_LOST (unplugged) or VFW_E_TIMEOUT (no frame for
//                                  the silence limit while running).
//
// A fault (write error, full disk, unplug, a device silent for 2 s while the graph runs) ends
// the capture without a Finish: the file is closed, readable up to its last whole frame, and
// WM_CAPTUREFINISHED says why. Later calls of Run, Pause, StopGraph and Finish do nothing.
//
// The device's frames wait in a bounded queue in memory for the writer thread of the AVI mux
// (owned by this capture), so a slow disk never stops the device: the silence watch sees the
// device only. A full queue drops frames and counts them; the capture goes on. At the end the
// queue is written out before the file is closed.
//
// Threads: the object owns the capture thread and joins it in its destructor (after a Finish).
// Run, Pause, StopGraph and Finish only queue a request and return at once; the capture thread
// carries them out in order, so the main thread never waits for the device or the disk.
// Destroy the object once WM_CAPTUREFINISHED has arrived (the join is then immediate), or
// use WaitFinished for a bounded wait at exit.
#pragma once

#include "capture/unOrvane_Capture_TC.h"
#include "platform/desktop/message_loop.h"
#include "platform/graph/filter_graph.h"
#include "platform/media/dv_splitter.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvane {

namespace media {
class AviCaptureMux;
}

struct TDVCaptureOptions {
    uint64_t RiffLimit = 0; // the size of a RIFF before the next begins; 0: the OpenDML 1 GiB
    std::chrono::milliseconds SilenceLimit{2000};
    size_t QueueLimit = 0; // bytes of frames waiting for the disk; 0: about eleven seconds
    // Runs on the writer thread before frame n of the queue is written (tests: a slow disk).
    std::function<void(uint32_t)> BeforeWrite;
};

class TDVCapture {
public:
    // Starts the thread at once; the answer arrives as WM_CAPTUREPREPARED.
    TDVCapture(std::string FileName, FilterPtr Device, uint8_t FileType, HWND Wnd,
               TDVCaptureOptions Options = {});
    // Finishes the capture if nobody did and joins the thread.
    ~TDVCapture();
    TDVCapture(const TDVCapture &) = delete;
    TDVCapture &operator=(const TDVCapture &) = delete;

    // Starts capturing (a new count of dropped frames the first time; a Run while running does
    // nothing). Only once prepared; otherwise nothing.
    void Run();
    void Pause();
    void StopGraph();
    // Tears down; the thread then posts WM_CAPTUREFINISHED and ends.
    void Finish();
    // Waits up to Timeout for the thread to have posted WM_CAPTUREFINISHED.
    bool WaitFinished(std::chrono::milliseconds Timeout);

    // The connections of the built graph as (upstream filter, downstream filter) names, taken
    // when the building succeeded; empty before (or without) that.
    std::vector<std::pair<std::string, std::string>> Connections();

private:
    enum class Request { Run, Pause, Stop, Finish };
    void Execute();
    HRESULT BuildGraph();
    void Serve();
    void TearDown();
    void StopSourceFirst();
    void Post(Request R);

    const std::string FFileName;
    FilterPtr FDevice;
    const HWND FWnd;
    const uint8_t FFileType;
    const TDVCaptureOptions FOptions;
    FilterGraph FGraph{media::CaptureFilterClasses()};
    bool FPrepared = false; // the capture thread's
    std::shared_ptr<TDVCaptureTC> FFilter;
    std::shared_ptr<media::AviCaptureMux> FMux;
    int64_t FLastEnd = 0;
    int32_t FDropped = 0;
    HRESULT FFault = S_OK;
    bool FEverRun = false;

    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<Request> FRequests;
    bool FFinished = false;
    std::vector<std::pair<std::string, std::string>> FConnections;
    std::thread FThread;
};

} // namespace orvane

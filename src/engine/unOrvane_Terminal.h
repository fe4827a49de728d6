// The DV terminal: a DV AVI file in an input graph, one frame at a time through the one-frame
// queue, out of an output graph into the DV device.
//
// The input graph (file source, "AVI Splitter", "DV Muxer", "DV Terminal Input") runs without a
// clock and lets one frame through per step; the output graph ("DV Terminal Output" -> the
// device's "DV Out") runs on the system clock and sends every queued frame to the device.
// Results and positions leave as posted messages to the player's window.
//
// The terminal thread only makes the graphs, the queue and the locks, waits for Finish and tears
// them down. Operations run on the calling thread and are serialised by the terminal lock, so
// seeks from the main thread and steps from the shuttle worker never interleave, nor with an
// open, a close or an output change. Frame arithmetic uses the standard of the open file.
#pragma once

#include "engine/unOrvane_DSF_Consts.h"
#include "platform/desktop/message_loop.h"
#include "platform/graph/filter_graph.h"
#include "platform/graph/sync.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace orvane {

class TOrvaneBuffer;
class TTermIn;

// Result codes of OpenFile and StartOutput, as posted in wParam.
inline constexpr int32_t TERM_FILE_NOT_FOUND = 2;
inline constexpr int32_t TERM_NO_FREE_PIN = 20;
inline constexpr int32_t TERM_NO_MEDIA_TYPE = 21;
inline constexpr int32_t TERM_CANNOT_CONNECT = 33;
inline constexpr int32_t TERM_NO_DEVICE = 1248;

class TDVTerminal {
public:
    // Starts the terminal thread and returns once its graphs, queue and lock exist.
    TDVTerminal(HWND Wnd, TDVStandard Standard);
    // Finishes the thread if nobody did and joins it.
    ~TDVTerminal();
    TDVTerminal(const TDVTerminal &) = delete;
    TDVTerminal &operator=(const TDVTerminal &) = delete;

    // Tells the thread to tear down; it posts WM_TERMENDED when it has.
    void Finish();
    // Waits for the thread to end (quick once WM_TERMENDED was posted).
    void Join();

    // Opens a file at Start (clamped into the file) and posts WM_TERMOPENED with the result.
    // Standard is the file's standard; every step and bound of this file is counted in it.
    void OpenFile(const std::string &FileName, int64_t Start, TDVStandard Standard);
    void OpenFile(const std::string &FileName, int64_t Start)
    {
        OpenFile(FileName, Start, FStandard);
    }
    void CloseInput();
    // Posts WM_TERMOUTPUT with the result and returns it.
    int32_t StartOutput(const FilterPtr &Device);
    void StopOutput();
    void SetRepeatLast(bool Value);

    // Seeks (absolute positioning); Pos is clamped in place to [0, FLastFrame].
    void SetPosition(int64_t &Pos, uint32_t Flags);
    void Step();
    void StepBy(int N);
    void StepNext() { StepBy(1); }
    void StepPrev() { StepBy(-1); }
    void SeekFirst();
    void SeekLast();
    void SeekFraction(int Num, int Den);
    int GetFraction(int Scale, int64_t Pos);
    void SeekTimecode(int H, int M, int S, int F);

    // Stores a position and posts WM_TERMPOSITION; the input filter's OnSample.
    void ReportPosition(int64_t Position);

    // Read by the player.
    std::atomic<int64_t> FPosition{0};
    std::atomic<uint8_t> FState{0};
    std::atomic<bool> FTrackOnly{false};
    std::atomic<bool> FLoaded{false};
    std::atomic<bool> FOutputOn{false};

    TDVStandard Standard() const { return FStandard.load(); }
    int64_t LastFrame() const { return FLastFrame.load(); }
    const std::string &FileName() const { return FFileName; }
    // The output graph, for tests and diagnostics.
    FilterGraph *OutputGraph() { return FOutputGraph.get(); }

private:
    void Execute();
    void InitThread();
    void DoneThread();
    int32_t BuildInputGraph(const std::string &FileName);
    int32_t BuildOutputGraph(const FilterPtr &Device);
    // The seek itself; Force repositions also when a clamped request equals the position.
    void Seek(int64_t &Pos, uint32_t Flags, bool Force);
    int64_t FrameTime() const;
    void Post(uint32_t Msg, uint64_t wParam, int64_t lParam);

    std::unique_ptr<FilterGraph> FInputGraph;
    std::unique_ptr<FilterGraph> FOutputGraph;
    std::unique_ptr<TOrvaneBuffer> FQueue;
    std::shared_ptr<TTermIn> FTermIn;
    IMediaSeeking *FSeeking = nullptr;
    CritSec FLock;
    std::atomic<TDVStandard> FStandard;
    std::string FFileName;
    FilterPtr FDevice;
    HWND FWnd;
    AMEvent FFinishEvent{false};
    AMEvent FReady{true};
    std::atomic<int64_t> FLastFrame{0};
    int64_t FStartPos = 0;
    std::thread FThread;
};

} // namespace orvane

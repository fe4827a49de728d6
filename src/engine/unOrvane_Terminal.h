// The DV terminal: a DV AVI file in an input graph, one frame at a time through the one-frame
// queue, out of an output graph into the DV device.
//
// The input graph (file source, "AVI Splitter", "DV Muxer", "DV Terminal Input") runs without a
// clock and lets one frame through per step; the output graph ("DV Terminal Output" -> the
// device's "DV Out") runs on the system clock and sends every queued frame to the device.
// Results and positions leave as posted messages to the player's window.
//
// A seek does not stop the input graph: when the splitter delivers on demand, the input graph
// runs for as long as the file is open, and a seek or step reads and delivers exactly the frame
// it asks for on the thread that seeks (no read ahead, no hand-over before the queue). When the
// output waits idle and the device can take the frame at once, the same thread also hands it
// to the device; otherwise the frame waits in the queue for the output. With a source that
// cannot deliver on demand the terminal stops, seeks, runs and steps the graph.
//
// Threads: the terminal owns its thread and joins it in its destructor. The thread makes the
// graphs, the queue and the locks, then runs the commands posted to it (the Post* operations,
// which the player uses so that neither the window nor an automation call waits on the disk)
// one after another until Finish; it then drops the commands not started, tears down and posts
// WM_TERMENDED. While commands follow each other within a tenth of a millisecond, the thread
// polls for the next one for that long before it sleeps, sparing the wake-up. A positioning
// command that has not started is replaced by a newer one (steps are added up). An exception
// thrown by a command is swallowed; the thread goes on. The direct operations (OpenFile,
// SetPosition, ...) run on the calling thread. Every operation, direct or posted, holds the
// terminal lock, so seeks, steps, opens, closes and output changes never interleave. Frame
// arithmetic uses the standard of the open file, and so does the splitter: frame N of a file
// lies at N frame times of the standard it was opened in, whatever rate its header gives.
#pragma once

#include "engine/unOrvane_DSF_Consts.h"
#include "platform/desktop/message_loop.h"
#include "platform/graph/filter_graph.h"
#include "platform/graph/sync.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvane {

class TOrvaneBuffer;
class TTermIn;
class TTermOut;

// Result codes of OpenFile and StartOutput, as posted in TTermOpened and TTermOutput.
inline constexpr int32_t TERM_FILE_NOT_FOUND = 2;
inline constexpr int32_t TERM_NO_FREE_PIN = 20;
inline constexpr int32_t TERM_NO_MEDIA_TYPE = 21;
inline constexpr int32_t TERM_CANNOT_CONNECT = 33;
inline constexpr int32_t TERM_NO_DEVICE = 1248;
// The file's name is there but names no regular file, which the player never opens (a pipe
// or a device could make it wait for good).
inline constexpr int32_t TERM_FILE_IS_FOLDER = 267;
inline constexpr int32_t TERM_FILE_IS_PIPE = 230;
inline constexpr int32_t TERM_FILE_IS_DEVICE = 1200;

class TDVTerminal {
public:
    // Starts the terminal thread and returns once its graphs, queue and lock exist.
    TDVTerminal(HWND Wnd, TDVStandard Standard);
    // Finishes the thread if nobody did and joins it.
    ~TDVTerminal();
    TDVTerminal(const TDVTerminal &) = delete;
    TDVTerminal &operator=(const TDVTerminal &) = delete;

    // Tells the thread to drop the commands not started and tear down; it posts WM_TERMENDED
    // when it has.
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

    // The same operations as commands for the terminal thread; each returns at once. They do
    // nothing once the thread is finishing. PostCloseInput marks the file not loaded at once.
    void PostOpenFile(const std::string &FileName, int64_t Start, TDVStandard Standard);
    void PostCloseInput();
    // Starts the output with Device; with OnlyIfOff, only if it is not on when the command runs.
    void PostStartOutput(const FilterPtr &Device, bool OnlyIfOff = false);
    // Starts the output on the terminal thread and returns its result, which is known before
    // the frame at the position is read for the device.
    int32_t StartOutputAndWait(const FilterPtr &Device);
    void PostStopOutput();
    void PostSetRepeatLast(bool Value);
    void PostSetPosition(int64_t Pos, uint32_t Flags);
    void PostStepBy(int N);
    void PostSeekFirst();
    void PostSeekLast();
    void PostSeekFraction(int Num, int Den);
    void PostSeekTimecode(int H, int M, int S, int F);
    // Posts Msg to the window once the commands posted before it have run, so that it arrives
    // after every result and position those commands post. False when the terminal is
    // finishing and the message will not come.
    bool PostNotify(Message M);
    // The same, with the message made from the position the terminal stands on when the
    // commands before it have run: a position read later may already be that of a newer move.
    bool PostNotify(std::function<Message(int64_t Position)> Make);
    // Runs the commands posted so far and waits for them (for tests and benchmarks).
    void WaitIdle();
    // Commands waiting, not counting the one that runs (for tests and diagnostics).
    size_t QueuedCommands();

    // Bytes the input side has read from the open file (for tests and diagnostics); 0 for a
    // source that does not count.
    uint64_t InputBytesRead();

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
    struct TCommand {
        enum TKind { Other, Seek, Step } Kind = Other;
        int StepFrames = 0;
        std::function<void()> Run;
    };
    bool Enqueue(TCommand Command);
    int32_t DoStartOutput(const FilterPtr &Device, const std::function<void(int32_t)> &Result);

    void Execute();
    void InitThread();
    void DoneThread();
    int32_t BuildInputGraph(const std::string &FileName);
    int32_t BuildOutputGraph(const FilterPtr &Device);
    // The seek itself; Force repositions also when a clamped request equals the position.
    void Seek(int64_t &Pos, uint32_t Flags, bool Force);
    int64_t FrameTime() const;
    void Post(Message M);

    std::unique_ptr<FilterGraph> FInputGraph;
    std::unique_ptr<FilterGraph> FOutputGraph;
    std::unique_ptr<TOrvaneBuffer> FQueue;
    std::shared_ptr<TTermIn> FTermIn;
    std::shared_ptr<TTermOut> FTermOut;
    IMediaSeeking *FSeeking = nullptr;
    // The splitter's delivery on demand, or null (then a seek stops and runs the graph).
    IFrameDelivery *FDelivery = nullptr;
    CritSec FLock;
    std::atomic<TDVStandard> FStandard;
    std::string FFileName;
    FilterPtr FDevice;
    HWND FWnd;
    AMEvent FReady{true};
    std::mutex FCommandMutex;
    std::condition_variable FCommandCv;
    std::deque<TCommand> FCommands;
    bool FFinishing = false; // under FCommandMutex
    bool FRunning = false;   // a command runs now; under FCommandMutex
    // A command waits or the thread is to finish; written under FCommandMutex, read by the
    // thread's poll between commands without it.
    std::atomic<bool> FCommandsWaiting{false};
    std::atomic<int64_t> FLastFrame{0};
    int64_t FStartPos = 0;
    // Where the splitter's next on-demand frame lies, or -1 when unknown (nothing delivered
    // since the open, or a track-only move): a step delivers the next frame only from there,
    // and otherwise reads the frame after the position itself. Under FLock.
    int64_t FNextDelivery = -1;
    std::thread FThread;
};

} // namespace orvane

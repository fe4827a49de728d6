/*
 * Runs the DV terminal's own thread and the operations it carries out. Post* calls wrap an
 * operation as a command that Enqueue queues under FCommandMutex, merging or dropping waiting
 * positioning. Execute takes the commands one at a time and runs each outside that mutex. OpenFile
 * and DoStartOutput build the input and output graphs. Seek and Step either ask the splitter for
 * one frame on demand, using FNextDelivery to tell whether the next frame is already lined up, or
 * else stop, seek and rerun the graph. Graph state is guarded by FLock, which nested calls take
 * again, and every result leaves as a message posted to the player's window.
 */
#include "engine/unOrvane_Terminal.h"

#include "engine/WindowMessages.h"
#include "engine/unOrvaneBuffer.h"
#include "engine/unOrvane_DSF_Util.h"
#include "engine/unOrvane_DSF_Util_Media.h"
#include "engine/unOrvane_Terminal_In.h"
#include "engine/unOrvane_Terminal_Out.h"
#include "platform/logging/log.h"
#include "platform/media/avi_splitter.h"
#include "platform/media/media_ids.h"
#include "platform/media/register.h"

#include "platform/desktop/thread_priority.h"
#include "platform/graph/spin_wait.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <future>

namespace orvane {

namespace {

// Returns null for a null filter, and otherwise whatever pin GetFilterPin gives for that direction
// and connection state; every caller checks for null before using it.
BasePin *FirstPin(BaseFilter *Filter, PinDirection Direction, bool Connected)
{
    BasePin *pin = nullptr;
    if (Filter)
        GetFilterPin(Filter, Direction, Connected, pin);
    return pin;
}

const logging::Category kLog("terminal");

// Positions count ten million units per second, so one hour is 3600 × 10,000,000 and one minute is
// 60 × 10,000,000.
constexpr int64_t kHour = 36000000000LL;
constexpr int64_t kMinute = 600000000LL;

// How long the thread polls for the next command after one ends. It polls only while commands
// come that close after each other (a drag over the timeline, a burst of automation calls):
// after each longer pause the poll halves, so a thread that waits for seconds burns nothing.
constexpr std::chrono::microseconds kCommandPoll{100};

} // namespace

// Blocks until Execute has run InitThread and set FReady, so no operation can reach graphs that do
// not exist yet.
TDVTerminal::TDVTerminal(HWND Wnd, TDVStandard Standard) : FStandard(Standard), FWnd(Wnd)
{
    FThread = std::thread([this] { Execute(); });
    FReady.Wait();
}

TDVTerminal::~TDVTerminal()
{
    Finish();
    Join();
}

// Setting FCommandsWaiting as well ends a poll that is spinning in Execute at once, and the notify
// wakes a thread sleeping on the condition variable.
void TDVTerminal::Finish()
{
    {
        std::lock_guard<std::mutex> l(FCommandMutex);
        FFinishing = true;
        FCommandsWaiting = true;
    }
    FCommandCv.notify_all();
}

void TDVTerminal::Join()
{
    if (FThread.joinable())
        FThread.join();
}

void TDVTerminal::Execute()
{
    using Clock = std::chrono::steady_clock;
    InitThread();
    FReady.Set();
    // The poll starts at zero, so before the first command the thread sleeps without spinning.
    std::chrono::nanoseconds poll{0};
    Clock::time_point idleSince{};
    bool ranOne = false;
    std::unique_lock<std::mutex> l(FCommandMutex);
    for (;;) {
        // The spin runs with the mutex released so that Enqueue can add a command meanwhile; it is
        // skipped when a command is already queued.
        if (!FCommandsWaiting && poll > std::chrono::nanoseconds::zero()) {
            l.unlock();
            SpinUntil([this] { return FCommandsWaiting.load(); }, poll);
            l.lock();
        }
        // The predicate also covers a command that arrived during the spin and any spurious
        // wake-up.
        FCommandCv.wait(l, [&] { return FFinishing || !FCommands.empty(); });
        if (FFinishing)
            break;
        // The idle gap is measured from the end of the previous command. A gap of 100 µs or less
        // resets the poll to 100 µs; a longer gap halves it, 100 → 50 → 25 µs and so on. After
        // seventeen long pauses the integer nanoseconds reach zero and the thread only sleeps.
        if (ranOne)
            poll = Clock::now() - idleSince <= kCommandPoll ? kCommandPoll : poll / 2;
        TCommand command = std::move(FCommands.front());
        FCommands.pop_front();
        // Keeping the flag equal to "queue not empty" lets the next round skip the spin when more
        // commands are already waiting.
        FCommandsWaiting = !FCommands.empty();
        // FRunning lets WaitIdle tell an empty queue apart from a command that is still running.
        FRunning = true;
        l.unlock();
        // A failing command must not end the terminal.
        logging::GuardBoundary(kLog, "a terminal command", [&] { command.Run(); });
        l.lock();
        FRunning = false;
        // Wakes WaitIdle, which waits for an empty queue with nothing running.
        FCommandCv.notify_all();
        idleSince = Clock::now();
        ranOne = true;
    }
    // Commands not started are destroyed without running. A StartOutputAndWait promise destroyed
    // this way leaves its future broken, which that caller catches.
    FCommands.clear();
    l.unlock();
    FCommandCv.notify_all();
    // Teardown finishes before TTermEnded is posted, so the window learns of the end only once the
    // graphs are gone.
    DoneThread();
    Post(Message::Of(TTermEnded{}));
}

bool TDVTerminal::Enqueue(TCommand Command)
{
    {
        std::lock_guard<std::mutex> l(FCommandMutex);
        if (FFinishing)
            return false;
        // Example: the queue [Open, Seek A, Step 2] plus a new Seek B becomes [Open, Seek B].
        // Trailing seeks and steps go, but nothing before the last Other, so an open still runs
        // before the new seek.
        if (Command.Kind == TCommand::Seek) {
            // Positioning that has not started yet is overtaken by this one.
            while (!FCommands.empty() && FCommands.back().Kind != TCommand::Other)
                FCommands.pop_back();
        } else if (Command.Kind == TCommand::Step && !FCommands.empty() &&
                   FCommands.back().Kind == TCommand::Step) {
            // Example: a waiting Step of 2 followed by PostStepBy(-1) leaves a single Step of 1,
            // which StepBy sends down the Step path. No notify is needed, because the merged
            // command was already queued.
            const int n = FCommands.back().StepFrames + Command.StepFrames;
            FCommands.back().StepFrames = n;
            FCommands.back().Run = [this, n] { StepBy(n); };
            return true;
        }
        FCommands.push_back(std::move(Command));
        FCommandsWaiting = true;
    }
    FCommandCv.notify_all();
    return true;
}

void TDVTerminal::WaitIdle()
{
    std::unique_lock<std::mutex> l(FCommandMutex);
    FCommandCv.wait(l, [&] { return FFinishing || (FCommands.empty() && !FRunning); });
}

size_t TDVTerminal::QueuedCommands()
{
    std::lock_guard<std::mutex> l(FCommandMutex);
    return FCommands.size();
}

void TDVTerminal::PostOpenFile(const std::string &FileName, int64_t Start, TDVStandard Standard)
{
    Enqueue({TCommand::Other, 0,
             [this, FileName, Start, Standard] { OpenFile(FileName, Start, Standard); }});
}

void TDVTerminal::PostCloseInput()
{
    // At once, so that the player's next request sees the file closed.
    FLoaded = false;
    Enqueue({TCommand::Other, 0, [this] { CloseInput(); }});
}

void TDVTerminal::PostStartOutput(const FilterPtr &Device, bool OnlyIfOff)
{
    // Both checks run on the terminal thread when the command executes, so they see the state that
    // earlier commands left behind.
    Enqueue({TCommand::Other, 0, [this, Device, OnlyIfOff] {
                 if (OnlyIfOff && FOutputOn)
                     return;
                 if (OnlyIfOff && !FLoaded) {
                     // After a failed open the output stays off (see OpenFile); the next file
                     // that opens starts it on this device.
                     AutoLock l(FLock);
                     FDevice = Device;
                     return;
                 }
                 StartOutput(Device);
             }});
}

int32_t TDVTerminal::StartOutputAndWait(const FilterPtr &Device)
{
    auto result = std::make_shared<std::promise<int32_t>>();
    std::future<int32_t> answer = result->get_future();
    // The promise is shared because the command may outlive this call's stack when the caller
    // gives up early.
    if (!Enqueue({TCommand::Other, 0, [this, Device, result] {
                      bool given = false;
                      // The callback fires inside DoStartOutput before its reseek, so the caller
                      // wakes before the frame is read for the device.
                      DoStartOutput(Device, [&](int32_t r) {
                          result->set_value(r);
                          given = true;
                      });
                      // If DoStartOutput returns without calling back, E_UNEXPECTED is set. If it
                      // throws instead, the promise dies unset and get throws below.
                      if (!given)
                          result->set_value(E_UNEXPECTED);
                  }}))
        return E_UNEXPECTED;
    try {
        return answer.get();
    } catch (const std::future_error &) {
        return E_UNEXPECTED; // the terminal finished before the command ran
    }
}

void TDVTerminal::PostStopOutput()
{
    Enqueue({TCommand::Other, 0, [this] { StopOutput(); }});
}

void TDVTerminal::PostSetRepeatLast(bool Value)
{
    Enqueue({TCommand::Other, 0, [this, Value] { SetRepeatLast(Value); }});
}

void TDVTerminal::PostSetPosition(int64_t Pos, uint32_t Flags)
{
    Enqueue({TCommand::Seek, 0, [this, Pos, Flags] {
                 // A copy is needed because SetPosition clamps its argument in place.
                 int64_t p = Pos;
                 SetPosition(p, Flags);
             }});
}

void TDVTerminal::PostStepBy(int N)
{
    Enqueue({TCommand::Step, N, [this, N] { StepBy(N); }});
}

void TDVTerminal::PostSeekFirst()
{
    Enqueue({TCommand::Seek, 0, [this] { SeekFirst(); }});
}

void TDVTerminal::PostSeekLast()
{
    Enqueue({TCommand::Seek, 0, [this] { SeekLast(); }});
}

void TDVTerminal::PostSeekFraction(int Num, int Den)
{
    // Rejected before queueing as well as in SeekFraction, so a zero denominator never takes a
    // queue slot or drops a waiting seek.
    if (Den == 0)
        return;
    Enqueue({TCommand::Seek, 0, [this, Num, Den] { SeekFraction(Num, Den); }});
}

void TDVTerminal::PostSeekTimecode(int H, int M, int S, int F)
{
    Enqueue({TCommand::Seek, 0, [this, H, M, S, F] { SeekTimecode(H, M, S, F); }});
}

bool TDVTerminal::PostNotify(Message M)
{
    return Enqueue({TCommand::Other, 0, [this, M] { Post(M); }});
}

bool TDVTerminal::PostNotify(std::function<Message(int64_t Position)> Make)
{
    // FPosition is read only when the command runs, after every command queued before it.
    return Enqueue({TCommand::Other, 0, [this, Make = std::move(Make)] { Post(Make(FPosition)); }});
}

uint64_t TDVTerminal::InputBytesRead()
{
    // FDelivery is replaced by opens and closes on the terminal thread, so it is read under FLock.
    AutoLock l(FLock);
    return FDelivery ? FDelivery->BytesRead() : 0;
}

// Runs on the terminal thread, so the graphs and the queue are made there.
void TDVTerminal::InitThread()
{
    AutoLock l(FLock);
    FInputGraph = std::make_unique<FilterGraph>(media::MediaFilterClasses());
    FOutputGraph = std::make_unique<FilterGraph>();
    FInputGraph->GraphEdit = false;
    FOutputGraph->GraphEdit = true;
    FQueue = std::make_unique<TOrvaneBuffer>(); // "DV Buffer"
    // Best effort: without the right or the real-time service the thread keeps its priority.
    desktop::RaiseThisThread(-10);
    FState = 2;
    FTrackOnly = false;
}

void TDVTerminal::DoneThread()
{
    AutoLock l(FLock);
    // The flags drop first so that a reader of FLoaded or FOutputOn stops treating the terminal as
    // usable while teardown runs.
    FLoaded = false;
    FOutputOn = false;
    FInputGraph->Stop();
    FQueue->Stop();
    FOutputGraph->Stop();
    FInputGraph->Clear();
    FOutputGraph->Clear();
    FTermIn.reset();
    FTermOut.reset();
    FSeeking = nullptr;
    FDelivery = nullptr;
    FDevice.reset();
    FInputGraph.reset();
    FOutputGraph.reset();
    FQueue.reset();
}

void TDVTerminal::Post(Message M)
{
    PostMessage(FWnd, std::move(M));
}

int64_t TDVTerminal::FrameTime() const
{
    return orvane::FrameTime(FStandard.load());
}

void TDVTerminal::OpenFile(const std::string &FileName, int64_t Start, TDVStandard Standard)
{
    // Every early exit and every exception reports E_UNEXPECTED unless BuildInputGraph gives a
    // more specific code.
    int32_t result = E_UNEXPECTED;
    {
        AutoLock l(FLock);
        if (!FInputGraph)
            return; // the thread has torn down
        FLoaded = false;
        FFileName = FileName;
        FStartPos = Start;
        // Any standard other than NTSC is taken as PAL.
        FStandard = Standard == stdNTSC ? stdNTSC : stdPAL;
        // A running output stamps the frames of this file with this file's frame time.
        if (FTermOut && FTermOut->Pin())
            FTermOut->Pin()->SetStandard(FStandard);
        try {
            FInputGraph->Stop();
            result = BuildInputGraph(FileName);
            if (result == 0) {
                REFERENCE_TIME duration = 0;
                FInputGraph->GetDuration(&duration);
                // A file that reports no positive duration counts as failed, and its half-built
                // graph is removed.
                if (duration <= 0) {
                    result = E_UNEXPECTED;
                    FInputGraph->Clear();
                    FTermIn.reset();
                    FSeeking = nullptr;
                    FDelivery = nullptr;
                } else {
                    // FLastFrame is the start of the last whole frame; a duration of one frame
                    // time or less gives 0.
                    FLastFrame = std::max<int64_t>(0, duration - FrameTime());
                    FLoaded = true;
                    // Example: a start of −5 becomes 0, and a start past the end becomes
                    // FLastFrame.
                    int64_t pos = std::clamp<int64_t>(FStartPos, 0, FLastFrame);
                    // This branch matches the StartOutput call below, whose reseek delivers the
                    // frame, so seeking here as well would read it twice.
                    if (!FOutputOn && FQueue->FTypeSet && FDevice) {
                        // The output starts below and delivers the start frame itself; read
                        // it once, for the device.
                        FPosition = pos;
                    } else {
                        // The first seek of a file always delivers its start frame, wherever
                        // the previous file left the position.
                        Seek(pos, AM_SEEKING_AbsolutePositioning, true);
                    }
                    FStartPos = pos;
                    FPosition = pos;
                }
            }
        } catch (const std::exception &) {
            logging::CurrentException(kLog, "opening " + FileName);
            result = E_UNEXPECTED;
        }
        // StopOutput keeps FDevice, which is how the next file that opens can start the output
        // again.
        if (result != 0 && FOutputOn) {
            // Nothing of a file that failed to open reaches the device; holding the device
            // would only keep a capture from it. The next file that opens starts it again.
            StopOutput();
        } else if (!FOutputOn && FQueue->FTypeSet && FDevice) {
            StartOutput(FDevice);
        }
    }
    // Posted after FLock is released, carrying the position that the start seek or the branch
    // above left.
    Post(Message::Of(TTermOpened{int32_t(result), FPosition.load()}));
}

int32_t TDVTerminal::BuildInputGraph(const std::string &FileName)
{
    std::error_code ec;
    // With the error_code overloads nothing throws; a status error counts as a missing file.
    if (FileName.empty() || !std::filesystem::exists(FileName, ec))
        return TERM_FILE_NOT_FOUND;
    // status follows symlinks, so a link to a regular file is accepted. Regular and unknown types
    // fall through to the build.
    switch (std::filesystem::status(FileName, ec).type()) {
    case std::filesystem::file_type::directory:
        return TERM_FILE_IS_FOLDER;
    case std::filesystem::file_type::fifo:
    case std::filesystem::file_type::socket:
        return TERM_FILE_IS_PIPE;
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
        return TERM_FILE_IS_DEVICE;
    default:
        break;
    }
    int32_t result = E_UNEXPECTED;
    FInputGraph->Stop();
    FInputGraph->Clear();
    FTermIn.reset();
    FSeeking = nullptr;
    FDelivery = nullptr;
    // Cleared so that the first step after the new file opens reads by seeking rather than by
    // continuing.
    FNextDelivery = -1;
    // The lambda lets each failing step return early with result still E_UNEXPECTED; only a failed
    // connect gives TERM_CANNOT_CONNECT.
    [&] {
        FilterPtr source;
        if (Failed(FInputGraph->AddSourceFilter(FileName, FileName, &source)))
            return;
        BasePin *sourceOut = FirstPin(source.get(), PinDirection::Output, false);
        FilterPtr splitter, muxer;
        if (Succeeded(FInputGraph->CreateFilter(media::CLSID_AviSplitter, splitter))) {
            // The file is played in its standard: the splitter lays its frames on that
            // standard's grid, as the steps, bounds and reports here count them, even where
            // the header gives another rate.
            if (auto *avi = dynamic_cast<media::AviSplitter *>(splitter.get()))
                avi->SetFrameTime(FrameTime());
            FInputGraph->AddFilter(splitter, "AVI Splitter");
        }
        if (Succeeded(FInputGraph->CreateFilter(media::CLSID_DVMux, muxer)))
            FInputGraph->AddFilter(muxer, "DV Muxer");
        FTermIn = TTermIn::Create(FQueue.get(), false);
        // Every sample that reaches the terminal input updates FPosition and posts it.
        FTermIn->OnSample = [this](int64_t Position) { ReportPosition(Position); };
        FInputGraph->AddFilter(FTermIn, "DV Terminal Input");
        BasePin *termIn = FirstPin(FTermIn.get(), PinDirection::Input, false);
        if (!sourceOut || !termIn)
            return;
        // Only the source and the terminal input are connected by name. The splitter is then found
        // through its connected output below, so seeking exists only if the connection ran through
        // it.
        if (Failed(FInputGraph->Connect(sourceOut, termIn))) {
            result = TERM_CANNOT_CONNECT;
            return;
        }
        // No sync source: the input graph runs without a clock, paced by the steps alone.
        FInputGraph->SetSyncSource(nullptr);
        BasePin *splitterOut = FirstPin(splitter.get(), PinDirection::Output, true);
        if (!splitterOut || !(FSeeking = splitterOut->GetSeeking()))
            return;
        // Frames on demand: the graph then runs while the file is open, and each seek reads
        // and delivers its frame on the seeking thread, which must not wait at the gate.
        FDelivery = splitter->GetFrameDelivery();
        if (FDelivery) {
            FDelivery->SetOnDemand(true);
            FTermIn->Pin()->SetWaitAtGate(false);
        }
        result = 0;
    }();
    // Any failure leaves no input pieces behind, so FSeeking and FDelivery are either both usable
    // or null.
    if (result != 0) {
        FInputGraph->Clear();
        FTermIn.reset();
        FSeeking = nullptr;
        FDelivery = nullptr;
    }
    return result;
}

void TDVTerminal::CloseInput()
{
    AutoLock l(FLock);
    if (!FInputGraph)
        return;
    FLoaded = false;
    FInputGraph->Stop();
    FInputGraph->Clear();
    FTermIn.reset();
    FSeeking = nullptr;
    FDelivery = nullptr;
    // An unknown next delivery forces the first step after a reopen to seek.
    FNextDelivery = -1;
}

int32_t TDVTerminal::StartOutput(const FilterPtr &Device)
{
    return DoStartOutput(Device, nullptr);
}

int32_t TDVTerminal::DoStartOutput(const FilterPtr &Device,
                                   const std::function<void(int32_t)> &Result)
{
    AutoLock l(FLock);
    if (!FOutputGraph) {
        if (Result)
            Result(E_UNEXPECTED);
        return E_UNEXPECTED;
    }
    // Without a media type on the queue nothing is built and TERM_NO_MEDIA_TYPE is posted, but
    // FDevice is still stored for a later start.
    int32_t result = TERM_NO_MEDIA_TYPE;
    bool reseek = false;
    FDevice = Device;
    if (FQueue->FTypeSet) {
        try {
            // The output counts as off while it is rebuilt and stays off on any failure.
            FOutputOn = false;
            FQueue->Stop();
            FOutputGraph->Stop();
            // A null device tears the output down and reports TERM_NO_DEVICE.
            if (!Device) {
                FOutputGraph->Clear();
                FTermOut.reset();
                result = TERM_NO_DEVICE;
            } else {
                result = BuildOutputGraph(Device);
                if (result == 0) {
                    FOutputOn = true;
                    FQueue->Start();
                    FOutputGraph->Run();
                    // Reseeking needs a loaded file; otherwise there is no frame to show.
                    reseek = FLoaded;
                }
            }
        } catch (const std::exception &) {
            logging::CurrentException(kLog, "starting the output");
            result = E_UNEXPECTED;
        }
    }
    // Both the message and the callback come before the reseek, so the result is known before any
    // frame is read.
    Post(Message::Of(TTermOutput{int32_t(result)}));
    if (Result)
        Result(result);
    // The device starts on the frame the position names. (Letting the frame waiting at the
    // gate through first would flash the next one.)
    if (reseek) {
        try {
            // Copied because Seek clamps its argument in place.
            int64_t pos = FPosition;
            Seek(pos, AM_SEEKING_AbsolutePositioning, true);
        } catch (const std::exception &) {
            logging::CurrentException(kLog, "seeking the output's first frame");
        }
    }
    return result;
}

int32_t TDVTerminal::BuildOutputGraph(const FilterPtr &Device)
{
    int32_t result = E_UNEXPECTED;
    FOutputGraph->Clear();
    FTermOut.reset();
    [&] {
        HRESULT created = S_OK;
        auto out = TTermOut::Create(FQueue.get(), FStandard.load(), &created);
        FTermOut = out;
        FOutputGraph->AddFilter(out, "DV Terminal Output");
        BasePin *outPin = FirstPin(out.get(), PinDirection::Output, false);
        // A device that another graph holds (a capture) has no input for us.
        if (Failed(FOutputGraph->AddFilter(Device, "DV Out"))) {
            result = TERM_NO_FREE_PIN;
            return;
        }
        BasePin *deviceIn = FirstPin(Device.get(), PinDirection::Input, false);
        if (!deviceIn) {
            result = TERM_NO_FREE_PIN;
            return;
        }
        // The sync-source result stays the outcome unless the connect fails, so a non-zero result
        // from it also tears the graph down.
        result = FOutputGraph->SetDefaultSyncSource();
        if (!outPin || Failed(FOutputGraph->Connect(outPin, deviceIn)))
            result = TERM_CANNOT_CONNECT;
    }();
    if (result != 0) {
        FOutputGraph->Clear();
        FTermOut.reset();
    }
    return result;
}

void TDVTerminal::StopOutput()
{
    AutoLock l(FLock);
    if (!FOutputGraph)
        return;
    // StopOutput leaves FDevice set, so a later open or PostStartOutput can use the device again.
    FOutputOn = false;
    FQueue->Stop();
    FOutputGraph->Stop();
    FOutputGraph->Clear();
    FTermOut.reset();
}

void TDVTerminal::SetRepeatLast(bool Value)
{
    AutoLock l(FLock);
    if (FQueue)
        FQueue->FRepeatLast = Value;
}

void TDVTerminal::SetPosition(int64_t &Pos, uint32_t Flags)
{
    // Not forced: a request clamped onto the position it already stands on does nothing.
    Seek(Pos, Flags, false);
}

void TDVTerminal::Seek(int64_t &Pos, uint32_t Flags, bool Force)
{
    AutoLock l(FLock);
    if (!FLoaded)
        return;
    const int64_t last = FLastFrame;
    // Example: a request of −3 becomes 0, and it returns early only when the position is already 0
    // and the seek is not forced. An unclamped request equal to the position still seeks.
    if (Pos < 0) {
        Pos = 0;
        if (!Force && FPosition == 0)
            return;
    }
    if (Pos > last) {
        Pos = last;
        if (!Force && FPosition == last)
            return;
    }
    // Tracking only moves the reported position without reading a frame, so where the splitter
    // stands becomes unknown.
    if (FTrackOnly) {
        FNextDelivery = -1;
        ReportPosition(Pos);
        return;
    }
    if (FDelivery) {
        // The graph keeps running: the frame is read and delivered here, and only it.
        if (FInputGraph->GetState() != FilterState::Running)
            FInputGraph->Run();
        FTermIn->SetSegmentStart(Pos);
        FTermIn->Step();
        const HRESULT hr = FDelivery->DeliverFrameAt(Pos);
        FTermIn->Pin()->SetGate(true);
        // Example: with frame time T, a position of 5T or 5.5T both give 6T as the next delivery.
        // A failed delivery gives −1, so the next step seeks.
        FNextDelivery = hr == S_OK ? (Pos / FrameTime() + 1) * FrameTime() : -1;
        return;
    }
    // Without on-demand delivery, the graph is stopped, seeked and run, and Step then lets the
    // first frame through.
    FInputGraph->Stop();
    REFERENCE_TIME target = Pos;
    FSeeking->SetPositions(&target, Flags, nullptr, AM_SEEKING_NoPositioning);
    FTermIn->SetSegmentStart(Pos);
    FInputGraph->Run();
    Step();
}

void TDVTerminal::Step()
{
    AutoLock l(FLock);
    if (!FLoaded)
        return;
    if (FTrackOnly) {
        // Example: on the last frame, track-only stepping reports that same position again.
        const int64_t pos = std::clamp<int64_t>(FPosition + FrameTime(), 0, FLastFrame);
        FNextDelivery = -1;
        ReportPosition(pos);
        return;
    }
    if (FDelivery) {
        const int64_t next = FPosition + FrameTime();
        // A step past the last frame neither moves nor posts anything.
        if (next > FLastFrame)
            return; // on the last frame
        if (next != FNextDelivery) {
            // The splitter does not stand after the position (nothing shown since the open,
            // or moved while tracking only): read the frame after the position itself.
            int64_t pos = next;
            Seek(pos, AM_SEEKING_AbsolutePositioning, true);
            return;
        }
        // Running closes the gate, so run first.
        if (FInputGraph->GetState() != FilterState::Running)
            FInputGraph->Run();
        FTermIn->Step();
        // Continues from where the splitter stands, avoiding a seek: the cheap path for stepping
        // forward frame by frame.
        const HRESULT hr = FDelivery->DeliverNextFrame();
        FTermIn->Pin()->SetGate(true);
        FNextDelivery = hr == S_OK ? next + FrameTime() : -1;
        return;
    }
    // Without delivery on demand, the step just lets one frame through the input's gate.
    FTermIn->Step();
}

void TDVTerminal::StepBy(int N)
{
    AutoLock l(FLock);
    // Only +1 takes the step path. Example: from 10T, N = −2 seeks to 8T; from T it asks for −T,
    // which is clamped to 0.
    if (N == 1) {
        Step();
        return;
    }
    int64_t pos = FPosition + int64_t(N) * FrameTime();
    SetPosition(pos, AM_SEEKING_AbsolutePositioning);
}

void TDVTerminal::SeekFirst()
{
    int64_t pos = 0;
    SetPosition(pos, AM_SEEKING_AbsolutePositioning);
}

void TDVTerminal::SeekLast()
{
    // FLock is taken again inside Seek, so the lock must let the same thread re-enter.
    AutoLock l(FLock);
    int64_t pos = FLastFrame;
    SetPosition(pos, AM_SEEKING_AbsolutePositioning);
}

void TDVTerminal::SeekFraction(int Num, int Den)
{
    if (Den == 0)
        return;
    AutoLock l(FLock);
    // Example: Num 1 and Den 2 ask for half of FLastFrame; Seek then clamps the result into the
    // file.
    int64_t pos = FLastFrame * int64_t(Num) / int64_t(Den);
    SetPosition(pos, AM_SEEKING_AbsolutePositioning);
}

// Reads FLastFrame without FLock; an empty or one-frame file gives 0. Example: Scale 1000 at a
// quarter of the last frame gives 250.
int TDVTerminal::GetFraction(int Scale, int64_t Pos)
{
    const int64_t last = FLastFrame;
    if (last == 0)
        return 0;
    return static_cast<int>(Pos * int64_t(Scale) / last);
}

void TDVTerminal::SeekTimecode(int H, int M, int S, int F)
{
    AutoLock l(FLock);
    // Whole seconds plus frames miss the NTSC frame grid; the nearest frame start is meant.
    int64_t pos = RoundToFrameStart(int64_t(H) * kHour + int64_t(M) * kMinute +
                                        int64_t(S) * kUnitsPerSecond + int64_t(F) * FrameTime(),
                                    FStandard);
    SetPosition(pos, AM_SEEKING_AbsolutePositioning);
}

void TDVTerminal::ReportPosition(int64_t Position)
{
    // Called from the input filter's sample callback as well as from the seeks, so it takes no
    // lock and stores into the atomic directly.
    FPosition = Position;
    Post(Message::Of(TTermPosition{Position}));
}

} // namespace orvane

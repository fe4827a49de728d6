/*
 * Runs one capture on a thread of its own: Execute builds the graph and posts whether that worked,
 * Serve then carries out the queued requests and watches for faults, and TearDown stops
 * everything, then closes or deletes the file before the final message. Run, Pause, StopGraph and
 * Finish only append to FRequests under FLock, which also guards FFinished and FConnections. FWake
 * wakes both Serve's wait and WaitFinished. Requests are carried out one per loop round, in the
 * order they were posted.
 */
#include "capture/unOrvane_Capture.h"

#include "engine/WindowMessages.h"
#include "engine/unOrvane_DSF_Util_Media.h"
#include "platform/desktop/thread_priority.h"
#include "platform/dv/dv_device.h"
#include "platform/logging/log.h"
#include "platform/media/avi_capture_mux.h"
#include "platform/media/dv_splitter.h"

#include <exception>

namespace orvane {

namespace {

const logging::Category kLog("capture");

// The longest Serve sleeps without a request, so graph events, mux faults and the silence watch
// are checked about every 50 ms.
constexpr auto kWatchInterval = std::chrono::milliseconds(50);

// Connects every free output of Source to a free input of Renderer, directly or through
// filters already in the graph, as a capture graph builder renders a stream.
HRESULT RenderStream(FilterGraph &Graph, BaseFilter *Source, BaseFilter *Renderer)
{
    if (!Source || !Renderer)
        return E_POINTER;
    int connected = 0;
    // An output takes the first free input that accepts it, and the break keeps it to one input;
    // any one connection counts as success, so a splitter whose audio found no input still returns
    // S_OK.
    for (BasePin *out : Source->EnumPins()) {
        if (out->Direction() != PinDirection::Output || out->IsConnected())
            continue;
        for (BasePin *in : Renderer->EnumPins()) {
            if (in->Direction() != PinDirection::Input || in->IsConnected())
                continue;
            if (Succeeded(Graph.Connect(out, in))) {
                ++connected;
                break;
            }
        }
    }
    return connected > 0 ? S_OK : VFW_E_CANNOT_CONNECT;
}

} // namespace

TDVCapture::TDVCapture(std::string FileName, FilterPtr Device, uint8_t FileType, HWND Wnd,
                       TDVCaptureOptions Options)
    : FFileName(std::move(FileName)), FDevice(std::move(Device)), FWnd(Wnd), FFileType(FileType),
      FOptions(Options)
{
    // The thread starts in the body, after every member is initialized, because Execute uses them
    // at once.
    FThread = std::thread([this] { Execute(); });
}

TDVCapture::~TDVCapture()
{
    // If Serve has already ended (a fault or a failed build), the queued Finish is never read, but
    // Execute still ends, so the join does not hang.
    Finish();
    if (FThread.joinable())
        FThread.join();
}

void TDVCapture::Post(Request R)
{
    std::lock_guard<std::mutex> l(FLock);
    FRequests.push_back(R);
    // All waiters are woken because Serve and WaitFinished share FWake; waking only WaitFinished
    // would leave a request waiting up to the next 50 ms timeout.
    FWake.notify_all();
}

void TDVCapture::Run()
{
    Post(Request::Run);
}

void TDVCapture::Pause()
{
    Post(Request::Pause);
}

void TDVCapture::StopGraph()
{
    Post(Request::Stop);
}

void TDVCapture::Finish()
{
    Post(Request::Finish);
}

bool TDVCapture::WaitFinished(std::chrono::milliseconds Timeout)
{
    std::unique_lock<std::mutex> l(FLock);
    return FWake.wait_for(l, Timeout, [this] { return FFinished; });
}

std::vector<std::pair<std::string, std::string>> TDVCapture::Connections()
{
    std::lock_guard<std::mutex> l(FLock);
    return FConnections;
}

void TDVCapture::Execute()
{
    // As high as the system lets a user go; a capture must not starve behind the interface.
    desktop::RaiseThisThread(-2);
    FPrepared = false;
    // If building throws, neither message in the lambda may have been posted, and FPrepared is
    // forced false below.
    const bool built = logging::GuardBoundary(kLog, "building the capture graph", [this] {
        const HRESULT hr = BuildGraph();
        FPrepared = hr == S_OK;
        PostMessage(FWnd, TCapturePrepared{int32_t(hr)});
        PostMessage(FWnd, TCaptureTimecodePAL{0});
    });
    if (!built)
        FPrepared = false; // no report of the building; the teardown still runs
    if (built && FPrepared && !logging::GuardBoundary(kLog, "capturing", [this] { Serve(); }))
        FFault = E_UNEXPECTED; // the file is still closed below
    // TearDown runs on every path, including a failed build, so a file that received no frame is
    // discarded.
    TearDown();
    // This is read before FMux is reset; it becomes the Captured flag of the final message.
    const bool captured = FMux && FMux->Frames() > 0;
    FMux.reset();
    {
        std::lock_guard<std::mutex> l(FLock);
        FFinished = true;
        FConnections.clear();
        FWake.notify_all();
    }
    // This is the thread's last act: once the owner sees it, destroying the object joins at once.
    PostMessage(FWnd, TCaptureFinished{int32_t(FDropped), captured, int32_t(FFault)});
}

HRESULT TDVCapture::BuildGraph()
{
    FGraph.Clear();
    FGraph.GraphEdit = false;
    FGraph.AddFilter(FDevice, "DV in");
    BasePin *devicePin = nullptr;
    // If the device has no interleaved output, devicePin stays null and the render step below
    // fails instead.
    GetFilterPinByMajorType(FDevice.get(), PinDirection::Output, MEDIATYPE_Interleaved, devicePin);

    // A zero option means the library's default.
    HRESULT hr = media::AviCaptureMux::Create(
        FFileName, FMux,
        FOptions.RiffLimit ? FOptions.RiffLimit : media::AviWriter::kDefaultRiffLimit,
        FOptions.QueueLimit ? FOptions.QueueLimit : media::CaptureQueue::kDefaultLimit);
    if (Failed(hr))
        return hr;
    FGraph.AddFilter(FMux, "AVI Mux");

    FFilter = TDVCaptureTC::Create(FWnd);
    // Frames the disk could not take in time count as dropped, as frames the device lost do.
    FMux->SetDropReport([tc = FFilter.get()] { tc->AddDiskDropped(); });
    if (FOptions.BeforeWrite)
        FMux->SetBeforeWrite(FOptions.BeforeWrite);
    FGraph.AddFilter(FFilter, "DVCapTC");
    BasePin *tcIn = nullptr;
    GetFilterPin(FFilter.get(), PinDirection::Input, false, tcIn);
    if (devicePin && tcIn)
        FGraph.Connect(devicePin, tcIn); // a failure shows in the next step

    if (FFileType == 0) {
        hr = RenderStream(FGraph, FFilter.get(), FMux.get());
    } else {
        FilterPtr splitter;
        FGraph.CreateFilter(media::CLSID_DVSplitter, splitter);
        // If the splitter cannot be created, splitter stays null and RenderStream returns
        // E_POINTER.
        if (splitter)
            FGraph.AddFilter(splitter, "DV Splitter");
        hr = RenderStream(FGraph, FFilter.get(), splitter.get());
        if (Succeeded(hr))
            hr = RenderStream(FGraph, splitter.get(), FMux.get());
    }
    if (Failed(hr)) {
        try {
            FGraph.Clear();
        } catch (const std::exception &) {
            logging::CurrentException(kLog, "clearing the failed capture graph");
        }
        return hr;
    }
    // Leaving the stopped state opens the device's stream: a device that cannot give one (no
    // tape) fails the preparation, not the first "Capture".
    if (hr = FGraph.Pause(); Failed(hr)) {
        try {
            FGraph.Stop();
            FGraph.Clear();
        } catch (const std::exception &) {
            logging::CurrentException(kLog,
                                      "clearing the capture graph the device could not start");
        }
        return hr;
    }
    // The list is recorded only for a graph that built and paused; it is copied under FLock
    // because Connections() reads it from other threads.
    std::vector<std::pair<std::string, std::string>> connections;
    for (const FilterPtr &f : FGraph.Filters())
        for (BasePin *pin : f->EnumPins())
            if (pin->Direction() == PinDirection::Output && pin->GetConnected())
                connections.emplace_back(f->Name(), pin->GetConnected()->Filter()->Name());
    std::lock_guard<std::mutex> l(FLock);
    FConnections = std::move(connections);
    return S_OK;
}

void TDVCapture::Serve()
{
    using Clock = std::chrono::steady_clock;
    uint64_t lastFrames = FFilter->Frames();
    Clock::time_point lastChange = Clock::now();
    for (;;) {
        Request request;
        bool have = false;
        {
            std::unique_lock<std::mutex> l(FLock);
            // This returns on a request or after kWatchInterval, so the checks below still run
            // when nothing is asked.
            FWake.wait_for(l, kWatchInterval, [this] { return !FRequests.empty(); });
            if (!FRequests.empty()) {
                request = FRequests.front();
                FRequests.pop_front();
                have = true;
            }
        }
        if (have) {
            switch (request) {
            case Request::Finish:
                return;
            case Request::Run:
                // Ignoring a Run while already running keeps the dropped-frame counters from being
                // reset.
                if (FGraph.GetState() == FilterState::Running)
                    break;
                // The first Run starts fresh counts; a Run after Pause or Stop only sets a new
                // baseline.
                if (!FEverRun)
                    FFilter->ResetCounters();
                else
                    FFilter->NewBaseline();
                FEverRun = true;
                if (HRESULT hr = FGraph.Run(); Failed(hr)) {
                    FFault = hr;
                    return;
                }
                // Time spent paused or stopped must not count as silence.
                lastChange = Clock::now();
                break;
            case Request::Pause:
                FGraph.Pause();
                break;
            case Request::Stop:
                // Stop does not leave the loop; only Finish or a fault does.
                StopSourceFirst();
                break;
            }
        }

        // Faults end the capture by themselves.
        long code;
        intptr_t p1, p2;
        while (FGraph.GetEvent(code, p1, p2)) {
            // A lost device overrides any earlier fault; an abort sets one only if none is set
            // yet, and a code that is not a failure becomes E_FAIL.
            if (code == EC_DEVICE_LOST)
                FFault = dv::VFW_E_DEVICE_LOST;
            else if (code == EC_ERRORABORT && FFault == S_OK)
                FFault = Failed(HRESULT(p1)) ? HRESULT(p1) : E_FAIL;
        }
        if (Failed(FMux->Fault()))
            FFault = FMux->Fault();
        if (Failed(FFault))
            return;
        const uint64_t frames = FFilter->Frames();
        // The silence timer restarts while frames arrive or the graph is not running. With the
        // 2000 ms limit, a running device whose count stops faults at the first check 2 s or more
        // after the last change.
        if (frames != lastFrames || FGraph.GetState() != FilterState::Running) {
            lastFrames = frames;
            lastChange = Clock::now();
        } else if (Clock::now() - lastChange >= FOptions.SilenceLimit) {
            FFault = VFW_E_TIMEOUT;
            return;
        }
    }
}

void TDVCapture::StopSourceFirst()
{
    // Stopping the device first lets the frame under way reach the queue before the mux stops
    // taking them.
    if (FDevice && FDevice->Graph() == &FGraph)
        FDevice->Stop();
    // The device stops first, then the rest of the graph.
    FGraph.Stop();
}

void TDVCapture::TearDown()
{
    StopSourceFirst();
    if (FFilter) {
        // These are read before FFilter is reset; FDropped goes into the final message.
        FLastEnd = FFilter->LastEnd();
        FDropped = FFilter->Dropped();
    }
    if (FMux) {
        FMux->Drain(); // what the device delivered goes into the file first
        if (FMux->Frames() > 0)
            FMux->Close();
        else
            FMux->Discard(); // nothing captured; only ever a file this capture made
    }
    // The graph is cleared before the filter and device references are dropped, so this object
    // holds none of them after TearDown.
    FGraph.Clear();
    FFilter.reset();
    FDevice.reset();
}

} // namespace orvane

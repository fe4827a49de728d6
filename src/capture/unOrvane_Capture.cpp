#include "capture/unOrvane_Capture.h"

#include "engine/unOrvane_DSF_Util_Media.h"
#include "platform/dv/dv_device.h"
#include "platform/logging/log.h"
#include "platform/media/avi_capture_mux.h"
#include "platform/media/dv_splitter.h"

#include <exception>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvane {

namespace {

const logging::Category kLog("capture");

constexpr auto kWatchInterval = std::chrono::milliseconds(50);

// Connects every free output of Source to a free input of Renderer, directly or through
// filters already in the graph, as a capture graph builder renders a stream.
HRESULT RenderStream(FilterGraph &Graph, BaseFilter *Source, BaseFilter *Renderer)
{
    if (!Source || !Renderer)
        return E_POINTER;
    int connected = 0;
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
      options_(Options)
{
    thread_ = std::thread([this] { Execute(); });
}

TDVCapture::~TDVCapture()
{
    Finish();
    if (thread_.joinable())
        thread_.join();
}

void TDVCapture::Post(Request R)
{
    std::lock_guard<std::mutex> l(m_);
    requests_.push_back(R);
    cv_.notify_all();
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
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, Timeout, [this] { return finished_; });
}

std::vector<std::pair<std::string, std::string>> TDVCapture::Connections()
{
    std::lock_guard<std::mutex> l(m_);
    return connections_;
}

void TDVCapture::Execute()
{
    // As high as the system lets a user go; a capture must not starve behind the interface.
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), -2);
    FPrepared = false;
    const bool built = logging::GuardBoundary(kLog, "building the capture graph", [this] {
        const HRESULT hr = BuildGraph();
        FPrepared = hr == S_OK;
        PostMessage(FWnd, WM_CAPTUREPREPARED, WPARAM(uint32_t(hr)), 0);
        PostMessage(FWnd, WM_CAPTURETIMECODEPAL, 0, 0);
    });
    if (!built)
        FPrepared = false; // no report of the building; the teardown still runs
    if (built && FPrepared && !logging::GuardBoundary(kLog, "capturing", [this] { Serve(); }))
        fault_ = E_UNEXPECTED; // the file is still closed below
    TearDown();
    const LPARAM captured = mux_ && mux_->Frames() > 0 ? 1 : 0;
    const LPARAM lParam = LPARAM(uint64_t(uint32_t(fault_)) << 32 | uint64_t(captured));
    mux_.reset();
    {
        std::lock_guard<std::mutex> l(m_);
        finished_ = true;
        connections_.clear();
        cv_.notify_all();
    }
    PostMessage(FWnd, WM_CAPTUREFINISHED, WPARAM(uint32_t(FDropped)), lParam);
}

HRESULT TDVCapture::BuildGraph()
{
    FGraph.Clear();
    FGraph.GraphEdit = false;
    FGraph.AddFilter(FDevice, "DV in");
    BasePin *devicePin = nullptr;
    GetFilterPinByMajorType(FDevice.get(), PinDirection::Output, MEDIATYPE_Interleaved, devicePin);

    HRESULT hr = media::AviCaptureMux::Create(
        FFileName, mux_,
        options_.RiffLimit ? options_.RiffLimit : media::AviWriter::kDefaultRiffLimit,
        options_.QueueLimit ? options_.QueueLimit : media::CaptureQueue::kDefaultLimit);
    if (Failed(hr))
        return hr;
    FGraph.AddFilter(mux_, "AVI Mux");

    FFilter = TDVCaptureTC::Create(FWnd);
    // Frames the disk could not take in time count as dropped, as frames the device lost do.
    mux_->SetDropReport([tc = FFilter.get()] { tc->AddDiskDropped(); });
    if (options_.BeforeWrite)
        mux_->SetBeforeWrite(options_.BeforeWrite);
    FGraph.AddFilter(FFilter, "DVCapTC");
    BasePin *tcIn = nullptr;
    GetFilterPin(FFilter.get(), PinDirection::Input, false, tcIn);
    if (devicePin && tcIn)
        FGraph.Connect(devicePin, tcIn); // a failure shows in the next step

    if (FFileType == 0) {
        hr = RenderStream(FGraph, FFilter.get(), mux_.get());
    } else {
        FilterPtr splitter;
        FGraph.CreateFilter(media::CLSID_DVSplitter, splitter);
        if (splitter)
            FGraph.AddFilter(splitter, "DV Splitter");
        hr = RenderStream(FGraph, FFilter.get(), splitter.get());
        if (Succeeded(hr))
            hr = RenderStream(FGraph, splitter.get(), mux_.get());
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
    std::vector<std::pair<std::string, std::string>> connections;
    for (const FilterPtr &f : FGraph.Filters())
        for (BasePin *pin : f->EnumPins())
            if (pin->Direction() == PinDirection::Output && pin->GetConnected())
                connections.emplace_back(f->Name(), pin->GetConnected()->Filter()->Name());
    std::lock_guard<std::mutex> l(m_);
    connections_ = std::move(connections);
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
            std::unique_lock<std::mutex> l(m_);
            cv_.wait_for(l, kWatchInterval, [this] { return !requests_.empty(); });
            if (!requests_.empty()) {
                request = requests_.front();
                requests_.pop_front();
                have = true;
            }
        }
        if (have) {
            switch (request) {
            case Request::Finish:
                return;
            case Request::Run:
                if (FGraph.GetState() == FilterState::Running)
                    break;
                if (!everRun_)
                    FFilter->ResetCounters();
                else
                    FFilter->NewBaseline();
                everRun_ = true;
                if (HRESULT hr = FGraph.Run(); Failed(hr)) {
                    fault_ = hr;
                    return;
                }
                lastChange = Clock::now();
                break;
            case Request::Pause:
                FGraph.Pause();
                break;
            case Request::Stop:
                StopSourceFirst();
                break;
            }
        }

        // Faults end the capture by themselves.
        long code;
        intptr_t p1, p2;
        while (FGraph.GetEvent(code, p1, p2)) {
            if (code == EC_DEVICE_LOST)
                fault_ = dv::VFW_E_DEVICE_LOST;
            else if (code == EC_ERRORABORT && fault_ == S_OK)
                fault_ = Failed(HRESULT(p1)) ? HRESULT(p1) : E_FAIL;
        }
        if (Failed(mux_->Fault()))
            fault_ = mux_->Fault();
        if (Failed(fault_))
            return;
        const uint64_t frames = FFilter->Frames();
        if (frames != lastFrames || FGraph.GetState() != FilterState::Running) {
            lastFrames = frames;
            lastChange = Clock::now();
        } else if (Clock::now() - lastChange >= options_.SilenceLimit) {
            fault_ = VFW_E_TIMEOUT;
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
    FGraph.Stop();
}

void TDVCapture::TearDown()
{
    StopSourceFirst();
    if (FFilter) {
        FLastEnd = FFilter->LastEnd();
        FDropped = FFilter->Dropped();
    }
    if (mux_) {
        mux_->Drain(); // what the device delivered goes into the file first
        if (mux_->Frames() > 0)
            mux_->Close();
        else
            mux_->Discard(); // nothing captured; only ever a file this capture made
    }
    FGraph.Clear();
    FFilter.reset();
    FDevice.reset();
}

} // namespace orvane

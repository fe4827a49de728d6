/*
 * Simulates capture from a virtual deck, reading either a raw DV file or a built-in tape from a
 * chosen first frame. Next produces one checked frame per call with its slot times.
 * CaptureSimulation can unplug the device, stall the stream, drop listed frames, and pace delivery
 * in real time. Interrupt wakes any wait inside Next.
 */
#include "platform/dv/virtual_capture.h"

#include "platform/dv/tape_file.h"
#include "platform/files/read_at.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::dv {

namespace {

// How long a frame waits to be taken, as the receiving side's buffers hold it; a frame not
// taken by then is gone, as on a real deck, and its slot stays empty.
constexpr auto kHoldTime = std::chrono::seconds(1);

} // namespace

std::unique_ptr<VirtualCaptureStream>
VirtualCaptureStream::Open(std::shared_ptr<VirtualDevice> Device, const std::string &TapePath,
                           uint64_t First, CaptureSimulation Simulation, std::string &Error)
{
    const int fd = OpenTapeFile(TapePath, Error);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<VirtualCaptureStream> s(
        new VirtualCaptureStream(std::move(Device), fd, std::move(Simulation)));
    std::vector<uint8_t> first;
    DVFrameInfo info;
    // If this fails, the descriptor is closed by the stream's destructor when s goes out of scope.
    if (!s->ReadFrame(first, info)) {
        Error = "tape file " + TapePath + " holds no raw DV frame";
        return nullptr;
    }
    if (First > 0) {
        // Frame First is located using the first frame's size. For example, with 144000-byte
        // frames, frame 10 starts at byte 1440000.
        s->offset_ = First * info.frameSize;
        if (!s->ReadFrame(first, info)) {
            Error = "tape file " + TapePath + " has no frame " + std::to_string(First) +
                    ": the tape is at its end";
            return nullptr;
        }
        s->startOffset_ = First * info.frameSize;
    }
    // Open leaves offset_ at 0, and Start moves it to startOffset_.
    s->offset_ = 0;
    return s;
}

std::unique_ptr<VirtualCaptureStream>
VirtualCaptureStream::OpenBuiltIn(std::shared_ptr<VirtualDevice> Device,
                                  std::shared_ptr<BuiltInTape> Tape, uint64_t First,
                                  CaptureSimulation Simulation, std::string &Error)
{
    std::unique_ptr<VirtualCaptureStream> s(
        new VirtualCaptureStream(std::move(Device), -1, std::move(Simulation)));
    s->builtIn_ = std::move(Tape);
    s->first_ = First;
    std::vector<uint8_t> first;
    DVFrameInfo info;
    // This only confirms that frame First exists. ReadFrame later reads first_ + index_.
    if (!s->builtIn_->Frame(First, first, info, Error))
        return nullptr;
    return s;
}

VirtualCaptureStream::VirtualCaptureStream(std::shared_ptr<VirtualDevice> Device, int Fd,
                                           CaptureSimulation Simulation)
    : device_(std::move(Device)), fd_(Fd), sim_(std::move(Simulation))
{
}

VirtualCaptureStream::~VirtualCaptureStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

HRESULT VirtualCaptureStream::Start()
{
    // Restarts the sequence from frame First. Frame indexes and slots count from this call.
    start_ = Clock::now();
    offset_ = startOffset_;
    index_ = 0;
    shiftFrames_ = 0;
    stalled_ = false;
    return S_OK;
}

bool VirtualCaptureStream::ReadFrame(std::vector<uint8_t> &Data, DVFrameInfo &Info)
{
    if (builtIn_) {
        std::string error;
        return builtIn_->Frame(first_ + index_, Data, Info, error);
    }
    uint8_t header[kDifBlockSize];
    const uint64_t at = offset_;
    if (!files::ReadFullyAt(fd_, header, sizeof header, at))
        return false;
    DVFrameInfo probe;
    // Only the header block is here: Incomplete still tells the system.
    const DVFrameError e = ParseDVFrame(header, sizeof header, &probe);
    if (e != DVFrameError::Incomplete && e != DVFrameError::None)
        return false;
    // The size comes from this frame's own header, so frames of different standards can follow one
    // another.
    const size_t size = FrameSize(HeaderStandard(header));
    Data.resize(size);
    if (!files::ReadFullyAt(fd_, Data.data(), size, at))
        return false;
    if (CheckDVFrame(Data.data(), Data.size(), &Info) != DVFrameError::None)
        return false;
    return true;
}

bool VirtualCaptureStream::SleepUntil(Clock::time_point Until)
{
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_until(l, Until, [this] { return interrupted_; });
    return !interrupted_;
}

HRESULT VirtualCaptureStream::Next(CapturedFrame &Frame)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> l(m_);
            if (interrupted_)
                return S_FALSE;
        }
        // At index unplugAtFrame, the device is marked absent and OnUnplug runs before
        // VFW_E_DEVICE_LOST is returned.
        if (sim_.unplugAtFrame >= 0 && index_ == uint64_t(sim_.unplugAtFrame)) {
            device_->SetPresent(false);
            if (device_->OnUnplug)
                device_->OnUnplug(*device_);
            return VFW_E_DEVICE_LOST;
        }
        if (!device_->Present())
            return VFW_E_DEVICE_LOST;
        DVFrameInfo info;
        if (!ReadFrame(Frame.data, info))
            return S_FALSE; // end of the tape
        const int64_t period = FramePeriod(info.standard);
        if (!stalled_ && sim_.stallAtFrame >= 0 && index_ == uint64_t(sim_.stallAtFrame)) {
            stalled_ = true;
            // The stall count is scaled by 10000 to 100 ns units and rounded to whole frames. For
            // example, a count of 200 with a period of 400000 gives (2000000 + 200000) / 400000 =
            // 5 frames.
            const int64_t stall100ns = int64_t(sim_.stall.count()) * 10000;
            shiftFrames_ += (stall100ns + period / 2) / period;
            if (sim_.realTime && !SleepUntil(Clock::now() + sim_.stall))
                return S_FALSE;
        }
        const uint64_t index = index_++;
        offset_ += info.frameSize;
        // A dropped frame still uses up its index, so its slot stays empty.
        if (sim_.dropFrames.count(index))
            continue;
        // After a stall, every later frame is placed shiftFrames_ slots later.
        const int64_t slot = int64_t(index) + shiftFrames_;
        if (sim_.realTime) {
            const auto due = start_ + std::chrono::nanoseconds(slot * period * 100);
            // A frame more than kHoldTime past its due time is skipped. Its index has already
            // advanced.
            if (Clock::now() > due + kHoldTime)
                continue; // nobody took it in time
            if (!SleepUntil(due))
                return S_FALSE;
        }
        Frame.start = slot * period;
        Frame.stop = Frame.start + period;
        // Only the first frame after Start is marked as a discontinuity. Gaps from drops and
        // stalls are shown only by the skipped slots.
        Frame.discontinuity = index == 0;
        return S_OK;
    }
}

void VirtualCaptureStream::Interrupt()
{
    std::lock_guard<std::mutex> l(m_);
    interrupted_ = true;
    cv_.notify_all();
}

} // namespace orvane::dv

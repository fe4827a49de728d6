/*
 * Implements the virtual deck. The constructor may attach a TapeTransport whose thread passes tape
 * frames to ShowTapeFrame. Output frames arrive through ShowFrame. Both paths go through
 * showMutex_ to ShowLocked, which publishes the frame to a file and records it. ShowFrame claims
 * the monitor for the input until EndOutput releases it. OpenCapture builds a VirtualCaptureStream
 * from the transport's current position and a copy of the capture simulation. m_ guards the
 * records, errors, mode and simulation.
 */
#include "platform/dv/virtual_device.h"

#include "platform/dv/builtin_tape.h"
#include "platform/dv/tape_file.h"
#include "platform/dv/virtual_capture.h"
#include "platform/files/user_folders.h"
#include "platform/logging/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::dv {

namespace {

// Bounds the transport record; a test never sends this many commands.
constexpr size_t kTransportLogLimit = 1024;

// Loops over partial writes and retries after EINTR. It returns false with errno set by the
// failing write; a zero-byte write also counts as failure, so the loop cannot spin.
bool WriteAll(int fd, const uint8_t *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

// The constructor is private; every device lives in a shared_ptr because OpenCapture hands the
// stream shared_from_this().
std::shared_ptr<VirtualDevice> VirtualDevice::Create(std::string Id, VirtualDeviceConfig Config,
                                                     std::string TapePath, std::string PublishDir)
{
    return std::shared_ptr<VirtualDevice>(new VirtualDevice(
        std::move(Id), std::move(Config), std::move(TapePath), std::move(PublishDir)));
}

VirtualDevice::VirtualDevice(std::string Id, VirtualDeviceConfig Config, std::string TapePath,
                             std::string PublishDir)
    : id_(std::move(Id)), config_(std::move(Config)), tapePath_(std::move(TapePath)),
      publishDir_(std::move(PublishDir))
{
    std::shared_ptr<DVTape> tape;
    // A tape file when a path is given; otherwise only the "default" deck gets the built-in tape.
    // The transport exists only when the config enables it, and its callback uses this, which the
    // destructor allows by resetting the transport first.
    if (!tapePath_.empty())
        tape = std::make_shared<TapeFile>(tapePath_);
    else if (id_ == "default")
        tape = BuiltInTape::Get();
    if (tape && config_.transport)
        tapeTransport_ = std::make_unique<TapeTransport>(
            std::move(tape), [this](const std::vector<uint8_t> &Frame, const DVFrameInfo &Info) {
                ShowTapeFrame(Frame.data(), Info);
            });
}

VirtualDevice::~VirtualDevice()
{
    // The transport thread must stop calling ShowTapeFrame before the published file is removed,
    // or the thread could write it again.
    tapeTransport_.reset(); // nothing publishes past this
    if (!publishDir_.empty())
        ::unlink(PublishPath().c_str());
}

std::string VirtualDevice::PublishPath() const
{
    return publishDir_.empty() ? std::string() : publishDir_ + "/" + id_ + ".dv";
}

HRESULT VirtualDevice::ShowFrame(const uint8_t *Data, const DVFrameInfo &Info)
{
    // Setting inputArriving_ hands the monitor to the input until EndOutput; tape frames are
    // skipped meanwhile.
    if (!present_)
        return VFW_E_DEVICE_LOST;
    std::lock_guard<std::mutex> show(showMutex_);
    inputArriving_ = true;
    ShowLocked(Data, Info);
    return S_OK;
}

void VirtualDevice::ShowTapeFrame(const uint8_t *Data, const DVFrameInfo &Info)
{
    if (!present_)
        return;
    std::string fault;
    {
        std::lock_guard<std::mutex> l(m_);
        // The swap empties monitorFault_, so a simulated fault is thrown exactly once, on the
        // transport's thread.
        fault.swap(monitorFault_);
    }
    if (!fault.empty())
        throw std::runtime_error(fault);
    std::lock_guard<std::mutex> show(showMutex_);
    if (!inputArriving_)
        ShowLocked(Data, Info);
}

void VirtualDevice::EndOutput()
{
    std::lock_guard<std::mutex> show(showMutex_);
    inputArriving_ = false;
}

void VirtualDevice::ShowLocked(const uint8_t *Data, const DVFrameInfo &Info)
{
    // The published file is in place before the count says the frame arrived, so a reader
    // that sees the count never reads the frame before it.
    Publish(Data, Info.frameSize);
    // The frame counts as shown from here: the record below is a test aid.
    const auto at = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> l(m_);
        ++receivedCount_;
        lastShownAt_ = at;
        if (recordLimit_ > 0) {
            // The oldest record's buffer takes the new frame: no allocation per frame.
            ReceivedFrame frame;
            // With the default limit of 16, the 17th frame takes the 1st frame's buffer and the
            // deque stays at 16 entries. A limit of 0 records nothing but still counts.
            if (received_.size() >= recordLimit_) {
                frame = std::move(received_.front());
                received_.pop_front();
            }
            frame.standard = Info.standard;
            frame.data.assign(Data, Data + Info.frameSize);
            frame.at = at;
            received_.push_back(std::move(frame));
        }
    }
}

// Temporary file beside the target, then rename: a reader sees the old frame or the new one.
// The folder may be one under /tmp that another account made first: only a folder of this
// user's alone is written to, and the temporary is always a new file of its own (never a link
// or a file someone left under its name), so nothing but the frame file is ever replaced.
void VirtualDevice::Publish(const uint8_t *Data, size_t Size)
{
    if (publishDir_.empty())
        return;
    std::string why;
    // The folder is checked and opened for every frame, so a folder that stops being private stops
    // publishing from the next frame on.
    const int dir = files::OpenPrivateFolder(publishDir_, &why);
    if (dir < 0) {
        PublishFailed("frame not published: " + why);
        return;
    }
    const std::string name = id_ + ".dv";
    thread_local std::mt19937 rng{std::random_device{}()};
    std::string temp;
    int fd = -1;
    // Up to 16 random names are tried, but only while the failure is EEXIST; any other error ends
    // the attempts at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[16];
        // Gives names such as ".default.dv.0000002a.part"; the leading dot keeps the temporary
        // apart from the frame file's name.
        std::snprintf(suffix, sizeof suffix, ".%08x.part", unsigned(rng()));
        temp = "." + name + suffix;
        fd =
            ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        PublishFailed("frame not published: " + publishDir_ + "/" + temp + ": " +
                      std::strerror(errno));
        ::close(dir);
        return;
    }
    // The first failure wins: from the write, then the close, then the rename. On failure the
    // temporary is removed and the old frame stays in place.
    int err = WriteAll(fd, Data, Size) ? 0 : errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0)
        err = errno;
    if (err != 0) {
        PublishFailed("frame not published: " + PublishPath() + ": " + std::strerror(err));
        ::unlinkat(dir, temp.c_str(), 0);
    } else {
        PublishFailed({});
    }
    ::close(dir);
}

void VirtualDevice::PublishFailed(std::string Error)
{
    {
        std::lock_guard<std::mutex> l(m_);
        // A failure equal to the last one is neither logged nor stored again; a success stores an
        // empty reason, so the next failure logs once more. lastError_ keeps the failure after
        // later successes.
        if (Error == publishError_)
            return;
        publishError_ = Error;
        if (!Error.empty())
            lastError_ = Error;
    }
    // Said once when it starts, not with every frame that follows.
    if (!Error.empty())
        logging::Write(logging::Level::Warning, "dv", id_ + ": " + Error);
}

std::unique_ptr<IDVCaptureStream> VirtualDevice::OpenCapture()
{
    // Refused when unplugged or without any tape. The simulation is copied under m_, so later
    // calls to SetCaptureSimulation do not touch a stream already opened.
    if (!present_) {
        SetError("device unplugged");
        return nullptr;
    }
    if (tapePath_.empty() && !tapeTransport_) {
        SetError("no tape in " + config_.name);
        return nullptr;
    }
    CaptureSimulation sim;
    {
        std::lock_guard<std::mutex> l(m_);
        sim = simulation_;
    }
    std::string error;
    auto self = std::static_pointer_cast<VirtualDevice>(shared_from_this());
    // The tape plays from where its transport left it.
    const uint64_t first = tapeTransport_ ? tapeTransport_->Position() : 0;
    auto stream =
        tapePath_.empty()
            ? VirtualCaptureStream::OpenBuiltIn(self, BuiltInTape::Get(), first, sim, error)
            : VirtualCaptureStream::Open(self, tapePath_, first, sim, error);
    if (!stream)
        SetError(error);
    return stream;
}

HRESULT VirtualDevice::GetCapability(long Capability, long *Value, double *DoubleValue)
{
    // Only the device type is answered; every other capability gives E_NOTIMPL.
    if (Capability != ED_DEVCAP_DEVICE_TYPE)
        return E_NOTIMPL;
    if (!Value)
        return E_POINTER;
    *Value = config_.deviceType;
    return S_OK;
}

HRESULT VirtualDevice::put_Mode(long Mode)
{
    // The checks run in order: no transport, then an invalid mode, then unplugged. Past
    // kTransportLogLimit commands still take effect but are no longer logged.
    if (!config_.transport)
        return E_NOTIMPL;
    if (!IsTransportMode(Mode))
        return E_INVALIDARG;
    if (!present_)
        return VFW_E_DEVICE_LOST;
    std::lock_guard<std::mutex> l(m_);
    if (transportLog_.size() < kTransportLogLimit)
        transportLog_.push_back(Mode);
    mode_ = Mode;
    if (tapeTransport_)
        tapeTransport_->SetMode(Mode);
    return S_OK;
}

HRESULT VirtualDevice::get_Mode(long *Mode)
{
    if (!Mode)
        return E_POINTER;
    // With a tape transport the mode comes from the transport; without one it is the last mode
    // put.
    if (tapeTransport_) {
        *Mode = tapeTransport_->Mode();
        return S_OK;
    }
    std::lock_guard<std::mutex> l(m_);
    *Mode = mode_;
    return S_OK;
}

void VirtualDevice::SetRecordLimit(size_t Frames)
{
    std::lock_guard<std::mutex> l(m_);
    recordLimit_ = Frames;
    // Lowering the limit drops the oldest records first; 0 clears them all.
    while (received_.size() > recordLimit_)
        received_.pop_front();
}

void VirtualDevice::SetCaptureSimulation(CaptureSimulation Simulation)
{
    std::lock_guard<std::mutex> l(m_);
    simulation_ = std::move(Simulation);
}

void VirtualDevice::SimulateMonitorFault(std::string What)
{
    std::lock_guard<std::mutex> l(m_);
    monitorFault_ = std::move(What);
}

std::string VirtualDevice::TransportFault() const
{
    return tapeTransport_ ? tapeTransport_->Fault() : std::string();
}

uint64_t VirtualDevice::ReceivedCount() const
{
    std::lock_guard<std::mutex> l(m_);
    return receivedCount_;
}

std::chrono::steady_clock::time_point VirtualDevice::LastShownAt() const
{
    std::lock_guard<std::mutex> l(m_);
    return lastShownAt_;
}

std::vector<ReceivedFrame> VirtualDevice::Received() const
{
    std::lock_guard<std::mutex> l(m_);
    return {received_.begin(), received_.end()};
}

std::vector<long> VirtualDevice::TransportLog() const
{
    std::lock_guard<std::mutex> l(m_);
    return transportLog_;
}

std::string VirtualDevice::LastError() const
{
    std::lock_guard<std::mutex> l(m_);
    return lastError_;
}

void VirtualDevice::SetError(std::string Error)
{
    std::lock_guard<std::mutex> l(m_);
    lastError_ = std::move(Error);
}

} // namespace orvane::dv

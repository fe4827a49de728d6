// A software DV device: shows frames like a deck, keeps a transport state that moves its tape
// (a raw DV file, or the built-in test tape in the default deck), and plays the tape when
// captured from, from where the transport left it.
//
// Its monitor switches as a real VCR's does: while DV arrives at its input (from the first frame
// of an output until the output ends) it shows the input, and the frames of a moving tape are
// not shown; the tape shows only when nothing arrives.
//
// As an output it publishes the frame it shows as a raw DV file (PublishPath) that a person
// can open with a player or a probe; the file is replaced atomically, so a reader never sees
// half a frame. It keeps a bounded record of the frames it received and of the transport
// commands, for tests. Capture can simulate dropped frames, a stall and an unplug.
#pragma once

#include "platform/dv/dv_device.h"
#include "platform/dv/tape_transport.h"
#include "platform/dv/virtual_device_file.h"

#include <chrono>
#include <deque>
#include <functional>
#include <set>
#include <vector>

namespace orvane::dv {

struct ReceivedFrame {
    DVStandard standard = DVStandard::PAL;
    std::vector<uint8_t> data;
    std::chrono::steady_clock::time_point at;
};

// What a capture of a virtual device does besides playing its tape.
struct CaptureSimulation {
    std::set<uint64_t> dropFrames;      // tape frames (0-based) that never arrive
    int64_t stallAtFrame = -1;          // before this tape frame the stream goes silent ...
    std::chrono::milliseconds stall{0}; // ... for this long; the frames' times jump over it
    int64_t unplugAtFrame = -1;         // at this tape frame the device is unplugged
    bool realTime = true;               // false: frames as fast as they are read
};

class VirtualDevice : public DVDevice, public IAMExtDevice, public IAMExtTransport {
public:
    // Id is unique among virtual devices ("default" for the built-in deck); TapePath is the
    // tape resolved to a full path (empty: no tape, except that the built-in deck then has
    // the built-in test tape, whose transport moves it); PublishDir empty: nothing published.
    static std::shared_ptr<VirtualDevice> Create(std::string Id, VirtualDeviceConfig Config,
                                                 std::string TapePath, std::string PublishDir);
    // A deck that is gone shows nothing: its published frame goes with it.
    ~VirtualDevice() override;

    // DVDevice
    std::string FriendlyName() const override { return config_.name; }
    std::string Description() const override { return config_.description; }
    std::string DevicePath() const override { return "virtual:" + id_; }
    long DeviceType() const override { return config_.deviceType; }
    bool HasDVInput() const override { return config_.dvInput; }
    IAMExtTransport *Transport() override { return config_.transport ? this : nullptr; }
    IAMExtDevice *ExtDevice() override { return this; }
    bool Present() const override { return present_; }
    DVStandard CaptureStandard() const override { return config_.standard; }
    bool PacedOutput() const override { return paced_; }
    // Publishing writes a file per frame.
    bool QuickShow() const override { return publishDir_.empty(); }
    HRESULT ShowFrame(const uint8_t *Data, const DVFrameInfo &Info) override;
    // The deck keeps showing the input's last frame until a moving tape shows its own.
    void EndOutput() override;
    std::unique_ptr<IDVCaptureStream> OpenCapture() override;
    std::string CaptureError() const override { return LastError(); }
    // What the tape or the monitor threw on the transport's thread.
    std::string TransportFault() const override;

    // IAMExtDevice
    HRESULT GetCapability(long Capability, long *Value, double *DoubleValue) override;
    // IAMExtTransport
    HRESULT put_Mode(long Mode) override;
    HRESULT get_Mode(long *Mode) override;

    const std::string &Id() const { return id_; }
    // The transport of the deck's tape (null for a deck without a tape or a transport).
    TapeTransport *Tape() const { return tapeTransport_.get(); }
    const VirtualDeviceConfig &Config() const { return config_; }
    // Where the shown frame is published (empty when not published).
    std::string PublishPath() const;

    // Test switches and records.
    void SetPaced(bool Paced) { paced_ = Paced; }
    void SetRecordLimit(size_t Frames);
    void SetCaptureSimulation(CaptureSimulation Simulation);
    // The monitor throws What when the moving tape next gives it a frame, once.
    void SimulateMonitorFault(std::string What);
    uint64_t ReceivedCount() const;
    // When the last frame was shown (published and counted), recorded or not.
    std::chrono::steady_clock::time_point LastShownAt() const;
    std::vector<ReceivedFrame> Received() const;
    std::vector<long> TransportLog() const;
    // The reason of the last failure (a capture that could not start, a publish that failed).
    std::string LastError() const;

    // Plugging: an unplugged device refuses frames and captures. OnUnplug (set by the
    // catalog) is called when a simulated unplug happens inside a capture.
    void SetPresent(bool Present) { present_ = Present; }
    std::function<void(VirtualDevice &)> OnUnplug;

private:
    VirtualDevice(std::string Id, VirtualDeviceConfig Config, std::string TapePath,
                  std::string PublishDir);
    void SetError(std::string Error);
    // Publishes and records a frame as shown; the caller holds showMutex_.
    void ShowLocked(const uint8_t *Data, const DVFrameInfo &Info);
    // A frame under the tape's head: shown unless the input is arriving.
    void ShowTapeFrame(const uint8_t *Data, const DVFrameInfo &Info);
    void Publish(const uint8_t *Data, size_t Size);
    // Records why a frame was not published (empty: it was); logs each new reason once.
    void PublishFailed(std::string Error);
    friend class VirtualCaptureStream;

    const std::string id_;
    const VirtualDeviceConfig config_;
    const std::string tapePath_;
    const std::string publishDir_;
    std::atomic<bool> present_{true};
    std::atomic<bool> paced_{true};

    // Held while a frame is shown: input and tape never show at once, and the input's claim
    // and the tape's look at it cannot cross.
    std::mutex showMutex_;
    bool inputArriving_ = false;

    mutable std::mutex m_;
    size_t recordLimit_ = 16;
    uint64_t receivedCount_ = 0;
    std::chrono::steady_clock::time_point lastShownAt_{};
    std::deque<ReceivedFrame> received_;
    std::vector<long> transportLog_;
    long mode_ = ED_MODE_STOP;
    std::string lastError_;
    std::string publishError_; // why the last frame was not published; empty when it was
    CaptureSimulation simulation_;
    std::string monitorFault_;
    // Last: its thread shows frames through the members above, and ends first.
    std::unique_ptr<TapeTransport> tapeTransport_;
};

} // namespace orvane::dv

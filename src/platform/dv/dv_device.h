// One DV device (a deck, a camcorder or a software stand-in), as the rest of the system sees
// it whatever the backend: its names and path, its device type, its tape transport, and the
// filters that show frames on it ("DV Out" in an output graph) or capture from it.
//
// Each CreateFilter call makes a new filter for the device, as binding a device again does;
// the filters of one device share the device. The device is free for output or busy with a
// capture, never both: the filter's input pin refuses to connect while another filter of the
// device captures or shows frames, and its capture pin refuses while another one shows frames
// or captures.
#pragma once

#include "platform/dv/dv_frame.h"
#include "platform/graph/filter.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace orvane::dv {

// External-device capability and its device types.
inline constexpr long ED_DEVCAP_DEVICE_TYPE = 4103;
inline constexpr long ED_DEVTYPE_VCR = 4104;
inline constexpr long ED_DEVTYPE_CAMERA = 4996;
inline constexpr long ED_DEVTYPE_DVHS = 4998;

// Transport modes (put_Mode).
inline constexpr long ED_MODE_PLAY = 4296;
inline constexpr long ED_MODE_STOP = 4297;
inline constexpr long ED_MODE_FREEZE = 4298;
inline constexpr long ED_MODE_FF = 4300;
inline constexpr long ED_MODE_REW = 4301;
inline constexpr long ED_MODE_RECORD = 4302;
inline constexpr long ED_MODE_STEP_FWD = 4304;
inline constexpr long ED_MODE_RECORD_FREEZE = 4904;
inline constexpr long ED_MODE_STEP_REV = 4905;
inline constexpr long ED_MODE_PLAY_FASTEST_FWD = 5029;
inline constexpr long ED_MODE_PLAY_SLOWEST_FWD = 5030;
inline constexpr long ED_MODE_PLAY_FASTEST_REV = 5031;
inline constexpr long ED_MODE_PLAY_SLOWEST_REV = 5032;

// True for the thirteen modes above.
bool IsTransportMode(long Mode);

// The device-type text the device list shows: "VCR", "Camera", "DVHS" or empty.
const char *DeviceTypeText(long DeviceType);

// A device lost while a filter used it.
inline constexpr HRESULT VFW_E_DEVICE_LOST = MakeHResult(0x80040291);
// A device that is there but cannot give a capture now (no tape, a tape it cannot read); the
// device's CaptureError says why.
inline constexpr HRESULT VFW_E_NO_CAPTURE_HARDWARE = MakeHResult(0x80040273);

class IAMExtDevice {
public:
    virtual ~IAMExtDevice() = default;
    // ED_DEVCAP_DEVICE_TYPE gives the device type in Value (0 when unknown).
    virtual HRESULT GetCapability(long Capability, long *Value, double *DoubleValue) = 0;
};

class IAMExtTransport {
public:
    virtual ~IAMExtTransport() = default;
    // E_INVALIDARG for a value that is no transport mode; the device's refusal otherwise.
    virtual HRESULT put_Mode(long Mode) = 0;
    // The last mode the transport took.
    virtual HRESULT get_Mode(long *Mode) = 0;
};

// A captured frame with its stream times (100 ns, from the start of the capture).
struct CapturedFrame {
    std::vector<uint8_t> data;
    int64_t start = 0;
    int64_t stop = 0;
    bool discontinuity = false;
};

// The device's incoming stream while a capture runs.
class IDVCaptureStream {
public:
    virtual ~IDVCaptureStream() = default;
    // Starts delivering from now; called when the capture graph leaves the stopped state.
    virtual HRESULT Start() = 0;
    // Waits for the next frame. S_OK: a frame; S_FALSE: the stream ended (end of tape, or
    // Interrupt was called); VFW_E_DEVICE_LOST: the device went away.
    virtual HRESULT Next(CapturedFrame &Frame) = 0;
    // Wakes a Next in progress and makes every later Next return S_FALSE. Any thread.
    virtual void Interrupt() = 0;
};

// A device whose output has frame slots of its own: a transmit stream that takes the newest
// frame handed to it at each slot and sends the last one again when none came. A frame handed
// over before the slot takes the place of one still waiting for it, so a sender never waits
// to hand over a new frame; it waits for the slot only to send a frame again.
class IOutputSlots {
public:
    virtual ~IOutputSlots() = default;
    // Whether the last frame handed over still waits for its slot; At is when the slot is
    // expected (a slot may come late: ask again then).
    virtual bool FrameWaiting(std::chrono::steady_clock::time_point &At) = 0;
};

class DVDevice : public std::enable_shared_from_this<DVDevice> {
public:
    virtual ~DVDevice() = default;

    virtual std::string FriendlyName() const = 0;
    virtual std::string Description() const = 0;
    // Unique per device and the same across bus resets, replugs and runs.
    virtual std::string DevicePath() const = 0;
    // ED_DEVTYPE_VCR, ED_DEVTYPE_CAMERA, ED_DEVTYPE_DVHS, or 0 when unknown.
    virtual long DeviceType() const = 0;
    // Whether the device takes DV from the computer at all (a filter then has an input pin).
    virtual bool HasDVInput() const = 0;
    // The tape transport, or null when the device has none.
    virtual IAMExtTransport *Transport() = 0;
    // The device-type query; null when the device cannot be asked.
    virtual IAMExtDevice *ExtDevice() = 0;

    // Whether the device is still plugged in.
    virtual bool Present() const = 0;
    // The standard of the frames a capture gives (the type the capture pin offers).
    virtual DVStandard CaptureStandard() const { return DVStandard::PAL; }
    // Whether the device's filters take frames at the device's pace (false: as they come).
    virtual bool PacedOutput() const { return true; }
    // ShowFrame returns quickly (it hands the frame on and does no file or bus I/O that could
    // stall): a sender may then call it on a thread that must not wait.
    virtual bool QuickShow() const { return true; }

    // A new filter for the device: an input pin "DV A/V In" when the device has a DV input,
    // and the capture pin "DV A/V Out".
    FilterPtr CreateFilter();

    // Backend operations behind the filters.
    // Shows one whole frame; the filter has checked it. Runs on the streaming thread.
    virtual HRESULT ShowFrame(const uint8_t *Data, const DVFrameInfo &Info) = 0;
    // The output stopped (its graph stopped or let go of the device).
    virtual void EndOutput() = 0;
    // The stream a capture reads; null when the device cannot capture now.
    virtual std::unique_ptr<IDVCaptureStream> OpenCapture() = 0;
    // Why the last OpenCapture gave no stream, as a person reads it.
    virtual std::string CaptureError() const = 0;
    // Why the tape stopped by itself since the last transport command, as a person reads it;
    // empty when it did not.
    virtual std::string TransportFault() const = 0;

    // The busy rule. Owner is the claiming pin. A claim by the current owner succeeds again.
    bool ClaimOutput(const void *Owner);
    bool ClaimCapture(const void *Owner);
    // Whether Owner could claim the output now (nothing captures, no other pin shows frames).
    bool OutputFreeFor(const void *Owner) const;
    void Release(const void *Owner);
    bool Capturing() const;

private:
    mutable std::mutex busyMutex_;
    const void *output_ = nullptr;
    const void *capture_ = nullptr;
};

using DVDevicePtr = std::shared_ptr<DVDevice>;

} // namespace orvane::dv

// The filter of a DV device: an input pin that shows interleaved DV frames on the device at
// the device's pace (the "DV Out" end of an output graph), and a capture pin that pushes the
// device's frames, stamped with their times, into a capture graph.
//
// The capture pin is a live source: its stream opens when the graph leaves the stopped state,
// starts with the first Run, and frames are pushed only while the filter runs (those that
// arrive while it is paused again are let go).
//
// The input pin takes one frame per frame period of the frame's own standard, as a deck
// does: Receive returns when the device is ready for the next frame. A sender that asks for the
// next free slot first (IPacedInput) waits with nothing in hand and sends the newest frame at
// the slot; the times it reports its frames were asked for let the slots follow a sender that
// keeps in step with the deck, so that its frames are not held back a part of a period.
// A device with frame slots of its own (IOutputSlots: a FireWire transmit stream) is met at
// those slots instead: a new frame is handed over at once and goes out at the stream's next
// slot in place of any older one still waiting, and Receive waits only while the frame handed
// over last still waits for its slot, so that a sender that does not wait for the slot itself
// (or one that sends the same frame again) is kept to the stream's pace.
// Stopping or flushing the filter ends such a wait at once. SetPaced(false) lets frames through as
// fast as they come, for tests. ReceiveIfReady takes a frame only when the device's turn has come
// and the device shows frames quickly (DVDevice::QuickShow).
#pragma once

#include "platform/dv/dv_device.h"
#include "platform/graph/source.h"

#include <atomic>
#include <chrono>
#include <condition_variable>

namespace orvane::dv {

// {6C5A3F40-1E2B-4C7D-9A0E-5B3D2F1A8C64}
inline constexpr Guid CLSID_DVDeviceFilter{
    0x6C5A3F40, 0x1E2B, 0x4C7D, {0x9A, 0x0E, 0x5B, 0x3D, 0x2F, 0x1A, 0x8C, 0x64}};

// The interleaved DV type a device takes and gives: MEDIATYPE_Interleaved, MEDIASUBTYPE_dvsd,
// FORMAT_DvInfo, fixed-size samples of a frame of Standard.
MediaType DVDeviceMediaType(DVStandard Standard);

class DVDeviceFilter : public Source {
public:
    static std::shared_ptr<DVDeviceFilter> Create(DVDevicePtr Device);
    ~DVDeviceFilter() override;

    int GetPinCount() override;
    BasePin *GetPin(int Index) override;

    const DVDevicePtr &Device() const { return device_; }
    // Null when the device has no DV input.
    BaseInputPin *InputPin();
    SourceStream *CapturePin();

    // Paced while both this switch and the device's PacedOutput() say so.
    void SetPaced(bool Paced) { paced_ = Paced; }
    bool Paced() const { return paced_; }
    // Frames handed to the device, and frames refused because they were no whole DV frame.
    uint64_t FramesShown() const { return shown_; }
    uint64_t FramesRejected() const { return rejected_; }

private:
    class InputPinImpl;
    class CapturePinImpl;
    explicit DVDeviceFilter(DVDevicePtr Device);

    DVDevicePtr device_;
    std::unique_ptr<InputPinImpl> input_;
    std::atomic<bool> paced_{true};
    std::atomic<uint64_t> shown_{0};
    std::atomic<uint64_t> rejected_{0};
};

// The device interfaces a filter offers, as asking a filter for them does: null when the
// filter is no device filter or its device lacks the interface.
IAMExtTransport *QueryExtTransport(const FilterPtr &Filter);
IAMExtDevice *QueryExtDevice(const FilterPtr &Filter);

} // namespace orvane::dv

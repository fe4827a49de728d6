// The FireWire DV devices: every node with an AV/C tape or camera subunit. The bus is
// scanned on an ordered worker (ROM reads and AV/C inquiries block), at start and whenever
// Rescan is called (the udev monitor calls it on every "firewire" event). A device keeps its
// object and its path (from the GUID) across bus resets and replugs.
#pragma once

#include "platform/dv/dv_device_enum.h"
#include "platform/dv/firewire_avc.h"
#include "platform/dv/firewire_stream.h"

#include <map>

namespace orvane::dv::fw {

class FireWireDevice : public DVDevice, public IAMExtDevice, public IOutputSlots {
public:
    // A device with a tape subunit gets a transport whose commands run on Worker.
    static std::shared_ptr<FireWireDevice> Create(std::shared_ptr<IFireWireBus> Bus,
                                                  std::weak_ptr<SerialWorker> Worker, FwNode Node,
                                                  long DeviceType, bool HasTape);
    ~FireWireDevice() override;

    std::string FriendlyName() const override;
    std::string Description() const override { return "FireWire DV device"; }
    std::string DevicePath() const override { return FireWireDevicePath(guid_); }
    long DeviceType() const override { return type_; }
    bool HasDVInput() const override { return true; }
    IAMExtTransport *Transport() override { return transport_.get(); }
    IAMExtDevice *ExtDevice() override { return this; }
    bool Present() const override { return present_; }
    HRESULT ShowFrame(const uint8_t *Data, const DVFrameInfo &Info) override;
    void EndOutput() override { StopOutput(); }
    std::unique_ptr<IDVCaptureStream> OpenCapture() override;
    // It refuses a capture only when it is gone.
    std::string CaptureError() const override { return present_ ? "" : "device unplugged"; }
    // The deck moves its own tape: no thread of ours can stop it.
    std::string TransportFault() const override { return {}; }

    HRESULT GetCapability(long Capability, long *Value, double *DoubleValue) override;
    // The slots are the transmit stream's frame boundaries.
    bool FrameWaiting(std::chrono::steady_clock::time_point &At) override;

    // Where the device is now; false when it is gone.
    bool Node(FwNode &Out) const;
    void Update(const FwNode &Node, bool Present);
    // Ends the transmit stream (the output graph is gone); the next frame starts a new one.
    void StopOutput();

private:
    FireWireDevice(std::shared_ptr<IFireWireBus> Bus, FwNode Node, long DeviceType);

    std::shared_ptr<IFireWireBus> bus_;
    const uint64_t guid_;
    const long type_;
    std::unique_ptr<FireWireTransport> transport_;
    mutable std::mutex m_;
    FwNode node_;
    std::atomic<bool> present_{true};
    std::mutex outputMutex_;
    std::unique_ptr<TransmitSession> output_;
};

class FireWireCatalog : public IDVDeviceProvider {
public:
    explicit FireWireCatalog(std::shared_ptr<IFireWireBus> Bus);
    ~FireWireCatalog() override;

    // Queues a scan of the bus.
    void Rescan();
    // Waits until queued scans (and transport commands) have run. Not from the worker.
    void Flush() { worker_->Flush(); }

    std::vector<DVDevicePtr> Devices() override;
    void SetListener(DeviceChangeListener Listener) override;

private:
    void Scan();

    std::shared_ptr<IFireWireBus> bus_;
    std::mutex m_;
    std::map<uint64_t, std::shared_ptr<FireWireDevice>> devices_; // by GUID, kept when gone
    std::vector<uint64_t> order_;                                 // first-seen order
    std::mutex listenerMutex_;
    DeviceChangeListener listener_;
    // Last: joined first, before the members its jobs use.
    std::shared_ptr<SerialWorker> worker_ = std::make_shared<SerialWorker>();
};

} // namespace orvane::dv::fw

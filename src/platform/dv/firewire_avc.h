// The AV/C side of a FireWire DV device: the transport modes as tape subunit commands, the
// device path from the GUID, the device type from the subunits, and the transport, whose
// commands run in order on a worker because every AV/C transaction blocks.
#pragma once

#include "platform/dv/dv_device.h"
#include "platform/dv/firewire_bus.h"
#include "platform/dv/serial_worker.h"

#include <functional>

namespace orvane::dv::fw {

// Tape subunit opcodes and operands.
inline constexpr uint8_t kOpRecord = 0xC2, kOpPlay = 0xC3, kOpWind = 0xC4;
inline constexpr uint8_t kPlayForward = 0x75, kPlayForwardPause = 0x7D;

// The control command for a transport mode; false for a value that is no mode.
bool AvcCommandForMode(long Mode, uint32_t &Command);

// "firewire:" and the 16 hex digits of the GUID: the same across bus resets and replugs.
std::string FireWireDevicePath(uint64_t Guid);

// ED_DEVTYPE_CAMERA for a node with a camera subunit, else ED_DEVTYPE_VCR for one with a tape
// subunit, else 0.
long DeviceTypeFromSubunits(bool HasCamera, bool HasTape);

class FireWireTransport : public IAMExtTransport {
public:
    // Node gives the device's node now (it changes with bus resets).
    FireWireTransport(std::shared_ptr<IFireWireBus> Bus, std::function<FwNode()> Node,
                      std::weak_ptr<SerialWorker> Worker);
    // Queues the command and returns: S_OK, E_INVALIDARG for a value that is no mode, or
    // VFW_E_DEVICE_LOST when the device's catalog (and its worker) is gone.
    // Play is not sent to a deck that already plays forward (a second Play pauses some).
    HRESULT put_Mode(long Mode) override;
    HRESULT get_Mode(long *Mode) override;

private:
    std::shared_ptr<IFireWireBus> bus_;
    std::function<FwNode()> node_;
    std::weak_ptr<SerialWorker> worker_;
    std::atomic<long> mode_{ED_MODE_STOP};
};

} // namespace orvane::dv::fw

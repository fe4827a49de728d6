/*
 * Maps transport modes to AV/C tape subunit control commands, names a device by its GUID, picks
 * the device type from its subunits, and runs the transport. put_Mode checks and records the mode
 * at once but only queues the command on the serial worker. The queued job asks for the device's
 * node when it runs, so a bus reset between queueing and running still reaches the device where it
 * is then.
 */
#include "platform/dv/firewire_avc.h"

#include <cstdio>

namespace orvane::dv::fw {

namespace {

struct ModeCommand {
    long mode;
    uint8_t opcode;
    uint8_t operand;
};

// Control commands of the tape subunit, as the AV/C tape recorder/player standard numbers them.
constexpr ModeCommand kModeCommands[] = {
    {ED_MODE_PLAY, kOpPlay, kPlayForward},
    {ED_MODE_STOP, kOpWind, 0x60},
    {ED_MODE_FREEZE, kOpPlay, kPlayForwardPause},
    {ED_MODE_FF, kOpWind, 0x75},
    {ED_MODE_REW, kOpWind, 0x65},
    {ED_MODE_RECORD, kOpRecord, 0x75},
    {ED_MODE_RECORD_FREEZE, kOpRecord, 0x7D},
    {ED_MODE_STEP_FWD, kOpPlay, 0x30},
    {ED_MODE_STEP_REV, kOpPlay, 0x40},
    {ED_MODE_PLAY_FASTEST_FWD, kOpPlay, 0x3F},
    {ED_MODE_PLAY_SLOWEST_FWD, kOpPlay, 0x31},
    {ED_MODE_PLAY_FASTEST_REV, kOpPlay, 0x4F},
    {ED_MODE_PLAY_SLOWEST_REV, kOpPlay, 0x41},
};

constexpr uint32_t kCtypeControl = 0x00000000;
constexpr uint32_t kSubunitId0 = 0;

} // namespace

// Searches the table in order and the first row whose mode matches wins; Command is left untouched
// when no row matches.
bool AvcCommandForMode(long Mode, uint32_t &Command)
{
    for (const ModeCommand &m : kModeCommands)
        if (m.mode == Mode) {
            // The opcode goes in bits 8..15 and the operand in the low byte, under the ctype and
            // subunit bits; e.g. ED_MODE_PLAY gives kSubunitVcr | 0xC3 << 8 | 0x75.
            Command =
                kCtypeControl | kSubunitVcr | kSubunitId0 | uint32_t(m.opcode) << 8 | m.operand;
            return true;
        }
    return false;
}

std::string FireWireDevicePath(uint64_t Guid)
{
    char text[40];
    // %016llx pads to 16 lowercase hex digits, so the 25 characters with the prefix fit in 40 with
    // the terminator; a GUID of 1 becomes firewire:0000000000000001.
    std::snprintf(text, sizeof text, "firewire:%016llx", static_cast<unsigned long long>(Guid));
    return text;
}

long DeviceTypeFromSubunits(bool HasCamera, bool HasTape)
{
    // A camera wins over a tape, so a camcorder with both subunits reports as a camera.
    if (HasCamera)
        return ED_DEVTYPE_CAMERA;
    return HasTape ? ED_DEVTYPE_VCR : 0;
}

FireWireTransport::FireWireTransport(std::shared_ptr<IFireWireBus> Bus,
                                     std::function<FwNode()> Node,
                                     std::weak_ptr<SerialWorker> Worker)
    : bus_(std::move(Bus)), node_(std::move(Node)), worker_(Worker)
{
}

HRESULT FireWireTransport::put_Mode(long Mode)
{
    uint32_t command;
    if (!AvcCommandForMode(Mode, command))
        return E_INVALIDARG;
    // The worker is held only weakly, so once its owner has dropped it, lock fails and nothing can
    // be queued.
    std::shared_ptr<SerialWorker> worker = worker_.lock();
    if (!worker)
        return VFW_E_DEVICE_LOST;
    // Set before the command runs and whether or not the deck accepts it, so get_Mode reports the
    // mode asked for, not the deck's state.
    mode_ = Mode;
    // The job captures copies of the bus pointer and the node getter, not this, so it does not
    // depend on the transport still existing when the worker reaches it.
    worker->Post([bus = bus_, nodeOf = node_, Mode, command] {
        const FwNode node = nodeOf();
        if (Mode == ED_MODE_PLAY &&
            bus->AvcTransportState(node) == (uint32_t(kOpPlay) << 8 | kPlayForward))
            return;
        bus->AvcControl(node, command);
    });
    return S_OK;
}

HRESULT FireWireTransport::get_Mode(long *Mode)
{
    if (!Mode)
        return E_POINTER;
    *Mode = mode_;
    return S_OK;
}

} // namespace orvane::dv::fw

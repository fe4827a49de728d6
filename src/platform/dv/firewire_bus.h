// The thin layer over the FireWire libraries (libraw1394, librom1394, libavc1394,
// libiec61883) that the FireWire backend is written against. Every call here is one library
// call or a few; the logic that decides when to make them lives elsewhere, so tests drive it
// with fakes. Raw1394Bus (firewire_raw1394.cpp) is the real implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::dv::fw {

using NodeId = uint16_t; // bus and node number, as the library gives them

// A node with an AV/C unit, from its configuration ROM.
struct FwNode {
    int port = 0;
    NodeId node = 0;
    uint64_t guid = 0;
    std::string label; // vendor and model text of the ROM; may be empty
};

// AV/C subunit types (bits 19..23 of a command's subunit field).
inline constexpr uint32_t kSubunitVcr = 4u << 19;
inline constexpr uint32_t kSubunitCamera = 7u << 19;

// One stream's own library handle with one DV stream on it (transmit or receive).
class IIsoStream {
public:
    virtual ~IIsoStream() = default;
    // Starts the stream on an isochronous channel; false on failure.
    virtual bool Start(int Channel) = 0;
    virtual void Stop() = 0;
    // Serves the handle's events for up to TimeoutMs (the callbacks run here). False when the
    // handle failed (the bus went away).
    virtual bool Iterate(int TimeoutMs) = 0;
    // The local node of the handle (the computer's side of a connection).
    virtual NodeId LocalNode() = 0;
    // Connection management on this handle: a point-to-point connection from output plug of
    // From to input plug of To. Connect returns the channel (-1 on failure); Reconnect
    // restores a connection after a bus reset (false on failure).
    struct Plugs {
        int oplug = -1;
        int iplug = -1;
        int bandwidth = 0;
        int channel = -1;
    };
    virtual bool Connect(NodeId From, NodeId To, Plugs &P) = 0;
    virtual bool Reconnect(NodeId From, NodeId To, Plugs &P) = 0;
    virtual void Disconnect(NodeId From, NodeId To, const Plugs &P) = 0;
    // The bus generation; it changes with every bus reset.
    virtual unsigned Generation() = 0;
};

// Called from IIsoStream::Iterate. Transmit: fill NDifBlocks DIF blocks at Data (0 ok).
// Receive: a frame of Length bytes, Complete false when packets of it were lost.
using XmitCallback = std::function<int(uint8_t *Data, int NDifBlocks)>;
using RecvCallback = std::function<int(const uint8_t *Data, int Length, bool Complete)>;

class IFireWireBus {
public:
    virtual ~IFireWireBus() = default;
    // Every node with an AV/C unit on every port. Blocks (ROM reads).
    virtual std::vector<FwNode> ScanNodes() = 0;
    // Whether the node has a subunit of the type. Blocks (AV/C transaction).
    virtual bool HasSubunit(const FwNode &Node, uint32_t SubunitType) = 0;
    // One AV/C control command; true when the device accepted it. Blocks.
    virtual bool AvcControl(const FwNode &Node, uint32_t Command) = 0;
    // The tape subunit's transport state response (opcode << 8 | operand), 0 when unknown.
    virtual uint32_t AvcTransportState(const FwNode &Node) = 0;
    // A new handle on Port with a DV transmit (IsPal: 625-line stream) or receive stream.
    virtual std::unique_ptr<IIsoStream> OpenTransmit(int Port, bool IsPal, XmitCallback Cb) = 0;
    virtual std::unique_ptr<IIsoStream> OpenReceive(int Port, RecvCallback Cb) = 0;
};

// The real bus through the libraries; null when the raw1394 interface is unavailable.
std::shared_ptr<IFireWireBus> OpenRaw1394Bus();

} // namespace orvane::dv::fw

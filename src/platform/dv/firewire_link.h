// Connection management of one stream: the point-to-point connection between the
// computer's plug and the device's, made when the stream starts and restored after every
// bus reset (node numbers may change; the plugs and the channel are kept when the
// connection can be restored, and made anew when it cannot).
#pragma once

#include "platform/dv/firewire_bus.h"

namespace orvane::dv::fw {

// A node's full id on the local bus.
constexpr NodeId FullNodeId(NodeId Node)
{
    return NodeId(0xFFC0 | (Node & 0x3F));
}

class CmpLink {
public:
    // Transmit: From is the computer; receive: From is the device.
    bool Connect(IIsoStream &Stream, NodeId From, NodeId To);
    // After a bus reset, with the nodes as they are now. False when no connection could be
    // made again.
    bool Restore(IIsoStream &Stream, NodeId From, NodeId To);
    void Disconnect(IIsoStream &Stream);

    int Channel() const { return plugs_.channel; }
    bool Connected() const { return connected_; }

private:
    IIsoStream::Plugs plugs_;
    NodeId from_ = 0, to_ = 0;
    bool connected_ = false;
};

} // namespace orvane::dv::fw

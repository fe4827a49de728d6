/*
 * Holds one CMP connection per stream and remembers the plugs, channel and nodes it was made with.
 * Restore can then first try to reconnect on the same channel, and Disconnect releases exactly
 * what was made.
 */
#include "platform/dv/firewire_link.h"

namespace orvane::dv::fw {

bool CmpLink::Connect(IIsoStream &Stream, NodeId From, NodeId To)
{
    plugs_ = IIsoStream::Plugs{};
    connected_ = Stream.Connect(From, To, plugs_) && plugs_.channel >= 0;
    from_ = From;
    to_ = To;
    return connected_;
}

bool CmpLink::Restore(IIsoStream &Stream, NodeId From, NodeId To)
{
    if (connected_) {
        IIsoStream::Plugs p = plugs_;
        // A reconnect that ends up on another channel counts as a failure, and a fresh connection
        // replaces it.
        if (Stream.Reconnect(From, To, p) && p.channel == plugs_.channel) {
            plugs_ = p;
            from_ = From;
            to_ = To;
            return true;
        }
        // The old connection is gone or moved: release what may be left, connect anew.
        Stream.Disconnect(from_, to_, plugs_);
        connected_ = false;
    }
    return Connect(Stream, From, To);
}

void CmpLink::Disconnect(IIsoStream &Stream)
{
    if (connected_)
        Stream.Disconnect(from_, to_, plugs_);
    connected_ = false;
}

} // namespace orvane::dv::fw

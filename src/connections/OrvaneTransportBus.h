// IOrvaneTransport on the session bus: the object at /OrvaneTransport whose calls are served
// by an IOrvaneTransport on the thread that made it (the main thread), and the bus name.
#pragma once

#include "connections/unOrvaneTransport.h"
#include "platform/automation/bus_object.h"

#include <memory>

namespace orvane {

// The bus object serving Transport; its introspection is the type library's interface. With
// Peers, every connection belongs to the bus peer that said hello with its ID, and calls of
// other peers for it are answered as calls for an ID that names no connection. Without Peers
// (harnesses that drive the transport alone) every caller may act on every ID.
std::unique_ptr<automation::BusObject>
MakeOrvaneTransportBusObject(IOrvaneTransport &Transport, IConnectionPeers *Peers = nullptr);

} // namespace orvane

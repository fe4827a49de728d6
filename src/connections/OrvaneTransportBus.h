// IOrvaneTransport on the session bus: the object at /OrvaneTransport whose calls are served
// by an IOrvaneTransport on the thread that made it (the main thread), and the bus name.
#pragma once

#include "connections/unOrvaneTransport.h"
#include "platform/automation/bus_object.h"

#include <memory>

namespace orvane {

// The bus object serving Transport; its introspection is the type library's interface.
std::unique_ptr<automation::BusObject> MakeOrvaneTransportBusObject(IOrvaneTransport &Transport);

} // namespace orvane

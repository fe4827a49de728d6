// IOrvaneTransport on the session bus: the object at /OrvaneTransport whose calls are served,
// on the thread that made it (the main thread), by the connections host, and the bus name.
#pragma once

#include "connections/unOrvaneTransport.h"
#include "platform/automation/bus_object.h"

#include <memory>

namespace orvane {

// Whose connection an ID is, for the calls that carry one.
enum class TPeerRule {
    // Every connection belongs to the bus peer that said hello with its ID, and calls of other
    // peers for it are answered as calls for an ID that names no connection: the program.
    Owned,
    // Every caller may act on every ID: harnesses that drive the calls alone.
    Open,
};

// The bus object serving Calls, one method per member of the type library, which is also its
// introspection.
std::unique_ptr<automation::BusObject> MakeOrvaneTransportBusObject(IOrvaneTransportCalls &Calls,
                                                                    TPeerRule Rule);

} // namespace orvane

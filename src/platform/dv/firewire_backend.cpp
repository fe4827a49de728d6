/*
 * Builds the FireWire provider. Create opens the real bus when none is given, then starts the udev
 * monitor once the object is fully built and records whether the monitor runs.
 */
#include "platform/dv/firewire_backend.h"

namespace orvane::dv::fw {

std::unique_ptr<FireWireBackend> FireWireBackend::Create(std::shared_ptr<IFireWireBus> Bus)
{
    if (!Bus)
        Bus = OpenRaw1394Bus();
    if (!Bus)
        return nullptr;
    std::unique_ptr<FireWireBackend> b(new FireWireBackend(std::move(Bus)));
    b->watching_ = b->monitor_.Start();
    return b;
}

FireWireBackend::FireWireBackend(std::shared_ptr<IFireWireBus> Bus)
    : catalog_(std::move(Bus)),
      monitor_("firewire", [this](const std::string &, const std::string &) { catalog_.Rescan(); })
{
}

FireWireBackend::~FireWireBackend()
{
    monitor_.Stop(); // no more rescans while the catalog goes
}

} // namespace orvane::dv::fw

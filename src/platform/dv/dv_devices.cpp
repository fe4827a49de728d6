/*
 * Builds the device set from the options: the virtual catalog always, watching its folder when
 * asked, and the FireWire backend only when asked and Create yields one; Providers lists the
 * virtual catalog first.
 */
#include "platform/dv/dv_devices.h"

namespace orvane::dv {

DVDevices::DVDevices(const DVDevicesOptions &Options)
    : virtual_(std::make_unique<VirtualCatalog>(Options.virtualFolder, Options.publishDir))
{
    if (Options.watchVirtualFolder)
        virtual_->StartWatching(); // without it the list changes only on a refresh
    if (Options.fireWire)
        fireWire_ = fw::FireWireBackend::Create();
}

DVDevices::~DVDevices() = default;

std::vector<IDVDeviceProvider *> DVDevices::Providers()
{
    std::vector<IDVDeviceProvider *> p{virtual_.get()};
    if (fireWire_)
        p.push_back(fireWire_.get());
    return p;
}

} // namespace orvane::dv

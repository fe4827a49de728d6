// Every DV device of the machine behind one object: the virtual devices (always) and the
// FireWire devices (when the machine has a FireWire interface). The device list takes a
// DVDeviceEnum snapshot from Providers() at each rebuild, and a DVDeviceWatcher on
// Providers() posts WM_DEVICECHANGE to its window on every plug and unplug.
//
// Destroy watchers and enumerations' filters' users before this object: it owns the worker
// and monitor threads and joins them.
#pragma once

#include "platform/dv/firewire_backend.h"
#include "platform/dv/virtual_catalog.h"

namespace orvane::dv {

struct DVDevicesOptions {
    std::string virtualFolder = VirtualCatalog::DefaultFolder();
    std::string publishDir = VirtualCatalog::DefaultPublishDir();
    bool watchVirtualFolder = true;
    bool fireWire = true; // look for the real bus
};

class DVDevices {
public:
    explicit DVDevices(const DVDevicesOptions &Options = {});
    ~DVDevices();

    std::vector<IDVDeviceProvider *> Providers();
    VirtualCatalog &Virtual() { return *virtual_; }
    // Null on a machine without FireWire.
    fw::FireWireBackend *FireWire() { return fireWire_.get(); }

private:
    std::unique_ptr<VirtualCatalog> virtual_;
    std::unique_ptr<fw::FireWireBackend> fireWire_;
};

} // namespace orvane::dv

// The FireWire backend as one provider: the bus, its device catalog, and the udev monitor
// on subsystem "firewire" whose every event makes the catalog scan the bus again.
#pragma once

#include "platform/dv/firewire_catalog.h"
#include "platform/dv/udev_monitor.h"

namespace orvane::dv::fw {

class FireWireBackend : public IDVDeviceProvider {
public:
    // Bus null: the real bus (OpenRaw1394Bus); Create then returns null without one.
    static std::unique_ptr<FireWireBackend> Create(std::shared_ptr<IFireWireBus> Bus = nullptr);
    ~FireWireBackend() override;

    std::vector<DVDevicePtr> Devices() override { return catalog_.Devices(); }
    void SetListener(DeviceChangeListener Listener) override
    {
        catalog_.SetListener(std::move(Listener));
    }
    FireWireCatalog &Catalog() { return catalog_; }
    // Whether plug events arrive (the udev monitor runs); without it the list changes only
    // on a refresh.
    bool Watching() const { return watching_; }

private:
    explicit FireWireBackend(std::shared_ptr<IFireWireBus> Bus);
    FireWireCatalog catalog_;
    UdevMonitor monitor_;
    bool watching_ = false;
};

} // namespace orvane::dv::fw

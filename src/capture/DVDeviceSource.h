// What tape transport and capture need of the DV device list: the device chosen at this moment.
// The device list implements it and the window hands it to its users; without one there is
// no device. Main thread only.
#pragma once

#include "platform/graph/filter.h"

#include <string>

namespace orvane {

class IDVDeviceSource {
public:
    virtual ~IDVDeviceSource() = default;
    // A new reference to the filter of the chosen device and true, or null and false.
    virtual bool GetDVDevice(FilterPtr &Filter) = 0;
    // The remembered path of the device in use (written with a prepared capture).
    virtual std::string DeviceUID() const = 0;
};

} // namespace orvane

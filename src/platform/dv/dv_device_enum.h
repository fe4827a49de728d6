// The video input device category: every DV device of every backend, listed in a stable
// order (the role of the platform's device enumerator), and the plug watcher that tells the
// main thread when a device of the category arrives or goes.
#pragma once

#include "platform/desktop/message_loop.h"
#include "platform/dv/dv_device.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::dv {

// Posted to the watcher's window when a device arrives or goes.
inline constexpr uint32_t WM_DEVICECHANGE = 0x0219;
inline constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr uint32_t DBT_DEVTYP_DEVICEINTERFACE = 5;

struct DeviceChangeEvent {
    static constexpr uint32_t Msg = WM_DEVICECHANGE;
    uint32_t event = 0;      // DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE
    uint32_t deviceType = 0; // DBT_DEVTYP_DEVICEINTERFACE: the video input category
};

enum class DeviceChange { Arrival, Removal };
using DeviceChangeListener = std::function<void(DeviceChange Change, const std::string &Path)>;

// A backend's devices (virtual catalog, FireWire bus).
class IDVDeviceProvider {
public:
    virtual ~IDVDeviceProvider() = default;
    // The devices present now.
    virtual std::vector<DVDevicePtr> Devices() = 0;
    // Called on any thread after a device arrived or went; null removes the listener. After
    // the call returns, an old listener is not called any more.
    virtual void SetListener(DeviceChangeListener Listener) = 0;
};

// A snapshot of the category, in provider order, then each provider's order.
class DVDeviceEnum {
public:
    explicit DVDeviceEnum(const std::vector<IDVDeviceProvider *> &Providers);

    int CountFilters() const { return int(devices_.size()); }
    // Empty texts and null results for an index out of range.
    std::string FriendlyName(int Index) const;
    // "Description" or "DevicePath"; false (Value empty) for any other name.
    bool ReadProperty(int Index, const std::string &Name, std::string &Value) const;
    // A new filter for the device (null out of range).
    FilterPtr GetBaseFilter(int Index) const;
    IAMExtDevice *GetExtDevice(int Index) const;
    DVDevicePtr Device(int Index) const;

private:
    std::vector<DVDevicePtr> devices_;
};

// Turns the providers' plug events into WM_DEVICECHANGE messages posted to a window. The
// providers must outlive the watcher (it removes its listeners when it goes).
class DVDeviceWatcher {
public:
    DVDeviceWatcher(std::vector<IDVDeviceProvider *> Providers, HWND Wnd);
    ~DVDeviceWatcher();
    DVDeviceWatcher(const DVDeviceWatcher &) = delete;
    DVDeviceWatcher &operator=(const DVDeviceWatcher &) = delete;

private:
    std::vector<IDVDeviceProvider *> providers_;
    HWND wnd_;
};

} // namespace orvane::dv

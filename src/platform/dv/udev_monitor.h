// Plug events of one kernel subsystem ("firewire" for DV devices) from the udev monitor.
// A thread of the monitor's own (joined by Stop and the destructor) waits for events and
// hands each one's action ("add", "remove", "change", ...) and sysfs path to the callback.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct udev;
struct udev_monitor;

namespace orvane::dv {

class UdevMonitor {
public:
    using Callback = std::function<void(const std::string &Action, const std::string &SysPath)>;

    UdevMonitor(std::string Subsystem, Callback OnEvent);
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor &) = delete;
    UdevMonitor &operator=(const UdevMonitor &) = delete;

    // False (and no thread) when udev cannot be reached.
    bool Start();
    void Stop();

private:
    void Run();

    const std::string subsystem_;
    const Callback onEvent_;
    udev *udev_ = nullptr;
    udev_monitor *monitor_ = nullptr;
    int stopFd_ = -1;
    std::thread thread_;
};

} // namespace orvane::dv

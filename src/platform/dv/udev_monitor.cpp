/*
 * Watches one udev subsystem on a thread and passes each event's action and sysfs path to the
 * callback. An eventfd lets Stop wake the thread out of its wait.
 */
#include "platform/dv/udev_monitor.h"

#include "platform/files/wait_readable.h"
#include "platform/logging/log.h"

#include <cerrno>
#include <libudev.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orvane::dv {

UdevMonitor::UdevMonitor(std::string Subsystem, Callback OnEvent)
    : subsystem_(std::move(Subsystem)), onEvent_(std::move(OnEvent))
{
}

UdevMonitor::~UdevMonitor()
{
    Stop();
}

bool UdevMonitor::Start()
{
    if (thread_.joinable())
        return true;
    udev_ = udev_new();
    if (udev_)
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    stopFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // If any step fails, Stop releases whatever was created and leaves the object ready for a
    // later Start.
    if (!monitor_ || stopFd_ < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, subsystem_.c_str(), nullptr) <
            0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        Stop();
        return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void UdevMonitor::Stop()
{
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // Writing to the eventfd makes WaitReadableUnlessStopped return false, which ends Run
        // before the join.
        [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
    if (stopFd_ >= 0)
        ::close(stopFd_);
    monitor_ = nullptr;
    udev_ = nullptr;
    // Resetting the handles makes Stop safe to call again, including from the destructor.
    stopFd_ = -1;
}

void UdevMonitor::Run()
{
    const int fd = udev_monitor_get_fd(monitor_);
    while (files::WaitReadableUnlessStopped(fd, stopFd_)) {
        udev_device *dev = udev_monitor_receive_device(monitor_);
        if (!dev)
            continue;
        const char *action = udev_device_get_action(dev);
        const char *path = udev_device_get_syspath(dev);
        // Null action or path strings reach the callback as empty strings. Anything the callback
        // throws is logged, and monitoring continues.
        logging::GuardBoundary(logging::Category("dv"), "a udev event",
                               [&] { onEvent_(action ? action : "", path ? path : ""); });
        udev_device_unref(dev);
    }
}

} // namespace orvane::dv

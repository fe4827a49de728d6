// The virtual DV devices: the built-in deck "Virtual DV VCR" and one device per file
// "<id>.device" in the virtual-devices folder (see virtual_device_file.h). A file named
// "default.device" replaces the built-in deck's settings; "disabled=yes" in it removes it.
//
// Creating, changing or removing a file is a plug event: a watcher thread (inotify, owned
// and joined by the catalog) rescans the folder and reports arrivals and removals to the
// listener. A file that cannot be read is listed in Errors() with its reason and gives no
// device; the other devices are not affected.
#pragma once

#include "platform/dv/dv_device_enum.h"
#include "platform/dv/virtual_device.h"

#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace orvane::dv {

class VirtualCatalog : public IDVDeviceProvider {
public:
    // Folder: the virtual-devices folder; PublishDir: where devices publish the shown frame
    // (empty: not published). Reads the folder once.
    VirtualCatalog(std::string Folder, std::string PublishDir);
    ~VirtualCatalog() override;
    VirtualCatalog(const VirtualCatalog &) = delete;
    VirtualCatalog &operator=(const VirtualCatalog &) = delete;

    // $XDG_CONFIG_HOME/Pellix/Orvane/virtual-devices (XDG_CONFIG_HOME defaults to ~/.config);
    // empty, and so no folder of devices, without a home.
    static std::string DefaultFolder();
    // The lock files' folder: $XDG_RUNTIME_DIR/orvane, or /tmp/orvane-<uid> without it. A
    // device publishes there only while it is the user's alone (files::OpenPrivateFolder).
    static std::string DefaultPublishDir();

    // Starts the watcher thread; false (and no thread) when the folder cannot be watched.
    bool StartWatching();
    void StopWatching();
    // Reads the folder again now and reports what changed.
    void Rescan();

    std::vector<DVDevicePtr> Devices() override;
    void SetListener(DeviceChangeListener Listener) override;

    std::shared_ptr<VirtualDevice> Find(const std::string &Id);
    // File name -> reason, for the files that gave no device at the last scan.
    std::map<std::string, std::string> Errors();

    // Devices made from now on take frames at their pace (true) or as fast as they come.
    void SetPaced(bool Paced);
    // Unplugs or plugs a device by hand, as a cable would.
    void SimulateUnplug(const std::string &Id);
    void SimulatePlug(const std::string &Id);

private:
    struct Entry {
        VirtualDeviceConfig config;
        std::string tapePath;
        std::shared_ptr<VirtualDevice> device;
    };
    void Fire(const std::vector<std::pair<DeviceChange, std::string>> &Events);
    std::shared_ptr<VirtualDevice> Make(const std::string &Id, const Entry &E);
    void WatchLoop();

    const std::string folder_;
    const std::string publishDir_;

    std::mutex rescanMutex_; // one scan at a time
    std::mutex m_;
    std::vector<std::pair<std::string, Entry>> entries_; // in listing order
    std::map<std::string, std::string> errors_;
    std::set<std::string> unplugged_;
    bool paced_ = true;

    std::mutex listenerMutex_;
    DeviceChangeListener listener_;

    int inotifyFd_ = -1;
    int stopFd_ = -1;
    std::thread watcher_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // guards OnUnplug callbacks
};

} // namespace orvane::dv

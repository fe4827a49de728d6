// The DV device list of the main window: the devices that can take DV output (all of them
// with "Show All"), the one the user checked, bound as the output of the DV player and the
// device of transport and capture, and the plug watcher that rebuilds the list when a device
// arrives or goes.
//
// TDVDeviceList is plain C++; playback owns one and the device page shows its nodes. The
// providers (FireWire through udev, virtual devices through their files) report plug events
// on their own threads; the watcher posts them to the list's hidden window, so the list is
// only ever touched on the main thread. Everything a rebuild asks of a device is in memory.
//
// The remembered device path stays when its device goes, so the device binds again when it
// comes back; while it is away the player has no device.
#pragma once

#include "engine/unOrvane_DVPlayer.h"
#include "platform/desktop/message_loop.h"
#include "platform/dv/dv_device_enum.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

// The device the remembered path names on a first start.
inline constexpr const char *FirstStartDeviceUID = "virtual:default";

struct TDVDeviceInfo {
    std::string Name;
    std::string Description;
    std::string Mode;
    std::string DevicePath;
    int32_t Index = -1;
    bool Checked = false;
};

class TDVDeviceList {
public:
    // DeviceUID and FSwitchedOff are the window's; Loop runs on this (main) thread.
    TDVDeviceList(MessageLoop &Loop, std::string &DeviceUID, const bool &FSwitchedOff);
    ~TDVDeviceList();
    TDVDeviceList(const TDVDeviceList &) = delete;
    TDVDeviceList &operator=(const TDVDeviceList &) = delete;

    // The providers must outlive the list's watcher (FreeDeviceWatcher ends it).
    void SetProviders(std::vector<dv::IDVDeviceProvider *> Providers);
    // Gives the player its output device (null: none).
    std::function<void(const FilterPtr &)> SetPlayerOutput;
    // The list changed: the page shows Nodes() again.
    std::function<void()> OnChanged;
    // An exception raised while a plug event was handled.
    std::function<void(const std::exception &)> OnException;

    void CreateDeviceWatcher();
    void FreeDeviceWatcher();
    void DeviceArrival() { RefreshDVDevices(); }
    void DeviceRemove() { RefreshDVDevices(); }
    void buVDTRefreshClick() { RefreshDVDevices(); }
    void ckVDTShowAllCapDevClick(bool Checked);
    void RefreshDVDevices();

    // A click on a node's check: the checked node unchecks and forgets; another node
    // takes the check and the binding.
    void ClickNode(int Row);
    void VDTChecked(int Row);
    // True when the click was taken (the checked node was unchecked).
    bool VDTChecking(int Row);

    bool GetDVDevice(FilterPtr &Filter) const;
    const FilterPtr &FDVDevice() const { return FDevice; }
    const std::vector<TDVDeviceInfo> &Nodes() const { return FNodes; }
    bool ShowAll() const { return FShowAll; }
    bool Watching() const { return FWatcher != nullptr; }

    // A WM_DEVICECHANGE message of the watcher.
    void DoDeviceChange(const dv::DeviceChangeEvent &Change);

private:
    bool GetDeviceInfo(int Index, TDVDeviceInfo &Info);
    bool AddDeviceNode(const TDVDeviceInfo &Info);
    void GivePlayer(const FilterPtr &Filter);
    void Changed();

    MessageLoop &FLoop;
    std::string &DeviceUID;
    const bool &FSwitchedOff;
    std::vector<dv::IDVDeviceProvider *> FProviders;
    std::unique_ptr<dv::DVDeviceEnum> FSysDevEnum;
    std::unique_ptr<dv::DVDeviceWatcher> FWatcher;
    std::vector<TDVDeviceInfo> FNodes;
    FilterPtr FDevice;
    bool FRefreshingDevices = false;
    bool FShowAll = false;
    HWND FWindow;
};

} // namespace orvane

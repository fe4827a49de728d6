/*
 * Builds a fixed list of DV devices from the providers and answers index-based queries on it; the
 * watcher turns each provider's plug events into WM_DEVICECHANGE messages posted to one window.
 */
#include "platform/dv/dv_device_enum.h"

namespace orvane::dv {

DVDeviceEnum::DVDeviceEnum(const std::vector<IDVDeviceProvider *> &Providers)
{
    // Null providers and null devices are skipped, so indexes 0 to CountFilters()-1 always name
    // real devices.
    for (IDVDeviceProvider *p : Providers)
        if (p)
            for (DVDevicePtr &d : p->Devices())
                if (d)
                    devices_.push_back(std::move(d));
}

DVDevicePtr DVDeviceEnum::Device(int Index) const
{
    // An index out of range gives null, which every accessor below turns into empty text, false or
    // null.
    if (Index < 0 || Index >= int(devices_.size()))
        return nullptr;
    return devices_[size_t(Index)];
}

std::string DVDeviceEnum::FriendlyName(int Index) const
{
    DVDevicePtr d = Device(Index);
    return d ? d->FriendlyName() : std::string();
}

bool DVDeviceEnum::ReadProperty(int Index, const std::string &Name, std::string &Value) const
{
    // Cleared first, so a false return always leaves Value empty.
    Value.clear();
    DVDevicePtr d = Device(Index);
    if (!d)
        return false;
    if (Name == "Description")
        Value = d->Description();
    else if (Name == "DevicePath")
        Value = d->DevicePath();
    else
        return false;
    return true;
}

FilterPtr DVDeviceEnum::GetBaseFilter(int Index) const
{
    DVDevicePtr d = Device(Index);
    return d ? d->CreateFilter() : nullptr;
}

IAMExtDevice *DVDeviceEnum::GetExtDevice(int Index) const
{
    DVDevicePtr d = Device(Index);
    return d ? d->ExtDevice() : nullptr;
}

DVDeviceWatcher::DVDeviceWatcher(std::vector<IDVDeviceProvider *> Providers, HWND Wnd)
    : providers_(std::move(Providers)), wnd_(Wnd)
{
    for (IDVDeviceProvider *p : providers_)
        p->SetListener([wnd = wnd_](DeviceChange change, const std::string &) {
            PostMessage(wnd, DeviceChangeEvent{change == DeviceChange::Arrival
                                                   ? DBT_DEVICEARRIVAL
                                                   : DBT_DEVICEREMOVECOMPLETE,
                                               DBT_DEVTYP_DEVICEINTERFACE});
        });
}

DVDeviceWatcher::~DVDeviceWatcher()
{
    // Once SetListener(nullptr) returns, the provider no longer calls the old listener, so no
    // message is posted after the watcher is gone.
    for (IDVDeviceProvider *p : providers_)
        p->SetListener(nullptr);
}

} // namespace orvane::dv

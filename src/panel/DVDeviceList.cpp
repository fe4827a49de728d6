/*
 * Keeps the DV device nodes, the filter bound as the player's output and the window's remembered
 * device path in step. Plug messages, the Refresh button and Show All each rebuild the nodes from
 * a fresh enumeration in RefreshDVDevices. ClickNode either unbinds the checked node through
 * VDTChecking or binds another through VDTChecked. Every binding reaches the player through
 * GivePlayer, and is given as null while the switch-off flag is set.
 */
#include "panel/DVDeviceList.h"

#include "engine/unOrvane_DSF_Util_Media.h"
#include "platform/dv/dv_device_filter.h"

namespace orvane {

namespace {
// The device behind a bound filter (null for none).
const dv::DVDevice *DeviceOf(const FilterPtr &Filter)
{
    auto *f = dynamic_cast<dv::DVDeviceFilter *>(Filter.get());
    return f ? f->Device().get() : nullptr;
}
} // namespace

TDVDeviceList::TDVDeviceList(MessageLoop &Loop, std::string &DeviceUID, const bool &FSwitchedOff)
    : FLoop(Loop), DeviceUID(DeviceUID), FSwitchedOff(FSwitchedOff)
{
    // Messages that are not device changes are ignored. An exception from a rebuild goes to
    // OnException, or is dropped when none is set, so it never leaves the message handler.
    FWindow = Loop.CreateWindow([this](const Message &M) {
        const auto *change = M.As<dv::DeviceChangeEvent>();
        if (!change)
            return;
        try {
            DoDeviceChange(*change);
        } catch (const std::exception &e) {
            if (OnException)
                OnException(e);
        }
    });
}

TDVDeviceList::~TDVDeviceList()
{
    // The watcher goes first, since it posts to FWindow.
    FreeDeviceWatcher();
    FLoop.DestroyWindow(FWindow);
}

void TDVDeviceList::SetProviders(std::vector<dv::IDVDeviceProvider *> Providers)
{
    FProviders = std::move(Providers);
}

void TDVDeviceList::CreateDeviceWatcher()
{
    // Uses FProviders, so SetProviders must come first.
    FWatcher = std::make_unique<dv::DVDeviceWatcher>(FProviders, FWindow);
}

void TDVDeviceList::FreeDeviceWatcher()
{
    FWatcher.reset();
    FSysDevEnum.reset();
}

void TDVDeviceList::DoDeviceChange(const dv::DeviceChangeEvent &Change)
{
    // Only the arrival or removal of a device interface triggers a rebuild, and both rebuild
    // alike.
    if (Change.event != dv::DBT_DEVICEARRIVAL && Change.event != dv::DBT_DEVICEREMOVECOMPLETE)
        return;
    if (Change.deviceType != dv::DBT_DEVTYP_DEVICEINTERFACE)
        return;
    if (Change.event == dv::DBT_DEVICEARRIVAL)
        DeviceArrival();
    else
        DeviceRemove();
}

void TDVDeviceList::ckVDTShowAllCapDevClick(bool Checked)
{
    FShowAll = Checked;
    RefreshDVDevices();
}

void TDVDeviceList::GivePlayer(const FilterPtr &Filter)
{
    if (SetPlayerOutput)
        SetPlayerOutput(Filter);
}

void TDVDeviceList::Changed()
{
    if (OnChanged)
        OnChanged();
}

bool TDVDeviceList::GetDeviceInfo(int Index, TDVDeviceInfo &Info)
{
    bool listed = false;
    // A device counts as listed when GetFilterPin finds an input pin on its filter. The other
    // details are read even when it does not.
    if (FilterPtr filter = FSysDevEnum->GetBaseFilter(Index)) {
        BasePin *pin = nullptr;
        GetFilterPin(filter.get(), PinDirection::Input, false, pin);
        listed = pin != nullptr;
    }
    Info.Name = FSysDevEnum->FriendlyName(Index);
    if (!FSysDevEnum->Device(Index))
        return listed;
    FSysDevEnum->ReadProperty(Index, "Description", Info.Description);
    FSysDevEnum->ReadProperty(Index, "DevicePath", Info.DevicePath);
    if (dv::IAMExtDevice *ext = FSysDevEnum->GetExtDevice(Index)) {
        long type = 0;
        double unused = 0;
        // A failed query reads as type 0.
        if (ext->GetCapability(dv::ED_DEVCAP_DEVICE_TYPE, &type, &unused) < 0)
            type = 0;
        Info.Mode = dv::DeviceTypeText(type);
    }
    return listed;
}

bool TDVDeviceList::AddDeviceNode(const TDVDeviceInfo &Info)
{
    TDVDeviceInfo node = Info;
    // A node is checked only when its non-empty path equals the remembered one, and the new
    // enumeration's filter then becomes the binding.
    node.Checked = !node.DevicePath.empty() && node.DevicePath == DeviceUID;
    if (node.Checked)
        FDevice = FSysDevEnum->GetBaseFilter(node.Index);
    FNodes.push_back(std::move(node));
    return FNodes.back().Checked;
}

void TDVDeviceList::RefreshDVDevices()
{
    // The guard clears the refreshing flag and reports the change on every way out, the early
    // return included. While the flag is set, VDTChecked ignores node checks.
    FRefreshingDevices = true;
    struct Done {
        TDVDeviceList &L;
        ~Done()
        {
            L.FRefreshingDevices = false;
            L.Changed();
        }
    } done{*this};
    // FDevice still holds the old filter, which the comparisons below use.
    FSysDevEnum.reset();
    FNodes.clear();
    FSysDevEnum = std::make_unique<dv::DVDeviceEnum>(FProviders);
    const bool noneBefore = FDevice == nullptr;
    // The device the player sends to now: its input is taken by that output, yet it stays
    // listed. A device that was plugged again is a new device behind the same path.
    const dv::DVDevice *before = DeviceOf(FDevice);
    if (FSysDevEnum->CountFilters() == 0) {
        // The last device went: nothing is bound any more, so the player has no device;
        // the remembered path stays for when it comes back.
        if (!noneBefore) {
            FDevice = nullptr;
            GivePlayer(nullptr);
        }
        return;
    }
    bool found = false;
    for (int index = 0; index < FSysDevEnum->CountFilters(); ++index) {
        TDVDeviceInfo info;
        info.Index = index;
        // GetDeviceInfo runs for every index, so each node is filled. The bound device counts as
        // listed through its device object.
        const bool listed =
            GetDeviceInfo(index, info) || (before && FSysDevEnum->Device(index).get() == before);
        if (listed || FShowAll)
            if (AddDeviceNode(info))
                found = true;
    }
    if (!found)
        FDevice = nullptr;
    // The player is told only when the binding may differ. The same device found again leaves the
    // player's output as it is, while a different device, or none, is passed on.
    if (noneBefore || !FDevice || DeviceOf(FDevice) != before)
        GivePlayer(FSwitchedOff ? nullptr : FDevice);
}

void TDVDeviceList::ClickNode(int Row)
{
    if (Row < 0 || Row >= int(FNodes.size()))
        return;
    if (VDTChecking(Row))
        return;
    // A radio item: checking one unchecks the others.
    for (size_t i = 0; i < FNodes.size(); ++i)
        FNodes[i].Checked = int(i) == Row;
    VDTChecked(Row);
}

bool TDVDeviceList::VDTChecking(int Row)
{
    // Returns false and does nothing for a row that is out of range or not checked. Otherwise it
    // forgets the remembered path and unbinds.
    if (Row < 0 || Row >= int(FNodes.size()) || !FNodes[size_t(Row)].Checked)
        return false;
    FNodes[size_t(Row)].Checked = false;
    DeviceUID.clear();
    FDevice = nullptr;
    GivePlayer(nullptr);
    Changed();
    return true;
}

void TDVDeviceList::VDTChecked(int Row)
{
    // Checks made during a rebuild are ignored, and an unchecked row only reports the change.
    if (FRefreshingDevices || Row < 0 || Row >= int(FNodes.size()))
        return;
    const TDVDeviceInfo &node = FNodes[size_t(Row)];
    if (node.Checked) {
        DeviceUID = node.DevicePath;
        FDevice = FSysDevEnum ? FSysDevEnum->GetBaseFilter(node.Index) : nullptr;
        GivePlayer(FSwitchedOff ? nullptr : FDevice);
    }
    Changed();
}

bool TDVDeviceList::GetDVDevice(FilterPtr &Filter) const
{
    Filter = FDevice;
    return FDevice != nullptr;
}

} // namespace orvane

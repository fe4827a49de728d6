/*
 * Keeps one FireWireDevice per GUID and updates their presence from bus scans run on the catalog's
 * serial worker. Scan probes every node for camera and tape subunits without holding m_. Under m_
 * it then adds new GUIDs, refreshes known ones and marks vanished ones absent, collecting arrival
 * and removal events. The listener is called after m_ is released. Devices are never erased, so a
 * replugged device gets back its object, transport and path. Each device gives its sessions a
 * getter for its current node, which Update replaces on every scan.
 */
#include "platform/dv/firewire_catalog.h"

#include "platform/logging/log.h"

#include <algorithm>

namespace orvane::dv::fw {

// Device ---------------------------------------------------------------------------------------

std::shared_ptr<FireWireDevice> FireWireDevice::Create(std::shared_ptr<IFireWireBus> Bus,
                                                       std::weak_ptr<SerialWorker> Worker,
                                                       FwNode Node, long DeviceType, bool HasTape)
{
    // The device must already be held by a shared_ptr before the transport is made, because the
    // transport's node getter keeps a weak reference to it.
    std::shared_ptr<FireWireDevice> d(new FireWireDevice(Bus, std::move(Node), DeviceType));
    if (HasTape)
        d->transport_ = std::make_unique<FireWireTransport>(
            std::move(Bus),
            [w = std::weak_ptr<FireWireDevice>(d)] {
                FwNode n;
                if (auto device = w.lock())
                    device->Node(n);
                return n;
            },
            std::move(Worker));
    return d;
}

FireWireDevice::FireWireDevice(std::shared_ptr<IFireWireBus> Bus, FwNode Node, long DeviceType)
    : bus_(std::move(Bus)), guid_(Node.guid), type_(DeviceType), node_(std::move(Node))
{
}

FireWireDevice::~FireWireDevice()
{
    StopOutput();
}

std::string FireWireDevice::FriendlyName() const
{
    std::lock_guard<std::mutex> l(m_);
    return node_.label.empty() ? "FireWire DV device" : node_.label;
}

bool FireWireDevice::Node(FwNode &Out) const
{
    std::lock_guard<std::mutex> l(m_);
    Out = node_;
    return present_;
}

// An absent device keeps its last node, so DevicePath and FriendlyName still answer for it; only a
// present sighting replaces the node.
void FireWireDevice::Update(const FwNode &Node, bool Present)
{
    {
        std::lock_guard<std::mutex> l(m_);
        if (Present)
            node_ = Node;
    }
    present_ = Present;
}

HRESULT FireWireDevice::ShowFrame(const uint8_t *Data, const DVFrameInfo &Info)
{
    if (!present_)
        return VFW_E_DEVICE_LOST;
    std::lock_guard<std::mutex> l(outputMutex_);
    if (output_ && output_->Failed())
        output_.reset(); // a new graph after a replug starts afresh
    // The session is made on the first frame after construction, a StopOutput or a failed session,
    // with that frame's standard.
    if (!output_)
        output_ = std::make_unique<TransmitSession>(
            bus_, [this](FwNode &n) { return Node(n); }, Info.standard);
    return output_->Submit(Data, Info) ? S_OK : VFW_E_DEVICE_LOST;
}

bool FireWireDevice::FrameWaiting(std::chrono::steady_clock::time_point &At)
{
    std::lock_guard<std::mutex> l(outputMutex_);
    // False with no session, a failed session, or no frame waiting for its boundary; At is written
    // only when true.
    if (!output_ || output_->Failed() || !output_->Feeder().FrameWaiting())
        return false;
    At = output_->Feeder().NextStart();
    return true;
}

void FireWireDevice::StopOutput()
{
    std::unique_ptr<TransmitSession> session;
    {
        std::lock_guard<std::mutex> l(outputMutex_);
        // Moving the session out under the lock makes the next ShowFrame start a new one instead
        // of using this one.
        session = std::move(output_);
    }
    session.reset(); // joins the stream thread outside the lock
}

std::unique_ptr<IDVCaptureStream> FireWireDevice::OpenCapture()
{
    if (!present_)
        return nullptr;
    return std::make_unique<FireWireCaptureStream>(bus_, [this](FwNode &n) { return Node(n); });
}

HRESULT FireWireDevice::GetCapability(long Capability, long *Value, double *DoubleValue)
{
    // Only the device type is answered, and DoubleValue is never written.
    if (Capability != ED_DEVCAP_DEVICE_TYPE)
        return E_NOTIMPL;
    if (!Value)
        return E_POINTER;
    *Value = type_;
    return S_OK;
}

// Catalog --------------------------------------------------------------------------------------

FireWireCatalog::FireWireCatalog(std::shared_ptr<IFireWireBus> Bus) : bus_(std::move(Bus))
{
    // The first scan is only queued, so Devices is empty until the worker has run it; Flush waits
    // for that.
    Rescan();
}

FireWireCatalog::~FireWireCatalog()
{
    // SetListener takes listenerMutex_, so it waits for a listener call already in progress, and
    // no later scan event reaches the listener.
    SetListener(nullptr);
}

void FireWireCatalog::Rescan()
{
    worker_->Post([this] { Scan(); });
}

void FireWireCatalog::Scan()
{
    struct Seen {
        FwNode node;
        long type;
        bool tape;
    };
    std::vector<Seen> seen;
    // The subunit inquiries run before m_ is taken, since each is a blocking AV/C transaction, so
    // Devices still answers while they run.
    for (FwNode &node : bus_->ScanNodes()) {
        const bool camera = bus_->HasSubunit(node, kSubunitCamera);
        const bool tape = bus_->HasSubunit(node, kSubunitVcr);
        if (!camera && !tape)
            continue; // an AV/C unit that is no DV device (a tuner, a monitor)
        seen.push_back({std::move(node), DeviceTypeFromSubunits(camera, tape), tape});
    }

    std::vector<std::pair<DeviceChange, std::string>> events;
    {
        std::lock_guard<std::mutex> l(m_);
        for (const Seen &s : seen) {
            auto it = devices_.find(s.node.guid);
            if (it == devices_.end()) {
                auto d = FireWireDevice::Create(bus_, worker_, s.node, s.type, s.tape);
                devices_.emplace(s.node.guid, d);
                order_.push_back(s.node.guid);
                events.emplace_back(DeviceChange::Arrival, d->DevicePath());
            } else {
                // A known GUID raises Arrival only when it was absent, so a bus reset that only
                // renumbers nodes raises no event.
                const bool was = it->second->Present();
                it->second->Update(s.node, true);
                if (!was)
                    events.emplace_back(DeviceChange::Arrival, it->second->DevicePath());
            }
        }
        // Example: A and B are known and the scan sees only A, so B is marked absent with one
        // Removal; if B is seen in the next scan, it returns with one Arrival.
        for (auto &[key, device] : devices_) {
            const uint64_t guid = key;
            const bool here = std::any_of(seen.begin(), seen.end(),
                                          [&](const Seen &s) { return s.node.guid == guid; });
            if (!here && device->Present()) {
                device->Update({}, false);
                events.emplace_back(DeviceChange::Removal, device->DevicePath());
            }
        }
    }
    // Events are delivered after m_ is released, so a listener may call Devices; each call runs
    // inside logging::GuardBoundary with a text naming the device path.
    std::lock_guard<std::mutex> l(listenerMutex_);
    if (listener_)
        for (const auto &event : events)
            logging::GuardBoundary(logging::Category("dv"), "a device change of " + event.second,
                                   [&] { listener_(event.first, event.second); });
}

std::vector<DVDevicePtr> FireWireCatalog::Devices()
{
    std::lock_guard<std::mutex> l(m_);
    std::vector<DVDevicePtr> out;
    // order_ keeps first-seen order, so a replugged device keeps its place in the list; absent
    // devices are skipped.
    for (uint64_t guid : order_) {
        const auto &d = devices_.at(guid);
        if (d->Present())
            out.push_back(d);
    }
    return out;
}

void FireWireCatalog::SetListener(DeviceChangeListener Listener)
{
    std::lock_guard<std::mutex> l(listenerMutex_);
    listener_ = std::move(Listener);
}

} // namespace orvane::dv::fw

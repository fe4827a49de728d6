/*
 * Keeps the list of virtual devices: the built-in deck plus one device per readable, enabled
 * "<id>.device" file in folder_, with "default.device" overriding the built-in deck. Rescan reads
 * the folder, compares the result with entries_ and reports Arrival and Removal events through
 * Fire, always after releasing m_. StartWatching runs WatchLoop on its own thread, which calls
 * Rescan whenever inotify reports activity in the folder; StopWatching, also called by the
 * destructor, stops and joins that thread. m_ guards entries_, errors_, unplugged_ and paced_,
 * rescanMutex_ keeps scans from overlapping, and listenerMutex_ guards the listener.
 */
#include "platform/dv/virtual_catalog.h"

#include "platform/files/user_folders.h"
#include "platform/files/wait_readable.h"
#include "platform/logging/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::dv {

namespace {

constexpr const char *kSuffix = ".device";
constexpr const char *kDefaultId = "default";
// Readdir's order, not the sorted order, decides which names pass this cap; the names turned away
// are reported in Errors().
constexpr size_t kMaxDeviceFiles = 256;

// False when s is shorter than suffix, so the offset passed to compare cannot wrap.
bool EndsWith(const std::string &s, const std::string &suffix)
{
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Creates every prefix ending just before a '/', then the whole path, each with mode 0700 and
// ignoring failures such as an existing folder. For "/a/b" it makes "/a", then "/a/b"; starting at
// 1 skips the empty prefix of an absolute path.
void MakeFolders(const std::string &path)
{
    for (size_t at = 1; at <= path.size(); ++at)
        if (at == path.size() || path[at] == '/')
            ::mkdir(path.substr(0, at).c_str(), 0700);
}

} // namespace

VirtualCatalog::VirtualCatalog(std::string Folder, std::string PublishDir)
    : folder_(std::move(Folder)), publishDir_(std::move(PublishDir))
{
    Rescan();
}

VirtualCatalog::~VirtualCatalog()
{
    StopWatching();
}

std::string VirtualCatalog::DefaultFolder()
{
    const std::string base = files::ConfigHome();
    return base.empty() ? base : base + "/Pellix/Orvane/virtual-devices";
}

std::string VirtualCatalog::DefaultPublishDir()
{
    // The lock files' folder: one place, one rule for whether it may be used.
    return files::PrivateRuntimeFolder("orvane");
}

// Called with m_ held, so paced_ is read consistently. The OnUnplug callback forwards to
// SimulateUnplug only while alive_ still exists, which is while the catalog has not been
// destroyed.
std::shared_ptr<VirtualDevice> VirtualCatalog::Make(const std::string &Id, const Entry &E)
{
    auto d = VirtualDevice::Create(Id, E.config, E.tapePath, publishDir_);
    d->SetPaced(paced_);
    d->OnUnplug = [this, alive = std::weak_ptr<int>(alive_)](VirtualDevice &dev) {
        if (alive.lock())
            SimulateUnplug(dev.Id());
    };
    return d;
}

void VirtualCatalog::Rescan()
{
    // The watcher thread and direct callers can both rescan; this keeps their compare-and-replace
    // of entries_ from interleaving.
    std::lock_guard<std::mutex> scan(rescanMutex_);

    // Read the folder: id -> settings, in the order devices are listed.
    std::vector<std::pair<std::string, Entry>> found;
    std::map<std::string, std::string> errors;
    // The built-in deck is listed even without a default.device file; such a file can replace its
    // settings or disable it.
    Entry def{DefaultVirtualDeck(), {}, nullptr};
    bool haveDefault = true;
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder_.c_str())) {
        while (dirent *e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name.empty() || name[0] == '.' || !EndsWith(name, kSuffix))
                continue;
            if (names.size() >= kMaxDeviceFiles) {
                errors[name] = "too many device files";
                continue;
            }
            names.push_back(std::move(name));
        }
        ::closedir(dir);
    }
    // Sorting makes the listing order independent of the directory's order.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        const std::string id = name.substr(0, name.size() - std::string(kSuffix).size());
        VirtualDeviceConfig config;
        std::string error;
        if (!ReadVirtualDeviceFile(folder_ + "/" + name, config, error)) {
            errors[name] = error;
            continue;
        }
        Entry entry{config, {}, nullptr};
        // A relative tape path is taken from the devices folder, e.g. "tape.dv" becomes folder_ +
        // "/tape.dv".
        if (!config.tape.empty())
            entry.tapePath = config.tape[0] == '/' ? config.tape : folder_ + "/" + config.tape;
        if (id == kDefaultId) {
            // A default.device without a name keeps the built-in deck's name.
            if (config.name.empty())
                entry.config.name = def.config.name;
            def = entry;
            haveDefault = !config.disabled;
        } else if (!config.disabled) {
            found.emplace_back(id, std::move(entry));
        }
    }
    // The default deck, when present, is always listed first.
    if (haveDefault)
        found.insert(found.begin(), {kDefaultId, def});

    // Compare with what is listed: unchanged devices keep their objects (and records).
    std::vector<std::pair<DeviceChange, std::string>> events;
    {
        std::lock_guard<std::mutex> l(m_);
        for (auto &[key, entry] : found) {
            const std::string &id = key;
            auto old = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const auto &p) { return p.first == id; });
            // An unchanged entry reuses its device object, so its records, transport and unplugged
            // state carry over.
            if (old != entries_.end() && old->second.config == entry.config &&
                old->second.tapePath == entry.tapePath) {
                entry.device = old->second.device;
                continue;
            }
            // A changed entry gives a Removal and then an Arrival for the same path. No Removal is
            // sent when the old device was unplugged by hand, because its Removal was already
            // reported.
            if (old != entries_.end()) {
                old->second.device->SetPresent(false);
                if (!unplugged_.count(id))
                    events.emplace_back(DeviceChange::Removal, old->second.device->DevicePath());
            }
            entry.device = Make(id, entry);
            unplugged_.erase(id);
            events.emplace_back(DeviceChange::Arrival, entry.device->DevicePath());
        }
        // Devices whose file is gone or disabled are marked absent; their unplugged mark is
        // dropped so a later file with the same id starts plugged.
        for (auto &[key, entry] : entries_) {
            const std::string &id = key;
            const bool kept = std::any_of(found.begin(), found.end(),
                                          [&](const auto &p) { return p.first == id; });
            if (!kept) {
                entry.device->SetPresent(false);
                if (!unplugged_.count(id))
                    events.emplace_back(DeviceChange::Removal, entry.device->DevicePath());
                unplugged_.erase(id);
            }
        }
        entries_ = std::move(found);
        // A file the user wrote gives no device: the log says why, once per new reason.
        for (const auto &[file, reason] : errors) {
            const auto old = errors_.find(file);
            // errors_ holds only the last scan's failures, so a file that recovers and later fails
            // for the same reason is logged again.
            if (old == errors_.end() || old->second != reason)
                logging::Category("dv").Warning("virtual device file " + folder_ + "/" + file +
                                                " gives no device: " + reason);
        }
        errors_ = std::move(errors);
    }
    // Fired after m_ is released, so a listener may call Devices() or Find() without deadlocking.
    Fire(events);
}

void VirtualCatalog::Fire(const std::vector<std::pair<DeviceChange, std::string>> &Events)
{
    // Held for the whole delivery, so SetListener waits until events already being delivered have
    // gone out.
    std::lock_guard<std::mutex> l(listenerMutex_);
    if (!listener_)
        return;
    // A listener that fails misses nothing after it.
    for (const auto &event : Events)
        logging::GuardBoundary(logging::Category("dv"), "a device change of " + event.second,
                               [&] { listener_(event.first, event.second); });
}

std::vector<DVDevicePtr> VirtualCatalog::Devices()
{
    std::lock_guard<std::mutex> l(m_);
    std::vector<DVDevicePtr> out;
    for (const auto &[id, entry] : entries_)
        if (!unplugged_.count(id))
            out.push_back(entry.device);
    return out;
}

void VirtualCatalog::SetListener(DeviceChangeListener Listener)
{
    std::lock_guard<std::mutex> l(listenerMutex_);
    listener_ = std::move(Listener);
}

// Unlike Devices(), this also returns a device that is unplugged by hand.
std::shared_ptr<VirtualDevice> VirtualCatalog::Find(const std::string &Id)
{
    std::lock_guard<std::mutex> l(m_);
    for (const auto &[id, entry] : entries_)
        if (id == Id)
            return entry.device;
    return nullptr;
}

std::map<std::string, std::string> VirtualCatalog::Errors()
{
    std::lock_guard<std::mutex> l(m_);
    return errors_;
}

void VirtualCatalog::SetPaced(bool Paced)
{
    std::lock_guard<std::mutex> l(m_);
    paced_ = Paced;
    // Existing devices change now; devices made later read paced_ in Make.
    for (auto &[id, entry] : entries_)
        entry.device->SetPaced(Paced);
}

void VirtualCatalog::SimulateUnplug(const std::string &Id)
{
    std::string path;
    {
        std::lock_guard<std::mutex> l(m_);
        for (auto &[id, entry] : entries_)
            if (id == Id && !unplugged_.count(id)) {
                entry.device->SetPresent(false);
                unplugged_.insert(id);
                path = entry.device->DevicePath();
            }
    }
    if (!path.empty())
        Fire({{DeviceChange::Removal, path}});
}

void VirtualCatalog::SimulatePlug(const std::string &Id)
{
    std::string path;
    {
        std::lock_guard<std::mutex> l(m_);
        for (auto &[id, entry] : entries_)
            if (id == Id && unplugged_.count(id)) {
                unplugged_.erase(id);
                entry.device->SetPresent(true);
                path = entry.device->DevicePath();
            }
    }
    if (!path.empty())
        Fire({{DeviceChange::Arrival, path}});
}

bool VirtualCatalog::StartWatching()
{
    // Calling it again while the thread runs does nothing.
    if (watcher_.joinable())
        return true;
    MakeFolders(folder_);
    inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stopFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // On any failure, StopWatching closes whichever descriptors were opened and resets both to -1.
    if (inotifyFd_ < 0 || stopFd_ < 0 ||
        ::inotify_add_watch(inotifyFd_, folder_.c_str(),
                            IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
        StopWatching();
        return false;
    }
    // Scanning after the watch is in place catches files changed since construction without losing
    // later changes.
    Rescan(); // what changed before the watch began
    watcher_ = std::thread([this] { WatchLoop(); });
    return true;
}

void VirtualCatalog::StopWatching()
{
    if (watcher_.joinable()) {
        const uint64_t one = 1;
        // The eventfd write wakes the wait in WatchLoop so the join below returns. The descriptors
        // are closed only after the join, so the thread never uses a closed one.
        [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
        watcher_.join();
    }
    if (inotifyFd_ >= 0)
        ::close(inotifyFd_);
    if (stopFd_ >= 0)
        ::close(stopFd_);
    inotifyFd_ = stopFd_ = -1;
}

void VirtualCatalog::WatchLoop()
{
    alignas(inotify_event) char buffer[4096];
    while (files::WaitReadableUnlessStopped(inotifyFd_, stopFd_)) {
        bool any = false;
        // Nonblocking reads drain every pending event. Their contents are ignored because one
        // Rescan rereads the whole folder, so a burst of events costs a single scan.
        while (::read(inotifyFd_, buffer, sizeof buffer) > 0)
            any = true;
        if (any)
            Rescan();
    }
}

} // namespace orvane::dv

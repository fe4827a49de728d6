/*
 * Follows one deck's published frame file through inotify and reports each distinct frame, or the
 * reason none can be shown. Start opens inotify and an eventfd, places the parent and folder
 * watches, and then runs Run on its own thread. The destructor writes to the eventfd to end that
 * wait, joins the thread and only then closes the descriptors. Run drains all pending events,
 * decides whether any of them concerns the file or the folder, and calls ReadAndReport once per
 * batch. ReadAndReport skips bytes equal to reported_ and clears reported_ with every problem it
 * reports, so an identical frame shown later is reported again.
 */
#include "monitor/deck_watch.h"
#include "platform/files/wait_readable.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::monitor {

namespace {

// These events cover the frame being replaced by a rename, written in place, removed or moved
// away, and the folder itself being deleted or moved.
constexpr uint32_t kFolderEvents =
    IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;
// IN_ONLYDIR makes the parent watch fail unless the parent is a directory.
constexpr uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

std::string ParentOf(const std::string &Path)
{
    const size_t slash = Path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // For example, "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
    return slash == 0 ? "/" : Path.substr(0, slash);
}

} // namespace

DeckWatch::DeckWatch(std::string Folder, std::string Id, ReportFn Report)
    : folder_(std::move(Folder)), file_(std::move(Id) + ".dv"), report_(std::move(Report))
{
}

DeckWatch::~DeckWatch()
{
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // The write wakes WaitReadableUnlessStopped in Run. It is done only when the thread was
        // started.
        [[maybe_unused]] ssize_t n = ::write(stop_, &one, sizeof one);
        thread_.join();
    }
    if (inotify_ >= 0)
        ::close(inotify_);
    if (stop_ >= 0)
        ::close(stop_);
}

bool DeckWatch::Start(std::string &Error)
{
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stop_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // If only one of the two descriptors opened, the destructor still closes it.
    if (inotify_ < 0 || stop_ < 0) {
        Error = std::string("cannot watch for frames: ") + std::strerror(errno);
        return false;
    }
    // Start fails only when neither the folder nor its parent can be watched. A missing folder
    // with a watchable parent is followed until it appears.
    if (!WatchFolder() && parentWatch_ < 0) {
        Error =
            "cannot watch " + folder_ + " nor the folder it belongs in: " + std::strerror(errno);
        return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

bool DeckWatch::WatchFolder()
{
    // The parent first: a folder made between a failed look and the parent's watch would
    // otherwise go unseen. The deck makes the folder with its first frame.
    if (parentWatch_ < 0)
        parentWatch_ = ::inotify_add_watch(inotify_, ParentOf(folder_).c_str(), kParentEvents);
    folderWatch_ = ::inotify_add_watch(inotify_, folder_.c_str(), kFolderEvents);
    // On failure folderWatch_ is -1, which Run takes to mean the folder is still awaited.
    return folderWatch_ >= 0;
}

void DeckWatch::Run()
{
    // The watch is in place before this first look: a frame published in between is seen.
    ReadAndReport();
    // With no slash, npos + 1 wraps to 0 and the whole path becomes the name.
    const std::string folderName = folder_.substr(folder_.find_last_of('/') + 1);
    alignas(inotify_event) char events[8192];
    while (files::WaitReadableUnlessStopped(inotify_, stop_)) {
        bool changed = false;
        for (;;) {
            const ssize_t n = ::read(inotify_, events, sizeof events);
            // The descriptor is non-blocking, so a drained queue returns an error and ends the
            // batch.
            if (n <= 0)
                break;
            // Each record is a header followed by len bytes of name, so stepping by both walks the
            // buffer record by record.
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(events + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                const std::string name = e->len > 0 ? std::string(e->name) : std::string();
                // IN_IGNORED arrives after the kernel has already dropped the watch, so
                // inotify_rm_watch is skipped in that case.
                if (e->wd == folderWatch_ &&
                    (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
                    // The folder went (a new session, a cleaned runtime folder): wait for it.
                    if (!(e->mask & IN_IGNORED))
                        ::inotify_rm_watch(inotify_, folderWatch_);
                    folderWatch_ = -1;
                    WatchFolder();
                    changed = true;
                } else if (e->wd == folderWatch_ && name == file_) {
                    changed = true;
                } else if (e->wd == parentWatch_ && name == folderName && folderWatch_ < 0) {
                    changed = WatchFolder() || changed;
                }
            }
        }
        if (changed)
            ReadAndReport();
    }
}

void DeckWatch::ReadAndReport()
{
    DeckView view;
    const std::string path = FramePath();
    // Clearing reported_ means the next good frame is shown even if its bytes equal the last one
    // shown.
    const auto reportProblem = [&] {
        reported_.clear();
        report_(std::move(view));
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file leaves problem empty, which is reported as "nothing published".
        if (errno != ENOENT)
            view.problem = path + ": " + std::strerror(errno);
        reportProblem();
        return;
    }
    struct stat st {};
    // The file must be a regular file of 1 to kDVBufferSize bytes.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              st.st_size <= off_t(dv::kDVBufferSize);
    if (ok) {
        buffer_.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < buffer_.size()) {
            const ssize_t n = ::read(fd, buffer_.data() + got, buffer_.size() - got);
            // EINTR is retried. End of file or an error stops the loop, and the buffer shrinks to
            // the bytes actually read.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        buffer_.resize(got);
    }
    ::close(fd);
    if (!ok) {
        view.problem = path + " is not one DV frame";
        reportProblem();
        return;
    }
    // The first look and the events around it can read one frame twice: it is shown once.
    if (buffer_ == reported_)
        return;
    auto picture = std::make_shared<media::DvPicture>();
    std::string error;
    if (!decoder_.Decode(buffer_.data(), buffer_.size(), *picture, error)) {
        view.problem = path + ": " + error;
        reportProblem();
        return;
    }
    dv::DVFrameInfo info;
    dv::ParseDVFrame(buffer_.data(), buffer_.size(), &info);
    view.standard = info.standard;
    view.hasTimecode = dv::ReadSubcodeTimecode(buffer_.data(), buffer_.size(), &view.timecode);
    view.picture = std::move(picture);
    // The bytes are remembered only after a successful decode, so a frame that failed is read and
    // tried again on the next event.
    reported_ = buffer_;
    report_(std::move(view));
}

} // namespace orvane::monitor

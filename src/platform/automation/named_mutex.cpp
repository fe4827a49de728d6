#include "platform/automation/named_mutex.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orvane::automation {

namespace {

// Makes the folder when missing and refuses one that another user could plant or read:
// /tmp is shared, so a folder that is a symlink, not ours or open to others is not used.
bool PrepareDirectory(const std::string &dir, std::string *error)
{
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) {
        *error = dir + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077) != 0) {
        *error = dir + ": not a private folder of this user";
        return false;
    }
    return true;
}

} // namespace

std::string NamedMutexDirectory()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/orvane";
    return "/tmp/orvane-" + std::to_string(getuid());
}

bool NamedMutex::ValidName(const std::string &name)
{
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

NamedMutex::~NamedMutex()
{
    Release();
}

NamedMutex::NamedMutex(NamedMutex &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::move(other.error_))
{
}

NamedMutex &NamedMutex::operator=(NamedMutex &&other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        error_ = std::move(other.error_);
    }
    return *this;
}

void NamedMutex::Release()
{
    if (fd_ >= 0) {
        // Closing the only descriptor of the open file drops its lock.
        close(fd_);
        fd_ = -1;
    }
}

NamedMutex::Status NamedMutex::Acquire(const std::string &name)
{
    Release();
    error_.clear();
    if (!ValidName(name)) {
        error_ = "invalid mutex name";
        return Status::Failed;
    }
    const std::string dir = NamedMutexDirectory();
    if (!PrepareDirectory(dir, &error_))
        return Status::Failed;
    const std::string path = dir + "/" + name;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = path + ": " + std::strerror(errno);
        return Status::Failed;
    }
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        close(fd);
        if (err == EWOULDBLOCK)
            return Status::AlreadyExists;
        error_ = path + ": " + std::strerror(err);
        return Status::Failed;
    }
    fd_ = fd;
    return Status::Owned;
}

bool NamedMutex::Exists(const std::string &name)
{
    if (!ValidName(name))
        return false;
    const std::string path = NamedMutexDirectory() + "/" + name;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    // A shared lock is refused only while someone holds the exclusive one. It is dropped at
    // once; a holder that takes its lock in exactly this instant must retry or wait (LOCK_EX).
    int rc;
    do
        rc = flock(fd, LOCK_SH | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    const bool held = rc != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

} // namespace orvane::automation

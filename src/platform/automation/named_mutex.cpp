#include "platform/automation/named_mutex.h"

#include "platform/files/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orvane::automation {

namespace {

// Whether the open file fd is (still) the file under path.
bool IsFileAt(int fd, const std::string &path)
{
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int LockNoWait(int fd, int how)
{
    int rc;
    do
        rc = flock(fd, how | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// A remover that took its lock between our open and our lock unlinks the file we opened;
// a few more tries find the one a new open creates.
constexpr int kAcquireTries = 8;

} // namespace

std::string NamedMutexDirectory()
{
    return files::PrivateRuntimeFolder("orvane");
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
    if (!files::PreparePrivateFolder(dir, &error_))
        return Status::Failed;
    const std::string path = dir + "/" + name;
    for (int attempt = 1;; ++attempt) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error_ = path + ": " + std::strerror(errno);
            return Status::Failed;
        }
        if (LockNoWait(fd, LOCK_EX) != 0) {
            const int err = errno;
            // Held by a remover that has unlinked it already: the name is free.
            struct stat st {};
            const bool removed = err == EWOULDBLOCK && fstat(fd, &st) == 0 && st.st_nlink == 0;
            close(fd);
            if (removed && attempt < kAcquireTries)
                continue;
            if (err == EWOULDBLOCK)
                return Status::AlreadyExists;
            error_ = path + ": " + std::strerror(err);
            return Status::Failed;
        }
        if (IsFileAt(fd, path)) {
            fd_ = fd;
            return Status::Owned;
        }
        close(fd);
        if (attempt >= kAcquireTries) {
            error_ = path + ": removed while being locked";
            return Status::Failed;
        }
    }
}

bool NamedMutex::RemoveIfFree(const std::string &name)
{
    if (!ValidName(name))
        return false;
    const std::string dir = NamedMutexDirectory();
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    if (!files::IsPrivateFolder(dir))
        return false;
    const std::string path = dir + "/" + name;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT;
    bool gone = false;
    // Unlinked while our lock keeps any new holder out; a file someone put under the name
    // since our open is not ours to remove.
    if (LockNoWait(fd, LOCK_EX) == 0)
        gone = !IsFileAt(fd, path) || unlink(path.c_str()) == 0 || errno == ENOENT;
    close(fd);
    return gone;
}

void NamedMutex::RemoveFreeFiles(const std::string &prefix)
{
    const std::string dir = NamedMutexDirectory();
    if (prefix.empty() || !files::IsPrivateFolder(dir))
        return;
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
                names.emplace_back(e->d_name);
        closedir(d);
    }
    for (const std::string &name : names)
        RemoveIfFree(name);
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

/*
 * Works out where a replacement of a file must be written, and creates the temporary file for it
 * beside that target. WriteThroughPath follows symbolic links one at a time, and only links owned
 * by the effective user that do not change while they are read. CreateTempFor first calls
 * RemoveStaleTemps, which deletes temporaries of the target's name pattern that it can lock
 * without waiting. It then creates a fresh name exclusively and flocks it. That lock is what marks
 * a temporary as live, so the descriptor must stay open until the rename.
 */
#include "platform/files/replace_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::files {

namespace {

// Once this many links have been followed, WriteThroughPath returns whatever path it has reached,
// so a loop of links still ends.
constexpr int kMaxLinks = 40; // as the kernel's own limit on links in one lookup
constexpr size_t kHexDigits = 8;
constexpr const char *kSuffix = ".tmp";

// "a" gives ".", "/a" gives "/", and "x/y/a" gives "x/y".
std::string FolderOf(const std::string &Path)
{
    const size_t slash = Path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : Path.substr(0, slash);
}

std::string NameOf(const std::string &Path)
{
    const size_t slash = Path.rfind('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// For "/m/clip.dv" this gives ".clip.dv.".
std::string Prefix(const std::string &Target)
{
    return "." + NameOf(Target) + ".";
}

// Needs the exact length of prefix plus 8 plus ".tmp", as in ".clip.dv.0a1b2c3d.tmp", with
// lowercase hex only to match the "%08x" of CreateTempFor.
bool IsTempName(const std::string &Name, const std::string &Prefix)
{
    const std::string suffix = kSuffix;
    if (Name.size() != Prefix.size() + kHexDigits + suffix.size() || Name.rfind(Prefix, 0) != 0 ||
        Name.compare(Name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (size_t i = Prefix.size(); i < Prefix.size() + kHexDigits; ++i) {
        const char c = Name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

std::string WriteThroughPath(const std::string &Path, std::string *Refused)
{
    const auto refuse = [&](const std::string &Link, const std::string &Why) {
        if (Refused)
            *Refused = Link + ": " + Why;
        return std::string();
    };
    std::string p = Path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat before {};
        // A missing path also ends the walk, so the target of the last link is returned even when
        // it does not exist.
        if (::lstat(p.c_str(), &before) != 0 || !S_ISLNK(before.st_mode))
            return p;
        if (before.st_uid != ::geteuid())
            return refuse(p, "a link of another user (uid " + std::to_string(before.st_uid) +
                                 "), not followed");
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
        // The same link before and after the read: what was read is the user's own, not one
        // another user put in its place meanwhile.
        struct stat after {};
        if (n <= 0 || ::lstat(p.c_str(), &after) != 0 || after.st_dev != before.st_dev ||
            after.st_ino != before.st_ino || after.st_uid != before.st_uid)
            return refuse(p, "a link that changed while it was read, not followed");
        // A relative target counts from its link's folder: the link "/m/a" pointing to "b/c"
        // becomes "/m/b/c".
        const std::string target(buf, size_t(n));
        p = target[0] == '/' ? target : FolderOf(p) + "/" + target;
    }
    return p;
}

int RemoveStaleTemps(const std::string &Target)
{
    const std::string folder = FolderOf(Target), prefix = Prefix(Target);
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (!IsTempName(name, prefix))
            continue;
        const std::string path = folder + "/" + name;
        // O_NOFOLLOW and the S_ISREG check skip links and non-files that happen to match the name;
        // O_NONBLOCK keeps a FIFO from blocking the open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // nlink 0 means another save has already unlinked the file.
        struct stat st {};
        // Unlocked means its writer is gone: a live writer holds its lock until the rename.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 0 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

int CreateTempFor(const std::string &Target, std::string &TempName, mode_t Mode)
{
    RemoveStaleTemps(Target);
    struct stat old {};
    // stat follows links, and the mode is carried over only when the target is a regular file.
    const bool replaces = ::stat(Target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // One generator per thread, seeded once, so concurrent saves in different threads need no
    // shared state.
    thread_local std::mt19937 rng{std::random_device{}()};
    const std::string base = FolderOf(Target) + "/" + Prefix(Target);
    // After 32 names that exist or were lost to a remover, it gives up with EEXIST.
    for (int attempt = 0; attempt < 32; ++attempt) {
        char hex[kHexDigits + 1];
        std::snprintf(hex, sizeof hex, "%08x", unsigned(rng()));
        TempName = base + hex + kSuffix;
        const int fd =
            ::open(TempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, Mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Between the create and the lock another save may have taken the file for stale and
        // removed it (or still hold it to remove it): then take another name.
        struct stat st {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        // fchmod copies the old permission bits regardless of the umask. On failure the temporary
        // is removed and the fchmod errno is restored, since unlink and close may overwrite it.
        if (replaces && ::fchmod(fd, old.st_mode & 07777) != 0) {
            const int err = errno;
            ::unlink(TempName.c_str());
            ::close(fd);
            errno = err;
            return -1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace orvane::files

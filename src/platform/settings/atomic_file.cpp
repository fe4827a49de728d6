#include "platform/settings/atomic_file.h"

#include "platform/files/replace_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::settings {

namespace {

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool SyncFolder(const std::filesystem::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool WriteFileAtomically(const std::filesystem::path &target_path, std::string_view data,
                         const WriteObserver &observer)
{
    // A settings file that is a symbolic link stays one: its target gets the new content.
    const std::filesystem::path target = files::WriteThroughPath(target_path.string());
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    // A name of its own per write: two writers never share a temporary file. The temporary
    // keeps the permissions of the file it replaces.
    std::string temp;
    const int fd = files::CreateTempFor(target.string(), temp);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    if (observer)
        observer(WriteStage::TempWritten);
    // The descriptor, and with it the lock that marks the temporary as in use, stays open
    // until the rename.
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        return false;
    if (observer)
        observer(WriteStage::Renamed);
    return SyncFolder(folder);
}

bool ReadSmallFile(const std::filesystem::path &path, size_t limit, std::string &out, bool &missing)
{
    out.clear();
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (ok) {
        char buf[16384];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
        } else if (n == 0) {
            break;
        } else if (out.size() + static_cast<size_t>(n) > limit) {
            ok = false;
        } else {
            out.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace orvane::settings

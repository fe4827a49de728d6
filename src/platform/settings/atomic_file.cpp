#include "platform/settings/atomic_file.h"

#include "platform/files/replace_file.h"
#include "platform/logging/on_unwind.h"

#include <cerrno>
#include <cstring>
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

bool Fail(std::string *error, const char *step)
{
    if (error)
        *error = std::string(step) + ": " + std::strerror(errno);
    return false;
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
                         const WriteObserver &observer, std::string *error)
{
    // A settings file that is a symbolic link of the user's stays one: its target gets the new
    // content. Another user's link is not followed.
    std::string refused;
    const std::filesystem::path target = files::WriteThroughPath(target_path.string(), &refused);
    if (target.empty()) {
        if (error)
            *error = refused;
        return false;
    }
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
        return Fail(error, "cannot create a file in its folder");
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    if (!ok) {
        Fail(error, "cannot write");
        ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    if (observer) {
        // An observer that throws leaves the target as it was and no temporary behind.
        const logging::OnUnwind cleanUp([&] {
            ::unlink(temp.c_str());
            ::close(fd);
        });
        observer(WriteStage::TempWritten);
    }
    // The descriptor, and with it the lock that marks the temporary as in use, stays open
    // until the rename.
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        Fail(error, "cannot replace the file");
        ::unlink(temp.c_str());
    }
    if (::close(fd) != 0 && ok)
        ok = Fail(error, "cannot write");
    if (!ok)
        return false;
    if (observer)
        observer(WriteStage::Renamed);
    return SyncFolder(folder) || Fail(error, "cannot flush its folder");
}

bool ReadSmallFile(const std::filesystem::path &path, size_t limit, std::string &out, bool &missing,
                   ReadFailure *failure, std::string *error)
{
    out.clear();
    missing = false;
    ReadFailure why = ReadFailure::None;
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        if (!missing) {
            why = ReadFailure::Other;
            text = std::strerror(errno);
        }
    } else {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            why = ReadFailure::Other;
            text = std::strerror(errno);
        } else if (!S_ISREG(st.st_mode)) {
            why = ReadFailure::NotRegular;
            text = "not a regular file";
        }
        while (why == ReadFailure::None) {
            char buf[16384];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                why = ReadFailure::Other;
                text = std::strerror(errno);
            } else if (n == 0) {
                break;
            } else if (out.size() + static_cast<size_t>(n) > limit) {
                why = ReadFailure::TooLarge;
                text = "larger than " + std::to_string(limit >> 20) + " MiB";
            } else {
                out.append(buf, static_cast<size_t>(n));
            }
        }
        ::close(fd);
    }
    if (failure)
        *failure = why;
    if (error)
        *error = text;
    if (why != ReadFailure::None || missing) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace orvane::settings

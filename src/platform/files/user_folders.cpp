/*
 * Finds the user's home and XDG folders and makes and checks the private runtime folder.
 * Environment values count only when absolute, and a missing home falls back to the password entry
 * of the real uid. Each XDG folder comes from its variable or from the home plus a fixed suffix,
 * and stays empty without a home. OpenPrivateFolder creates the folder with mode 0700, opens it
 * without following a link, and judges the opened descriptor, not the path.
 */
#include "platform/files/user_folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvane::files {

namespace {

std::string AbsoluteEnv(const char *Name)
{
    const char *v = std::getenv(Name);
    // An unset, empty or relative value such as "cfg" gives an empty string, as if unset.
    return v && v[0] == '/' ? std::string(v) : std::string();
}

std::string PasswordHome()
{
    // sysconf may return -1 when there is no limit; 16384 bytes is used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? size_t(size) : 16384);
    passwd pw{};
    passwd *found = nullptr;
    // The buffer is doubled while the lookup reports ERANGE, up to 1 MiB. Any other error, or no
    // entry, leaves found null and gives an empty home.
    while (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == ERANGE &&
           buf.size() < (size_t(1) << 20))
        buf.resize(buf.size() * 2);
    return found && found->pw_dir && found->pw_dir[0] == '/' ? std::string(found->pw_dir)
                                                             : std::string();
}

std::string Under(const char *Variable, const char *BelowHome)
{
    if (std::string v = AbsoluteEnv(Variable); !v.empty())
        return v;
    const std::string home = HomeFolder();
    // An empty home stays empty instead of becoming "/.config".
    return home.empty() ? home : home + BelowHome;
}

bool Private(const struct stat &St)
{
    // A directory owned by the effective uid with no group or other bits: 0700 passes, 0750 fails.
    return S_ISDIR(St.st_mode) && St.st_uid == ::geteuid() && (St.st_mode & 0077) == 0;
}

} // namespace

std::string HomeFolder()
{
    if (std::string home = AbsoluteEnv("HOME"); !home.empty())
        return home;
    return PasswordHome();
}

std::string ConfigHome()
{
    return Under("XDG_CONFIG_HOME", "/.config");
}

std::string DataHome()
{
    return Under("XDG_DATA_HOME", "/.local/share");
}

std::string StateHome()
{
    return Under("XDG_STATE_HOME", "/.local/state");
}

std::string PrivateRuntimeFolder(const std::string &Name)
{
    if (std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime + "/" + Name;
    // The uid suffix gives each user a separate name under /tmp.
    return "/tmp/" + Name + "-" + std::to_string(::getuid());
}

int OpenPrivateFolder(const std::string &Folder, std::string *Error)
{
    const auto fail = [&](const std::string &Why) {
        if (Error)
            *Error = Folder + ": " + Why;
        return -1;
    };
    // An existing entry is accepted here and judged by the checks after the open.
    if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(std::strerror(errno));
    // Opened first and checked through the descriptor: what is checked is what is used.
    const int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ELOOP || errno == ENOTDIR ? "not a folder (a link or a file)"
                                                       : std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !Private(st)) {
        char why[80];
        // Ownership is reported first; the mode is printed in octal, for example "mode 755".
        if (st.st_uid != ::geteuid())
            std::snprintf(why, sizeof why, "owned by another user (uid %u)", unsigned(st.st_uid));
        else
            std::snprintf(why, sizeof why, "open to other users (mode %03o)",
                          unsigned(st.st_mode & 0777));
        ::close(fd);
        return fail(why);
    }
    return fd;
}

bool PreparePrivateFolder(const std::string &Folder, std::string *Error)
{
    const int fd = OpenPrivateFolder(Folder, Error);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// lstat does not follow a link, so a link is never a directory here and gives false.
bool IsPrivateFolder(const std::string &Folder)
{
    struct stat st {};
    return ::lstat(Folder.c_str(), &st) == 0 && Private(st);
}

} // namespace orvane::files

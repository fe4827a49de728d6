// A tmpfs mounted over a folder for the length of a scope (root only): a small disk that fills
// up, or a read-only one. ok is false when the mount was refused (not root, no privilege).
#pragma once

#include <string>
#include <sys/mount.h>

namespace orvane::testing {

// Unmounts at the end of the scope, also when an assertion ends the test early.
struct Mount {
    std::string path;
    bool ok;
    Mount(const std::string &Path, unsigned long Flags, const char *Options)
        : path(Path), ok(::mount("tmpfs", Path.c_str(), "tmpfs", Flags, Options) == 0)
    {
    }
    ~Mount()
    {
        if (ok)
            ::umount(path.c_str());
    }
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;
};

} // namespace orvane::testing

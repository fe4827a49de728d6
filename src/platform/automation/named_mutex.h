// Named mutexes as lock files. A mutex of a given name "exists" while some process holds a
// flock() on the file of that name in the lock folder; the file itself is only a meeting point.
// A file nobody holds may be removed (RemoveIfFree) at any time: the remover locks it first
// and unlinks it while holding the lock, and Acquire makes sure that the file it locked is
// still the one under the name, so a holder never ends up with a lock on a removed file.
#pragma once

#include <string>

namespace orvane::automation {

// $XDG_RUNTIME_DIR/orvane, or /tmp/orvane-<uid> without a usable XDG_RUNTIME_DIR.
std::string NamedMutexDirectory();

class NamedMutex {
public:
    enum class Status {
        Owned,         // this object holds the mutex now
        AlreadyExists, // another holder has it (another process or another object here)
        Failed,        // bad name, unusable lock folder or file
    };

    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(NamedMutex &&other) noexcept;
    NamedMutex &operator=(NamedMutex &&other) noexcept;
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    // Creates the mutex owned, like creating a named mutex with initial ownership: the file
    // is made when missing and locked without waiting. Releases whatever this object held.
    Status Acquire(const std::string &name);
    void Release();
    bool Owned() const { return fd_ >= 0; }
    // Why the last Acquire failed.
    const std::string &ErrorText() const { return error_; }

    // True while some holder has the mutex. Never creates or deletes the file; a name that
    // cannot be probed counts as not existing.
    static bool Exists(const std::string &name);

    // Removes the file of a mutex that nobody holds. True when no such file is left (removed,
    // or there was none); false while it is held or when it cannot be removed.
    static bool RemoveIfFree(const std::string &name);
    // Removes the files of every mutex whose name begins with prefix and that nobody holds;
    // what holders left behind when they ended.
    static void RemoveFreeFiles(const std::string &prefix);

    // A name is one file name: not empty, no '/', no NUL, not "." or "..", at most 255 bytes.
    static bool ValidName(const std::string &name);

private:
    int fd_ = -1;
    std::string error_;
};

} // namespace orvane::automation

// The folder's former namespace name, so that code written before the rename still compiles.
namespace orvane {
namespace platform = automation;
} // namespace orvane

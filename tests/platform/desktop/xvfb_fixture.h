// A private X server for tests: Xvfb on a free display number that the server picks itself
// (-displayfd), stopped and reaped with the object. Tests skip when Xvfb is not installed.
#pragma once

#include <string>
#include <sys/types.h>

namespace orvane::testing {

class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    bool Running() const { return pid_ > 0 && !display_.empty(); }
    // ":N"
    const std::string &Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace orvane::testing

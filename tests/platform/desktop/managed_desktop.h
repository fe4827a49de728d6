// A private X server with a small window manager on it, DISPLAY pointing at it, and a
// connection that tells where windows stand: what the tests of moving other programs' windows
// need. Unavailable() says why such a test cannot run here (empty when everything is up).
#pragma once

#include "platform/desktop/wm_fixture.h"
#include "platform/desktop/x11_windows.h"
#include "platform/desktop/xvfb_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace orvane::testing {

class ManagedDesktop {
public:
    ManagedDesktop()
    {
        if (!server_.Running()) {
            unavailable_ = "Xvfb is not available";
            return;
        }
        wm_ = std::make_unique<WindowManager>(server_.Display());
        if (!wm_->Running()) {
            unavailable_ = "fluxbox is not available";
            return;
        }
        setenv("DISPLAY", server_.Display().c_str(), 1);
        x_ = std::make_unique<desktop::X11Windows>(server_.Display());
    }
    ManagedDesktop(const ManagedDesktop &) = delete;
    ManagedDesktop &operator=(const ManagedDesktop &) = delete;

    const std::string &Unavailable() const { return unavailable_; }
    bool Open() const { return x_ && x_->IsOpen(); }
    const std::string &Display() const { return server_.Display(); }
    // The window's position on the screen; false when it cannot be asked.
    bool At(uint64_t Window, std::pair<int, int> &Position)
    {
        return x_ && x_->ScreenPosition(Window, Position.first, Position.second);
    }

private:
    Xvfb server_;
    std::unique_ptr<WindowManager> wm_;
    std::unique_ptr<desktop::X11Windows> x_;
    std::string unavailable_;
};

} // namespace orvane::testing

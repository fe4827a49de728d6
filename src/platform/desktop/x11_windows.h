// Other programs' windows on an X11 display: listing top-level windows with their process and
// caption, walking to a window's top-level ancestor, reading and setting positions.
//
// Each X11Windows object holds its own display connection, so callers on different threads do
// not share one. X protocol errors (a window that vanished meanwhile) make the call concerned
// fail; they never end the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane::desktop {

using XWindowId = uint64_t;

class X11Windows {
public:
    // DisplayName empty: $DISPLAY.
    explicit X11Windows(const std::string &DisplayName = std::string());
    ~X11Windows();
    X11Windows(const X11Windows &) = delete;
    X11Windows &operator=(const X11Windows &) = delete;

    bool IsOpen() const { return display_ != nullptr; }

    // Top-level client windows, topmost first: the window manager's _NET_CLIENT_LIST_STACKING
    // (else _NET_CLIENT_LIST), or without a window manager the root's mapped children.
    std::vector<XWindowId> TopLevelWindows();
    std::vector<XWindowId> Children(XWindowId Window);
    // The process of a window (_NET_WM_PID), 0 when it has none.
    uint32_t ProcessId(XWindowId Window);
    // The caption: _NET_WM_NAME, else WM_NAME. False when it cannot be read.
    bool Caption(XWindowId Window, std::string &Text);
    // The parent, 0 for the root or on failure.
    XWindowId Parent(XWindowId Window);
    // Whether the window is a top-level window: a child of the root, or the client a window
    // manager reparented into its frame (it carries WM_STATE).
    bool IsTopLevel(XWindowId Window);
    // Position of the window's origin in root coordinates.
    bool ScreenPosition(XWindowId Window, int &X, int &Y);
    // Position relative to the parent.
    bool Position(XWindowId Window, int &X, int &Y);
    // Moves the window's origin to X, Y relative to its parent, size and stacking kept.
    bool Move(XWindowId Window, int X, int Y);
    // Moves the window so that its inside origin lands at X, Y of the root, size and stacking
    // kept. A window a window manager has framed is moved by asking the manager (its request
    // names where the frame's corner goes, as for windows of north-west gravity), and the call
    // waits, at most TimeoutMs, until the manager has done it; a manager that puts the window
    // elsewhere gets one corrected request. True when the window ends at X, Y.
    bool MoveOrigin(XWindowId Window, int X, int Y, int TimeoutMs = 1000);
    // Waits until the server has handled every request so far.
    void Sync();

private:
    bool Check(); // true when no X error came since the last check
    void *display_ = nullptr;
};

} // namespace orvane::desktop

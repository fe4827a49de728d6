// System-wide keys on an X11 display: a passive grab of a key with its modifiers on the root
// window, taken also with NumLock, CapsLock and both on, so that the key works whatever the lock
// state. Presses are reported through a callback with the id given at the grab.
//
// A grabber either borrows the application's xcb connection (the application's native event
// filter hands it every event, on the thread that runs the application's event loop), or opens
// its own (ProcessPending reads its events). It starts no thread and takes no lock: one thread
// uses it. Without an X11 display it is closed and every grab fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane::desktop {

// X11 modifier masks (core protocol).
inline constexpr uint16_t kKeyModShift = 0x0001;
inline constexpr uint16_t kKeyModControl = 0x0004;
inline constexpr uint16_t kKeyModAlt = 0x0008;   // Mod1
inline constexpr uint16_t kKeyModSuper = 0x0040; // Mod4

class X11KeyGrabber {
public:
    using PressedHandler = std::function<void(uint32_t Id)>;

    // Opens a connection of its own to DisplayName; empty means $DISPLAY.
    explicit X11KeyGrabber(const std::string &DisplayName = std::string());
    // Borrows Connection (an xcb_connection_t *, may be null: closed); Root 0 means the root of
    // the connection's first screen.
    X11KeyGrabber(void *Connection, uint32_t Root);
    // Releases every grab it holds; closes its own connection.
    ~X11KeyGrabber();
    X11KeyGrabber(const X11KeyGrabber &) = delete;
    X11KeyGrabber &operator=(const X11KeyGrabber &) = delete;

    bool IsOpen() const { return connection_ != nullptr; }
    // The key code that produces KeySym on the current keyboard, 0 when none does.
    uint8_t KeyCodeOf(uint32_t KeySym);
    // Grabs KeyCode with exactly Modifiers (and the lock variants) and reports its presses with
    // Id. False, with nothing left grabbed, when the grabber is closed, the key code is 0, this
    // grabber holds that combination already, or another client holds it (BadAccess).
    bool Grab(uint8_t KeyCode, uint16_t Modifiers, uint32_t Id);
    // Releases the grab reported with Id; false when there is none or the server refused.
    bool Ungrab(uint32_t Id);
    void SetPressedHandler(PressedHandler Handler) { pressed_ = std::move(Handler); }

    // Takes one event (an xcb_generic_event_t *) of the connection; true when it was a press of
    // a grabbed key, which is then reported.
    bool HandleEvent(const void *Event);
    // Own connection: handles every event that has arrived, without waiting. Returns the
    // number of presses reported.
    int ProcessPending();
    // The connection's file descriptor, for waiting on events; -1 when closed.
    int FileDescriptor() const;

private:
    struct GrabEntry {
        uint8_t keyCode;
        uint16_t modifiers;
        uint32_t id;
    };
    void Init(uint32_t Root);
    std::vector<uint16_t> LockVariants() const;
    void *connection_ = nullptr;
    bool own_ = false;
    uint32_t root_ = 0;
    uint16_t numLock_ = 0;
    std::vector<GrabEntry> grabs_;
    PressedHandler pressed_;
};

} // namespace orvane::desktop

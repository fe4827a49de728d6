/*
 * Holds passive key grabs on an X11 root window over xcb, either on a connection it opened itself
 * or on one it borrows. Init finds the root and the modifier bit that NumLock is mapped to.
 * LockVariants combines that bit with CapsLock, so Grab asks for each key once per lock state,
 * checks every request, and undoes a partial grab when any of them fails. grabs_ records each held
 * grab by key code, modifiers and id. HandleEvent strips the lock bits from a press on the root
 * and calls the pressed handler with the matching id, while Ungrab and the destructor release
 * every variant again.
 */
#include "platform/desktop/x11_key_grab.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace orvane::desktop {

namespace {

constexpr uint32_t kNumLockKeySym = 0xff7f;
constexpr uint16_t kModMask = 0x00ff; // Shift, Lock, Control, Mod1 to Mod5

xcb_connection_t *C(void *p)
{
    return static_cast<xcb_connection_t *>(p);
}

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
// xcb hands replies over as malloc'd memory; this pointer frees them with free when it leaves
// scope.
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

X11KeyGrabber::X11KeyGrabber(const std::string &DisplayName)
{
    const char *name = DisplayName.empty() ? nullptr : DisplayName.c_str();
    // With no name and no DISPLAY there is nothing to connect to: the grabber stays closed, with
    // connection_ null.
    if (!name && !std::getenv("DISPLAY"))
        return;
    xcb_connection_t *c = xcb_connect(name, nullptr);
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    own_ = true;
    Init(0);
}

X11KeyGrabber::X11KeyGrabber(void *Connection, uint32_t Root)
{
    // A borrowed connection keeps own_ false, so the destructor never disconnects it.
    if (!Connection || xcb_connection_has_error(C(Connection)))
        return;
    connection_ = Connection;
    Init(Root);
}

X11KeyGrabber::~X11KeyGrabber()
{
    if (!connection_)
        return;
    // Ungrab erases the entry it releases, so releasing the last entry each time empties the list.
    while (!grabs_.empty())
        Ungrab(grabs_.back().id);
    if (own_)
        xcb_disconnect(C(connection_));
}

void X11KeyGrabber::Init(uint32_t Root)
{
    xcb_connection_t *c = C(connection_);
    root_ = Root;
    if (!root_) {
        const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // The first screen's root; 0 when the setup lists no screens, and then every Grab fails on
        // its root_ test.
        root_ = it.rem ? it.data->root : 0;
    }
    // The modifier that NumLock sets: the one whose keys include NumLock's key code.
    numLock_ = 0;
    const uint8_t numLockCode = KeyCodeOf(kNumLockKeySym);
    Reply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (map && numLockCode) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map.get());
        const int per = map->keycodes_per_modifier;
        // The mapping has 8 rows (Shift, Lock, Control, Mod1 to Mod5) of per key codes each; the
        // first row that holds NumLock's code gives its bit. Example: found in row 4, numLock_ = 1
        // << 4 = 0x10.
        for (int mod = 0; mod < 8 && !numLock_; ++mod)
            for (int k = 0; k < per; ++k)
                if (codes[mod * per + k] == numLockCode)
                    numLock_ = uint16_t(1u << mod);
    }
    if (!numLock_)
        numLock_ = XCB_MOD_MASK_2; // where NumLock sits on practically every keyboard
}

std::vector<uint16_t> X11KeyGrabber::LockVariants() const
{
    // Example: numLock_ 0x10 gives {0, 0x02, 0x10, 0x12}. Sorting and unique keep each mask once,
    // so no combination is grabbed twice when numLock_ coincides with Lock.
    std::vector<uint16_t> v{0, XCB_MOD_MASK_LOCK, numLock_, uint16_t(numLock_ | XCB_MOD_MASK_LOCK)};
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

uint8_t X11KeyGrabber::KeyCodeOf(uint32_t KeySym)
{
    if (!connection_ || !KeySym)
        return 0;
    xcb_connection_t *c = C(connection_);
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr));
    if (!map)
        return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(map.get());
    const int per = map->keysyms_per_keycode;
    // The key whose unshifted symbol it is wins over one that gives it in another column.
    for (int column = 0; column < per; ++column)
        for (int k = 0; k < count && k * per + column < length; ++k)
            if (syms[k * per + column] == KeySym)
                return uint8_t(first + k);
    return 0;
}

bool X11KeyGrabber::Grab(uint8_t KeyCode, uint16_t Modifiers, uint32_t Id)
{
    if (!connection_ || !KeyCode || !root_)
        return false;
    // Keeps only the eight modifier bits, the same mask HandleEvent applies, so stored entries
    // compare equal to what presses report.
    Modifiers &= kModMask;
    // The same key and modifiers under another id is refused as well: one combination maps to one
    // id.
    for (const GrabEntry &g : grabs_)
        if (g.keyCode == KeyCode && g.modifiers == Modifiers)
            return false;
    xcb_connection_t *c = C(connection_);
    const std::vector<uint16_t> variants = LockVariants();
    std::vector<xcb_void_cookie_t> cookies;
    // The checked variant routes each request's error to xcb_request_check instead of the event
    // queue. All requests are sent before any is checked.
    for (uint16_t lock : variants)
        cookies.push_back(xcb_grab_key_checked(c, 1, root_, uint16_t(Modifiers | lock), KeyCode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool ok = true;
    std::vector<bool> held(variants.size(), false);
    for (size_t i = 0; i < cookies.size(); ++i) {
        // Null when the server accepted the request; otherwise an error that must be freed.
        xcb_generic_error_t *error = xcb_request_check(c, cookies[i]);
        held[i] = error == nullptr;
        ok = ok && held[i];
        std::free(error);
    }
    if (!ok) { // another client holds some variant (BadAccess): give back what was taken
        for (size_t i = 0; i < variants.size(); ++i)
            if (held[i])
                xcb_ungrab_key(c, KeyCode, root_, uint16_t(Modifiers | variants[i]));
        // Plain xcb_ungrab_key only queues the request; the flush sends it before returning.
        xcb_flush(c);
        return false;
    }
    grabs_.push_back({KeyCode, Modifiers, Id});
    return true;
}

bool X11KeyGrabber::Ungrab(uint32_t Id)
{
    const auto it =
        std::find_if(grabs_.begin(), grabs_.end(), [&](const GrabEntry &g) { return g.id == Id; });
    if (it == grabs_.end() || !connection_)
        return false;
    // Copied before erase, which invalidates it. The entry is gone even if the server refuses, so
    // a second Ungrab of that id returns false.
    const GrabEntry g = *it;
    grabs_.erase(it);
    xcb_connection_t *c = C(connection_);
    bool ok = true;
    for (uint16_t lock : LockVariants()) {
        xcb_generic_error_t *error = xcb_request_check(
            c, xcb_ungrab_key_checked(c, g.keyCode, root_, uint16_t(g.modifiers | lock)));
        ok = ok && !error;
        std::free(error);
    }
    return ok;
}

bool X11KeyGrabber::HandleEvent(const void *Event)
{
    const auto *e = static_cast<const xcb_generic_event_t *>(Event);
    // The top bit of response_type marks events sent with SendEvent; masking it lets those presses
    // count too.
    if (!e || (e->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(e);
    if (press->event != root_)
        return false;
    // Example: Control with CapsLock and NumLock (0x10) on gives state 0x16, which becomes 0x04
    // and matches a grab taken with Control.
    const uint16_t mods = press->state & kModMask & ~(XCB_MOD_MASK_LOCK | numLock_);
    for (const GrabEntry &g : grabs_) {
        if (g.keyCode == press->detail && g.modifiers == mods) {
            const uint32_t id = g.id; // the handler may ungrab
            if (pressed_)
                pressed_(id);
            return true;
        }
    }
    return false;
}

int X11KeyGrabber::ProcessPending()
{
    // On a borrowed connection the application's loop reads the events, so this reads none.
    if (!connection_ || !own_)
        return 0;
    int presses = 0;
    while (xcb_generic_event_t *e = xcb_poll_for_event(C(connection_))) {
        presses += HandleEvent(e) ? 1 : 0;
        // Events from xcb_poll_for_event are malloc'd; any event that is not a grabbed press is
        // consumed and dropped here.
        std::free(e);
    }
    return presses;
}

int X11KeyGrabber::FileDescriptor() const
{
    return connection_ ? xcb_get_file_descriptor(C(connection_)) : -1;
}

} // namespace orvane::desktop

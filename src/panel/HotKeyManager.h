// System-wide hot keys: the hot-key value that names a key combination, its display text, and
// THotKeyManager, which registers combinations with the X server (a key grab on the root window)
// and reports their presses.
//
// A hot-key value keeps the stored encoding: bits 0 to 7 the virtual-key code of the key,
// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt, 0x10000 the Windows (Super) key; 0 is no hot key.
//
// THotKeyManager lives on the main thread: the application's native event filter hands it every
// xcb event (WndProc), and OnHotKeyPressed fires there.
#pragma once

#include "platform/desktop/x11_key_grab.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

// Modifier flags of SeparateHotKey and GetHotKey.
inline constexpr uint16_t MOD_ALT = 1;
inline constexpr uint16_t MOD_CONTROL = 2;
inline constexpr uint16_t MOD_SHIFT = 4;
inline constexpr uint16_t MOD_WIN = 8;

uint32_t GetHotKey(uint16_t Modifiers, uint16_t Key);
void SeparateHotKey(uint32_t HotKey, uint16_t &Modifiers, uint16_t &Key);
// The browser and media keys 166 to 183, and their fixed names.
bool IsExtendedKey(uint16_t Key);
std::string GetExtendedKeyName(uint16_t Key);
// "Ctrl+Shift+Alt+Win+" as far as set, followed by the key's name; a key without a name gives
// the prefix alone.
std::string HotKeyToText(uint32_t HotKey);
// The name of the Windows key, from the name of Alt: "WIN" when that is all capitals.
std::string WinKeyName(const std::string &AltName);
// The X11 key symbol of a virtual-key code, 0 when the key has none.
uint32_t VirtualKeyToKeySym(uint16_t Key);
// The name by which hot-key values are registered ("HotKeyManagerHotKey" + the value).
std::string HotKeyAtomName(uint32_t HotKey);

struct THotKeyEntry {
    uint32_t HotKey = 0;
    uint16_t Atom = 0;
};

using TOnHotKeyPressed = std::function<void(uint32_t HotKey, uint16_t Index)>;

class THotKeyManager {
public:
    // Grabber: the key grabs of the application's X connection; a closed grabber (no X11
    // session) makes every registration fail.
    explicit THotKeyManager(std::unique_ptr<desktop::X11KeyGrabber> Grabber);
    // Unregisters every hot key first.
    ~THotKeyManager();
    THotKeyManager(const THotKeyManager &) = delete;
    THotKeyManager &operator=(const THotKeyManager &) = delete;

    // The atom that identifies the registration, 0 when the system refused the combination.
    uint16_t AddHotKey(uint32_t HotKey);
    // Unregisters the first entry with that value; true when the system confirmed.
    bool RemoveHotKey(uint32_t HotKey);
    // Unregisters every entry, last first.
    void ClearHotKeys();
    // Hands one xcb event from the native event filter; true when it was one of our hot keys.
    bool WndProc(const void *XcbEvent);

    TOnHotKeyPressed OnHotKeyPressed;
    const std::vector<THotKeyEntry> &HotKeys() const { return FHotKeyList; }
    desktop::X11KeyGrabber &Grabber() { return *FGrabber; }

private:
    void Pressed(uint32_t Atom);
    std::unique_ptr<desktop::X11KeyGrabber> FGrabber;
    std::vector<THotKeyEntry> FHotKeyList;
};

} // namespace orvane

// The "Hot Key" page below its widgets: the list of keys to choose from, the value composed from
// the page's check boxes and chosen key, and the On/Off hot key with its status text.
#pragma once

#include "panel/HotKeyManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// The key attached to an item of the key list.
struct TPotentialKey {
    uint16_t Key = 0;
};

struct TKeyComboItem {
    std::string Text;
    TPotentialKey Key;
};

// The items of the key list, in the order shown: the key codes 8 to 9, 13, 20 to 145, 186 to
// 255, then 166 to 183, each that has a name. The first item is the one selected at start.
std::vector<TKeyComboItem> FillKeyCombo();

// The value for the ticked modifiers and the chosen key; 0 when no key is chosen.
uint32_t GetHotKeyFromControls(bool Ctrl, bool Alt, bool Shift, bool Win,
                               const TPotentialKey *Selected);

// Status texts of the page.
inline constexpr const char *kHkNotAssigned = "Not assigned";
std::string HotKeyStatusText(uint32_t HotKey, bool Registered);

// The main window's On/Off hot key (FOnOffHotKey) on the window's hot-key manager.
class TOnOffHotKey {
public:
    explicit TOnOffHotKey(THotKeyManager &HotKeyMan) : HotKeyMan(HotKeyMan) {}

    // Replaces the current hot key by HotKey (0: none) and registers it; a refused value is
    // kept all the same, so that it is stored and tried again at the next start.
    void SetOnOffHotKey(uint32_t HotKey);
    // "Clear": unregisters the hot key; none from now on.
    void Clear();
    // Whether a reported press is the On/Off hot key.
    bool IsOnOffHotKey(uint32_t HotKey) const { return HotKey != 0 && HotKey == FOnOffHotKey; }

    uint32_t OnOffHotKey() const { return FOnOffHotKey; }
    // The text of laHkStatus.
    const std::string &Status() const { return FStatus; }

private:
    THotKeyManager &HotKeyMan;
    uint32_t FOnOffHotKey = 0;
    std::string FStatus = kHkNotAssigned;
};

} // namespace orvane

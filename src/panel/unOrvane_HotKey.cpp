/*
 * Builds the hot-key choice list, turns the modifier boxes and the chosen key into one hot-key
 * value, and keeps the on/off hot key registered with HotKeyMan along with its status text.
 */
#include "panel/unOrvane_HotKey.h"

#include <utility>

namespace orvane {

std::vector<TKeyComboItem> FillKeyCombo()
{
    const std::pair<uint16_t, uint16_t> ranges[] = {
        {8, 9}, {13, 13}, {20, 145}, {186, 255}, {166, 183}};
    std::vector<TKeyComboItem> items;
    for (const auto &[first, last] : ranges) {
        for (uint16_t key = first; key <= last; ++key) {
            std::string text = HotKeyToText(key);
            if (!text.empty())
                items.push_back({std::move(text), TPotentialKey{key}});
        }
    }
    return items;
}

uint32_t GetHotKeyFromControls(bool Ctrl, bool Alt, bool Shift, bool Win,
                               const TPotentialKey *Selected)
{
    // No chosen key gives 0, whatever the modifiers.
    if (!Selected)
        return 0;
    uint16_t modifiers = 0;
    if (Shift)
        modifiers |= MOD_SHIFT;
    if (Ctrl)
        modifiers |= MOD_CONTROL;
    if (Alt)
        modifiers |= MOD_ALT;
    if (Win)
        modifiers |= MOD_WIN;
    return GetHotKey(modifiers, Selected->Key);
}

std::string HotKeyStatusText(uint32_t HotKey, bool Registered)
{
    if (HotKey == 0)
        return kHkNotAssigned;
    return Registered ? "Current key: " + HotKeyToText(HotKey)
                      : HotKeyToText(HotKey) + " couldn't be assigned.";
}

void TOnOffHotKey::SetOnOffHotKey(uint32_t HotKey)
{
    // The old key is removed before the new one is tried; 0 is never registered and reads as not
    // assigned.
    HotKeyMan.RemoveHotKey(FOnOffHotKey);
    FOnOffHotKey = HotKey;
    FStatus = HotKeyStatusText(HotKey, HotKey != 0 && HotKeyMan.AddHotKey(HotKey) != 0);
}

void TOnOffHotKey::Clear()
{
    HotKeyMan.RemoveHotKey(FOnOffHotKey);
    FOnOffHotKey = 0;
    FStatus = kHkNotAssigned;
}

} // namespace orvane

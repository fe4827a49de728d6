/*
 * Turns hot key values into text and into X11 key grabs. A value packs a virtual-key code in its
 * low byte with one bit per modifier above it, and GetHotKey and SeparateHotKey convert between
 * that and MOD_ flags. THotKeyManager registers each value under a counted id from a process-wide
 * table and grabs the matching X key through its grabber. It then maps the grabber's press reports
 * back to the value for OnHotKeyPressed. Key names come from rules for digits, letters, pad digits
 * and F keys, then from the table.
 */
#include "panel/HotKeyManager.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace orvane {

namespace {

// The modifier bits sit above the low byte that holds the key.
constexpr uint32_t kShiftBit = 0x2000, kCtrlBit = 0x4000, kAltBit = 0x8000, kWinBit = 0x10000;

struct KeyInfo {
    uint16_t Key;
    const char *Name; // the name the key's cap shows on a US keyboard; null for none
    uint32_t KeySym;
};

// Virtual-key codes with their names and X11 key symbols; codes not listed have no key here.
constexpr KeyInfo kKeys[] = {
    {8, "Backspace", XK_BackSpace},
    {9, "Tab", XK_Tab},
    {13, "Enter", XK_Return},
    {16, "Shift", XK_Shift_L},
    {17, "Ctrl", XK_Control_L},
    {18, "Alt", XK_Alt_L},
    {19, "Pause", XK_Pause},
    {20, "Caps Lock", XK_Caps_Lock},
    {27, "Esc", XK_Escape},
    {32, "Space", XK_space},
    {33, "Page Up", XK_Prior},
    {34, "Page Down", XK_Next},
    {35, "End", XK_End},
    {36, "Home", XK_Home},
    {37, "Left", XK_Left},
    {38, "Up", XK_Up},
    {39, "Right", XK_Right},
    {40, "Down", XK_Down},
    {44, "Prnt Scrn", XK_Print},
    {45, "Insert", XK_Insert},
    {46, "Delete", XK_Delete},
    {91, "Left Windows", XK_Super_L},
    {92, "Right Windows", XK_Super_R},
    {93, "Application", XK_Menu},
    {106, "Num *", XK_KP_Multiply},
    {107, "Num +", XK_KP_Add},
    {109, "Num -", XK_KP_Subtract},
    {110, "Num Del", XK_KP_Decimal},
    {111, "Num /", XK_KP_Divide},
    {144, "Num Lock", XK_Num_Lock},
    {145, "Scroll Lock", XK_Scroll_Lock},
    {166, nullptr, XF86XK_Back},
    {167, nullptr, XF86XK_Forward},
    {168, nullptr, XF86XK_Refresh},
    {169, nullptr, XF86XK_Stop},
    {170, nullptr, XF86XK_Search},
    {171, nullptr, XF86XK_Favorites},
    {172, nullptr, XF86XK_HomePage},
    {173, nullptr, XF86XK_AudioMute},
    {174, nullptr, XF86XK_AudioLowerVolume},
    {175, nullptr, XF86XK_AudioRaiseVolume},
    {176, nullptr, XF86XK_AudioNext},
    {177, nullptr, XF86XK_AudioPrev},
    {178, nullptr, XF86XK_AudioStop},
    {179, nullptr, XF86XK_AudioPlay},
    {180, nullptr, XF86XK_Mail},
    {181, nullptr, XF86XK_AudioMedia},
    {182, nullptr, XF86XK_MyComputer},
    {183, nullptr, XF86XK_Calculator},
    {186, ";", XK_semicolon},
    {187, "=", XK_equal},
    {188, ",", XK_comma},
    {189, "-", XK_minus},
    {190, ".", XK_period},
    {191, "/", XK_slash},
    {192, "`", XK_grave},
    {219, "[", XK_bracketleft},
    {220, "\\", XK_backslash},
    {221, "]", XK_bracketright},
    {222, "'", XK_apostrophe},
    {226, "<", XK_less},
};

// Linear search, giving null for a code the table lacks.
const KeyInfo *Find(uint16_t Key)
{
    for (const KeyInfo &k : kKeys)
        if (k.Key == Key)
            return &k;
    return nullptr;
}

// The key's own name: digits, letters, the numeric pad's digits and F1 to F24 by rule, the rest
// from the table.
std::string KeyName(uint16_t Key)
{
    // Digit and letter codes equal their ASCII characters.
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return std::string(1, char(Key));
    // Pad digits and F keys go by offset: 100 gives "Num 4", 112 gives "F1" and 135 gives "F24".
    if (Key >= 96 && Key <= 105)
        return "Num " + std::to_string(Key - 96);
    if (Key >= 112 && Key <= 135)
        return "F" + std::to_string(Key - 111);
    const KeyInfo *k = Find(Key);
    return k && k->Name ? k->Name : std::string();
}

std::string KeyText(uint16_t Key)
{
    std::string text = KeyName(Key);
    // Keys with a one-character name keep it. Only the media and browser keys, which have no table
    // name, take their long name.
    if (text.size() < 2 && IsExtendedKey(Key))
        text = GetExtendedKeyName(Key);
    return text;
}

// Set once, from the key names, as the program starts.
struct ModifierNames {
    // Alt is declared before Win, so Win is made from the Alt name already set: "Alt" gives "Win".
    std::string Ctrl = KeyText(17), Shift = KeyText(16), Alt = KeyText(18), Win = WinKeyName(Alt);
};
const ModifierNames &Names()
{
    static const ModifierNames names;
    return names;
}

// Registration ids named like global atoms: one id per name, counted references, in the range
// of global atoms.
class AtomTable {
public:
    // A name already present gets one more reference and its old id. A new name gets the lowest
    // free id from 0xC000 up, or 0 when all are taken.
    uint16_t Add(const std::string &Name)
    {
        std::lock_guard<std::mutex> l(m_);
        auto it = byName_.find(Name);
        if (it != byName_.end()) {
            ++it->second.refs;
            return it->second.atom;
        }
        for (uint32_t a = 0xC000; a <= 0xFFFF; ++a) {
            if (std::none_of(byName_.begin(), byName_.end(),
                             [&](const auto &e) { return e.second.atom == a; })) {
                byName_[Name] = {uint16_t(a), 1};
                return uint16_t(a);
            }
        }
        return 0;
    }
    // An id not in the table is ignored, and an entry goes when its last reference does.
    void Delete(uint16_t Atom)
    {
        std::lock_guard<std::mutex> l(m_);
        for (auto it = byName_.begin(); it != byName_.end(); ++it) {
            if (it->second.atom == Atom) {
                if (--it->second.refs == 0)
                    byName_.erase(it);
                return;
            }
        }
    }

private:
    struct Entry {
        uint16_t atom;
        int refs;
    };
    std::mutex m_;
    // Guarded by m_, since the table is shared through Atoms().
    std::map<std::string, Entry> byName_;
};

AtomTable &Atoms()
{
    static AtomTable table;
    return table;
}

uint16_t XModifiers(uint16_t Flags)
{
    uint16_t x = 0;
    if (Flags & MOD_SHIFT)
        x |= desktop::kKeyModShift;
    if (Flags & MOD_CONTROL)
        x |= desktop::kKeyModControl;
    if (Flags & MOD_ALT)
        x |= desktop::kKeyModAlt;
    if (Flags & MOD_WIN)
        x |= desktop::kKeyModSuper;
    return x;
}

} // namespace

uint32_t GetHotKey(uint16_t Modifiers, uint16_t Key)
{
    // For a key below 0x2000, adding equals setting bits: Ctrl+Shift with 'A' (65) gives 0x6041.
    uint32_t value = Key;
    if (Modifiers & MOD_SHIFT)
        value += kShiftBit;
    if (Modifiers & MOD_CONTROL)
        value += kCtrlBit;
    if (Modifiers & MOD_ALT)
        value += kAltBit;
    if (Modifiers & MOD_WIN)
        value += kWinBit;
    return value;
}

void SeparateHotKey(uint32_t HotKey, uint16_t &Modifiers, uint16_t &Key)
{
    // Only the low byte is the key: 0x6041 gives key 65 with MOD_SHIFT and MOD_CONTROL.
    Key = uint16_t(HotKey & 0xFF);
    Modifiers = 0;
    if (HotKey & kShiftBit)
        Modifiers |= MOD_SHIFT;
    if (HotKey & kCtrlBit)
        Modifiers |= MOD_CONTROL;
    if (HotKey & kAltBit)
        Modifiers |= MOD_ALT;
    if (HotKey & kWinBit)
        Modifiers |= MOD_WIN;
}

bool IsExtendedKey(uint16_t Key)
{
    return Key >= 166 && Key <= 183;
}

std::string GetExtendedKeyName(uint16_t Key)
{
    static constexpr std::array<const char *, 18> names = {
        "Browser Back",        "Browser Forward",    "Browser Refresh",    "Browser Stop",
        "Browser Search",      "Browser Favorites",  "Browser Start/Home", "Volume Mute",
        "Volume Down",         "Volume Up",          "Next Track",         "Previous Track",
        "Stop Media",          "Play/Pause Media",   "Start Mail",         "Select Media",
        "Start Application 1", "Start Application 2"};
    // Indexed from 166, so 173 gives "Volume Mute".
    return IsExtendedKey(Key) ? names[Key - 166] : std::string();
}

std::string WinKeyName(const std::string &AltName)
{
    const bool capitals =
        std::all_of(AltName.begin(), AltName.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    // An all-capital Alt name such as "ALT" gives "WIN".
    return capitals ? "WIN" : "Win";
}

std::string HotKeyToText(uint32_t HotKey)
{
    const ModifierNames &n = Names();
    std::string text;
    // Modifiers come in the order Ctrl, Shift, Alt, Win, so 0x6041 gives "Ctrl+Shift+A".
    if (HotKey & kCtrlBit)
        text += n.Ctrl + "+";
    if (HotKey & kShiftBit)
        text += n.Shift + "+";
    if (HotKey & kAltBit)
        text += n.Alt + "+";
    if (HotKey & kWinBit)
        text += n.Win + "+";
    return text + KeyText(uint16_t(HotKey & 0xFF));
}

uint32_t VirtualKeyToKeySym(uint16_t Key)
{
    if (Key >= '0' && Key <= '9')
        return XK_0 + (Key - '0');
    // Letter codes map to the lower-case key symbols.
    if (Key >= 'A' && Key <= 'Z')
        return XK_a + (Key - 'A');
    if (Key >= 96 && Key <= 105)
        return XK_KP_0 + (Key - 96);
    if (Key >= 112 && Key <= 135)
        return XK_F1 + (Key - 112);
    const KeyInfo *k = Find(Key);
    // Gives 0 for a code with no key here.
    return k ? k->KeySym : 0;
}

std::string HotKeyAtomName(uint32_t HotKey)
{
    // The name depends only on the value, so adding the same hot key twice reuses one id.
    return "HotKeyManagerHotKey" + std::to_string(HotKey);
}

THotKeyManager::THotKeyManager(std::unique_ptr<desktop::X11KeyGrabber> Grabber)
    : FGrabber(Grabber ? std::move(Grabber) : std::make_unique<desktop::X11KeyGrabber>(nullptr, 0))
{
    // The grabber reports presses by id, and Pressed turns them back into hot keys.
    FGrabber->SetPressedHandler([this](uint32_t Atom) { Pressed(Atom); });
}

THotKeyManager::~THotKeyManager()
{
    ClearHotKeys();
}

uint16_t THotKeyManager::AddHotKey(uint32_t HotKey)
{
    uint16_t modifiers = 0, key = 0;
    SeparateHotKey(HotKey, modifiers, key);
    // The id is taken before the grab so the grab can carry it. A 0 from a full table fails the
    // call.
    const uint16_t atom = Atoms().Add(HotKeyAtomName(HotKey));
    if (!atom)
        return 0;
    const uint8_t code = FGrabber->KeyCodeOf(VirtualKeyToKeySym(key));
    // A failed grab gives back the id's reference and returns 0.
    if (!FGrabber->Grab(code, XModifiers(modifiers), atom)) {
        Atoms().Delete(atom);
        return 0;
    }
    FHotKeyList.push_back({HotKey, atom});
    return atom;
}

bool THotKeyManager::RemoveHotKey(uint32_t HotKey)
{
    const auto it = std::find_if(FHotKeyList.begin(), FHotKeyList.end(),
                                 [&](const THotKeyEntry &e) { return e.HotKey == HotKey; });
    if (it == FHotKeyList.end())
        return false;
    // Copied because erase ends the iterator. Only the first entry with this value goes, and the
    // id is released even if the ungrab fails.
    const THotKeyEntry entry = *it;
    FHotKeyList.erase(it);
    const bool ok = FGrabber->Ungrab(entry.Atom);
    Atoms().Delete(entry.Atom);
    return ok;
}

void THotKeyManager::ClearHotKeys()
{
    // Each entry is ungrabbed and released, newest first, and ungrab failures are ignored.
    while (!FHotKeyList.empty()) {
        const THotKeyEntry entry = FHotKeyList.back();
        FHotKeyList.pop_back();
        FGrabber->Ungrab(entry.Atom);
        Atoms().Delete(entry.Atom);
    }
}

bool THotKeyManager::WndProc(const void *XcbEvent)
{
    return FGrabber->HandleEvent(XcbEvent);
}

void THotKeyManager::Pressed(uint32_t Atom)
{
    for (const THotKeyEntry &e : FHotKeyList) {
        if (e.Atom == Atom) {
            // The callback gets the id cut to 16 bits, the width that Add gives out.
            if (OnHotKeyPressed)
                OnHotKeyPressed(e.HotKey, uint16_t(Atom));
            return;
        }
    }
}

} // namespace orvane

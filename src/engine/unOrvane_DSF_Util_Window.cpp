// Part of the unit unOrvane_DSF_Util.
#include "engine/unOrvane_DSF_Util_Window.h"

#include "platform/desktop/x11_windows.h"

#include <functional>

namespace orvane {

namespace {

// The mirror point: X becomes -10000 - X, so left 100 goes to -10100 and back to 100.
constexpr int kMirror = -10000;

// Case folding of ASCII and the Latin-1 letters, which cover the captions of the editors.
char32_t Fold(char32_t c)
{
    // Latin-1 capitals 0xC0..0xDE map by +32, leaving out 0xD7, the multiplication sign, whose +32
    // partner is the division sign.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    return c;
}

// Decodes UTF-8; a byte that does not start a valid sequence stands for itself.
std::u32string Utf8ToChars(const std::string &s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes that the lead byte announces; -1 marks a byte that
        // cannot lead.
        const int n = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
        // The mask keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. "\xC3\xA9" gives (0x03 << 6) | 0x29 = U+00E9.
        char32_t c = n <= 0 ? b : char32_t(b & (0x3F >> n));
        // All n continuation bytes must lie inside the string; for an ASCII byte the extra 1 makes
        // the test always pass.
        bool ok = n >= 0 && i + size_t(n) < s.size() + (n == 0);
        for (int k = 1; ok && k <= n; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + size_t(k)]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        // A bad sequence consumes only its first byte, so the bytes after it are decoded on their
        // own.
        if (!ok || n < 0) {
            out.push_back(b);
            ++i;
        } else {
            out.push_back(c);
            i += size_t(n) + 1;
        }
    }
    return out;
}

bool OffScreen(int Left, int Top)
{
    return Left <= kMirror || Top <= kMirror;
}

} // namespace

void RestartTimer(automation::Timer &Timer)
{
    Timer.SetEnabled(false);
    Timer.SetEnabled(true);
}

void EnableControls(const std::vector<IControl *> &Controls)
{
    // Null entries are skipped.
    for (IControl *c : Controls)
        if (c)
            c->SetEnabled(true);
}

void DisableControls(const std::vector<IControl *> &Controls)
{
    for (IControl *c : Controls)
        if (c)
            c->SetEnabled(false);
}

std::string StripFileExt(const std::string &FileName)
{
    // The last '.', '\', '/' or ':' decides: "dir.x/file.avi" gives "dir.x/file", "a.b/c" stays
    // whole and ".avi" gives "".
    const size_t at = FileName.find_last_of(".\\/:");
    if (at == std::string::npos || FileName[at] != '.')
        return FileName;
    return FileName.substr(0, at);
}

bool IsWildMatch(const std::string &Text, const std::string &Mask)
{
    // Characters, not bytes: "?" stands for one character of a UTF-8 caption.
    const std::u32string text = Utf8ToChars(Text), mask = Utf8ToChars(Mask);
    // Iterative matching with one backtrack point: linear in practice, never recursive.
    size_t t = 0, m = 0, star = std::u32string::npos, mark = 0;
    while (t < text.size()) {
        // A star first matches nothing; its mask position and the text position are kept for
        // backtracking.
        if (m < mask.size() && mask[m] == U'*') { // before a literal "*" in the text
            star = m++;
            mark = t;
        } else if (m < mask.size() && (mask[m] == U'?' || Fold(mask[m]) == Fold(text[t]))) {
            ++t;
            ++m;
        } else if (star != std::u32string::npos) {
            m = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so the mask "*" matches an empty text.
    while (m < mask.size() && mask[m] == U'*')
        ++m;
    return m == mask.size();
}

bool ShiftTarget(int Left, int Top, uint8_t Mode, int &NewLeft, int &NewTop)
{
    bool move = false;
    // An unknown mode moves nothing, returns false and leaves NewLeft and NewTop as they were.
    switch (Mode) {
    case kShiftHide:
        move = !OffScreen(Left, Top);
        break;
    case kShiftShow:
        move = OffScreen(Left, Top);
        break;
    case kShiftToggle:
        move = true;
        break;
    default:
        break;
    }
    if (move) {
        // The mirror is computed in 64 bits, then narrowed to int.
        NewLeft = int(int64_t(kMirror) - Left);
        NewTop = int(int64_t(kMirror) - Top);
    }
    return move;
}

int FindProcessWindow(uint32_t ProcessId, const std::string &Mask, HWND_X &Wnd)
{
    // Process 0 is never searched.
    if (ProcessId == 0)
        return 1;
    desktop::X11Windows x;
    if (!x.IsOpen())
        return 1;
    HWND_X found = 0;
    // Top-level windows of the process and, below each window that does not match, its
    // descendants; the first match wins.
    std::function<void(HWND_X, int)> visit = [&](HWND_X w, int depth) {
        // The window is tested before its children; the search stops 64 levels below a top-level
        // window.
        if (found || depth > 64)
            return;
        std::string caption;
        if (x.Caption(w, caption) && !caption.empty() && IsWildMatch(caption, Mask)) {
            found = w;
            return;
        }
        for (HWND_X child : x.Children(w)) {
            if (found)
                return;
            visit(child, depth + 1);
        }
    };
    for (HWND_X w : x.TopLevelWindows()) {
        if (found)
            break;
        // Only top-level windows are filtered by process; their descendants are searched whatever
        // process owns them.
        if (x.ProcessId(w) == ProcessId)
            visit(w, 0);
    }
    if (!found)
        return 1;
    Wnd = found;
    return 0;
}

int GetVideoWindowTopOwner(HWND_X VideoWindow, HWND_X &Wnd)
{
    if (VideoWindow == 0)
        return 1;
    desktop::X11Windows x;
    int left, top;
    if (!x.IsOpen() || !x.Position(VideoWindow, left, top))
        return 1;
    // Wnd is left unchanged here.
    if (x.IsTopLevel(VideoWindow))
        return kNoOwner;
    HWND_X w = x.Parent(VideoWindow);
    // Climbs at most 64 parents and takes the first top-level one; when the chain ends or the
    // limit is reached, the window last reached is returned.
    for (int depth = 0; w && depth < 64; ++depth) {
        if (x.IsTopLevel(w)) {
            Wnd = w;
            return 0;
        }
        const HWND_X parent = x.Parent(w);
        if (!parent)
            break;
        w = parent;
    }
    // w is 0 only when the video window itself reported no parent.
    if (!w)
        return 1;
    Wnd = w; // the last window below the root
    return 0;
}

bool ShiftWindowOffscreen(HWND_X Wnd, uint8_t Mode)
{
    desktop::X11Windows x;
    int left = 0, top = 0, newLeft = 0, newTop = 0;
    // Screen coordinates, so the off-screen test works on where the window really shows.
    if (!x.IsOpen() || !x.ScreenPosition(Wnd, left, top))
        return false;
    if (!ShiftTarget(left, top, Mode, newLeft, newTop))
        return false;
    return x.MoveOrigin(Wnd, newLeft, newTop);
}

bool ShiftVideoWindowOffscreen(HWND_X VideoWindow, uint8_t Mode)
{
    desktop::X11Windows x;
    int left = 0, top = 0, newLeft = 0, newTop = 0;
    // The position is relative to the parent, so a child at (0, 0) hides to (-10000, -10000),
    // which already counts as off screen.
    if (!x.IsOpen() || !x.Position(VideoWindow, left, top))
        return false;
    if (x.IsTopLevel(VideoWindow))
        return ShiftWindowOffscreen(VideoWindow, Mode);
    if (!ShiftTarget(left, top, Mode, newLeft, newTop))
        return false;
    return x.Move(VideoWindow, newLeft, newTop);
}

} // namespace orvane

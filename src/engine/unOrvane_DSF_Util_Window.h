// Window and control helpers of the unit unOrvane_DSF_Util (kept in their own file so that the
// unit's timecode part builds without X11): timers, control lists, file extensions, wildcard
// masks, and moving client video windows off screen and back.
//
// Off screen is a mirror around -5000: a coordinate X becomes -10000 - X, so moving twice puts a
// window back exactly. A window counts as off screen when its left or its top is at or below
// -10000; hide moves only a window that is wholly on screen, show only one that is off screen,
// so hiding or showing twice does nothing more.
#pragma once

#include "platform/automation/timer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// A window handle here is an X11 window id; 0 is none.
using HWND_X = uint64_t;

// Window timers and controls as the helpers see them; the UI supplies the real ones.
class IControl {
public:
    virtual ~IControl() = default;
    virtual void SetEnabled(bool Enabled) = 0;
};

// Disables and enables the timer, so that its period starts anew; it ends enabled.
void RestartTimer(automation::Timer &Timer);
void EnableControls(const std::vector<IControl *> &Controls);
void DisableControls(const std::vector<IControl *> &Controls);

// The name without its extension: the part from the last "." after which no "\", "/" or ":"
// follows.
std::string StripFileExt(const std::string &FileName);

// "*" any run of characters, the empty run included, "?" exactly one; case ignored. An empty
// mask matches only an empty text.
bool IsWildMatch(const std::string &Text, const std::string &Mask);

// Move modes.
inline constexpr uint8_t kShiftHide = 0;
inline constexpr uint8_t kShiftShow = 1;
inline constexpr uint8_t kShiftToggle = 2;

// Where a window at (Left, Top) goes in that mode; false when it stays.
bool ShiftTarget(int Left, int Top, uint8_t Mode, int &NewLeft, int &NewTop);

// The first window of the process (top-level windows topmost first, each followed by its
// descendants) whose caption is not empty and matches Mask: 0 with Wnd set, else 1.
int FindProcessWindow(uint32_t ProcessId, const std::string &Mask, HWND_X &Wnd);

// The top-level window above a video window: 0 with Wnd set; 0x08000000 when the video window
// has no owner (it is a top-level window itself); 1 on failure.
inline constexpr int kNoOwner = 0x08000000;
int GetVideoWindowTopOwner(HWND_X VideoWindow, HWND_X &Wnd);

// Moves a window by its screen position, as the mode says; a window that a window manager
// framed is moved through the manager, and the call waits (bounded) until it has moved, so that
// the next request sees where it is. True when the window moved.
bool ShiftWindowOffscreen(HWND_X Wnd, uint8_t Mode);
// Moves a video window by its position relative to its parent, as the mode says; a top-level
// video window is moved like ShiftWindowOffscreen. True when it moved.
bool ShiftVideoWindowOffscreen(HWND_X VideoWindow, uint8_t Mode);

} // namespace orvane

// The main window's shell logic: page navigation, the notification-area menu, close requests
// that only hide, Exit, the shell keys and the process priority. The window implements
// IShellView and forwards its handlers here; tests drive it with a recording view.
#pragma once

#include "platform/desktop/thread_priority.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// What the shell needs of the window.
class IShellView {
public:
    virtual ~IShellView() = default;
    virtual void
    ShowOuterPage(int Index) = 0; // pcOptions: 0 control, 1 connections, 2 options, 3 help
    virtual void ShowControlPage(int Index) = 0;   // pcControl: 0 AVI file, 1 DV
    virtual void SetPageButtonDown(int Index) = 0; // buOpt0 .. buOpt4, exclusively
    virtual bool IsShowing() = 0;
    virtual void ShowAndBringToFront() = 0;
    virtual void HideWindow() = 0;
    // Whether the desktop shows the program's icon, the only way back to a hidden window.
    virtual bool HasNotificationArea() = 0;
    virtual void SwitchOn() = 0; // the output On, as the On/Off switch does
    // Closes the window for good; the refusal is lifted by then.
    virtual void CloseWindow() = 0;
};

// Page indices of SelectPage.
inline constexpr int pgControlAVI = 0;
inline constexpr int pgControlDV = 1;
inline constexpr int pgConnections = 2;
inline constexpr int pgOptions = 3;
inline constexpr int pgHelp = 4;

// Tags of the menu items that are not pages.
inline constexpr int tagExit = -2;
inline constexpr int tagShowHide = -1;

// The notification-area menu, top to bottom; an empty name is a separator.
struct TTrayMenuItem {
    std::string_view Name;
    std::string_view Caption;
    int Tag;
    bool Control; // miControlClick rather than miClick
};
inline constexpr std::array<TTrayMenuItem, 10> TrayMenuItems{{
    {"miExit", "Exit", tagExit, false},
    {{}, {}, 0, false},
    {"miAbout", "Help", 4, false},
    {"miOptions", "Options", 3, false},
    {{}, {}, 0, false},
    {"miConnections", "Connections", 2, false},
    {"miControlDV", "DV Control", 1, true},
    {"miControlAVI", "AVI Control", 0, true},
    {{}, {}, 0, false},
    {"miShowHide", "Restore", tagShowHide, false}, // the default item
}};
inline constexpr std::string_view ShowHideCaptionShown = "Hide";
inline constexpr std::string_view ShowHideCaptionHidden = "Restore";

// The left page buttons: name, caption, Tag, and whether the click is buOpt0Click.
struct TPageButton {
    std::string_view Name;
    std::string_view Caption;
    int Tag;
    bool ControlPage;
};
inline constexpr std::array<TPageButton, 5> PageButtons{{
    {"buOpt0", "AVI Control", 0, true},
    {"buOpt1", "DV Control", 1, true},
    {"buOpt2", "Connections", 1, false},
    {"buOpt3", "Options", 2, false},
    {"buOpt4", "Help", 3, false},
}};

// What has the focus when Esc is pressed.
enum class TFocusKind { Other, ShiftTimecodeEdit, SpinEdit, ComboBox };
enum class TShellKey { Other, F1, Escape };
enum class TShellKeyAction { None, ShowHelp, Hide };

class TMainShell {
public:
    explicit TMainShell(IShellView &View) : FView(View) {}

    void SelectPage(int Index);
    void miClick(int Tag);
    void miControlClick(int Tag);
    void buOpt0Click(int Tag);
    void buOpt_1_3_Click(int Tag);

    // A request to close: refused, doing what the menu's default item does, unless Exit
    // lifted the refusal or the desktop has no notification area (then it is Exit). Returns
    // whether the window may close.
    bool FormCloseQuery();
    // Lifts the refusal and closes the window. Once only.
    void Exit();
    bool Exiting() const { return FExiting; }

    // The caption of miShowHide for a shown or hidden window.
    static std::string_view ShowHideCaption(bool Showing);
    // The shell's part of the key preview: F1 shows help; Esc hides unless the focused control
    // keeps Esc for itself.
    static TShellKeyAction FormKeyDown(TShellKey Key, TFocusKind Focus);

private:
    void ToggleVisibility();
    void ShowFromMenu();

    IShellView &FView;
    bool FExiting = false;
};

// The process priority combo: its items in order and the priority class each selects.
inline constexpr std::array<std::string_view, 4> PriorityItems{"RealTime", "High - (Recommended)",
                                                               "Normal", "Idle"};
inline constexpr int PRIORITY_REALTIME = 256;
inline constexpr int PRIORITY_HIGH = 128;
inline constexpr int PRIORITY_NORMAL = 32;
inline constexpr int PRIORITY_IDLE = 64;
// No selection (or one out of range) counts as high.
int PriorityClassOf(int ItemIndex);
// The nice value that stands for a priority class.
int NiceOfPriorityClass(int PriorityClass);
// The level a class asks of the process's priority path.
desktop::PriorityLevel LevelOfPriorityClass(int PriorityClass);
// An item's text; no selection (or one out of range) is the high item.
std::string PriorityItemText(int ItemIndex);
// What the log says of a class: what the threads got, or the refusal with its cause, the
// system's and the service's reasons and what would allow it.
std::string PriorityLogText(int ItemIndex, const desktop::PriorityOutcome &Outcome);
// The status text of a refused class, short enough for the status line: its item, the cause
// and what would allow it.
std::string PriorityRefusedText(int ItemIndex, const desktop::PriorityOutcome &Outcome);

} // namespace orvane

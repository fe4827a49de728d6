/*
 * Turns the window's handlers into calls on IShellView. A page index picks an outer page and
 * presses its button. Menu tags lead to Exit, to show/hide or to a page. A close request is
 * refused and turned into hiding until Exit sets FExiting or the desktop has no notification area.
 * The free functions map the priority combo's item index to a priority class, a nice value and a
 * level for the desktop's priority path, and build the log and status texts of the outcome.
 */
#include "panel/MainShell.h"

#include <cstring>

namespace orvane {

void TMainShell::SelectPage(int Index)
{
    // Anything outside 0..4 changes nothing.
    if (Index < pgControlAVI || Index > pgHelp)
        return;
    // Both control pages share outer page 0, so the later indices shift down by one: pgConnections
    // 2 shows outer page 1 and pgHelp 4 shows outer page 3.
    FView.ShowOuterPage(Index <= pgControlDV ? 0 : Index - 1);
    FView.SetPageButtonDown(Index);
}

void TMainShell::ShowFromMenu()
{
    FView.ShowAndBringToFront();
    FView.SwitchOn();
}

void TMainShell::ToggleVisibility()
{
    if (FView.IsShowing())
        FView.HideWindow();
    else
        ShowFromMenu();
}

void TMainShell::miClick(int Tag)
{
    if (Tag == tagExit) {
        Exit();
    } else if (Tag == tagShowHide) {
        ToggleVisibility();
    } else {
        // Any other tag is a page: select it, then show the window, which also switches the output
        // On.
        SelectPage(Tag);
        ShowFromMenu();
    }
}

void TMainShell::miControlClick(int Tag)
{
    SelectPage(Tag);
    // For tags 0 and 1 SelectPage has already shown outer page 0; this picks the AVI or DV tab
    // inside it.
    FView.ShowControlPage(Tag);
    ShowFromMenu();
}

void TMainShell::buOpt0Click(int Tag)
{
    FView.ShowOuterPage(0);
    FView.ShowControlPage(Tag);
}

void TMainShell::buOpt_1_3_Click(int Tag)
{
    FView.ShowOuterPage(Tag);
}

bool TMainShell::FormCloseQuery()
{
    if (FExiting)
        return true;
    // Without the icon nothing else offers Exit, and a window only ever minimised by its
    // close button would leave a signal as the one way out.
    if (!FView.HasNotificationArea()) {
        FExiting = true;
        return true;
    }
    // With a notification area the close button does what the menu's default item does: a shown
    // window is hidden, and the close is refused.
    ToggleVisibility();
    return false;
}

void TMainShell::Exit()
{
    if (FExiting)
        return;
    // FExiting is set before CloseWindow, so the close request it causes passes FormCloseQuery at
    // once.
    FExiting = true;
    FView.CloseWindow();
}

std::string_view TMainShell::ShowHideCaption(bool Showing)
{
    return Showing ? ShowHideCaptionShown : ShowHideCaptionHidden;
}

TShellKeyAction TMainShell::FormKeyDown(TShellKey Key, TFocusKind Focus)
{
    if (Key == TShellKey::F1)
        return TShellKeyAction::ShowHelp;
    if (Key == TShellKey::Escape && Focus == TFocusKind::Other)
        return TShellKeyAction::Hide;
    return TShellKeyAction::None;
}

int PriorityClassOf(int ItemIndex)
{
    // Item 1 (High) and any other value, -1 included, fall to the default.
    switch (ItemIndex) {
    case 0:
        return PRIORITY_REALTIME;
    case 2:
        return PRIORITY_NORMAL;
    case 3:
        return PRIORITY_IDLE;
    default:
        return PRIORITY_HIGH;
    }
}

int NiceOfPriorityClass(int PriorityClass)
{
    switch (PriorityClass) {
    case PRIORITY_REALTIME:
        return -20;
    case PRIORITY_HIGH:
        return -10;
    case PRIORITY_IDLE:
        return 19;
    default:
        return 0;
    }
}

desktop::PriorityLevel LevelOfPriorityClass(int PriorityClass)
{
    // Without the right to nice -20, real-time is what the desktop's real-time service grants.
    return {NiceOfPriorityClass(PriorityClass), PriorityClass == PRIORITY_REALTIME};
}

std::string PriorityItemText(int ItemIndex)
{
    // Index -1 or 4 falls back to item 1, matching the default of PriorityClassOf.
    return ItemIndex >= 0 && ItemIndex < int(PriorityItems.size())
               ? std::string(PriorityItems[size_t(ItemIndex)])
               : std::string(PriorityItems[1]);
}

std::string PriorityLogText(int ItemIndex, const desktop::PriorityOutcome &Outcome)
{
    return "Priority \"" + PriorityItemText(ItemIndex) + (Outcome.ok ? "\": " : "\" not set: ") +
           desktop::DescribePriorityOutcome(Outcome);
}

std::string PriorityRefusedText(int ItemIndex, const desktop::PriorityOutcome &Outcome)
{
    // The status line shows a hundred characters or so: what would allow it comes before the
    // details, which the log has in full.
    const std::string item = "Priority \"" + PriorityItemText(ItemIndex) + "\"";
    // Absent and Refused get texts about the service. NotAsked and Granted fall through to the
    // system error text below.
    switch (Outcome.service) {
    case desktop::ServiceAnswer::Absent:
        return item + " not set: needs the rtkit service or CAP_SYS_NICE";
    case desktop::ServiceAnswer::Refused:
        return item + " refused by RealtimeKit; CAP_SYS_NICE would allow it (" +
               Outcome.serviceError + ")";
    case desktop::ServiceAnswer::NotAsked:
    case desktop::ServiceAnswer::Granted:
        break;
    }
    return item + " not set: " + std::strerror(Outcome.systemError) +
           "; CAP_SYS_NICE would allow it";
}

} // namespace orvane

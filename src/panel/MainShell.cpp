#include "panel/MainShell.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvane {

void TMainShell::SelectPage(int Index)
{
    if (Index < pgControlAVI || Index > pgHelp)
        return;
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
        SelectPage(Tag);
        ShowFromMenu();
    }
}

void TMainShell::miControlClick(int Tag)
{
    SelectPage(Tag);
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
    ToggleVisibility();
    return false;
}

void TMainShell::Exit()
{
    if (FExiting)
        return;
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

bool SetProcessPriorityClass(int PriorityClass, int *Error)
{
    // A nice value belongs to one thread on this system; the process's priority is that of
    // every thread it has now (threads made later inherit their creator's).
    const int nice = NiceOfPriorityClass(PriorityClass);
    int error = 0;
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks) {
        if (setpriority(PRIO_PROCESS, 0, nice) != 0)
            error = errno;
    } else {
        while (dirent *e = readdir(tasks)) {
            if (e->d_name[0] == '.')
                continue;
            const auto tid = static_cast<id_t>(std::strtol(e->d_name, nullptr, 10));
            // A thread that ended meanwhile is no refusal.
            if (setpriority(PRIO_PROCESS, tid, nice) != 0 && errno != ESRCH)
                error = errno;
        }
        closedir(tasks);
    }
    if (Error)
        *Error = error;
    return error == 0;
}

std::string PriorityRefusedText(int ItemIndex, int Error)
{
    const std::string item = ItemIndex >= 0 && ItemIndex < int(PriorityItems.size())
                                 ? std::string(PriorityItems[size_t(ItemIndex)])
                                 : std::string(PriorityItems[1]);
    return "Priority \"" + item + "\" not set: " + std::strerror(Error);
}

} // namespace orvane

// The main window: the control panel's pages, the left page buttons, the status line, the
// notification-area icon and its menu. It hosts the pages and these shared panels and nothing
// else: the features that fill the pages are the program's (TOrvaneApp), which also runs the
// start-up and Exit; the window's navigation lives in TMainShell.
//
// Closing the window only hides it (or, without a notification area, minimises it); Exit in
// the menu, SIGTERM and the end of the desktop session end the program, saving the settings.
#pragma once

#include "engine/StatusKind.h"
#include "panel/KTop.h"
#include "panel/MainShell.h"
#include "panel/OptionBindings.h"
#include "platform/desktop/thread_priority.h"
#include "platform/dv/serial_worker.h"

#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAbstractButton;
class QKeyEvent;
class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QStackedWidget;

class QToolButton;
class QUrl;

namespace orvane {

class TAboutPage;
class TfmAskForSpecAVI;
class TButtonTabs;
class TCapturePanel;
class TConnectionsPage;
class TControlAVIPage;
class TControlDVPage;
class THelpPage;
class THelpStepsPage;
class TMainBottomPanel;
class TOptAVIGenPage;
class TOptCapturePage;
class TOptCmdPage;
class TOptConnectionsPage;
class TOptDVDevicePage;
class TOptGeneralPage;
class TOptHotKeyPage;
class TTimecodePanel;
class TTopBar;

// What the window reports to the program around it.
class IMainWindowEvents {
public:
    virtual ~IMainWindowEvents() = default;
    // The window closes at Exit, the user having not refused: the "On Close" list runs and
    // the settings are saved.
    virtual void FormClose() = 0;
    // The menu's "On": the picture output goes on again.
    virtual void SwitchOn() = 0;
    // The speed keys of the playback page; true when the key was used.
    virtual bool FormKeyDownSpeed(QKeyEvent *Event) = 0;
    virtual void FormKeyUpSpeed(QKeyEvent *Event) = 0;
};

// The status line as the features write to it.
class IStatusLine {
public:
    virtual ~IStatusLine() = default;
    virtual void SetStatus(TStatusKind Kind, const QString &Text) = 0;
};

class TfmProp : public QMainWindow, public IStatusLine, private IShellView {
public:
    struct Options {
        std::string ProgramFolder; // where the help pages are looked for; empty: the program's
        // Whether a notification area is there; unset: ask the desktop.
        std::optional<bool> TrayAvailable;
        // Where the priority class goes; none: the process keeps the priority it started with.
        desktop::IProcessPriority *Priority = nullptr;
    };
    // Builds the frame, every page and the shared panels; the stored options' controls are
    // bound in Bindings as the pages create them. The window is not shown.
    TfmProp(Options Opts, TOptionBindings &Bindings, IMainWindowEvents &Events);
    ~TfmProp() override;

    // Exit: the menu's "Exit", SIGTERM and the end of the session.
    void Exit() { FShell.Exit(); }

    void SetStatus(TStatusKind Kind, const QString &Text) override;
    static void SetLabelStatus(TStatusKind Kind, const QString &Text, QLabel *Label);
    void SelectPage(int Index) { FShell.SelectPage(Index); }
    // Sets a latching button's state, then runs its click handler.
    static void SetButtonDownAndClick(QAbstractButton *Button, bool Down);

    TMainShell &ShellLogic() { return FShell; }
    QSystemTrayIcon *TrayIcon() { return FTrayIcon; }
    QMenu *TrayMenu() { return FTrayMenu; }
    bool TrayAvailable() const { return FTrayAvailable; }
    TKTop &OnTop() { return *FOnTop; }
    // The window stops seeing the application's keys first (its speed keys go away before
    // the window does).
    void EndKeyPreview();

    // Steps of the program's start-up and Exit that are the window's own.
    void ShowFirstPages(); // outer and inner pages, tab headers
    void RestorePlacement();
    void SavePlacement();
    // The start applies the loaded class and logs how it went; from then on each change of
    // the combo is the user's, and a refusal is said on the status line as well.
    void ApplyStartPriority();
    void cbOPTPriorityChange();
    void ShowTrayIcon();
    void ShowVersionInAbout();
    // The timecode edits as wide as their text; never smaller than the pages need.
    void AdjustTimecodeLayout();
    void LayoutSpeedTicks();
    // Tab in reading order over every control the features added, and the focus on the first
    // page button, where a first Space or Enter does nothing unseen.
    void SetKeyboardOrder();
    // A screen reader names a button that shows only a glyph by its hint.
    void NameGlyphButtonsByHints();

    // The controls of the frame, by their names.
    std::array<QToolButton *, 5> buOpt{};
    QButtonGroup *LeftButtons = nullptr;
    QStackedWidget *pcOptions = nullptr;
    QStackedWidget *pcControl = nullptr;
    TButtonTabs *pcOptions2 = nullptr;
    TButtonTabs *pcHelp = nullptr;
    QFrame *paStatusLine = nullptr;
    QLabel *laStat = nullptr;
    QAction *miShowHide = nullptr;
    TfmAskForSpecAVI *fmAskForSpecAVI = nullptr;

    // The pages; each feature fills its own.
    TTopBar *paTop = nullptr;
    TControlAVIPage *tsControlAVI = nullptr;
    TControlDVPage *tsControlDV = nullptr;
    TConnectionsPage *tsConn = nullptr;
    TOptDVDevicePage *tsOptDVTransport = nullptr;
    TOptConnectionsPage *tsOptConnections = nullptr;
    TOptAVIGenPage *tsOptAVIGen = nullptr;
    TOptGeneralPage *tsOptGeneral = nullptr;
    TOptCmdPage *tsOptCmd = nullptr;
    TOptCapturePage *tsOptCature = nullptr;
    TOptHotKeyPage *tsOptHotKey = nullptr;
    THelpStepsPage *tsStepByStep = nullptr;
    THelpPage *tsGoHelp = nullptr;
    TAboutPage *tsAbout = nullptr;
    TMainBottomPanel *paMainBottom = nullptr;
    TTimecodePanel *paTimeCodes = nullptr; // in paMainBottom
    TCapturePanel *paCapture = nullptr;    // under the AVI and DV pages

    // Help pages and about text (fmProp_Help.cpp).
    void Label16Click();
    void Label2Click();
    void Label8Click();
    void Label17Click();
    void Label18Click();
    void Label56Click();
    void Label60Click();
    void buShowHelpClick();
    // Opens Url, or says on the status line that nothing could open Target.
    void OpenOrSay(const QUrl &Url, const std::string &Target);
    // Context help (What's This, Shift+F1) on Control: the page and place that describe it or
    // the nearest of its parents that carries a help context number. False when none does.
    bool ShowContextHelp(QWidget *Control);
    // Opens a file or a web address with the user's programs; tests put a recorder here.
    std::function<bool(const QUrl &)> OpenUrl;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // IShellView
    void ShowOuterPage(int Index) override;
    void ShowControlPage(int Index) override;
    void SetPageButtonDown(int Index) override;
    bool IsShowing() override;
    void ShowAndBringToFront() override;
    void HideWindow() override;
    bool HasNotificationArea() override { return FTrayAvailable; }
    void SwitchOn() override;
    void CloseWindow() override;

    void buHideClick();
    void buOnTopClick();
    void BuildFrame(TOptionBindings &Bindings);
    void BuildTrayMenu();
    void ConnectHandlers();
    bool FormKeyDown(QKeyEvent *Event, QWidget *Target);
    void ConnectHelpPages();
    // A help page (empty Topic: the contents) at the place named Anchor (empty: its top).
    void OpenHelpPage(const std::string &Topic, const std::string &Anchor);

    Options FOptions;
    IMainWindowEvents &FWindowEvents;
    bool FTrayAvailable = false;
    int FPriorityRefused = -2; // the priority item whose refusal was said last (-2: none)
    bool FPriorityStarted = false;
    // The priority path may wait for the system bus: it is asked here, never on the main
    // thread. Joined first when the window goes, so that no answer is posted to it after.
    std::unique_ptr<dv::SerialWorker> FPriorityWorker;
    void ApplyPriority(bool Say);
    void PriorityApplied(int ItemIndex, bool Say, const desktop::PriorityOutcome &Outcome);
    TMainShell FShell{*this};
    std::unique_ptr<TKTop> FOnTop;
    QSystemTrayIcon *FTrayIcon = nullptr;
    QMenu *FTrayMenu = nullptr;
    // The key event the preview saw last, and where.
    const QEvent *FPreviewed = nullptr;
    // The same address may hold the next key event (Alt, then a digit): these tell them apart.
    int FPreviewedKey = 0;
    quint64 FPreviewedTime = 0;
    QPointer<QWidget> FPreviewedAt;
    bool FLayingOutTicks = false;
};

} // namespace orvane

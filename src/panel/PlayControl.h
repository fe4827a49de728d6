// The play state of the main window and the logic of the "AVI file" page: which file plays,
// opening it in the DV player, the player's events, the play buttons, the shuttle speed bar
// with its keyboard presets, and the position bar with its keys.
//
// TPlayControl is plain C++: playback (TPlayUI) owns one and forwards the page's widgets to it; the
// widgets it drives are behind IPlayView. Everything runs on the main thread except the
// frame-rate check of a newly chosen file, which reads the file on a worker of its own (the
// control owns and joins it); its answer comes back through the message loop, and the player
// is only asked to open the file once the answer is there. A failed check is answered as "not
// PAL or NTSC" and the file is opened as PAL.
#pragma once

#include "engine/StatusKind.h"
#include "engine/unOrvane_DVPlayer.h"
#include "engine/unOrvane_Timers.h"
#include "platform/desktop/message_loop.h"
#include "platform/dv/serial_worker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvane {

inline constexpr uint8_t gmClosed = 1;  // closed or failed
inline constexpr uint8_t gmOpening = 2; // handed to the player
inline constexpr uint8_t gmReady = 3;   // a file is open and the player answers

struct TDVGraphReady {
    uint8_t Mode = gmClosed;
    std::string PlayFile;
    TDVStandard Standard = stdPAL;
    int32_t ConnID = -1;
    int64_t TCStart = 0;
};

// Design values of the bars.
inline constexpr int SpeedMin = -30;
inline constexpr int SpeedMax = 30;
inline constexpr int SpeedPlay = 10;
inline constexpr int TBMax = 400;
inline constexpr int TBPageSize = 25;

// Which status image.
inline constexpr int siDVDevice = 0;
inline constexpr int siDVAVI = 1;

// Texts.
inline constexpr const char *OpenDialogTitle = "Select DV AVI file";
inline constexpr const char *ReadyForPlayText = "Ready for play";
inline constexpr const char *FileNotExistsText = "File not Exists: ";
inline constexpr const char *NotValidDVText = " is not a valid DV file.";
inline constexpr const char *UnknownErrorText = "Unknown error";
inline constexpr const char *IsFolderText = " is a folder, not a DV file.";
inline constexpr const char *IsPipeText = " is a pipe, not a DV file.";
inline constexpr const char *IsDeviceText = " is a device, not a DV file.";

// The frame-rate check: the standard whose rate the file's video has exactly. False with
// Standard PAL and Rate unchanged when the rate cannot be read (also for anything but a
// regular file); false with Rate set when it is neither. Reads the file: never on the main
// thread.
bool ReadFileVideoFormat(const std::string &FileName, TDVStandard &Standard, double &Rate);

// A key of the speed presets, by its place on the keyboard, not by what it types.
enum class TSpeedKey {
    None,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Minus
};
struct TKeyModifiers {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    bool Other = false; // Meta or anything else
};
// The speed a preset sets, or false when the key and modifiers make no preset.
bool SpeedPreset(TSpeedKey Key, TKeyModifiers Mods, int &Speed);

// The keys of the position bar; the hidden menu items carry their codes as tags.
enum class TBKey {
    Other,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40
};

// The page's widgets and the window parts around them that the play logic reads and sets.
class IPlayView {
public:
    virtual ~IPlayView() = default;
    virtual int SpeedBarPosition() = 0;
    // Moves the speed bar; a change of position reaches tbSpeed_Change.
    virtual void SetSpeedBar(int Position) = 0;
    virtual int PositionBarPosition() = 0;
    virtual void SetPositionBar(int Position) = 0;
    virtual void ShowPlayFile(const std::string &FileName) = 0;
    virtual void SetStatus(TStatusKind Kind, const std::string &Text) = 0;
    virtual void SetStatusImage(bool Ok, int Which) = 0;
    virtual bool StopWhenRelease() = 0;
    virtual bool PlayCtrlsEnabled() = 0;
    virtual bool AVIControlDown() = 0;
    // The capture page's "Capture" and "Stop" buttons disabled: a file is to play.
    virtual void DisableCaptureButtons() = 0;
    // The Lock Shift button, and the Shift applied from its edit (the player moves to
    // Ext + Shift).
    virtual bool LockShiftDown() = 0;
    virtual void ApplyShiftEdit() = 0;
    // Every "opened" answer, for the connections: a connection's file locks the Shift at the
    // connection's start.
    virtual void LockShiftForConnection(int32_t Code, const TDVPlayerFileInfo &Request) = 0;
    // A command list waiting for the file goes on, once the Shift above is locked.
    virtual void ResumeCmdList() = 0;
    // The player has let go of the device.
    virtual void AfterPlayerRelease() = 0;
};

class TPlayControl {
public:
    // DeviceUID is the window's remembered device; Loop runs on this (main) thread.
    TPlayControl(IPlayView &View, MessageLoop &Loop, const std::string &DeviceUID);
    ~TPlayControl();
    TPlayControl(const TPlayControl &) = delete;
    TPlayControl &operator=(const TPlayControl &) = delete;

    // The engine, once start-up has made it; null detaches (at Exit).
    void Attach(TDVPlayer *Player, TSeekTimer *Timer, TSeekTimer2 *Timer2);
    // The device a newly opened file plays to (null: none, e.g. output Off).
    std::function<FilterPtr()> OutputDevice;
    // Capture state of the capture page: capture mode; a prepared capture is released and
    // the file opened once it has let go of the device.
    std::function<bool()> CaptureMode;
    std::function<bool()> CapturePrepared;
    std::function<void()> ReleaseCaptureForPlay;
    // Whether a special AVI was made for the file (the linked project file says so), and
    // the offer to make one.
    std::function<bool(const std::string &)> HasSpecialAVI;
    std::function<void(const std::string &)> OfferSpecialAVI;

    TDVGraphReady FGraphReady;
    int FLastTBPosition = 0;

    bool IsPlayerReady() const { return FGraphReady.Mode == gmReady; }
    void SetPlayFile(const std::string &FileName, int32_t ConnID);
    void SetPlayFileFromConnection(const std::string &DVFile, int32_t ConnID, TDVStandard Standard,
                                   int64_t TCStart);
    void SwitchToPlay();
    // Open (after the dialog gave a name) and Reopen.
    void OpenChosenFile(const std::string &FileName);
    void buDVStartClick();

    // Player events.
    void PlayerOpened(int32_t Code, const TDVPlayerFileInfo &Request);
    void PlayerClosed();
    void PlayerOutputState(int32_t Code);
    // A position report (the displays follow it through the timecodes): at the end of the
    // file in the shuttle's direction the shuttle timers stop.
    void PlayerPosition(int64_t Position);
    bool StoppedAtEnd() const { return FStoppedAtEnd; }

    // Buttons.
    void buPlayClick();
    void buPauseClick();
    void buSeekFirstClick();
    void buSeekLastClick();
    void buStepPrivClick();
    void buStepNextClick();
    void buChangePlayDirClick();

    // Speed bar.
    void tbSpeed_Change(int Position);
    void tbSpeed_EndOfChange();
    void ckStopWhenReleaseClick();
    // True when the key was used (Up and Down).
    bool tbSpeedKeyDown(TBKey Key);
    // Keyboard presets; true when the key set a speed.
    bool FormKeyDown(TSpeedKey Key, TKeyModifiers Mods);
    void FormKeyUp(TSpeedKey Key, TKeyModifiers Mods);

    // Position bar.
    void TBChanging();
    void TBBegOfChange();
    void TBEndOfChange();
    // True when the key was swallowed.
    bool TBKeyDown(TBKey Key);
    void miVK_RIGHTClick(int Tag);

    // Where the position bar stands for a position of the open file.
    int PositionToBar(int64_t Position);

    void ckWin2KCompClick(bool Checked);
    bool Win2KComp() const { return FWin2KComp; }

    // The frame-rate check whose answer is awaited (tests).
    bool FormatCheckPending() const { return FCheckWaiting; }

private:
    void StartFormatCheck(const std::string &FileName);
    void FormatChecked(uint64_t Generation);
    void OpenInPlayer();
    void SetTimerSpeed(int Speed);
    void StopTimers();

    IPlayView &FView;
    MessageLoop &FLoop;
    const std::string &DeviceUID;
    TDVPlayer *FPlayer = nullptr;
    TSeekTimer *FSeekTimer = nullptr;
    TSeekTimer2 *FSeekTimer2 = nullptr;
    int FSpeedTag = 0; // the speed bar's Tag: the last speed acted on
    bool FWin2KComp = false;
    bool FStoppedAtEnd = false; // the timers stand at the end of the file, the bar still runs
    bool FHeldByBar = false;    // a drag of the position bar holds the timers

    // The frame-rate check of the play file.
    struct CheckResult;
    std::shared_ptr<CheckResult> FCheck;
    uint64_t FCheckGeneration = 0;
    bool FCheckWaiting = false; // no answer yet for the current play file
    bool FOpenWaiting = false;  // SwitchToPlay waits for that answer
    bool FShowRateText = false; // nothing cleared the status since SetPlayFile
    // A chosen file without its special AVI is offered one once it has opened as DV.
    std::string FOfferAfterOpen;
    HWND FWindow;
    std::unique_ptr<dv::SerialWorker> FWorker; // last: joined first
};

} // namespace orvane

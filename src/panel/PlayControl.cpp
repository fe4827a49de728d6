/*
 * Holds the play logic behind the "AVI file" page: choosing a file, checking its frame rate,
 * opening it in the player, reacting to the player's answers, and turning the buttons, speed bar
 * and position bar into player and timer calls. A newly chosen file gets a frame-rate check on the
 * worker. The answer lands in the shared CheckResult and comes back as a TFormatChecked message,
 * tagged with a generation number, so a late answer for an older file is dropped. SwitchToPlay
 * opens the file at once, or marks FOpenWaiting so that FormatChecked opens it once the check
 * answers.
 */
#include "panel/PlayControl.h"

#include "engine/unOrvane_DSF_Util_Media.h"
#include "engine/unOrvane_Terminal.h"
#include "panel/StatusColour.h"
#include "panel/unOrvane_RegUtils.h"
#include "platform/logging/log.h"

#include <algorithm>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace orvane {

namespace {

// Private to the control's own window: the check of that generation has its answer.
struct TFormatChecked {
    // Message id for the control's own window; the message carries only the generation, and the
    // result itself is read from the shared CheckResult.
    static constexpr uint32_t Msg = WM_USER + 300;
    uint64_t Generation = 0;
};

} // namespace

bool ReadFileVideoFormat(const std::string &FileName, TDVStandard &Standard, double &Rate)
{
    // Standard is set before any early return, so every false answer that comes from the stat test
    // or the info read leaves PAL in it.
    Standard = stdPAL;
    // A pipe or a device would keep the reader waiting for data that may never come.
    struct stat st {};
    if (::stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Rate is written only after GetVideoFileInfo succeeds, so on an unreadable file the caller's
    // own Rate value survives; StartFormatCheck relies on this to tell "unreadable" from "neither
    // standard".
    RefTime duration = 0;
    double rate = 0;
    if (!GetVideoFileInfo(FileName, duration, rate))
        return false;
    Rate = rate;
    // Exact comparison with each standard's FPS; any other rate sets Rate but returns false with
    // Standard still PAL.
    if (rate == DVStandards[stdPAL].FPS) {
        Standard = stdPAL;
        return true;
    }
    if (rate == DVStandards[stdNTSC].FPS) {
        Standard = stdNTSC;
        return true;
    }
    return false;
}

bool SpeedPreset(TSpeedKey Key, TKeyModifiers Mods, int &Speed)
{
    // Exactly one of Alt and Ctrl must be held: both or neither gives no preset, and any other
    // modifier (Meta) refuses too; Shift only flips the sign.
    if (Key == TSpeedKey::None || Mods.Other || Mods.Alt == Mods.Ctrl)
        return false;
    // Minus stops the shuttle whichever of Alt or Ctrl is held.
    if (Key == TSpeedKey::Minus) {
        Speed = 0;
        return true;
    }
    // Index 0 is the key "1", index 9 the key "0".
    static constexpr int AltSpeeds[10] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    // Example: Ctrl+Shift+"3" gives digit 3, index 2, CtrlSpeeds[2] = 12, and Shift makes it -12;
    // Alt+"0" gives index 9 and speed 1.
    static constexpr int CtrlSpeeds[10] = {10, 11, 12, 14, 16, 18, 21, 24, 27, 30};
    const int digit = int(Key) - int(TSpeedKey::Digit0);
    const int index = digit == 0 ? 9 : digit - 1;
    const int s = Mods.Alt ? AltSpeeds[index] : CtrlSpeeds[index];
    Speed = Mods.Shift ? -s : s;
    return true;
}

// Shared between the worker task and the main thread; every field is read or written under m, and
// generation names the request whose answer the other fields hold.
struct TPlayControl::CheckResult {
    std::mutex m;
    uint64_t generation = 0;
    bool ok = false;
    bool rateRead = false;
    TDVStandard standard = stdPAL;
    double rate = 0;
};

TPlayControl::TPlayControl(IPlayView &View, MessageLoop &Loop, const std::string &DeviceUID)
    : FView(View), FLoop(Loop), DeviceUID(DeviceUID), FCheck(std::make_shared<CheckResult>()),
      FWorker(std::make_unique<dv::SerialWorker>())
{
    // The window's handler turns a TFormatChecked message back into a FormatChecked call on the
    // main thread.
    FWindow = Loop.CreateWindow([this](const Message &M) {
        if (const auto *checked = M.As<TFormatChecked>())
            FormatChecked(checked->Generation);
    });
}

TPlayControl::~TPlayControl()
{
    // The worker goes before the window, so no task is left running that would post to a destroyed
    // window.
    FWorker.reset(); // a check in progress ends first; its answer goes nowhere
    FLoop.DestroyWindow(FWindow);
}

void TPlayControl::Attach(TDVPlayer *Player, TSeekTimer *Timer, TSeekTimer2 *Timer2)
{
    FPlayer = Player;
    FSeekTimer = Timer;
    FSeekTimer2 = Timer2;
    // With no player (detached) the flag is only stored in FWin2KComp; OpenInPlayer and
    // ckWin2KCompClick hand it on later.
    if (FPlayer)
        FPlayer->SetRepeatLast(FWin2KComp);
}

// Frame-rate check ------------------------------------------------------------------------

void TPlayControl::StartFormatCheck(const std::string &FileName)
{
    // Every new check takes a fresh generation; FormatChecked answers only the newest.
    const uint64_t generation = ++FCheckGeneration;
    FCheckWaiting = true;
    // The task copies the shared result slot, the generation, the name and the window handle, so
    // it needs nothing from the control itself.
    FWorker->Post([check = FCheck, generation, FileName, wnd = FWindow] {
        TDVStandard standard = stdPAL;
        double rate = 0;
        bool ok = false;
        bool rateRead = false;
        // An unreadable file plays as PAL.
        ok = logging::GuardBoundary(
                 logging::Category("play"), "checking the frame rate of " + FileName,
                 [&] {
                     // -1 marks "not read": ReadFileVideoFormat leaves Rate untouched when it
                     // cannot read a rate, so rateRead is true only when a rate came back. When
                     // the guard yields no value, ok falls to false.
                     rate = -1;
                     const bool read = ReadFileVideoFormat(FileName, standard, rate);
                     rateRead = rate != -1;
                     return read;
                 },
                 logging::Level::Warning)
                 .value_or(false);
        {
            std::lock_guard l(check->m);
            check->generation = generation;
            check->ok = ok;
            check->rateRead = rateRead;
            // A failed check stores PAL, whatever the reader left in standard.
            check->standard = ok ? standard : stdPAL;
            check->rate = rate;
        }
        // The message only says which generation finished; the answer is read under the lock in
        // FormatChecked.
        PostMessage(wnd, TFormatChecked{generation});
    });
}

void TPlayControl::FormatChecked(uint64_t Generation)
{
    CheckResult r;
    {
        std::lock_guard l(FCheck->m);
        // Two tests: the slot may already hold a newer task's answer, or a newer request
        // (SetPlayFile or SetPlayFileFromConnection) may have raised FCheckGeneration. Example:
        // file A is generation 1, file B generation 2. When A's message arrives after B's task has
        // written the slot, 2 != 1, so A's message is dropped.
        if (FCheck->generation != Generation || Generation != FCheckGeneration)
            return; // an older file's answer
        r.ok = FCheck->ok;
        r.rateRead = FCheck->rateRead;
        r.standard = FCheck->standard;
        r.rate = FCheck->rate;
    }
    FCheckWaiting = false;
    // A rate neither PAL nor NTSC keeps PAL: the file is still opened, and whatever the player
    // makes of it answers through its own "opened", so that a list waiting for it goes on.
    FGraphReady.Standard = r.standard;
    // SwitchToPlay clears the status line; a text it would have cleared is not shown.
    if (!r.ok && r.rateRead && FShowRateText)
        FView.SetStatus(stError, status::UnsupportedFPS(FGraphReady.PlayFile, r.rate));
    // Only a SwitchToPlay that came while the check was running opens the file here.
    if (FOpenWaiting) {
        FOpenWaiting = false;
        OpenInPlayer();
    }
}

// Choosing and opening --------------------------------------------------------------------

void TPlayControl::SetPlayFile(const std::string &FileName, int32_t ConnID)
{
    FGraphReady.PlayFile = FileName;
    FView.ShowPlayFile(FileName);
    FGraphReady.ConnID = ConnID;
    // Resets to the defaults for a file that no connection describes; the check may change the
    // standard later.
    FGraphReady.Standard = stdPAL;
    FGraphReady.TCStart = 0;
    // Arms the unsupported-rate message; SwitchToPlay disarms it when it clears the status line.
    FShowRateText = true;
    FOpenWaiting = false;
    // Clears any pending offer; OpenChosenFile sets it again after this call.
    FOfferAfterOpen.clear();
    StartFormatCheck(FileName);
}

void TPlayControl::SetPlayFileFromConnection(const std::string &DVFile, int32_t ConnID,
                                             TDVStandard Standard, int64_t TCStart)
{
    FGraphReady.PlayFile = DVFile;
    FView.ShowPlayFile(DVFile);
    FGraphReady.ConnID = ConnID;
    FGraphReady.Standard = Standard;
    FGraphReady.TCStart = TCStart;
    // The record's standard stands; an older check may not change it.
    ++FCheckGeneration;
    FCheckWaiting = false;
    FOpenWaiting = false;
    FOfferAfterOpen.clear();
}

void TPlayControl::SwitchToPlay()
{
    // In capture mode a request to play does nothing at all, not even a status change.
    if (CaptureMode && CaptureMode())
        return;
    FView.DisableCaptureButtons();
    FView.SetStatus(stOK, "");
    FShowRateText = false;
    // A prepared capture holds the device: the release is started and the open is left to the
    // capture side, so Mode is not set to opening here.
    if (CapturePrepared && CapturePrepared()) {
        if (ReleaseCaptureForPlay)
            ReleaseCaptureForPlay();
        return;
    }
    FView.SetSpeedBar(0);
    FGraphReady.Mode = gmOpening;
    FView.ShowPlayFile(FGraphReady.PlayFile);
    if (FCheckWaiting) {
        FOpenWaiting = true; // the answer of the frame-rate check opens it
        return;
    }
    OpenInPlayer();
}

void TPlayControl::OpenInPlayer()
{
    // Without a player the request is dropped and Mode stays gmOpening.
    if (!FPlayer)
        return;
    FPlayer->Open(FGraphReady.PlayFile, FGraphReady.Standard, FGraphReady.ConnID,
                  OutputDevice ? OutputDevice() : nullptr, FGraphReady.TCStart);
    // A new file may come with a new terminal, which starts without the flag.
    FPlayer->SetRepeatLast(FWin2KComp);
    if (FSeekTimer)
        FSeekTimer->SetPlayer(FPlayer);
    if (FSeekTimer2)
        FSeekTimer2->SetPlayer(FPlayer);
}

void TPlayControl::OpenChosenFile(const std::string &FileName)
{
    // SetPlayFile clears FOfferAfterOpen, so the offer must be set after it.
    SetPlayFile(FileName, -1);
    // Asked only once the file has opened: a file that cannot play says so first.
    if (!(HasSpecialAVI && HasSpecialAVI(FileName)) && OfferSpecialAVI)
        FOfferAfterOpen = FileName;
    SwitchToPlay();
}

void TPlayControl::buDVStartClick()
{
    std::string name = FGraphReady.PlayFile;
    // With no current file, the file remembered from the last good open is used; an empty name
    // reaches the player too.
    if (name.empty())
        name = RegReadString(reg::General, reg::DVFile, "");
    OpenChosenFile(name);
}

// Player events ---------------------------------------------------------------------------

void TPlayControl::PlayerOpened(int32_t Code, const TDVPlayerFileInfo &Request)
{
    FGraphReady.PlayFile = Request.FileName;
    FGraphReady.Standard = Request.Standard;
    FGraphReady.ConnID = Request.Tag;
    // Only code 0 makes the player ready; every other code closes it, whatever the message shown.
    FGraphReady.Mode = Code == 0 ? gmReady : gmClosed;
    switch (Code) {
    case 0: {
        // The batch lives just for these two writes; the block ends before the status line is set.
        RegBatch batch;
        RegWriteString(reg::General, reg::DeviceUID, DeviceUID);
        RegWriteString(reg::General, reg::DVFile, FGraphReady.PlayFile);
    }
        FView.SetStatus(stOK, ReadyForPlayText);
        if (FView.LockShiftDown())
            FView.ApplyShiftEdit();
        break;
    // Code 2 gets the file-not-exists text, and only when a name exists to show.
    case 2:
        if (!FGraphReady.PlayFile.empty())
            FView.SetStatus(stError, FileNotExistsText + ExtractFileName(FGraphReady.PlayFile));
        break;
    case 33:
        FView.SetStatus(stError, ExtractFileName(FGraphReady.PlayFile) + NotValidDVText);
        break;
    case TERM_FILE_IS_FOLDER:
        FView.SetStatus(stError, ExtractFileName(FGraphReady.PlayFile) + IsFolderText);
        break;
    case TERM_FILE_IS_PIPE:
        FView.SetStatus(stError, ExtractFileName(FGraphReady.PlayFile) + IsPipeText);
        break;
    case TERM_FILE_IS_DEVICE:
        FView.SetStatus(stError, ExtractFileName(FGraphReady.PlayFile) + IsDeviceText);
        break;
    default:
        FView.SetStatus(stError, UnknownErrorText);
        break;
    }
    // The AVI status image follows success alone, and the shift, connection and command-list hooks
    // below run for every code.
    FView.SetStatusImage(Code == 0, siDVAVI);
    FView.LockShiftForConnection(Code, Request);
    FView.ResumeCmdList();
    // A chosen file is offered its special AVI once it plays, not after a failure.
    const std::string offer = std::exchange(FOfferAfterOpen, std::string());
    // The offer is taken out on every answer, so a failed open drops it. It is made only for the
    // same file that was chosen.
    if (Code == 0 && !offer.empty() && offer == Request.FileName && OfferSpecialAVI)
        OfferSpecialAVI(offer);
}

void TPlayControl::PlayerClosed()
{
    FView.AfterPlayerRelease();
}

void TPlayControl::PlayerOutputState(int32_t Code)
{
    FView.SetStatusImage(Code == 0, siDVDevice);
    // The device is remembered only when the output came up.
    if (Code == 0)
        RegWriteString(reg::General, reg::DeviceUID, DeviceUID);
}

// Buttons ---------------------------------------------------------------------------------

void TPlayControl::buPlayClick()
{
    if (IsPlayerReady())
        FView.SetSpeedBar(SpeedPlay);
}

void TPlayControl::buPauseClick()
{
    if (IsPlayerReady())
        FView.SetSpeedBar(0);
}

void TPlayControl::buSeekFirstClick()
{
    if (IsPlayerReady() && FPlayer)
        FPlayer->SeekFirst();
}

void TPlayControl::buSeekLastClick()
{
    if (IsPlayerReady() && FPlayer)
        FPlayer->SeekLast();
}

void TPlayControl::buStepPrivClick()
{
    if (!IsPlayerReady() || !FPlayer)
        return;
    FView.SetSpeedBar(0);
    FPlayer->StepPrev();
}

void TPlayControl::buStepNextClick()
{
    if (!IsPlayerReady() || !FPlayer)
        return;
    FView.SetSpeedBar(0);
    FPlayer->StepNext();
}

void TPlayControl::buChangePlayDirClick()
{
    // Reverses the shuttle; for example 12 becomes -12, and at 0 nothing changes.
    FView.SetSpeedBar(-FView.SpeedBarPosition());
}

// Speed bar -------------------------------------------------------------------------------

void TPlayControl::SetTimerSpeed(int Speed)
{
    // Exactly the play speed (10) runs on FSeekTimer2; every other speed, 0 included, goes to
    // FSeekTimer.
    if (Speed == SpeedPlay) {
        if (FSeekTimer2)
            FSeekTimer2->SetSpeed(Speed);
    } else if (FSeekTimer) {
        FSeekTimer->SetSpeed(Speed);
    }
}

void TPlayControl::StopTimers()
{
    if (FSeekTimer)
        FSeekTimer->Stop();
    if (FSeekTimer2)
        FSeekTimer2->Stop();
}

void TPlayControl::tbSpeed_Change(int Position)
{
    // The same position twice is ignored. The tag is still stored when the player is not ready, so
    // a later change is compared with it.
    if (Position == FSpeedTag)
        return;
    FSpeedTag = Position;
    FStoppedAtEnd = false;
    if (!IsPlayerReady())
        return;
    // Both timers stop first, so only the one chosen for the new speed runs afterwards.
    StopTimers();
    SetTimerSpeed(Position);
}

void TPlayControl::PlayerPosition(int64_t Position)
{
    // Speed 0 means nothing runs, so no end check is needed.
    if (!IsPlayerReady() || !FPlayer || FSpeedTag == 0)
        return;
    // At the end of the file in the shuttle's direction the timers have nothing left to step:
    // they stop, so that an idle program does no periodic work. The bar keeps its speed, and
    // the timers go on once the picture is moved away from that end.
    const bool atEnd = FSpeedTag > 0 ? FPlayer->GetFraction(1, Position) >= 1 : Position <= 0;
    // Acts only on a change of atEnd, so repeated reports at the end do not keep stopping the
    // timers.
    if (atEnd && !FStoppedAtEnd) {
        FStoppedAtEnd = true;
        StopTimers();
    } else if (!atEnd && FStoppedAtEnd && !FHeldByBar) {
        FStoppedAtEnd = false;
        SetTimerSpeed(FSpeedTag);
    }
}

void TPlayControl::tbSpeed_EndOfChange()
{
    // Releasing the speed bar returns it to 0 only when "stop when release" is checked.
    if (FView.StopWhenRelease())
        FView.SetSpeedBar(0);
}

void TPlayControl::ckStopWhenReleaseClick()
{
    // Checking the box applies the rule at once to a bar already left running.
    tbSpeed_EndOfChange();
}

bool TPlayControl::tbSpeedKeyDown(TBKey Key)
{
    // Up and Down stop the shuttle and are swallowed; the speed bar gets no other key.
    if (Key != TBKey::Up && Key != TBKey::Down)
        return false;
    FView.SetSpeedBar(0);
    return true;
}

bool TPlayControl::FormKeyDown(TSpeedKey Key, TKeyModifiers Mods)
{
    // Disabled play controls, such as during a shift lock, turn off the speed keys too.
    if (!FView.PlayCtrlsEnabled())
        return false;
    int speed = 0;
    if (!SpeedPreset(Key, Mods, speed))
        return false;
    FView.SetSpeedBar(speed);
    return true;
}

void TPlayControl::FormKeyUp(TSpeedKey Key, TKeyModifiers Mods)
{
    int speed = 0;
    // The key-up side does not check whether the controls are enabled; it stops only on a key that
    // makes a preset.
    if (SpeedPreset(Key, Mods, speed) && FView.StopWhenRelease())
        FView.SetSpeedBar(0);
}

// Position bar ----------------------------------------------------------------------------

void TPlayControl::TBChanging()
{
    if (!IsPlayerReady() || !FPlayer)
        return;
    const int pos = FView.PositionBarPosition();
    // FLastTBPosition keeps one bar position from seeking twice.
    if (pos == FLastTBPosition)
        return;
    FLastTBPosition = pos;
    // The seek passes the bar position out of TBMax, for example 200 of 400.
    FPlayer->SeekFraction(pos, TBMax);
}

void TPlayControl::TBBegOfChange()
{
    if (!IsPlayerReady())
        return;
    FHeldByBar = true;
    // Holds whichever timer SetTimerSpeed chose for the current bar speed.
    if (FView.SpeedBarPosition() == SpeedPlay) {
        if (FSeekTimer2)
            FSeekTimer2->SetSpeed(0);
    } else if (FSeekTimer) {
        FSeekTimer->SetSpeed(0);
    }
}

void TPlayControl::TBEndOfChange()
{
    FHeldByBar = false;
    FStoppedAtEnd = false;
    // Restarts from the bar's current speed; FStoppedAtEnd was cleared so PlayerPosition can stop
    // again at an end.
    if (IsPlayerReady())
        SetTimerSpeed(FView.SpeedBarPosition());
}

bool TPlayControl::TBKeyDown(TBKey Key)
{
    const int pos = FView.PositionBarPosition();
    switch (Key) {
    case TBKey::PageUp:
        // Example: at 10, PageUp gives max(0, 10 - 25) = 0; PageDown at 390 gives min(400, 415) =
        // 400.
        FView.SetPositionBar(std::max(0, pos - TBPageSize));
        TBChanging();
        return true;
    case TBKey::PageDown:
        FView.SetPositionBar(std::min(TBMax, pos + TBPageSize));
        TBChanging();
        return true;
    case TBKey::Home:
        FView.SetPositionBar(0);
        TBChanging();
        return true;
    case TBKey::End:
        FView.SetPositionBar(TBMax);
        TBChanging();
        return true;
    case TBKey::Left:
        buStepPrivClick();
        return true;
    case TBKey::Right:
        buStepNextClick();
        return true;
    // Swallowed with no effect, so the bar does not move itself.
    case TBKey::Up:
    case TBKey::Down:
        return true;
    case TBKey::Other:
        break;
    }
    return false;
}

void TPlayControl::miVK_RIGHTClick(int Tag)
{
    // Tag holds a TBKey code (33 to 40); the shortcut works only while the AVI page button is down
    // and the controls are enabled.
    if (FView.AVIControlDown() && FView.PlayCtrlsEnabled())
        TBKeyDown(TBKey(Tag));
}

int TPlayControl::PositionToBar(int64_t Position)
{
    // Clamped to 0 to TBMax; without a player the bar stands at 0.
    return FPlayer ? std::clamp(int(FPlayer->GetFraction(TBMax, Position)), 0, TBMax) : 0;
}

void TPlayControl::ckWin2KCompClick(bool Checked)
{
    // Stored so that a later open passes the flag on as well (see OpenInPlayer).
    FWin2KComp = Checked;
    if (FPlayer)
        FPlayer->SetRepeatLast(Checked);
}

} // namespace orvane

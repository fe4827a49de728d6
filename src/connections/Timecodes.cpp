/*
 * Keeps the DV, Ext and Shift times and recomputes the Shift from DV and Ext while unlocked. It
 * turns edit texts, keys, clicks and the Lock Shift button into Shift changes, player seeks and
 * view refreshes. Setting a time and showing it are separate steps: SetTimecode changes state and
 * may seek, while UpdateTimecodeDisplays writes the widgets through the view.
 */
#include "connections/Timecodes.h"

#include "connections/LinkedProjectFile.h"
#include "connections/TimeArith.h"
#include "connections/TimecodeEdit.h"
#include "engine/unOrvane_DSF_Util.h"

namespace orvane {

TTimecodes::TTimecodes(ISyncPlayer &Player, ITimecodeView &View, TLinkedProjectFile &LinkedProject)
    : FPlayer(Player), FView(View), FLinkedProject(LinkedProject)
{
}

void TTimecodes::FollowShift()
{
    // Example: DV 1000 and Ext 400 give a Shift of 600; while locked the Shift stays.
    if (!FLocked)
        ShiftTime = TimeSub(DVTime, ExtTime);
}

void TTimecodes::SetTimecode(TTimecodeKind Kind, RefTime Time)
{
    switch (Kind) {
    case tcDV:
        DVTime = Time;
        FollowShift();
        break;
    case tcExt:
        ExtTime = Time;
        FollowShift();
        break;
    case tcShift:
        ShiftTime = Time;
        // Setting the Shift moves the player to Ext + Shift, skipped when the player is not ready
        // or already there; the lock is not consulted.
        if (FPlayer.IsPlayerReady() && FPlayer.GetPosition() != TimeAdd(ExtTime, ShiftTime))
            FPlayer.Seek(kSeekAbsolute, TimeAdd(ExtTime, ShiftTime));
        break;
    default:
        break;
    }
}

void TTimecodes::SetExtTime(RefTime Time)
{
    SetTimecode(tcExt, Time);
    UpdateTimecodeDisplays(tcExt);
}

std::string TTimecodes::TimecodeText(TTimecodeKind Kind) const
{
    const RefTime time = Kind == tcDV ? DVTime : Kind == tcExt ? ExtTime : ShiftTime;
    return TimecodeEditText(FPlayer.PlayStandard(), time);
}

void TTimecodes::UpdateTimecodeDisplays(TTimecodeKind Kind)
{
    switch (Kind) {
    case tcDV:
        FView.ShowTimecode(tcDV);
        FView.ShowPositionBar(DVTime);
        // Unlocked, a DV or Ext change also changed the Shift, so its edit is refreshed too;
        // locked, the Shift cannot have moved.
        if (!FLocked)
            FView.ShowTimecode(tcShift);
        FView.ShowTimecode(tcExt);
        break;
    case tcExt:
        FView.ShowTimecode(tcExt);
        if (!FLocked)
            FView.ShowTimecode(tcShift);
        break;
    case tcShift:
        FView.ShowTimecode(tcShift);
        break;
    default:
        break;
    }
}

void TTimecodes::WMUpdateTimecode(const TUpdateTimecode &Update)
{
    if (Update.Kind >= 0 && Update.Kind <= tcShift)
        UpdateTimecodeDisplays(static_cast<TTimecodeKind>(Update.Kind));
}

void TTimecodes::ApplyShiftFromEdit(const std::string &Text)
{
    const TDVStandard standard = FPlayer.PlayStandard();
    RefTime shift = 0;
    try {
        // A shift is a distance between frame starts.
        shift = RoundToFrameStart(TimecodeStrToRefTime(Text, standard), standard);
    } catch (const EConvertError &) {
        // A text that does not convert gives a Shift of 0, which is still applied and shown.
        shift = 0;
    }
    SetTimecode(tcShift, shift);
    UpdateTimecodeDisplays(tcShift);
}

void TTimecodes::SetShift(bool Lock, RefTime Time)
{
    SetTimecode(tcShift, Time);
    UpdateTimecodeDisplays(tcShift);
    // Not a user click, so the lock changes without applying an edit text or storing the Shift.
    buLockShiftClick(false, Lock, {});
}

void TTimecodes::ApplyDVTimecodeFromEdit(const std::string &Text)
{
    if (!FPlayer.IsPlayerReady())
        return;
    int32_t h = 0, m = 0, s = 0, f = 0;
    if (!TimecodeEditFields(Text, h, m, s, f))
        return;
    FPlayer.SeekTimecode(h, m, s, f);
    // The DV time here is still the one from before the seek, since the player's new position
    // arrives later by message.
    ShiftTime = TimeSub(DVTime, ExtTime);
    FView.ShowTimecode(tcShift);
}

void TTimecodes::buLockShiftClick(bool UserClick, bool Down, const std::string &ShiftEditText)
{
    FLocked = Down;
    FView.ShowShiftLock(Down);
    // Programmatic calls stop here, after the state and the button.
    if (!UserClick)
        return;
    if (FPlayer.IsPlayerReady())
        FView.StopShuttle();
    if (Down) {
        ApplyShiftFromEdit(ShiftEditText);
        FLinkedProject.SaveShiftForFile("", ShiftEditText);
    }
}

bool TTimecodes::edTimeCodeShiftKeyDown(TEditKey Key, const std::string &Text)
{
    switch (Key) {
    case TEditKey::Escape:
        // Escape leaves the edit and rewrites it from the stored time, dropping what was typed.
        FView.LeaveEdit();
        FView.ShowTimecode(tcShift);
        return true;
    case TEditKey::Enter:
        ApplyShiftFromEdit(Text);
        FView.LeaveEdit();
        return true;
    default:
        return false;
    }
}

bool TTimecodes::edTimeCodeDVKeyDown(TEditKey Key, const std::string &Text)
{
    switch (Key) {
    case TEditKey::Escape:
        FView.LeaveEdit();
        FView.ShowTimecode(tcDV);
        return true;
    case TEditKey::Enter:
        ApplyDVTimecodeFromEdit(Text);
        FView.LeaveEdit();
        return true;
    default:
        return false;
    }
}

void TTimecodes::WMMouseActivate(const TMouseActivate &Hit)
{
    bool dvFocused = Hit.DVEditFocused;
    if (Hit.ShiftEditFocused && !Hit.CursorInShiftEdit && !Hit.CursorInLockShift) {
        ApplyShiftFromEdit(Hit.ShiftEditText);
        FView.LeaveEdit();
        dvFocused = false; // one control has the focus; it has just left
    }
    if (dvFocused && !Hit.CursorInDVEdit) {
        ApplyDVTimecodeFromEdit(Hit.DVEditText);
        FView.LeaveEdit();
    }
}

} // namespace orvane

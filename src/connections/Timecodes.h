// The main window's three times: the DV time (where the player stands in the DV file), the Ext
// time (where the selected connection's editor stands) and the Shift between them. While the
// Shift is unlocked it follows DV - Ext; locked, it stays, the sync engine drives the player to
// Ext + Shift, and the Shift is stored in the DV file's linked project file.
//
// The window owns one TTimecodes and forwards its edits, keys and the Lock Shift button to it;
// the widgets are reached through ITimecodeView. The connection records and list reach the
// Shift lock and the Ext time through IShiftExtTimecodes. Main thread only.
#pragma once

#include "connections/ConnectionParts.h"
#include "connections/SyncPlayer.h"
#include "engine/WindowMessages.h"
#include "platform/desktop/message_loop.h"

#include <cstdint>
#include <string>

namespace orvane {

class TLinkedProjectFile;

using TTimecodeKind = uint8_t;
inline constexpr TTimecodeKind tcDV = 0;
inline constexpr TTimecodeKind tcExt = 1;
inline constexpr TTimecodeKind tcShift = 2;

// The widgets of the three times, implemented by the main window.
class ITimecodeView {
public:
    // Writes TimecodeText(Kind) into the kind's edit and repaints it; the Shift edit is left
    // alone while it has the focus, so that the user's typing is not overwritten.
    virtual void ShowTimecode(TTimecodeKind Kind) = 0;
    // Moves the position bar to the DV time, unless the user holds it with the mouse.
    virtual void ShowPositionBar(RefTime DVTime) = 0;
    // The Lock Shift button down (locked) or up, its glyph, and the play controls, DV and Shift
    // panels enabled exactly while unlocked.
    virtual void ShowShiftLock(bool Locked) = 0;
    // Sets the shuttle control to 0 (stop).
    virtual void StopShuttle() = 0;
    // The focus leaves the edit being typed in; the window has no focused control then.
    virtual void LeaveEdit() = 0;

protected:
    ~ITimecodeView() = default;
};

enum class TEditKey { Escape, Enter, Other };

// Where a mouse press that activates the main window fell, for the commit-by-click rule.
struct TMouseActivate {
    bool ShiftEditFocused = false;
    bool CursorInShiftEdit = false;
    bool CursorInLockShift = false;
    bool DVEditFocused = false;
    bool CursorInDVEdit = false;
    std::string ShiftEditText;
    std::string DVEditText;
};

class TTimecodes : public IShiftExtTimecodes {
public:
    TTimecodes(ISyncPlayer &Player, ITimecodeView &View, TLinkedProjectFile &LinkedProject);

    RefTime DVTime = 0;
    RefTime ExtTime = 0;
    RefTime ShiftTime = 0;
    bool ShiftLocked() const { return FLocked; }

    // IShiftExtTimecodes: programmatic changes, as the connections make them.
    bool IsShiftLocked() override { return FLocked; }
    void UnlockShift() override { buLockShiftClick(false, false, {}); }
    void LockShiftAt(RefTime Time) override { SetShift(true, Time); }
    // While locked the Shift edit cannot be typed in, so it holds the Shift's own text.
    void ApplyShiftFromEdit() override { ApplyShiftFromEdit(TimecodeText(tcShift)); }
    void SetExtTime(RefTime Time) override;

    void SetTimecode(TTimecodeKind Kind, RefTime Time);
    // The edit text of a time: the signed 12-character form in the play state's standard.
    std::string TimecodeText(TTimecodeKind Kind) const;
    void UpdateTimecodeDisplays(TTimecodeKind Kind);
    // WM_UPDATETIMECODE: a kind that is none of ours is ignored.
    void WMUpdateTimecode(const TUpdateTimecode &Update);

    // The Shift from the Shift edit's text; a text that does not read gives 0.
    void ApplyShiftFromEdit(const std::string &Text);
    // Sets the Shift and locks or unlocks it without storing it (a connection's file opened).
    void SetShift(bool Lock, RefTime Time);
    // Seeks the player to the DV edit's timecode; only while the play state is ready.
    void ApplyDVTimecodeFromEdit(const std::string &Text);

    // The Lock Shift button: Down is its new state. A user click stops the shuttle and, when
    // it locks, applies the Shift edit's text and stores it for the Ext connection's DV file.
    void buLockShiftClick(bool UserClick, bool Down, const std::string &ShiftEditText);

    // Keys of the Shift edit and of the DV (and Ext) edit; true when the key is swallowed.
    bool edTimeCodeShiftKeyDown(TEditKey Key, const std::string &Text);
    bool edTimeCodeDVKeyDown(TEditKey Key, const std::string &Text);
    // A click outside a focused edit commits it (not a click on Lock Shift for the Shift edit:
    // the button's own handler applies the Shift).
    void WMMouseActivate(const TMouseActivate &Hit);

private:
    void FollowShift();

    ISyncPlayer &FPlayer;
    ITimecodeView &FView;
    TLinkedProjectFile &FLinkedProject;
    bool FLocked = false;
};

} // namespace orvane

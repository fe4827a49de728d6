// The DV, Ext and Shift timecode edits with the Lock Shift button, under the pages. The panel
// shows what the window's timecode view (ITimecodeView, with the play controls) hands it and
// forwards its edits' keys, a click elsewhere that commits an edit, and the button's clicks to
// the timecodes (TTimecodes), which hold every rule.
#pragma once

#include "connections/Timecodes.h"

#include <QFrame>
#include <QIcon>

class QLineEdit;
class QToolButton;

namespace orvane {

class TTimecodePanel : public QFrame {
public:
    explicit TTimecodePanel(QWidget *Parent = nullptr);
    ~TTimecodePanel() override;

    // The timecodes the edits forward to; the panel shows them from now on. Unbind before the
    // timecodes go.
    void Bind(TTimecodes &Timecodes);
    void Unbind() { FTimecodes = nullptr; }

    // The timecode view's parts of the edits: a time's text, the button with the DV and Shift
    // panels enabled only while unlocked, the focus leaving the edits.
    void ShowTimecode(TTimecodeKind Kind);
    void ShowShiftLock(bool Locked);
    void LeaveEdit();

    QFrame *paTimeCodeDV = nullptr;
    QFrame *paTimeCodeExt = nullptr;
    QFrame *paTimeCodeShift = nullptr;
    QLineEdit *edTimeCodeDV = nullptr;
    QLineEdit *edTimeCodeExt = nullptr;
    QLineEdit *edTimeCodeShift = nullptr;
    QToolButton *buLockShift = nullptr;

    // The images of the button's glyph (Index 2 locked, 3 unlocked): from the desktop's icon
    // theme where it has them, else a padlock drawn in Ink.
    static QIcon imList(int Index, const QColor &Ink);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    QLineEdit *MakeEdit(const QString &Label, const QString &Name, QFrame *&Panel);
    void ShowEditing(QLineEdit *Edit, bool Editing);
    void MouseActivate(const QPoint &GlobalPos);

    TTimecodes *FTimecodes = nullptr;
    QIcon FLockedGlyph;
    QIcon FUnlockedGlyph;
};

} // namespace orvane

// The DV, Ext and Shift timecode edits with the Lock Shift button, under the pages. The panel
// is the connections' timecode view (ITimecodeView) and forwards its edits' keys, a click
// elsewhere that commits an edit, and the button's clicks to the timecodes (TTimecodes),
// which hold every rule. The position bar and the shuttle belong to the play controls, which
// the panel does not have: those two requests are left to them.
#pragma once

#include "connections/Timecodes.h"

#include <QFrame>

class QLineEdit;
class QToolButton;

namespace orvane {

class TTimecodePanel : public QFrame, public ITimecodeView {
public:
    explicit TTimecodePanel(QWidget *Parent = nullptr);
    ~TTimecodePanel() override;

    // The timecodes the edits forward to; the panel shows them from now on. Unbind before the
    // timecodes go.
    void Bind(TTimecodes &Timecodes);
    void Unbind() { FTimecodes = nullptr; }

    // ITimecodeView
    void ShowTimecode(TTimecodeKind Kind) override;
    void ShowPositionBar(RefTime DVTime) override {}
    void ShowShiftLock(bool Locked) override;
    void StopShuttle() override {}
    void LeaveEdit() override;

    QFrame *paTimeCodeDV = nullptr;
    QFrame *paTimeCodeExt = nullptr;
    QFrame *paTimeCodeShift = nullptr;
    QLineEdit *edTimeCodeDV = nullptr;
    QLineEdit *edTimeCodeExt = nullptr;
    QLineEdit *edTimeCodeShift = nullptr;
    QToolButton *buLockShift = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QLineEdit *MakeEdit(const QString &Label, const QString &Name, QFrame *&Panel);
    void ShowEditing(QLineEdit *Edit, bool Editing);
    void MouseActivate(const QPoint &GlobalPos);

    TTimecodes *FTimecodes = nullptr;
};

} // namespace orvane

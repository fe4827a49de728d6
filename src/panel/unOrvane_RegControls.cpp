/*
 * Moves the main window's option controls to and from the settings store under General, one value
 * per control, named after the control and its kind. Each Load routine reads the stored value,
 * using the control's present state as the default. It sets that value while the control's signals
 * are blocked and, with FireEvent, emits the control's change signal once itself. Each Save
 * routine writes the present state back. TOptionControlsQt finds a row's control by object name
 * below its root, dispatches on the row's kind to these routines, and fires the handler on every
 * load.
 */
#include "panel/unOrvane_RegControls.h"

#include "panel/RadioGroup.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cmath>
#include <limits>

namespace orvane {

namespace {

// E.g. a spin box named edSyncOffset gives edSyncOffset_Value; the name comes from the widget
// object, so a renamed widget reads and writes a different value.
std::string ValueName(const QObject *Control, reg::ControlKind Kind)
{
    return reg::ControlValueName(Control->objectName().toStdString(), Kind);
}

// Shared by check boxes, radio buttons and latching buttons; Kind only picks the suffix, _Checked
// or _Down, since all three store a Boolean dword.
void LoadButton(QAbstractButton *Control, bool FireEvent, reg::ControlKind Kind)
{
    const bool v = RegReadBool(reg::General, ValueName(Control, Kind), Control->isChecked());
    {
        // The blocker's scope ends before the emit below, so setChecked raises no signal of its
        // own and the handler runs only through that one emit.
        const QSignalBlocker block(Control);
        Control->setChecked(v);
    }
    if (FireEvent)
        emit Control->clicked(Control->isChecked());
}

void SaveButton(QAbstractButton *Control, reg::ControlKind Kind)
{
    RegWriteBool(reg::General, ValueName(Control, Kind), Control->isChecked());
}

// NaN gives 0; any other value is rounded half away from zero and clamped to int, e.g. 2.5 gives
// 3, -2.5 gives -3 and 1e12 gives the int maximum, so the cast never overflows.
int RoundToInt(double Value)
{
    if (!(Value == Value))
        return 0;
    const double r = std::round(Value);
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(r);
}

} // namespace

void LoadCheckBox(QAbstractButton *Control, bool FireEvent)
{
    LoadButton(Control, FireEvent, reg::ControlKind::CheckBox);
}
void SaveCheckBox(QAbstractButton *Control)
{
    SaveButton(Control, reg::ControlKind::CheckBox);
}
void LoadRadioButton(QAbstractButton *Control, bool FireEvent)
{
    LoadButton(Control, FireEvent, reg::ControlKind::RadioButton);
}
void SaveRadioButton(QAbstractButton *Control)
{
    SaveButton(Control, reg::ControlKind::RadioButton);
}
void LoadSpeedButton(QAbstractButton *Control, bool FireEvent)
{
    LoadButton(Control, FireEvent, reg::ControlKind::SpeedButton);
}
void SaveSpeedButton(QAbstractButton *Control)
{
    SaveButton(Control, reg::ControlKind::SpeedButton);
}

void LoadRxSpinEdit(QSpinBox *Control, bool FireEvent)
{
    const double v = RegReadFloat(reg::General, ValueName(Control, reg::ControlKind::SpinEdit),
                                  Control->value());
    {
        const QSignalBlocker block(Control);
        // setValue then keeps the rounded number within the spin box's own range.
        Control->setValue(RoundToInt(v));
    }
    if (FireEvent)
        emit Control->valueChanged(Control->value());
}

void SaveRxSpinEdit(QSpinBox *Control)
{
    // The integer is stored as an 8-byte float, the form both LoadRxSpinEdit overloads read, so a
    // value saved by one spin box type loads into the other.
    RegWriteFloat(reg::General, ValueName(Control, reg::ControlKind::SpinEdit), Control->value());
}

void LoadRxSpinEdit(QDoubleSpinBox *Control, bool FireEvent)
{
    const double v = RegReadFloat(reg::General, ValueName(Control, reg::ControlKind::SpinEdit),
                                  Control->value());
    {
        const QSignalBlocker block(Control);
        Control->setValue(v);
    }
    if (FireEvent)
        emit Control->valueChanged(Control->value());
}

void SaveRxSpinEdit(QDoubleSpinBox *Control)
{
    RegWriteFloat(reg::General, ValueName(Control, reg::ControlKind::SpinEdit), Control->value());
}

void LoadComboBox(QComboBox *Control, bool FireEvent)
{
    // The default is the current index, which is -1 when nothing is chosen; a stored -1 loads back
    // as no choice.
    const int v = RegReadInteger(reg::General, ValueName(Control, reg::ControlKind::ComboBox),
                                 Control->currentIndex());
    {
        const QSignalBlocker block(Control);
        // An index past the items clears the choice, as -1 does.
        Control->setCurrentIndex(v >= 0 && v < Control->count() ? v : -1);
    }
    if (FireEvent)
        emit Control->currentIndexChanged(Control->currentIndex());
}

void SaveComboBox(QComboBox *Control)
{
    RegWriteInteger(reg::General, ValueName(Control, reg::ControlKind::ComboBox),
                    Control->currentIndex());
}

void LoadEdit(QLineEdit *Control, bool FireEvent)
{
    const std::string v = RegReadString(reg::General, ValueName(Control, reg::ControlKind::Edit),
                                        Control->text().toStdString());
    {
        const QSignalBlocker block(Control);
        Control->setText(QString::fromStdString(v));
    }
    if (FireEvent)
        emit Control->textChanged(Control->text());
}

void SaveEdit(QLineEdit *Control)
{
    RegWriteString(reg::General, ValueName(Control, reg::ControlKind::Edit),
                   Control->text().toStdString());
}

void LoadRadioGroup(TRadioGroup *Control, bool FireEvent)
{
    const int v = RegReadInteger(reg::General, ValueName(Control, reg::ControlKind::RadioGroup),
                                 Control->ItemIndex());
    Control->SetItemIndex(v);
    if (FireEvent)
        emit Control->OnClick();
}

void SaveRadioGroup(TRadioGroup *Control)
{
    RegWriteInteger(reg::General, ValueName(Control, reg::ControlKind::RadioGroup),
                    Control->ItemIndex());
}

// findChild searches every descendant of Root and returns the first object of that name; the row's
// name is a string_view that need not end in a null, so it is passed with its size.
QWidget *TOptionControlsQt::Find(const reg::OptionControl &Control) const
{
    return Root->findChild<QWidget *>(
        QString::fromUtf8(Control.Name.data(), qsizetype(Control.Name.size())));
}

// Every load fires the handler. A missing widget, or one whose class does not fit the row's kind,
// is skipped without any message.
void TOptionControlsQt::LoadControl(const reg::OptionControl &Control)
{
    QWidget *w = Find(Control);
    if (!w)
        return;
    using K = reg::ControlKind;
    switch (Control.Kind) {
    case K::CheckBox:
    case K::RadioButton:
    case K::SpeedButton:
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            LoadButton(b, true, Control.Kind);
        break;
    case K::SpinEdit:
        if (auto *s = qobject_cast<QSpinBox *>(w))
            LoadRxSpinEdit(s, true);
        else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
            LoadRxSpinEdit(d, true);
        break;
    case K::ComboBox:
        if (auto *c = qobject_cast<QComboBox *>(w))
            LoadComboBox(c, true);
        break;
    case K::Edit:
        if (auto *e = qobject_cast<QLineEdit *>(w))
            LoadEdit(e, true);
        break;
    case K::RadioGroup:
        if (auto *g = qobject_cast<TRadioGroup *>(w))
            LoadRadioGroup(g, true);
        break;
    }
}

// Uses the same lookup and kind checks as LoadControl, so a row skipped on load is also skipped on
// save and keeps its stored value.
void TOptionControlsQt::SaveControl(const reg::OptionControl &Control)
{
    QWidget *w = Find(Control);
    if (!w)
        return;
    using K = reg::ControlKind;
    switch (Control.Kind) {
    case K::CheckBox:
    case K::RadioButton:
    case K::SpeedButton:
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            SaveButton(b, Control.Kind);
        break;
    case K::SpinEdit:
        if (auto *s = qobject_cast<QSpinBox *>(w))
            SaveRxSpinEdit(s);
        else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
            SaveRxSpinEdit(d);
        break;
    case K::ComboBox:
        if (auto *c = qobject_cast<QComboBox *>(w))
            SaveComboBox(c);
        break;
    case K::Edit:
        if (auto *e = qobject_cast<QLineEdit *>(w))
            SaveEdit(e);
        break;
    case K::RadioGroup:
        if (auto *g = qobject_cast<TRadioGroup *>(w))
            SaveRadioGroup(g);
        break;
    }
}

} // namespace orvane

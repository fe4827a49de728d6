/*
 * Reads and writes single option controls under General through the RegRead/RegWrite helpers. Each
 * value is keyed by the control's objectName and its kind, and each load ends with the control's
 * handler signal. TOptionBindings ties controls to rows of reg::OptionControls by name.
 * BindControl checks the name, the kind and a second binding, keeps the control in FControls at
 * the row's index, and quietly sets the row's default. LoadControl and SaveControl then dispatch
 * on the row's kind to the per-kind functions. A row must be bound before it is loaded, because
 * LoadControl skips an unbound row without a word.
 */
#include "panel/OptionBindings.h"

#include "panel/RadioGroup.h"

#include "platform/logging/log.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>
#include <limits>
#include <type_traits>

namespace orvane {

namespace {

std::string ValueName(const QObject *Control, reg::ControlKind Kind)
{
    return reg::ControlValueName(Control->objectName().toStdString(), Kind);
}

void LoadButton(QAbstractButton *Control, bool FireEvent, reg::ControlKind Kind)
{
    // The control's current state is the fallback, so when no value is stored the control keeps
    // its state.
    const bool v = RegReadBool(reg::General, ValueName(Control, Kind), Control->isChecked());
    {
        // The blocker holds only inside this block. Setting the value emits nothing, and the
        // single emit after it runs the handler exactly once, even when the value did not change.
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

int RoundToInt(double Value)
{
    // NaN is the only value unequal to itself; it becomes 0.
    if (!(Value == Value))
        return 0;
    const double r = std::round(Value);
    // Clamping before the cast keeps out-of-range values defined. For example, 3e10 gives INT_MAX,
    // and std::round takes 2.5 to 3 and -2.5 to -3.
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

// Both spin edits keep their value as a float; a whole-number edit rounds it.
template <class SpinBox> void LoadSpinEdit(SpinBox *Control, bool FireEvent)
{
    // The spin box's current value, as a double, is the default when nothing is stored.
    const double v = RegReadFloat(reg::General, ValueName(Control, reg::ControlKind::SpinEdit),
                                  Control->value());
    {
        const QSignalBlocker block(Control);
        // An integer spin box rounds the stored float, so 4.6 becomes 5. A double spin box takes
        // the value as read; Qt clamps either one to the box's range.
        if constexpr (std::is_same_v<SpinBox, QSpinBox>)
            Control->setValue(RoundToInt(v));
        else
            Control->setValue(v);
    }
    if (FireEvent)
        emit Control->valueChanged(Control->value());
}

template <class SpinBox> void SaveSpinEdit(SpinBox *Control)
{
    // Integer spin boxes are written as floats too, so both kinds share one stored format.
    RegWriteFloat(reg::General, ValueName(Control, reg::ControlKind::SpinEdit), Control->value());
}

void LoadRxSpinEdit(QSpinBox *Control, bool FireEvent)
{
    LoadSpinEdit(Control, FireEvent);
}
void SaveRxSpinEdit(QSpinBox *Control)
{
    SaveSpinEdit(Control);
}
void LoadRxSpinEdit(QDoubleSpinBox *Control, bool FireEvent)
{
    LoadSpinEdit(Control, FireEvent);
}
void SaveRxSpinEdit(QDoubleSpinBox *Control)
{
    SaveSpinEdit(Control);
}

void LoadComboBox(QComboBox *Control, bool FireEvent)
{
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
    // The stored index is passed as read, and OnClick is emitted whether or not it changed, as in
    // the other loads.
    Control->SetItemIndex(v);
    if (FireEvent)
        emit Control->OnClick();
}

void SaveRadioGroup(TRadioGroup *Control)
{
    RegWriteInteger(reg::General, ValueName(Control, reg::ControlKind::RadioGroup),
                    Control->ItemIndex());
}

namespace {

const logging::Category Log("settings");

std::string Quoted(std::string_view Name)
{
    return "\"" + std::string(Name) + "\"";
}

// The widget class a row's kind is stored from.
bool IsOfKind(QWidget *W, reg::ControlKind Kind)
{
    using K = reg::ControlKind;
    // The kind is checked with qobject_cast, so a subclass of the named class also matches.
    // SpinEdit accepts either spin box class.
    switch (Kind) {
    case K::CheckBox:
        return qobject_cast<QCheckBox *>(W) != nullptr;
    case K::RadioButton:
        return qobject_cast<QRadioButton *>(W) != nullptr;
    case K::SpeedButton:
        return qobject_cast<QToolButton *>(W) != nullptr;
    case K::SpinEdit:
        return qobject_cast<QSpinBox *>(W) || qobject_cast<QDoubleSpinBox *>(W);
    case K::ComboBox:
        return qobject_cast<QComboBox *>(W) != nullptr;
    case K::Edit:
        return qobject_cast<QLineEdit *>(W) != nullptr;
    case K::RadioGroup:
        return qobject_cast<TRadioGroup *>(W) != nullptr;
    }
    // This is reached only for a Kind value outside the enumerators.
    return false;
}

// The state the window is built with, quietly: nothing has been loaded yet.
void SetDefault(QWidget *W, const reg::OptionControl &Row)
{
    // Signals stay blocked for the whole function, so no handler sees the design state.
    const QSignalBlocker block(W);
    using K = reg::ControlKind;
    switch (Row.Kind) {
    case K::CheckBox:
    case K::RadioButton:
    case K::SpeedButton: {
        auto *b = static_cast<QAbstractButton *>(W);
        // setCheckable makes every button kind, a plain tool button included, hold its toggle
        // state. A nonzero Design means checked.
        b->setCheckable(true);
        b->setChecked(Row.Design != 0);
        break;
    }
    case K::SpinEdit:
        if (auto *s = qobject_cast<QSpinBox *>(W))
            s->setValue(RoundToInt(Row.Design));
        else
            static_cast<QDoubleSpinBox *>(W)->setValue(Row.Design);
        break;
    case K::ComboBox:
        static_cast<QComboBox *>(W)->setCurrentIndex(RoundToInt(Row.Design));
        break;
    case K::Edit:
        // The UTF-8 text is taken with its explicit size, so Text need not end in a null.
        static_cast<QLineEdit *>(W)->setText(
            QString::fromUtf8(Row.Text.data(), qsizetype(Row.Text.size())));
        break;
    case K::RadioGroup:
        static_cast<TRadioGroup *>(W)->SetItemIndex(RoundToInt(Row.Design));
        break;
    }
}

} // namespace

void TOptionBindings::BindControl(QWidget *Control)
{
    const std::string name = Control->objectName().toStdString();
    // A linear search over the table; the first row with the control's name decides.
    for (size_t i = 0; i < reg::OptionControls.size(); ++i) {
        const reg::OptionControl &row = reg::OptionControls[i];
        if (row.Name != name)
            continue;
        // A kind mismatch leaves the slot empty, so CheckEveryRowBound also reports the row later.
        if (!IsOfKind(Control, row.Kind)) {
            Log.Error("the control of the stored option " + Quoted(name) + " is not of its kind " +
                      std::string(reg::ControlSuffix(row.Kind)) + "; it is not loaded or saved");
            return;
        }
        // A second control for a row is refused, and the first binding stays.
        if (FControls[i]) {
            Log.Error("the stored option " + Quoted(name) +
                      " has a second control; the first one keeps it");
            return;
        }
        // The index in FControls equals the row's index in reg::OptionControls, which is how
        // Control() finds it again.
        FControls[i] = Control;
        SetDefault(Control, row);
        return;
    }
    // This is reached only when no row carries the control's name.
    Log.Error("the control " + Quoted(name) +
              " is bound as a stored option, but no stored option has that name");
}

QWidget *TOptionBindings::Control(const reg::OptionControl &Row) const
{
    // A row matches by address, for the table's own rows, or by name, for a copy of a row; the
    // first matching index wins.
    for (size_t i = 0; i < reg::OptionControls.size(); ++i)
        if (&reg::OptionControls[i] == &Row || reg::OptionControls[i].Name == Row.Name)
            return FControls[i];
    return nullptr;
}

std::vector<std::string_view> TOptionBindings::CheckEveryRowBound() const
{
    std::vector<std::string_view> missing;
    // Each empty slot is both returned and logged, in the table's order.
    for (size_t i = 0; i < reg::OptionControls.size(); ++i) {
        if (FControls[i])
            continue;
        missing.push_back(reg::OptionControls[i].Name);
        Log.Error("the stored option " + Quoted(reg::OptionControls[i].Name) +
                  " has no control: it is neither loaded nor saved");
    }
    return missing;
}

void TOptionBindings::LoadControl(const reg::OptionControl &Row)
{
    QWidget *w = Control(Row);
    // Unbound rows are skipped without logging here; CheckEveryRowBound is the place that reports
    // them.
    if (!w)
        return;
    using K = reg::ControlKind;
    switch (Row.Kind) {
    case K::CheckBox:
    case K::RadioButton:
    case K::SpeedButton:
        // The casts below rely on BindControl having accepted only controls of the row's kind.
        // Every load fires the handler, so loading a row runs its handler once with the loaded
        // value.
        LoadButton(static_cast<QAbstractButton *>(w), true, Row.Kind);
        break;
    case K::SpinEdit:
        // The concrete spin box class picks the overload, and with it whether the read value is
        // rounded.
        if (auto *s = qobject_cast<QSpinBox *>(w))
            LoadRxSpinEdit(s, true);
        else
            LoadRxSpinEdit(static_cast<QDoubleSpinBox *>(w), true);
        break;
    case K::ComboBox:
        LoadComboBox(static_cast<QComboBox *>(w), true);
        break;
    case K::Edit:
        LoadEdit(static_cast<QLineEdit *>(w), true);
        break;
    case K::RadioGroup:
        LoadRadioGroup(static_cast<TRadioGroup *>(w), true);
        break;
    }
}

void TOptionBindings::SaveControl(const reg::OptionControl &Row)
{
    QWidget *w = Control(Row);
    if (!w)
        return;
    using K = reg::ControlKind;
    // Saving mirrors loading kind for kind, so a value is written under the same name and format
    // it is read from.
    switch (Row.Kind) {
    case K::CheckBox:
    case K::RadioButton:
    case K::SpeedButton:
        SaveButton(static_cast<QAbstractButton *>(w), Row.Kind);
        break;
    case K::SpinEdit:
        if (auto *s = qobject_cast<QSpinBox *>(w))
            SaveRxSpinEdit(s);
        else
            SaveRxSpinEdit(static_cast<QDoubleSpinBox *>(w));
        break;
    case K::ComboBox:
        SaveComboBox(static_cast<QComboBox *>(w));
        break;
    case K::Edit:
        SaveEdit(static_cast<QLineEdit *>(w));
        break;
    case K::RadioGroup:
        SaveRadioGroup(static_cast<TRadioGroup *>(w));
        break;
    }
}

} // namespace orvane

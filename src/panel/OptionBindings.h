// Loading and saving single option controls of the main window under "General\": the value
// name is the control's objectName followed by the suffix of its kind, the default is the
// control's current state (for a bound control: its row's default).
//
// A control's handler is the signal its page connects the handler to: clicked for buttons
// (check boxes, radio buttons, latching buttons), valueChanged for spin edits,
// currentIndexChanged for combo boxes, textChanged for edits, OnClick for radio groups. A load
// sets the value without signals and then, with FireEvent, emits that signal once, whether or
// not the value changed, so that each handler runs exactly once with the loaded value.
#pragma once

#include "panel/unOrvane_RegUtils.h"

#include <array>
#include <string_view>
#include <vector>

class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace orvane {

class TRadioGroup;

void LoadCheckBox(QAbstractButton *Control, bool FireEvent);
void SaveCheckBox(QAbstractButton *Control);
void LoadRadioButton(QAbstractButton *Control, bool FireEvent);
void SaveRadioButton(QAbstractButton *Control);
void LoadSpeedButton(QAbstractButton *Control, bool FireEvent);
void SaveSpeedButton(QAbstractButton *Control);
// Spin edits store their value as a float; an integer spin box rounds what it reads.
void LoadRxSpinEdit(QSpinBox *Control, bool FireEvent);
void SaveRxSpinEdit(QSpinBox *Control);
void LoadRxSpinEdit(QDoubleSpinBox *Control, bool FireEvent);
void SaveRxSpinEdit(QDoubleSpinBox *Control);
void LoadComboBox(QComboBox *Control, bool FireEvent);
void SaveComboBox(QComboBox *Control);
void LoadEdit(QLineEdit *Control, bool FireEvent);
void SaveEdit(QLineEdit *Control);
void LoadRadioGroup(TRadioGroup *Control, bool FireEvent);
void SaveRadioGroup(TRadioGroup *Control);

// The stored options' controls, each bound where its page creates it. A binding ties the control
// to its row of reg::OptionControls by the control's name, gives it the row's default state, and
// from then on loading and saving the row reach that control directly.
//
// What goes wrong is a programming error that must not pass unseen (a control whose settings
// silently stop loading): a control that no row names, one not of its row's kind and a row bound
// twice are logged as errors at once; CheckEveryRowBound logs each row left without a control.
class TOptionBindings final : public IOptionControls {
public:
    // Returns Control, bound or not, so that a page can bind where it creates the control.
    template <class C> C *Bind(C *Control)
    {
        BindControl(Control);
        return Control;
    }
    // The control bound to a row; null when none is.
    QWidget *Control(const reg::OptionControl &Row) const;
    // The rows without a control, in the table's order; each is logged as an error.
    std::vector<std::string_view> CheckEveryRowBound() const;

    void LoadControl(const reg::OptionControl &Row) override;
    void SaveControl(const reg::OptionControl &Row) override;

private:
    void BindControl(QWidget *Control);
    std::array<QWidget *, reg::OptionControls.size()> FControls{};
};

} // namespace orvane

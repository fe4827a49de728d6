// Loading and saving single option controls of the main window under "General\": the value
// name is the control's objectName followed by the suffix of its kind, the default is the
// control's current state.
//
// A control's handler is the signal its page connects the handler to: clicked for buttons
// (check boxes, radio buttons, latching buttons), valueChanged for spin edits,
// currentIndexChanged for combo boxes, textChanged for edits, OnClick for radio groups. A load
// sets the value without signals and then, with FireEvent, emits that signal once, whether or
// not the value changed, so that each handler runs exactly once with the loaded value.
#pragma once

#include "panel/unOrvane_MainCore.h"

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

// The option controls found by name below a widget (the main window), of the kind the table
// gives. Controls that are not there, or not of that kind, are left out.
class TOptionControlsQt : public IOptionControls {
public:
    explicit TOptionControlsQt(QWidget *Root) : Root(Root) {}
    void LoadControl(const reg::OptionControl &Control) override;
    void SaveControl(const reg::OptionControl &Control) override;

private:
    QWidget *Find(const reg::OptionControl &Control) const;
    QWidget *Root;
};

} // namespace orvane

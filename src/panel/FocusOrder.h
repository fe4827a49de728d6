// The keyboard's way through a window: Tab visits the controls in reading order.
#pragma once

class QButtonGroup;
class QWidget;

namespace orvane {

// Orders the focus chain of Root's controls as a reader meets them: each layout top to bottom
// and left to right (a grid by rows, then columns), a container's own controls before those
// of the containers after it. Controls outside any layout follow their layout's ones. Run it
// once every feature has added its controls.
void SetReadingTabOrder(QWidget *Root);

// A row of latching buttons of which one is down is one stop of Tab, as a tab bar is; the
// arrows move along it (Qt's way with an exclusive group). The stop is the button that is
// down, also after a click of the mouse (which takes no focus) chose another one; a focus in
// the row goes along to it.
void KeepTabStopOnChecked(QButtonGroup *Group);

} // namespace orvane

// The keyboard's way through a window: Tab visits the controls in reading order.
#pragma once

class QWidget;

namespace orvane {

// Orders the focus chain of Root's controls as a reader meets them: each layout top to bottom
// and left to right (a grid by rows, then columns), a container's own controls before those
// of the containers after it. Controls outside any layout follow their layout's ones. Run it
// once every feature has added its controls.
void SetReadingTabOrder(QWidget *Root);

} // namespace orvane

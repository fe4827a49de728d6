// The main window's start-up and Exit steps that other features of the window fill: each is
// called in its place by TMainCore and does nothing until its feature is there.
#include "panel/unOrvane_Main.h"

namespace orvane {

void TfmProp::LoadConnectionParams() {}

void TfmProp::ApplyConnectionParams() {}

} // namespace orvane

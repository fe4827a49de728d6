// The main window's start-up and Exit steps that other features of the window fill: each is
// called in its place by TMainCore and does nothing until its feature is there.
#include "panel/unOrvane_Main.h"

namespace orvane {

void TfmProp::LoadConnectionParams() {}

void TfmProp::ShowVersionInAbout() {}


void TfmProp::ApplyConnectionParams() {}

void TfmProp::AdjustTimecodeLayout() {}

void TfmProp::LayoutSpeedTicks() {}

// Opens the help file; F1 does the same.
void TfmProp::buShowHelpClick() {}


} // namespace orvane

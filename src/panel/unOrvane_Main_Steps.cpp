// The main window's start-up and Exit steps that other features of the window fill: each is
// called in its place by TMainCore and does nothing until its feature is there.
#include "panel/unOrvane_Main.h"

namespace orvane {

void TfmProp::FillHotKeyCombo() {}

// Sets up the command trees and loads the command lists.
void TfmProp::LoadCmdLists() {}

void TfmProp::LoadConnectionParams() {}

// Registers the On/Off hot key and shows its status.
void TfmProp::SetOnOffHotKey(uint32_t) {}

void TfmProp::ShowVersionInAbout() {}


void TfmProp::ApplyConnectionParams() {}

// Queued: a list fired from an automation call runs after the call returns.
void TfmProp::RunCmdEvent(int, int) {}

void TfmProp::AdjustTimecodeLayout() {}

void TfmProp::LayoutSpeedTicks() {}

// Opens the help file; F1 does the same.
void TfmProp::buShowHelpClick() {}

// The output On, as the On/Off switch does; showing the window from the menu calls it.
void TfmProp::SwitchOn() {}

} // namespace orvane

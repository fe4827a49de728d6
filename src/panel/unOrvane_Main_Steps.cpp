// The main window's start-up and Exit steps that other features of the window fill: each is
// called in its place by TMainCore and does nothing until its feature is there.
#include "panel/unOrvane_Main.h"

namespace orvane {

// Play state closed, no capture prepared, no command list waiting.
void TfmProp::ResetPlayState() {}

// No bound DV device, play mode, the rewind-when-stop defaults.
void TfmProp::ResetDeviceAndRewind() {}

void TfmProp::LoadConnectionParams() {}

void TfmProp::HandWin2KCompToPlayer() {}

void TfmProp::ShowVersionInAbout() {}

// Creates the device watcher and fills the device list.
void TfmProp::CreateDeviceWatcher() {}

void TfmProp::ShowCapFileTypeHint() {}

void TfmProp::ApplyConnectionParams() {}

void TfmProp::AdjustTimecodeLayout() {}

void TfmProp::LayoutSpeedTicks() {}

void TfmProp::FreeDeviceWatcher() {}

bool TfmProp::IsPlayerReady()
{
    return false;
}

bool TfmProp::CapturePrepared()
{
    return false;
}

void TfmProp::FinishCapture() {}

// Opens the help file; F1 does the same.
void TfmProp::buShowHelpClick() {}

bool TfmProp::FormKeyDownSpeed(QKeyEvent *)
{
    return false;
}

} // namespace orvane

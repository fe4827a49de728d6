// The main window's start-up and Exit steps that other features of the window fill: each is
// called in its place by TMainCore and does nothing until its feature is there.
#include "panel/unOrvane_Main.h"

namespace orvane {

// Play state closed, no capture prepared, no command list waiting.
void TfmProp::ResetPlayState() {}

// No bound DV device, play mode, the rewind-when-stop defaults.
void TfmProp::ResetDeviceAndRewind() {}

void TfmProp::FillHotKeyCombo() {}

// Sets up the command trees and loads the command lists.
void TfmProp::LoadCmdLists() {}

void TfmProp::LoadConnectionParams() {}

// Registers the On/Off hot key and shows its status.
void TfmProp::SetOnOffHotKey(uint32_t) {}

void TfmProp::HandWin2KCompToPlayer() {}

// Creates the device watcher and fills the device list.
void TfmProp::CreateDeviceWatcher() {}

void TfmProp::ShowCapFileTypeHint() {}

void TfmProp::ApplyConnectionParams() {}

// Queued: a list fired from an automation call runs after the call returns.
void TfmProp::RunCmdEvent(int, int) {}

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

// The output On, as the On/Off switch does; showing the window from the menu calls it.
void TfmProp::SwitchOn() {}

bool TfmProp::FormKeyDownSpeed(QKeyEvent *)
{
    return false;
}

} // namespace orvane

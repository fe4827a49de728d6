// The main window's start-up and Exit steps of playback and the device list: each forwards to
// the window's TPlayUI.
#include "panel/unOrvane_Main.h"

namespace orvane {

// Play state closed, no capture prepared, no command list waiting.
void TfmProp::ResetPlayState()
{
    FPlayUI->ResetPlayState();
}

// No bound DV device, play mode, the rewind-when-stop defaults; the player and the shuttle
// timers exist from here on.
void TfmProp::ResetDeviceAndRewind()
{
    FPlayUI->AttachEngine();
}

void TfmProp::HandWin2KCompToPlayer()
{
    FPlayUI->HandWin2KCompToPlayer();
}

// Creates the device watcher and fills the device list.
void TfmProp::CreateDeviceWatcher()
{
    FPlayUI->CreateDeviceWatcher();
}

void TfmProp::FreeDeviceWatcher()
{
    FPlayUI->FreeDeviceWatcher();
}

bool TfmProp::IsPlayerReady()
{
    return FPlayUI->Play().IsPlayerReady();
}

bool TfmProp::FormKeyDownSpeed(QKeyEvent *Event)
{
    return FPlayUI->FormKeyDown(Event);
}

} // namespace orvane

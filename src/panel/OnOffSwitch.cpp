#include "panel/OnOffSwitch.h"

#include "panel/CmdLists.h"

namespace orvane {

void TOnOffSwitch::buOnOffClick(bool Down)
{
    FSwitchedOff = Down;
    // While capturing the player is closed; the return to play opens the captured file with
    // or without the device as the switch stands then.
    IPlayerOutput *player = FPlayer && !FPlayer->CaptureMode() ? FPlayer : nullptr;
    if (player)
        player->SetTrackOnly(FSwitchedOff);
    if (!FSwitchedOff) {
        if (player)
            player->SetOutput(true);
        if (RunCmdEvent)
            RunCmdEvent(cmdListSwitchOn);
        if (player && !player->RewindWhenStop())
            player->ApplyShiftFromEdit();
    } else {
        // The list may still send to the device.
        if (RunCmdEvent)
            RunCmdEvent(cmdListSwitchOff);
        if (player)
            player->SetOutput(false);
    }
}

} // namespace orvane

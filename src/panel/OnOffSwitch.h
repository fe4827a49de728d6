// The output On/Off switch below its button: while the output is Off the DV player holds no
// device and only tracks positions. The play state owns the player; it implements
// IPlayerOutput, and gives the player no device when it opens a file while the switch is Off
// (SwitchedOff()).
//
// Main thread only.
#pragma once

#include <functional>

namespace orvane {

class IPlayerOutput {
public:
    // While Off the player reports positions for seeks and steps without sending frames.
    virtual void SetTrackOnly(bool TrackOnly) = 0;
    // Gives the player the bound DV device (true) or takes it away (false).
    virtual void SetOutput(bool BoundDevice) = 0;
    // While capturing the switch only records its state; the device is given back on the
    // return to play.
    virtual bool CaptureMode() = 0;
    virtual bool RewindWhenStop() = 0;
    // Takes the Shift from its edit again.
    virtual void ApplyShiftFromEdit() = 0;

protected:
    ~IPlayerOutput() = default;
};

class TOnOffSwitch {
public:
    // SwitchedOff is the window's FSwitchedOff; RunCmdEvent runs a command list from item 1.
    TOnOffSwitch(bool &SwitchedOff, std::function<void(int ListID)> RunCmdEvent)
        : FSwitchedOff(SwitchedOff), RunCmdEvent(std::move(RunCmdEvent))
    {
    }

    // The switch's click with its new down state (down: Off).
    void buOnOffClick(bool Down);
    bool SwitchedOff() const { return FSwitchedOff; }
    // Until the play state is there, the switch only records its state and runs the lists.
    void SetPlayerOutput(IPlayerOutput *Output) { FPlayer = Output; }

private:
    bool &FSwitchedOff;
    std::function<void(int)> RunCmdEvent;
    IPlayerOutput *FPlayer = nullptr;
};

} // namespace orvane

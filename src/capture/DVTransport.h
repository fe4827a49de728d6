// Tape-transport commands: the one table that ties the "DV" page's thirteen buttons (by their
// Tag), the command codes 101..113 of command lists and the external-device transport modes
// together, and the sending of a mode to the device selected at that moment.
//
// The main window owns a TDVTransport and forwards its buttons' clicks (buDVCmdClick) and the
// command-list codes (SendDVTransportMode with the row's mode) to it. The status line and the
// device choice stay the window's and are given as callbacks; the device reference is the
// window's shared FDVFilter, refilled by every command. Main thread only: sending a mode never
// waits for the device (a FireWire deck's AV/C transaction runs on its backend's worker).
#pragma once

#include "engine/StatusKind.h"
#include "platform/graph/filter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace orvane {

struct TDVTransportRow {
    int Tag;                 // the button's Tag; the command code is 100 + Tag
    const char *Button;      // the button's objectName
    int CommandCode;         // the command-list code
    const char *CommandItem; // the caption under "DV commands" in the command-list editor
    long Mode;               // the transport mode sent
};

extern const std::array<TDVTransportRow, 13> DVTransportTable;

// The row of a button Tag (1..13), or null.
const TDVTransportRow *FindDVTransportRow(int Tag);
// The row of a command code (101..113), or null.
const TDVTransportRow *FindDVTransportCommand(int CommandCode);

inline constexpr const char *kStatusNoDVDevice = "No DV Device";
inline constexpr const char *kStatusNoTransport = "Can't send commands to this device";
// What stopped the tape by itself since the last command (the device's transport fault).
std::string TapeStoppedText(const std::string &Cause);

class TDVTransport {
public:
    // The window's status line: kind 1 red, kind 2 green; an empty text clears it.
    using SetStatusFn = std::function<void(TStatusKind Kind, const std::string &Text)>;
    // A new reference to the device chosen in the device list and true, or null and false.
    using GetDVDeviceFn = std::function<bool(FilterPtr &Filter)>;

    // DVFilter is the window's shared device reference; it must outlive this object.
    TDVTransport(FilterPtr &DVFilter, GetDVDeviceFn GetDVDevice, SetStatusFn SetStatus);

    // The click of a transport button, by its Tag; a Tag outside the table does nothing.
    void buDVCmdClick(int Tag);
    // Sends Mode to the device selected now. The device's answer is not looked at; what
    // stopped its tape by itself since the last command is said in red.
    void SendDVTransportMode(int32_t Mode);

private:
    FilterPtr &FDVFilter;
    GetDVDeviceFn GetDVDevice;
    SetStatusFn SetStatus;
};

} // namespace orvane

#include "capture/DVTransport.h"

#include "platform/dv/dv_device_filter.h"

namespace orvane {

using namespace orvane::dv;

// The mode column binds, not the button names: the "step" buttons at the row ends send the
// slowest play modes and the outer "stop" buttons wind.
const std::array<TDVTransportRow, 13> DVTransportTable{{
    {1, "buDVPlayFR", 101, "DV_Play_Fastest_Rev", ED_MODE_PLAY_FASTEST_REV},
    {2, "buDVPlay", 102, "DV_Play", ED_MODE_PLAY},
    {3, "buDVPause", 103, "DV_Pause", ED_MODE_FREEZE},
    {4, "buDVPlayFF", 104, "DV_Play_Fastest_Fwd", ED_MODE_PLAY_FASTEST_FWD},
    {5, "buDVStepFR", 105, "DV_Play_Slowest_Rev", ED_MODE_PLAY_SLOWEST_REV},
    {6, "buDVStepR", 106, "DV_Step_Rev", ED_MODE_STEP_REV},
    {7, "buDVStepF", 107, "DV_Step_Fwd", ED_MODE_STEP_FWD},
    {8, "buDVStepFF", 108, "DV_Play_Slowest_Fwd", ED_MODE_PLAY_SLOWEST_FWD},
    {9, "buDVStopFR", 109, "DV_Rew", ED_MODE_REW},
    {10, "buDVStop", 110, "DV_Stop", ED_MODE_STOP},
    {11, "buDVStopFF", 111, "DV_FF", ED_MODE_FF},
    {12, "buDVRecPause", 112, "DV_Record_Pause", ED_MODE_RECORD_FREEZE},
    {13, "buDVRec", 113, "DV_Record", ED_MODE_RECORD},
}};

const TDVTransportRow *FindDVTransportRow(int Tag)
{
    if (Tag < 1 || Tag > int(DVTransportTable.size()))
        return nullptr;
    return &DVTransportTable[size_t(Tag - 1)];
}

const TDVTransportRow *FindDVTransportCommand(int CommandCode)
{
    return FindDVTransportRow(CommandCode - 100);
}

std::string TapeStoppedText(const std::string &Cause)
{
    return "Tape stopped: " + Cause;
}

TDVTransport::TDVTransport(FilterPtr &DVFilter, GetDVDeviceFn GetDVDevice, SetStatusFn SetStatus)
    : FDVFilter(DVFilter), GetDVDevice(std::move(GetDVDevice)), SetStatus(std::move(SetStatus))
{
}

void TDVTransport::buDVCmdClick(int Tag)
{
    if (const TDVTransportRow *row = FindDVTransportRow(Tag))
        SendDVTransportMode(int32_t(row->Mode));
}

void TDVTransport::SendDVTransportMode(int32_t Mode)
{
    SetStatus(stOK, std::string());
    FDVFilter.reset();
    FilterPtr filter;
    const bool found = GetDVDevice && GetDVDevice(filter);
    FDVFilter = found ? filter : nullptr;
    if (!found || !FDVFilter) {
        SetStatus(stError, kStatusNoDVDevice);
        return;
    }
    IAMExtTransport *transport = QueryExtTransport(FDVFilter);
    if (!transport) {
        SetStatus(stError, kStatusNoTransport);
        return;
    }
    // The tape's thread has no window to tell: a fault waits for the next command, which
    // clears it.
    auto *deck = dynamic_cast<DVDeviceFilter *>(FDVFilter.get());
    const std::string fault = deck ? deck->Device()->TransportFault() : std::string();
    transport->put_Mode(Mode); // a refusal is not reported
    if (!fault.empty())
        SetStatus(stError, TapeStoppedText(fault));
}

} // namespace orvane

// Video standards of DV and the messages that the engine posts to its windows.
#pragma once

#include <cstdint>

namespace orvane {

// Reference time: a signed count of 100-nanosecond units.
using RefTime = int64_t;
inline constexpr RefTime kUnitsPerSecond = 10000000;

using TDVStandard = uint8_t;
inline constexpr TDVStandard stdPAL = 0;
inline constexpr TDVStandard stdNTSC = 1;

struct TDVStandardInfo {
    int32_t Width;
    int32_t Height;
    double FPS;
    int64_t AvgTimePerFrame;
};

// Indexed by TDVStandard. The NTSC rate is the double nearest 10000000 / 333667, not 29.97:
// a file's standard is found by exact comparison with these rates.
extern const TDVStandardInfo DVStandards[2];

// The frame time of a standard; any value other than stdNTSC is PAL.
inline int64_t FrameTime(TDVStandard standard)
{
    return DVStandards[standard == stdNTSC ? stdNTSC : stdPAL].AvgTimePerFrame;
}

// Posted window messages (WM_USER + n); the numbers are part of the system's contract.
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_UPDATETIMECODE = WM_USER + 133;
inline constexpr uint32_t WM_TERMOPENED = WM_USER + 134;
inline constexpr uint32_t WM_TERMPOSITION = WM_USER + 135;
inline constexpr uint32_t WM_TERMENDED = WM_USER + 136;
inline constexpr uint32_t WM_CAPTUREFINISHED = WM_USER + 137;
inline constexpr uint32_t WM_CAPTUREPREPARED = WM_USER + 138;
inline constexpr uint32_t WM_DROPPEDFRAMES = WM_USER + 141;
inline constexpr uint32_t WM_AVIGENPROGRESS = WM_USER + 142;
inline constexpr uint32_t WM_TERMOUTPUT = WM_USER + 143;
inline constexpr uint32_t WM_AVIGENDONE = WM_USER + 144;
inline constexpr uint32_t WM_CAPTURETIMECODENTSC = WM_USER + 145;
inline constexpr uint32_t WM_CAPTURETIMECODEPAL = WM_USER + 146;

} // namespace orvane

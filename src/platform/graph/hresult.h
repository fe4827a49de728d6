// Result codes of the filter-graph layer. The values are the numbers that the rest of the
// system reports and compares, so they are kept exactly.
#pragma once

#include <cstdint>

namespace orvane {

using HRESULT = int32_t;

// Reinterprets the 32-bit pattern as a signed value, so codes with the top bit set, such as
// 0x80004005, come out negative and count as failures.
constexpr HRESULT MakeHResult(uint32_t v)
{
    return static_cast<HRESULT>(v);
}

inline constexpr HRESULT S_OK = 0;
// S_FALSE is a success that still means "no" or "nothing": Succeeded treats it like S_OK, so code
// that must tell them apart compares with S_OK.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);

// The top bit is clear, so this is a success code; enumerations in the graph stop on any result
// other than S_OK.
inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = MakeHResult(0x00040103);
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MakeHResult(0x80040200);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeHResult(0x80040204);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeHResult(0x80040207);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = MakeHResult(0x80040208);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = MakeHResult(0x80040209);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = MakeHResult(0x8004020A);
inline constexpr HRESULT VFW_E_BUFFER_OVERFLOW = MakeHResult(0x8004020D);
inline constexpr HRESULT VFW_E_BADALIGN = MakeHResult(0x8004020E);
inline constexpr HRESULT VFW_E_ALREADY_COMMITTED = MakeHResult(0x8004020F);
inline constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = MakeHResult(0x80040210);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = MakeHResult(0x80040211);
inline constexpr HRESULT VFW_E_SIZENOTSET = MakeHResult(0x80040212);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = MakeHResult(0x80040217);
inline constexpr HRESULT VFW_E_NOT_STOPPED = MakeHResult(0x80040224);
inline constexpr HRESULT VFW_E_WRONG_STATE = MakeHResult(0x80040227);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeHResult(0x8004022A);
inline constexpr HRESULT VFW_E_TIMEOUT = MakeHResult(0x8004022E);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = MakeHResult(0x8004025F);
inline constexpr HRESULT VFW_E_NOT_FOUND = MakeHResult(0x80040216);

// A Win32 error code as a result (0x8007xxxx), as the platform reports file errors.
constexpr HRESULT HResultFromWin32(uint32_t code)
{
    // Only the low 16 bits of the code are kept: code 2 gives 0x80070002. Code 0 maps to S_OK
    // rather than 0x80070000.
    return code == 0 ? S_OK : MakeHResult(0x80070000u | (code & 0xFFFFu));
}

constexpr bool Succeeded(HRESULT hr)
{
    // A sign test: bit 31 set means failure, and any non-negative value, S_FALSE included,
    // succeeds.
    return hr >= 0;
}
constexpr bool Failed(HRESULT hr)
{
    return hr < 0;
}

} // namespace orvane

// Class identifiers of the media filters and the result codes they add.
#pragma once

#include "platform/graph/hresult.h"
#include "platform/graph/media_type.h"

namespace orvane::media {

inline constexpr Guid CLSID_AviSplitter{
    0x1B544C20, 0xFD0B, 0x11CE, {0x8C, 0x63, 0x00, 0xAA, 0x00, 0x44, 0xB5, 0x1E}};
inline constexpr Guid CLSID_DVMux{
    0x129D7E40, 0xC10D, 0x11D0, {0xAF, 0xB9, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42}};

} // namespace orvane::media

namespace orvane {
// The file is not an AVI file the splitter can read.
inline constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = MakeHResult(0x8004022F);
} // namespace orvane

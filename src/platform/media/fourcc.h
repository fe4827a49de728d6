// Four-character codes as RIFF files store them: the first character in the lowest byte.
#pragma once

#include <cstdint>

namespace orvane::media {

constexpr uint32_t FourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

} // namespace orvane::media

// Media types: what a pin offers and accepts. A type names its major type, subtype and format
// type by 16-byte identifiers and carries its format block by value, so copying a type copies
// the block and no owner has to free it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orvane {

// A 16-byte identifier in the usual {8-4-4-4-12} layout.
struct Guid {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    std::array<uint8_t, 8> Data4{};

    friend constexpr bool operator==(const Guid &, const Guid &) = default;
    std::string ToString() const;
};

// The identifier that stands for a four-character code: {XXXXXXXX-0000-0010-8000-00AA00389B71}.
constexpr Guid FourCCGuid(uint32_t fourcc)
{
    return Guid{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

inline constexpr Guid GUID_NULL{};
inline constexpr Guid MEDIATYPE_Video = FourCCGuid(MakeFourCC('v', 'i', 'd', 's'));
inline constexpr Guid MEDIATYPE_Audio = FourCCGuid(MakeFourCC('a', 'u', 'd', 's'));
inline constexpr Guid MEDIATYPE_Interleaved = FourCCGuid(MakeFourCC('i', 'a', 'v', 's'));
inline constexpr Guid MEDIATYPE_Stream{
    0xE436EB83, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid MEDIASUBTYPE_dvsd = FourCCGuid(MakeFourCC('d', 'v', 's', 'd'));
inline constexpr Guid MEDIASUBTYPE_PCM = FourCCGuid(0x00000001);
inline constexpr Guid MEDIASUBTYPE_Avi{
    0xE436EB88, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid FORMAT_VideoInfo{
    0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr Guid FORMAT_WaveFormatEx{
    0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr Guid FORMAT_DvInfo{
    0x05589F84, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr Guid FORMAT_None{
    0x0F6417D6, 0xC318, 0x11D0, {0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

// The DV format block: the audio and video auxiliary packs of the stream.
struct DVINFO {
    uint32_t dwDVAAuxSrc = 0;
    uint32_t dwDVAAuxCtl = 0;
    uint32_t dwDVAAuxSrc1 = 0;
    uint32_t dwDVAAuxCtl1 = 0;
    uint32_t dwDVVAuxSrc = 0;
    uint32_t dwDVVAuxCtl = 0;
    uint32_t dwDVReserved[2] = {0, 0};
};
static_assert(sizeof(DVINFO) == 32);

struct MediaType {
    Guid majortype;
    Guid subtype;
    int32_t bFixedSizeSamples = 0; // a 32-bit boolean; true is stored as -1
    int32_t bTemporalCompression = 0;
    uint32_t lSampleSize = 0;
    Guid formattype;
    std::vector<uint8_t> format; // the format block; its size is cbFormat

    uint32_t cbFormat() const { return static_cast<uint32_t>(format.size()); }
    const uint8_t *pbFormat() const { return format.empty() ? nullptr : format.data(); }

    // The format block read as a T, or false when it is too small for one.
    template <typename T> bool FormatAs(T &out) const
    {
        if (format.size() < sizeof(T))
            return false;
        std::memcpy(&out, format.data(), sizeof(T));
        return true;
    }
    template <typename T> void SetFormat(const T &block)
    {
        format.resize(sizeof(T));
        std::memcpy(format.data(), &block, sizeof(T));
    }

    friend bool operator==(const MediaType &, const MediaType &) = default;
};

} // namespace orvane

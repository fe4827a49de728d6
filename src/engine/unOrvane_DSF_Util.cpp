/*
 * Converts between reference times and "HH:MM:SS.FF" timecode text, and also formats frame rates,
 * rounds times to frame starts and fills the DV media type. The signed reader pads the text and
 * takes off the sign. The unsigned reader turns blanks into zeros and cuts out four fields, which
 * TimecodePartsToRefTime parses and weights by the standard's frame time. Writing goes the other
 * way, taking remainders by day, hour, minute and second. The default media type is built once,
 * for PAL, on first use.
 */
#include "engine/unOrvane_DSF_Util.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace orvane {

namespace {

// Units of reference time; kHour is 36000000000, and kDay is what makes printed hours wrap at 24.
constexpr RefTime kMinute = 60 * kUnitsPerSecond;
constexpr RefTime kHour = 60 * kMinute;
constexpr RefTime kDay = 24 * kHour;

// A field of the timecode text: digits only (blanks were already made zeros). The low byte of
// the value counts, as an unsigned count.
uint8_t ParseField(const std::string &field)
{
    if (field.empty())
        throw EConvertError("'" + field + "' is not a valid integer value");
    uint32_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            throw EConvertError("'" + field + "' is not a valid integer value");
        // Keeping 24 bits after each digit bounds the sum below 2^28, so the arithmetic never
        // overflows, and the low byte stays the full number's low byte, because 2^24 is a multiple
        // of 256.
        value = (value * 10 + uint32_t(c - '0')) & 0xFFFFFFu;
    }
    // So "300" reads as 44 and "256" as 0; a field never exceeds 255.
    return static_cast<uint8_t>(value & 0xFF);
}

} // namespace

std::string FrameRateText(double Rate)
{
    // to_chars, unlike printf, ignores the locale the desktop gave the program.
    char text[32];
    // With precision 15 in general form, 25.0 gives "25" and 29.97 gives "29.97".
    const auto r = std::to_chars(text, text + sizeof text, Rate, std::chars_format::general, 15);
    return std::string(text, r.ptr);
}

std::string UnsupportedFPSText(std::string_view FileName, double Rate)
{
    // Only '/' splits folders: "clips/a.avi" gives "a.avi", and a name with backslashes is kept
    // whole.
    const size_t slash = FileName.find_last_of('/');
    const std::string_view name =
        slash == std::string_view::npos ? FileName : FileName.substr(slash + 1);
    std::string text = "File ";
    text += name;
    text += " has unsupported FPS - ";
    text += FrameRateText(Rate);
    return text;
}

std::string RefTimeToTimecodeStr(TDVStandard Standard, RefTime Time, double Fps)
{
    const char *sign = "";
    if (Time < 0) {
        sign = "-";
        // The most negative time has no positive counterpart, so it prints as the largest one.
        Time = Time == INT64_MIN ? INT64_MAX : -Time;
    }
    int64_t frame = FrameTime(Standard);
    if (Fps != 0.0) {
        double length = std::nearbyint((1.0 / Fps) * double(kUnitsPerSecond));
        // At 25 fps the frame is nearbyint(0.04 * 10000000) = 400000 units; a negative, NaN or
        // absurd rate falls to 1 unit per frame.
        frame = (std::isfinite(length) && length >= 1.0 && length < 1e18) ? int64_t(length) : 1;
    }
    const RefTime t1 = Time % kDay;
    const RefTime t2 = t1 % kHour;
    const RefTime t3 = t2 % kMinute;
    const RefTime t4 = t3 % kUnitsPerSecond;
    char text[64];
    // %.2lld pads to at least two digits. Example: one hour plus 2.5 s at 25 fps gives t4 =
    // 5000000, and 5000000 / 400000 = 12, so the text is "01:00:02.12".
    std::snprintf(text, sizeof text, "%s%.2lld:%.2lld:%.2lld.%.2lld", sign,
                  static_cast<long long>(t1 / kHour), static_cast<long long>(t2 / kMinute),
                  static_cast<long long>(t3 / kUnitsPerSecond), static_cast<long long>(t4 / frame));
    return text;
}

RefTime TimecodeStrToRefTime(const std::string &Text, TDVStandard Standard)
{
    std::string padded = Text;
    // "01:02:03.04" (11 characters) becomes " 01:02:03.04", and its first character is read as a
    // sign.
    if (padded.size() < 12)
        padded.insert(0, 12 - padded.size(), ' ');
    if (padded.size() != 12)
        return 0;
    RefTime t = UnsignedTimecodeStrToRefTime(padded.substr(1), Standard);
    // Any first character other than '-' counts as positive. Negating cannot overflow, because the
    // fields are at most 255 each.
    return padded[0] == '-' ? -t : t;
}

RefTime UnsignedTimecodeStrToRefTime(const std::string &Text, TDVStandard Standard)
{
    std::string text = Text;
    // Blanks become zeros before the length check, so padding blanks count toward the 11
    // characters.
    for (char &c : text)
        if (c == ' ')
            c = '0';
    if (text.size() != 11)
        return 0;
    return TimecodePartsToRefTime(text.substr(0, 2), text.substr(3, 2), text.substr(6, 2),
                                  text.substr(9, 2), Standard);
}

RefTime TimecodePartsToRefTime(const std::string &HH, const std::string &MM, const std::string &SS,
                               const std::string &FF, TDVStandard Standard)
{
    // FF is parsed first, so its error is the one thrown when several fields are bad.
    const RefTime ff = ParseField(FF);
    const RefTime ss = ParseField(SS);
    const RefTime mm = ParseField(MM);
    const RefTime hh = ParseField(HH);
    return ff * FrameTime(Standard) + ss * kUnitsPerSecond + mm * kMinute + hh * kHour;
}

RefTime RoundToFrameStart(RefTime Time, TDVStandard Standard)
{
    const int64_t frame = FrameTime(Standard);
    const int64_t half = frame / 2;
    // Halves round away from zero, the same on both sides of 0. With a frame of 400000 units,
    // 599999 gives 400000, 600000 gives 800000 and -600000 gives -800000.
    const int64_t n = Time >= 0 ? (Time + half) / frame : -((-Time + half) / frame);
    return n * frame;
}

void InitDVMediaType(MediaType *Type, TDVStandard Standard)
{
    // A programming error, reported in every build (an assert would vanish from release ones).
    if (!Type)
        throw std::invalid_argument("InitDVMediaType: no media type to fill");
    (void)Standard;
    *Type = MediaType{};
    Type->majortype = MEDIATYPE_Interleaved;
    Type->subtype = MEDIASUBTYPE_dvsd;
    Type->bFixedSizeSamples = -1;
    Type->bTemporalCompression = 0;
    Type->lSampleSize = 140000;
    Type->formattype = FORMAT_DvInfo;
    DVINFO info;
    info.dwDVAAuxSrc = 0xD1A03040;
    info.dwDVAAuxCtl = 0xFFA0CF3F;
    info.dwDVAAuxSrc1 = 0xD1A03040;
    info.dwDVAAuxCtl1 = 0xFFA0CF3F;
    info.dwDVVAuxSrc = 0xFFA0FFFF;
    info.dwDVVAuxCtl = 0xFFFCC83F;
    Type->SetFormat(info);
}

const MediaType &DefaultDVMediaType()
{
    // A function-local static, built once even with concurrent first calls; the reference stays
    // valid for the whole run.
    static const MediaType type = [] {
        MediaType t;
        InitDVMediaType(&t, stdPAL);
        return t;
    }();
    return type;
}

} // namespace orvane

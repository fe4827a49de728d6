// Timecode text, the text of a frame rate, the 64-bit split used by posted messages, and the
// default DV media type.
#pragma once

#include "engine/unOrvane_DSF_Consts.h"
#include "platform/graph/media_type.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace orvane {

// A timecode field that is not an unsigned decimal number. Every caller that reads user or
// file input catches it.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "HH:MM:SS.FF" with "-" in front of a negative time; hours wrap at 24, FF counts whole frames
// since the start of the second. Fps 0 takes the standard's frame time, any other rate its own.
std::string RefTimeToTimecodeStr(TDVStandard Standard, RefTime Time, double Fps);

// Reads the 12-character signed form (sign position + "HH:MM:SS.FF"). Shorter texts are padded
// on the left with blanks, blanks count as zeros, a longer text reads as 0.
// Throws EConvertError for a field that is not a number.
RefTime TimecodeStrToRefTime(const std::string &Text, TDVStandard Standard);

// Reads an 11-character "HH:MM:SS.FF"; any other length reads as 0. Separators are not looked at.
RefTime UnsignedTimecodeStrToRefTime(const std::string &Text, TDVStandard Standard);

// FF frames + SS seconds + MM minutes + HH hours, nothing wrapped.
RefTime TimecodePartsToRefTime(const std::string &HH, const std::string &MM, const std::string &SS,
                               const std::string &FF, TDVStandard Standard);

// A frame rate as the platform's default floating-point text: up to 15 significant digits, no
// trailing zeros, a point whatever the locale (24000/1001 gives "23.976023976024").
std::string FrameRateText(double Rate);
// The status text for a file whose rate is neither PAL nor NTSC: "File " + the name without its
// folder + " has unsupported FPS - " + FrameRateText(Rate).
std::string UnsupportedFPSText(std::string_view FileName, double Rate);

// The start of the frame nearest to Time in the standard's frame grid.
RefTime RoundToFrameStart(RefTime Time, TDVStandard Standard);

// The interleaved DV type with its DVINFO block; the same for either standard. A null Type
// throws std::invalid_argument.
void InitDVMediaType(MediaType *Type, TDVStandard Standard);
const MediaType &DefaultDVMediaType();

} // namespace orvane

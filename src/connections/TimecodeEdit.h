// The editing rules of the three timecode edits (DV, Ext, Shift), as plain functions so that
// the widgets only forward to them. The edits hold the 12-character signed form: a sign
// position ("-" or a blank) and "HH:MM:SS.FF".
#pragma once

#include "engine/unOrvane_DSF_Consts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane {

inline constexpr size_t kTimecodeEditLength = 12;
// The mask of the edits: an optional sign-or-digit position, then two required digits each
// for hours, minutes, seconds and frames; separators kept with the text; blank for unfilled
// positions (the mask "!#00:00:00.00;1; " written as a QLineEdit input mask).
inline constexpr const char *kTimecodeEditInputMask = "#99:99:99.99; ";
inline constexpr const char *kTimecodeEditInitialText = " 00:00:00.00";

// Whether the mask lets the character C stand at position Pos of the text: a sign, a digit or
// a blank first, the separators where they belong, digits or blanks elsewhere.
bool TimecodeEditAccepts(size_t Pos, char C);

// The rule run on every change of an edit: every blank becomes "0", then the first character
// becomes a blank unless it is "-". So a "+" or a digit typed in the sign position turns into
// a blank and the number fields always read as digits.
std::string TimecodeEditChange(const std::string &Text);

// The text an edit shows for a time: "-" or a blank, then "HH:MM:SS.FF" in the standard.
std::string TimecodeEditText(TDVStandard Standard, RefTime Time);

// Hours, minutes, seconds and frames from characters 2-3, 5-6, 8-9 and 11-12 (the sign is
// ignored; blanks count as zeros). False, with nothing set, for a text that is too short or
// has anything else than digits there.
bool TimecodeEditFields(const std::string &Text, int32_t &H, int32_t &M, int32_t &S, int32_t &F);

} // namespace orvane

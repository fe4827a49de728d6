/*
 * Text rules for the 12-character timecode edits: which character may stand at each position, the
 * normalising after a change, the padded display text and the read of the four two-digit fields.
 */
#include "connections/TimecodeEdit.h"

#include "engine/unOrvane_DSF_Util.h"

namespace orvane {

namespace {

bool IsDigitOrBlank(char C)
{
    return C == ' ' || (C >= '0' && C <= '9');
}

} // namespace

bool TimecodeEditAccepts(size_t Pos, char C)
{
    switch (Pos) {
    case 0:
        return C == '-' || C == '+' || IsDigitOrBlank(C);
    case 3:
    case 6:
        return C == ':';
    case 9:
        return C == '.';
    default:
        // Any position from 12 on is rejected.
        return Pos < kTimecodeEditLength && IsDigitOrBlank(C);
    }
}

std::string TimecodeEditChange(const std::string &Text)
{
    std::string text = Text;
    for (char &c : text)
        if (c == ' ')
            c = '0';
    if (!text.empty() && text[0] != '-')
        text[0] = ' ';
    return text;
}

std::string TimecodeEditText(TDVStandard Standard, RefTime Time)
{
    std::string text = RefTimeToTimecodeStr(Standard, Time, 0);
    // Shorter texts get leading blanks up to the full length; longer ones stay as they are.
    if (text.size() < kTimecodeEditLength)
        text.insert(0, kTimecodeEditLength - text.size(), ' ');
    return text;
}

bool TimecodeEditFields(const std::string &Text, int32_t &H, int32_t &M, int32_t &S, int32_t &F)
{
    if (Text.size() < kTimecodeEditLength)
        return false;
    int32_t values[4];
    for (int field = 0; field < 4; ++field) {
        int32_t value = 0;
        // Field k reads positions 1 + 3k and 2 + 3k: for " 01:02:03.04" the frames field reads
        // positions 10 and 11, giving 4.
        for (size_t i = 1 + 3 * size_t(field); i < 3 + 3 * size_t(field); ++i) {
            const char c = Text[i];
            if (!IsDigitOrBlank(c))
                return false;
            value = value * 10 + (c == ' ' ? 0 : c - '0');
        }
        values[field] = value;
    }
    H = values[0];
    M = values[1];
    S = values[2];
    F = values[3];
    return true;
}

} // namespace orvane

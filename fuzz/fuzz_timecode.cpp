// Timecode texts come from edit fields and linked project files: any bytes must end in a time
// or a conversion error.
#include "engine/unOrvane_DSF_Util.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const orvane::TDVStandard standard = data[0] & 1 ? orvane::stdNTSC : orvane::stdPAL;
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    try {
        orvane::RefTime t = orvane::TimecodeStrToRefTime(text, standard);
        (void)orvane::RefTimeToTimecodeStr(standard, t, 0);
        (void)orvane::UnsignedTimecodeStrToRefTime(text, standard);
    } catch (const orvane::EConvertError &) {
    }
    return 0;
}

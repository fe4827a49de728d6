// Captions come from other programs and masks from settings files: any bytes on either side
// must give an answer, in time linear in practice, and a mask of one "*" matches everything.
#include "engine/unOrvane_DSF_Util_Window.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string all(reinterpret_cast<const char *>(data), size);
    const size_t cut = all.find('\0');
    const std::string text = all.substr(0, cut);
    const std::string mask = cut == std::string::npos ? std::string() : all.substr(cut + 1);
    (void)orvane::IsWildMatch(text, mask);
    if (!orvane::IsWildMatch(text, "*"))
        std::abort();
    (void)orvane::StripFileExt(text);
    return 0;
}

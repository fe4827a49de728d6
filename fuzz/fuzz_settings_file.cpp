// The settings file is user-editable text: any bytes must read without a fault, and whatever
// was read must be written back in a form that reads again to the same tree.
#include "platform/settings/settings_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace orvane::settings;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const ParseResult first = ParseSettingsText(text);
    size_t listed = 0;
    for (const auto &[from, to] : first.skipped_runs) {
        if (from == 0 || to < from)
            std::abort();
        listed += to - from + 1;
    }
    if (first.skipped_runs.size() > kMaxListedDamage || listed > first.skipped_lines)
        std::abort();
    const std::string written = FormatSettingsText(first.root);
    const ParseResult second = ParseSettingsText(written);
    if (second.skipped_lines != 0 || FormatSettingsText(second.root) != written)
        std::abort();
    return 0;
}

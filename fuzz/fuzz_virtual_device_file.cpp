// The virtual-device file reader on arbitrary text: it accepts or refuses with a reason, and
// what it accepts holds no control characters.
#include "platform/dv/virtual_device_file.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    using namespace orvane::dv;
    VirtualDeviceConfig config;
    std::string error;
    const std::string_view text(reinterpret_cast<const char *>(Data), Size);
    if (ParseVirtualDeviceConfig(text, config, error)) {
        for (const std::string *s : {&config.name, &config.description, &config.tape})
            for (unsigned char c : *s)
                if (c < 0x20)
                    std::abort();
        if (!config.disabled && config.name.empty())
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}

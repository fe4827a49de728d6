// Window properties are set by other programs: whatever type, format and item count a property
// claims, its decoding reads only the bytes there are, gives exactly the items claimed (up to
// the limit asked for) or none, and refuses another type or format.
//
// Input: the type (0: none, 1: the one asked for, else another), the format, the item count
// (4 bytes, little-endian) and the limit on items (1 byte), then the property's bytes.
#include "platform/desktop/x11_property.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace orvane::desktop;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 7)
        return 0;
    constexpr unsigned long kAsked = 33; // XA_WINDOW
    static constexpr int kFormats[] = {8, 16, 32, 0, 7, 64};
    XPropertyReply reply;
    reply.type = data[0] == 0 ? 0 : data[0] == 1 ? kAsked : 300 + data[0];
    reply.format = kFormats[data[1] % 6];
    reply.items = (unsigned long)data[2] | (unsigned long)data[3] << 8 |
                  (unsigned long)data[4] << 16 | (unsigned long)data[5] << 24;
    const size_t max = data[6];
    reply.data = size > 7 ? data + 7 : nullptr;
    reply.size = size - 7;

    std::vector<unsigned long> longs;
    if (XPropertyLongs(reply, kAsked, max, longs)) {
        if (reply.type != kAsked || reply.format != 32 ||
            longs.size() != std::min<size_t>(reply.items, max) ||
            longs.size() * sizeof(unsigned long) > reply.size)
            std::abort();
        for (size_t i = 0; i < longs.size(); ++i) {
            unsigned long v;
            std::memcpy(&v, reply.data + i * sizeof v, sizeof v);
            if (v != longs[i])
                std::abort();
        }
    } else if (!longs.empty()) {
        std::abort();
    }
    for (const unsigned long type : {kAsked, 0ul}) {
        std::string text = "before";
        if (XPropertyText(reply, type, text)) {
            if (reply.format != 8 || text.size() != reply.items ||
                std::memcmp(text.data(), reply.data, text.size()) != 0)
                std::abort();
        } else if (!text.empty()) {
            std::abort();
        }
    }
    return 0;
}

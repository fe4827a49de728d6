// The values of window properties as other programs set them (the client lists, a window's
// process and caption), decoded from what the X server hands over, without a display, so that
// the decoding is tested and fuzzed on its own. A property of another type or format than the
// one asked for, or with fewer bytes than its item count needs, reads as missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::desktop {

// A property as XGetWindowProperty returns it: its actual type (0: no such property), its
// format (8, 16 or 32 bits an item) and its items. Xlib hands 32-bit items as one long each.
struct XPropertyReply {
    unsigned long type = 0;
    int format = 0;
    unsigned long items = 0;
    const unsigned char *data = nullptr;
    size_t size = 0; // bytes at data
};

// The bytes Xlib gives for Items items of Format.
size_t XPropertyBytes(int Format, unsigned long Items);

// The items of a 32-bit property of Type (CARDINAL, WINDOW); at most Max of them.
bool XPropertyLongs(const XPropertyReply &Reply, unsigned long Type, size_t Max,
                    std::vector<unsigned long> &Out);

// The text of an 8-bit property of Type (0: of any type), as it is stored.
bool XPropertyText(const XPropertyReply &Reply, unsigned long Type, std::string &Text);

} // namespace orvane::desktop

/*
 * Decodes raw Xlib property replies into longs or text. Before copying, it checks the type, the
 * format, and that the available bytes cover the item count. XPropertyBytes gives the byte count
 * Xlib uses for each format and saturates on overflow, so the size check then fails instead of
 * wrapping.
 */
#include "platform/desktop/x11_property.h"

#include <cstring>
#include <limits>

namespace orvane::desktop {

size_t XPropertyBytes(int Format, unsigned long Items)
{
    // Example: format 32, 3 items, 8-byte long gives 24 bytes; format 8 counts one byte an item.
    const size_t unit = Format == 32 ? sizeof(long) : Format == 16 ? sizeof(short) : 1;
    if (Items > std::numeric_limits<size_t>::max() / unit)
        return std::numeric_limits<size_t>::max();
    return size_t(Items) * unit;
}

bool XPropertyLongs(const XPropertyReply &Reply, unsigned long Type, size_t Max,
                    std::vector<unsigned long> &Out)
{
    Out.clear();
    if (!Reply.data || Reply.type != Type || Reply.format != 32 ||
        XPropertyBytes(32, Reply.items) > Reply.size)
        return false;
    // Items beyond Max are dropped and the call still succeeds; zero items gives an empty Out and
    // true.
    Out.resize(Reply.items < Max ? size_t(Reply.items) : Max);
    if (!Out.empty()) // the items need not be aligned for a long
        std::memcpy(Out.data(), Reply.data, Out.size() * sizeof(unsigned long));
    return true;
}

bool XPropertyText(const XPropertyReply &Reply, unsigned long Type, std::string &Text)
{
    Text.clear();
    // Type 0 skips the type test, for callers such as WM_NAME whose encoding varies.
    if (!Reply.data || (Type != 0 && Reply.type != Type) || Reply.format != 8 ||
        Reply.items > Reply.size)
        return false;
    Text.assign(reinterpret_cast<const char *>(Reply.data), size_t(Reply.items));
    return true;
}

} // namespace orvane::desktop

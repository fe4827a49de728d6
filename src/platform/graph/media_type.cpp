/*
 * Formats a Guid as uppercase hexadecimal in braces with the 8-4-4-4-12 grouping.
 */
#include "platform/graph/media_type.h"

#include <cstdio>

namespace orvane {

std::string Guid::ToString() const
{
    // The text has 38 characters: 32 hex digits, 4 dashes and 2 braces. With the terminator that
    // is 39, which fits in 40.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Data1,
                  Data2, Data3, Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5],
                  Data4[6], Data4[7]);
    return text;
}

} // namespace orvane

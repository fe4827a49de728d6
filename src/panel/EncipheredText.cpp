/*
 * Recovers the plain text by XORing each stored byte again with its position's Key.
 */
#include "panel/EncipheredText.h"

namespace orvane {

std::string TEncipheredText::Decipher() const
{
    std::string plain(FSize, '\0');
    for (size_t i = 0; i < FSize; ++i)
        plain[i] = static_cast<char>(FBytes[i] ^ Key(i));
    return plain;
}

} // namespace orvane

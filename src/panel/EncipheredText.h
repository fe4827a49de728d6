// A text the program keeps enciphered, such as the web addresses of the help page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// A text kept enciphered in the program, made from its plain text while the program is built:
// only the enciphered bytes are stored, and Decipher gives the text back when it is needed.
class TEncipheredText {
public:
    static constexpr size_t Capacity = 128;
    consteval TEncipheredText(std::string_view Plain) : FSize(Plain.size())
    {
        if (Plain.size() > Capacity)
            throw "text too long to keep enciphered"; // stops the build
        for (size_t i = 0; i < Plain.size(); ++i)
            FBytes[i] = static_cast<uint8_t>(static_cast<uint8_t>(Plain[i]) ^ Key(i));
    }
    std::string Decipher() const;
    // The bytes as kept (tests).
    std::string_view Stored() const
    {
        return {reinterpret_cast<const char *>(FBytes.data()), FSize};
    }

private:
    static constexpr uint8_t Key(size_t Index)
    {
        return static_cast<uint8_t>(0xA5 ^ (Index * 37 + 11));
    }
    std::array<uint8_t, Capacity> FBytes{};
    size_t FSize = 0;
};

} // namespace orvane

// The in-memory form of the settings: a tree of keys, each holding named values of three kinds.
// Key and value names compare without regard to ASCII case and keep the spelling they were
// first stored with, as the registry that these settings stand in for does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::settings {

enum class ValueKind : uint8_t { String, Dword, Binary };

// One stored value. Only the member of its kind is meaningful.
struct Value {
    ValueKind kind = ValueKind::String;
    std::string text;
    uint32_t dword = 0;
    std::vector<uint8_t> bytes;

    static Value String(std::string text);
    static Value Dword(uint32_t dword);
    static Value Binary(std::vector<uint8_t> bytes);

    friend bool operator==(const Value &, const Value &) = default;
};

// Orders names by their ASCII-lowercased bytes; other bytes compare as they are.
struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

bool NamesEqual(std::string_view a, std::string_view b);

// Deeper paths are refused, so that every walk of a tree stays shallow (the registry has the
// same limit).
inline constexpr size_t kMaxKeyDepth = 512;

struct Key {
    std::map<std::string, Value, NameLess> values;
    std::map<std::string, std::unique_ptr<Key>, NameLess> subkeys;
};

// The same values and subkeys, names spelt the same, all the way down.
bool KeysEqual(const Key &a, const Key &b);

// "A\B\" gives {"A", "B"}: components are separated by backslashes, empty ones (a leading,
// trailing or doubled separator) are dropped, so "" and "\" name the root.
std::vector<std::string_view> SplitKeyPath(std::string_view path);

// The key at the end of the components, or nullptr when a level is missing.
const Key *FindKey(const Key &root, const std::vector<std::string_view> &path);
Key *FindKey(Key &root, const std::vector<std::string_view> &path);
// The same, creating missing levels with the spelling given; nullptr past kMaxKeyDepth.
Key *CreateKey(Key &root, const std::vector<std::string_view> &path);

} // namespace orvane::settings

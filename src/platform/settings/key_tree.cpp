/*
 * Implements the key tree declared in the header: value constructors, the case-folding name order,
 * deep equality, path splitting and the walk down a path. NameLess is the comparator of both maps
 * in Key, and because it is transparent, a lookup with a string_view finds a name whatever its
 * ASCII case. SplitKeyPath turns a backslash path into components; FindKey and CreateKey then
 * follow them one subkeys map at a time from the root.
 */
#include "platform/settings/key_tree.h"

#include <algorithm>

namespace orvane::settings {

namespace {

unsigned char Fold(unsigned char c)
{
    // Only A to Z are folded; bytes from 0x80 up stay as they are, so UTF-8 letters still compare
    // with their case.
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

Value Value::String(std::string text)
{
    Value v;
    v.kind = ValueKind::String;
    v.text = std::move(text);
    return v;
}

Value Value::Dword(uint32_t dword)
{
    Value v;
    v.kind = ValueKind::Dword;
    v.dword = dword;
    return v;
}

Value Value::Binary(std::vector<uint8_t> bytes)
{
    Value v;
    v.kind = ValueKind::Binary;
    v.bytes = std::move(bytes);
    return v;
}

bool NameLess::operator()(std::string_view a, std::string_view b) const
{
    // A name that is a prefix of another orders first, e.g. "ab" before "ABC".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Fold(static_cast<unsigned char>(x)) < Fold(static_cast<unsigned char>(y));
    });
}

bool NamesEqual(std::string_view a, std::string_view b)
{
    // Two names are equal when neither orders first, e.g. "Foo" and "fOO"; the size test only
    // rejects early.
    return a.size() == b.size() && !NameLess{}(a, b) && !NameLess{}(b, a);
}

bool KeysEqual(const Key &a, const Key &b)
{
    // std::map's == compares element pairs with std::string ==, so value names must also match in
    // case.
    if (a.values != b.values || a.subkeys.size() != b.subkeys.size())
        return false;
    // Both maps are in the same NameLess order and of equal size, so i and j reach their ends
    // together.
    for (auto i = a.subkeys.begin(), j = b.subkeys.begin(); i != a.subkeys.end(); ++i, ++j)
        if (i->first != j->first || !KeysEqual(*i->second, *j->second))
            return false;
    return true;
}

std::vector<std::string_view> SplitKeyPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The "<=" lets the final component be taken when no separator ends the path. For "A\B\", "A"
    // is taken at start 0 and "B" at start 2; at start 4, end is 4, nothing is taken, and the loop
    // stops at 5.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

const Key *FindKey(const Key &root, const std::vector<std::string_view> &path)
{
    const Key *key = &root;
    for (std::string_view name : path) {
        auto it = key->subkeys.find(name);
        if (it == key->subkeys.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

Key *FindKey(Key &root, const std::vector<std::string_view> &path)
{
    return const_cast<Key *>(FindKey(static_cast<const Key &>(root), path));
}

Key *CreateKey(Key &root, const std::vector<std::string_view> &path)
{
    // The depth is checked before anything is created, so a refused path leaves the tree
    // unchanged.
    if (path.size() > kMaxKeyDepth)
        return nullptr;
    Key *key = &root;
    for (std::string_view name : path) {
        auto it = key->subkeys.find(name);
        if (it == key->subkeys.end())
            it = key->subkeys.emplace(std::string(name), std::make_unique<Key>()).first;
        key = it->second.get();
    }
    return key;
}

} // namespace orvane::settings

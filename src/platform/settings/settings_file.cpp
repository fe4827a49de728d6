/*
 * Writes a key tree as settings text and reads it back, keeping what it can from damaged input.
 * Writing emits the root's values and then walks the subkeys depth first. Each header path is
 * built in one shared string that is cut back after each child. Reading takes the text line by
 * line: Cursor does the bounds-checked scanning, ParseHeader reads a header and ParseValueLine a
 * value line. The key that value lines go into is held in current, which is nullptr after a
 * damaged header. AppendEscaped and Cursor::Unescape are each other's inverse, so a saved tree
 * reads back with the same names, texts and bytes.
 */
#include "platform/settings/settings_file.h"

#include <charconv>
#include <optional>
#include <vector>

namespace orvane::settings {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Escapes a name, a text or a header level. In a header level "/" is escaped as well.
void AppendEscaped(std::string &out, std::string_view s, bool level)
{
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            // A header is not quoted, so a quote there is written plainly; Unescape reads both
            // forms.
            out += level ? "\"" : "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Unescaped, "/" would split the level in two: a key named "a/b" is written as the
            // level "a\/b".
            if (c == '/' && level) {
                out += "\\/";
            } else if (c < 0x20 || c == 0x7F) {
                // Two lowercase hex digits, e.g. byte 0x01 gives "\x01" and 0x7F gives "\x7f".
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
}

void AppendQuoted(std::string &out, std::string_view s)
{
    out += '"';
    AppendEscaped(out, s, false);
    out += '"';
}

void AppendValue(std::string &out, const std::string &name, const Value &value)
{
    AppendQuoted(out, name);
    switch (value.kind) {
    case ValueKind::String:
        out += " = string ";
        AppendQuoted(out, value.text);
        break;
    case ValueKind::Dword:
        out += " = dword ";
        out += std::to_string(value.dword);
        break;
    case ValueKind::Binary:
        out += " = binary ";
        // An empty byte vector writes nothing after the kind, and reading turns that back into an
        // empty value.
        for (uint8_t b : value.bytes) {
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        break;
    }
    out += '\n';
}

void AppendKey(std::string &out, std::string &path, const Key &key)
{
    for (const auto &[name, child] : key.subkeys) {
        // The path is put back to this length after each child, so every sibling starts again from
        // the parent's path.
        const size_t mark = path.size();
        if (!path.empty())
            path += '/';
        AppendEscaped(path, name, true);
        // The header is written even for a key without values, so that empty keys survive a save.
        out += '[';
        out += path;
        out += "]\n";
        for (const auto &[value_name, value] : child->values)
            AppendValue(out, value_name, value);
        // Descendants come after this key's values, so every value line stays under the header of
        // its own key.
        AppendKey(out, path, *child);
        path.resize(mark);
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A cursor over one line; every read checks the bounds.
class Cursor {
public:
    explicit Cursor(std::string_view s) : s_(s) {}

    bool AtEnd() const { return pos_ >= s_.size(); }
    // Unchecked; every caller tests AtEnd first.
    char Peek() const { return s_[pos_]; }
    void SkipBlanks()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t'))
            ++pos_;
    }
    bool Take(char c)
    {
        if (AtEnd() || Peek() != c)
            return false;
        ++pos_;
        return true;
    }
    bool TakeWord(std::string_view w)
    {
        // substr stops at the end of the line, so a word that would run past it compares shorter
        // and fails.
        if (s_.substr(pos_, w.size()) != w)
            return false;
        pos_ += w.size();
        return true;
    }
    std::string_view Rest() const { return s_.substr(pos_); }
    // Clamped at the end of the line, which also keeps pos_ + n from overflowing.
    void Skip(size_t n) { pos_ = n < s_.size() - pos_ ? pos_ + n : s_.size(); }

    // One character of escaped text; `stop` ends the text when met unescaped.
    // Returns nullopt at `stop` or at the end; sets `bad` on a broken escape.
    std::optional<char> Unescape(char stop, bool &bad)
    {
        // stop is tested before an escape is read, so an escaped stop ("\"" or "\/") is part of
        // the text and an unescaped one ends it.
        if (AtEnd() || Peek() == stop)
            return std::nullopt;
        char c = s_[pos_++];
        if (c != '\\')
            return c;
        if (AtEnd()) {
            bad = true;
            return std::nullopt;
        }
        c = s_[pos_++];
        switch (c) {
        case '\\':
        case '"':
        case '/':
            return c;
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'x': {
            // Needs two more hex digits, in either case, e.g. "\x1F" gives 31; fewer, or a non-hex
            // character, makes the escape broken.
            if (s_.size() - pos_ < 2 || HexDigit(s_[pos_]) < 0 || HexDigit(s_[pos_ + 1]) < 0) {
                bad = true;
                return std::nullopt;
            }
            const int v = HexDigit(s_[pos_]) * 16 + HexDigit(s_[pos_ + 1]);
            pos_ += 2;
            return static_cast<char>(v);
        }
        default:
            bad = true;
            return std::nullopt;
        }
    }

    // A quoted, escaped text.
    std::optional<std::string> Quoted()
    {
        if (!Take('"'))
            return std::nullopt;
        std::string out;
        bool bad = false;
        // The loop stops at the unescaped quote or at the end of the line; the Take then rejects a
        // text with no closing quote.
        while (auto c = Unescape('"', bad))
            out += *c;
        if (bad || !Take('"'))
            return std::nullopt;
        return out;
    }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

// "[a/b]" with the brackets already known to be there; nullopt when damaged.
std::optional<std::vector<std::string>> ParseHeader(std::string_view inner)
{
    // Starts with one empty level; each unescaped "/" opens the next.
    std::vector<std::string> levels(1);
    Cursor cur(inner);
    bool bad = false;
    for (;;) {
        if (cur.AtEnd() || cur.Peek() == '/') {
            // Rejects "[]", "[/a]", "[a//b]" and "[a/]", and any level that holds a backslash once
            // unescaped.
            if (levels.back().empty() || levels.back().find('\\') != std::string::npos)
                return std::nullopt;
            if (cur.AtEnd())
                break;
            cur.Take('/');
            // Refused before a further level is added, so a header has at most kMaxKeyDepth
            // levels, within CreateKey's limit.
            if (levels.size() == kMaxKeyDepth)
                return std::nullopt;
            levels.emplace_back();
            continue;
        }
        // Unescape stops at an unescaped "/" or the end, and both are handled above, so nullopt
        // here always comes with a broken escape.
        auto c = cur.Unescape('/', bad);
        if (bad || !c)
            return std::nullopt;
        levels.back() += *c;
    }
    return levels;
}

bool ParseValueLine(Cursor &cur, std::string &name, Value &value)
{
    auto quoted_name = cur.Quoted();
    if (!quoted_name)
        return false;
    name = std::move(*quoted_name);
    cur.SkipBlanks();
    if (!cur.Take('='))
        return false;
    cur.SkipBlanks();
    if (cur.TakeWord("string")) {
        cur.SkipBlanks();
        auto text = cur.Quoted();
        if (!text)
            return false;
        value = Value::String(std::move(*text));
    } else if (cur.TakeWord("dword")) {
        cur.SkipBlanks();
        const std::string_view rest = cur.Rest();
        size_t digits = 0;
        // Only the digits are handed to from_chars. A value above 4294967295 fails with
        // result_out_of_range, and "dword" with no number fails on digits == 0.
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        uint32_t v = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + digits, v);
        if (digits == 0 || ec != std::errc() || end != rest.data() + digits)
            return false;
        cur.Skip(digits);
        value = Value::Dword(v);
    } else if (cur.TakeWord("binary")) {
        cur.SkipBlanks();
        std::vector<uint8_t> bytes;
        // Digits are read in pairs, so an odd count fails the line. A blank between pairs ends the
        // loop, and the end check below then refuses whatever hex follows.
        while (!cur.AtEnd() && HexDigit(cur.Peek()) >= 0) {
            const int hi = HexDigit(cur.Peek());
            cur.Skip(1);
            if (cur.AtEnd() || HexDigit(cur.Peek()) < 0)
                return false;
            bytes.push_back(static_cast<uint8_t>(hi * 16 + HexDigit(cur.Peek())));
            cur.Skip(1);
        }
        value = Value::Binary(std::move(bytes));
    } else {
        return false;
    }
    cur.SkipBlanks();
    // Only blanks may follow the data; a trailing "# note" makes the whole line damaged.
    return cur.AtEnd();
}

} // namespace

std::string FormatSettingsText(const Key &root)
{
    std::string out = "# Settings. Rewritten as a whole at every save; edit only while the "
                      "program is not running.\n";
    // The root's values come before any header, the only place where the reader gives them to the
    // root.
    for (const auto &[name, value] : root.values)
        AppendValue(out, name, value);
    std::string path;
    AppendKey(out, path, root);
    return out;
}

ParseResult ParseSettingsText(std::string_view text)
{
    ParseResult result;
    // Reading stops at the limit, which may cut the last line in the middle and leave it counted
    // as damaged.
    if (text.size() > kMaxSettingsFileSize)
        text = text.substr(0, kMaxSettingsFileSize);
    Key *current = &result.root;
    size_t start = 0;
    size_t line_no = 0;
    const auto skip = [&] {
        ++result.skipped_lines;
        auto &runs = result.skipped_runs;
        if (!runs.empty() && runs.back().second + 1 == line_no)
            runs.back().second = line_no;
        else if (runs.size() < kMaxListedDamage)
            runs.emplace_back(line_no, line_no);
    };
    // Text that ends in "\n" does not yield an extra empty line.
    while (start < text.size()) {
        ++line_no;
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        Cursor cur(line);
        cur.SkipBlanks();
        if (cur.AtEnd() || cur.Peek() == '#')
            continue;

        if (cur.Peek() == '[') {
            std::string_view rest = cur.Rest();
            // Trailing blanks are dropped first, so "[A]  " still counts as a header.
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
                rest.remove_suffix(1);
            std::optional<std::vector<std::string>> levels;
            if (rest.size() >= 2 && rest.back() == ']')
                levels = ParseHeader(rest.substr(1, rest.size() - 2));
            if (!levels) {
                // With no known key, every value line up to the next good header is skipped.
                current = nullptr;
                skip();
                continue;
            }
            std::vector<std::string_view> path(levels->begin(), levels->end());
            // A repeated header finds its existing key, so the two merge. The path views point
            // into levels, which outlive this call, and CreateKey copies the names it stores.
            current = CreateKey(result.root, path);
            continue;
        }

        std::string name;
        Value value;
        // A damaged line that does not start as a value line but ends as a header does was a
        // header whose bracket was written over: what follows belongs to no known key either.
        if (cur.Peek() != '"') {
            std::string_view rest = cur.Rest();
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
                rest.remove_suffix(1);
            if (!rest.empty() && rest.back() == ']')
                current = nullptr;
        }
        // While current is nullptr the line is not parsed at all, only counted.
        if (!current || !ParseValueLine(cur, name, value)) {
            skip();
            continue;
        }
        // Assigning to an existing entry keeps the spelling first stored and lets the later value
        // win; emplace alone would keep the old value.
        auto it = current->values.find(name);
        if (it == current->values.end())
            current->values.emplace(std::move(name), std::move(value));
        else
            it->second = std::move(value);
    }
    return result;
}

} // namespace orvane::settings

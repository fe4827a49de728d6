// The text form of a key tree, as kept in the settings file.
//
// The file is UTF-8 (or any bytes) text, one item per line; lines end in "\n", a "\r" before it
// is ignored. Blank lines and lines whose first non-blank character is "#" are comments.
//
//   [General]                                  a key header: the key's path from the root,
//   [CmdButtons/11]                            levels separated by "/"
//   "DeviceUID" = string "vcr \"1\"\n"         a value of the key named by the last header
//   "buOnOff" = dword 16507                    unsigned 32-bit, decimal
//   "edSyncOffset_Value" = binary 000000000000f03f     bytes as pairs of hex digits
//
// Value lines before the first header belong to the root key. Names and string texts are
// quoted; inside quotes, and inside the levels of a header, a backslash starts an escape:
// \\ \" \/ \n \r \t and \xHH (two hex digits, for any other byte below 0x20 and for 0x7F).
// A header level must not be empty and must not contain a backslash. Blanks and tabs may
// surround "=" and the kind; nothing else may follow the data. Every key is written with a
// header of its own, also when it holds no values, in the order of its name (ASCII case
// folded), its values in the same order.
//
// Reading keeps what it can: a line that does not follow these rules is skipped and counted.
// After a damaged header, the value lines up to the next good header are skipped too, since
// their key is unknown; so are those after a line that does not start with a quote but ends
// with "]", a header whose bracket was written over. When a header or a value occurs twice, the two
// keys merge and the later value wins.
#pragma once

#include "platform/settings/key_tree.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::settings {

// Larger files are read only up to this size; a well-formed settings file is a few KiB.
inline constexpr size_t kMaxSettingsFileSize = 8u << 20;

std::string FormatSettingsText(const Key &root);

// Runs of damaged lines listed by number; a file with more has them counted only.
inline constexpr size_t kMaxListedDamage = 8;

struct ParseResult {
    Key root;
    size_t skipped_lines = 0;
    // The first runs of skipped lines, as the numbers (from 1) of their first and last lines.
    std::vector<std::pair<size_t, size_t>> skipped_runs;
};

ParseResult ParseSettingsText(std::string_view text);

} // namespace orvane::settings

// Replacing a file so that a crash at any moment leaves either the old or the new content
// whole: the data goes to a fresh temporary file in the same folder, is flushed to disk and
// renamed over the target, then the folder itself is flushed so that the rename survives.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace orvane::settings {

// Points between the steps of a write; an observer may stop the process there (crash tests).
enum class WriteStage {
    TempWritten, // the temporary file is complete and flushed, the target untouched
    Renamed,     // the target has the new content, the folder not yet flushed
};
using WriteObserver = std::function<void(WriteStage)>;

// Missing folders are created. Returns false when any step failed, with its cause in `error`
// when given; before the rename a failure removes the temporary file and leaves the target as
// it was. A target that is a symbolic link stays one (its target is replaced), and a replaced
// file keeps its permissions. Temporaries left by writes that were killed are removed by the
// next write.
bool WriteFileAtomically(const std::filesystem::path &target, std::string_view data,
                         const WriteObserver &observer = {}, std::string *error = nullptr);

// Why a file that exists could not be read.
enum class ReadFailure {
    None,
    TooLarge,   // larger than the limit
    NotRegular, // a folder, a device, a pipe
    Other,      // the system refused (permissions, I/O): the file may be fine
};

// Reads a regular file up to `limit` bytes. Returns false when it exists but cannot be read
// (or is larger than the limit), with the kind and a text of the cause when asked for;
// `missing` tells a file that is simply not there (nor could be, because a level of its path is
// not a folder).
bool ReadSmallFile(const std::filesystem::path &path, size_t limit, std::string &out, bool &missing,
                   ReadFailure *failure = nullptr, std::string *error = nullptr);

} // namespace orvane::settings

// The program's log sink: the platform's log lines go to Qt's logging, one logging category
// per platform category ("orvane.<category>"), so QT_LOGGING_RULES and a message handler see
// them like the toolkit's own.
#pragma once

#include <cstddef>
#include <string>

namespace orvane {

// Replaces the platform's default sink. Call once the application object exists.
void InstallQtLogSink();

// $XDG_STATE_HOME/orvane/orvane.log, or ~/.local/state/orvane/orvane.log without it (the home
// from the password database when HOME is unset); empty without any home.
std::string DefaultLogFilePath();

// Sends every log line, the toolkit's own included, to the file at Path as well as to where
// it went before (standard error): the one place a program started by the bus leaves its log.
// The previous file is kept as Path + ".old"; the file stops growing at kMaxLogFileSize.
// StartLine is written first. False (and nothing changed) when the file cannot be made.
bool InstallLogFile(const std::string &Path, const std::string &StartLine);

inline constexpr size_t kMaxLogFileSize = 4 * 1024 * 1024;

} // namespace orvane

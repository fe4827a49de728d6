// The program's log sink: the platform's log lines go to Qt's logging, one logging category
// per platform category ("orvane.<category>"), so QT_LOGGING_RULES and a message handler see
// them like the toolkit's own.
#pragma once

namespace orvane {

// Replaces the platform's default sink. Call once the application object exists.
void InstallQtLogSink();

} // namespace orvane

// Where errors leave a trace: messages with a level and a category name go to one sink. The
// default sink writes a line to stderr; the program replaces it with its own (the control panel
// maps the categories onto its toolkit's logging categories). Every layer may log; no layer
// needs to know where the lines go.
//
// Any thread may log and replace the sink at any time. A sink runs on the logging thread and is
// never called by two threads at once; what it logs itself is dropped, and it must not replace
// the sink (that waits for the sink to return).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvane::logging {

enum class Level { Debug, Info, Warning, Error };

// "debug", "info", "warning", "error".
const char *LevelName(Level L);

using Sink = std::function<void(Level L, std::string_view Category, std::string_view Message)>;

// Replaces the sink and returns the one it replaces; an empty sink restores the default.
Sink SetLogSink(Sink NewSink);

// The line the default sink writes: "orvane.<category> <level>: <message>".
std::string FormatLine(Level L, std::string_view Category, std::string_view Message);

void Write(Level L, std::string_view Category, std::string_view Message);

// A category of messages, named after the part of the system that writes them.
class Category {
public:
    explicit constexpr Category(const char *Name) : name_(Name) {}
    const char *Name() const { return name_; }
    void Debug(std::string_view Message) const { Write(Level::Debug, name_, Message); }
    void Info(std::string_view Message) const { Write(Level::Info, name_, Message); }
    void Warning(std::string_view Message) const { Write(Level::Warning, name_, Message); }
    void Error(std::string_view Message) const { Write(Level::Error, name_, Message); }

private:
    const char *name_;
};

// Inside a catch block: logs the exception being handled, with what() when it has one, as
// "<Context>: <what>". For the places that must not let an error go on but must not lose it.
void CurrentException(const Category &Where, std::string_view Context, Level L = Level::Error);

} // namespace orvane::logging

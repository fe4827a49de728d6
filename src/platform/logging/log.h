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
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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

namespace detail {
// Runs Call(Fn); on an exception of any kind logs "<Where>: <what>" (or "unknown exception")
// to Log, stores the what in What when given, and returns false.
bool RunGuarded(const Category &Log, std::string_view Where, Level L, std::string *What,
                void (*Call)(void *), void *Fn);
} // namespace detail

// The edge no exception may cross: a thread's body, a job of a worker, a posted message, a
// bus method, a hook that calls into another part. Fn runs; whatever it throws is logged with
// Where and its text, goes no further, and leaves its text in What when asked.
//
// A Fn returning nothing gives true when it returned; one returning a value gives that value,
// or nothing when it threw (`GuardBoundary(...).value_or(E_UNEXPECTED)`). This is the only
// place that catches an exception of any type: code inside a layer catches the types it
// handles, and lets the rest reach the edge.
template <typename F>
auto GuardBoundary(const Category &Log, std::string_view Where, F &&Fn, Level L = Level::Error,
                   std::string *What = nullptr)
{
    using R = std::invoke_result_t<F &>;
    if constexpr (std::is_void_v<R>) {
        auto call = [&] { Fn(); };
        return detail::RunGuarded(
            Log, Where, L, What, [](void *c) { (*static_cast<decltype(call) *>(c))(); }, &call);
    } else {
        std::optional<R> result;
        auto call = [&] { result.emplace(Fn()); };
        detail::RunGuarded(
            Log, Where, L, What, [](void *c) { (*static_cast<decltype(call) *>(c))(); }, &call);
        return result;
    }
}

} // namespace orvane::logging
